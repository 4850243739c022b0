/*
 * Reads JSON text and files, turning bad input into a DataError that says where it came from.
 * readJsonFile goes through readJsonFileIfPresent to parseJsonText, which can scan the raw text
 * for depth before the parser sees it. The same limit guards jsonExcerpt, which works on values
 * already parsed.
 */
#include "platform/core/json_file.h"

#include <utility>
#include <vector>

#include "platform/core/data_file.h"

namespace sh {

using nlohmann::json;

// Counts open brackets without parsing and gives the place of the first one past the limit, or
// nothing. Brackets inside strings do not count, so quotes and escapes are followed. Unmatched
// closing brackets are ignored here and left for the parser to report.
std::optional<std::string> jsonTooDeepAt(std::string_view text) {
    int depth = 0;
    size_t line = 1, lineStart = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                return "line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

namespace {

// The parser's message with the token it quotes ("last read: '...'", which can be the rest of
// a long string) cut to an excerpt.
std::string parserMessage(const std::string& what) {
    static const std::string kQuote = "; last read: '";
    const size_t at = what.find(kQuote);
    if (at == std::string::npos) return what;
    std::string_view token(what);
    token.remove_prefix(at + kQuote.size());
    // The quote that closes the message is taken off before the cut and put back after it, so a
    // shortened token still ends in a quote.
    if (!token.empty() && token.back() == '\'') token.remove_suffix(1);
    return what.substr(0, at + kQuote.size()) + textExcerpt(token) + "'";
}

}  // namespace

json parseJsonText(std::string_view text, const std::string& where, Nesting nesting) {
    // Done before parsing, so a text over the limit is refused without building its tree.
    if (nesting == Nesting::Limited)
        if (std::optional<std::string> at = jsonTooDeepAt(text))
            throw DataError(where + ": lists and objects nested deeper than " + std::to_string(kMaxNesting) +
                            " levels (at " + *at + ")");
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        throw DataError(where + ": not valid JSON: " + parserMessage(e.what()));
    }
}

// Only a missing file gives nothing; one that is there but does not parse throws.
std::optional<json> readJsonFileIfPresent(const std::string& file, Nesting nesting) {
    std::optional<std::string> text = readDataFile(file);
    if (!text) return std::nullopt;
    return parseJsonText(*text, file, nesting);
}

json readJsonFile(const std::string& file, const std::string& missing, Nesting nesting) {
    std::optional<json> doc = readJsonFileIfPresent(file, nesting);
    if (!doc) throw DataError(file + ": " + missing);
    return std::move(*doc);
}

namespace {

// Whether the value nests deeper than kMaxNesting, walked without recursion.
bool nestsTooDeep(const json& value) {
    std::vector<std::pair<const json*, int>> todo{{&value, 1}};
    while (!todo.empty()) {
        // Copied out, because pop_back and the pushes below would leave a reference to the entry
        // invalid.
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        if (depth > kMaxNesting) return true;
        for (const json& e : *v) todo.push_back({&e, depth + 1});
    }
    return false;
}

}  // namespace

std::string jsonExcerpt(const json& value) {
    // Checked first because dump() calls itself for each level. Only a list or an object can get
    // here, so two names are enough.
    if (nestsTooDeep(value))
        return std::string(value.is_array() ? "a list" : "an object") + " nested deeper than " +
               std::to_string(kMaxNesting) + " levels";
    // Written on one line. Bytes that are not valid UTF-8 are replaced, where the default would
    // throw while a message is being made.
    return textExcerpt(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace sh
