/*
 * Loads one string table for each language in a folder's list and finds texts by id, in the
 * current language first and then in English. load() fills the tables and points current_ and
 * english_ into them, so it must run before use() or match() can find a language. match() only
 * picks a shipped tag from a list of wishes; use() is what makes a tag current. The format calls
 * look a pattern up and put the arguments into it with fill().
 */
#include "platform/core/text_table.h"

#include <algorithm>
#include <cctype>

#include "platform/core/json_file.h"

namespace sh {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, which the bytes of non-ASCII text can be as
    // plain char, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "fr_FR.UTF-8@euro" -> language "fr", region "fr"; "pt-BR" -> "pt", "br".
void split(std::string_view tag, std::string& language, std::string& region) {
    tag = tag.substr(0, tag.find_first_of(".@"));
    // Only the first separator splits: "zh-Hant-TW" gives "zh" and "hant-tw".
    const size_t sep = tag.find_first_of("-_");
    language = lower(tag.substr(0, sep));
    region = sep == std::string_view::npos ? std::string() : lower(tag.substr(sep + 1));
}

}  // namespace

TextTable::Table TextTable::readTable(const std::string& file) {
    const nlohmann::json doc = readJsonFile(file);
    if (!doc.is_object()) throw DataError(file + ": a string table must be an object of id -> text");
    Table t;
    for (const auto& [id, text] : doc.items()) {
        if (!text.is_string()) throw DataError(file + ": \"" + id + "\" must be a text");
        t.emplace(id, text.get<std::string>());
    }
    return t;
}

void TextTable::load(const std::string& folder) {
    folder_ = folder;
    const std::string listFile = folder + "/languages.json";
    const nlohmann::json list = readJsonFile(listFile);
    if (!list.is_array() || list.empty()) throw DataError(listFile + ": must list the shipped languages");
    languages_.clear();
    tables_.clear();
    for (const nlohmann::json& tag : list) {
        if (!tag.is_string() || tag.get<std::string>().empty())
            throw DataError(listFile + ": every language is a tag such as \"fr\"");
        languages_.push_back(tag.get<std::string>());
    }
    // This also guarantees that the kEnglish lookup below finds a table.
    if (languages_.front() != kEnglish) throw DataError(listFile + ": English (\"en\") comes first");
    // Every table is read now, so a broken one stops the start, never a scene change.
    for (const std::string& tag : languages_) tables_[tag] = readTable(folder + "/" + tag + ".json");
    english_ = &tables_.at(kEnglish);
    // A reload keeps the language in use if it is still listed; otherwise use() refuses it and
    // English, set just before, stays.
    const std::string keep = language_;
    language_ = kEnglish;
    current_ = english_;
    use(keep);
}

bool TextTable::ships(const std::string& tag) const {
    return std::find(languages_.begin(), languages_.end(), tag) != languages_.end();
}

const TextTable::Table* TextTable::tableFor(const std::string& tag) {
    auto it = tables_.find(tag);
    return it == tables_.end() ? nullptr : &it->second;
}

bool TextTable::use(const std::string& tag) {
    if (!ships(tag)) return false;
    language_ = tag;
    current_ = tableFor(tag);
    return true;
}

// Wishes are tried in order, and a wish's language counts before the next wish. With "en", "pt-BR"
// and "pt-PT" shipped, "pt_PT.UTF-8" gives "pt-PT", while "pt_AO" gives "pt-BR", the first of its
// language. Empty when nothing fits.
std::string TextTable::match(const std::vector<std::string>& wanted) const {
    for (const std::string& w : wanted) {
        std::string lang, region;
        split(w, lang, region);
        // The "C" and "POSIX" locales name no language; "C.UTF-8" ends here too, its suffix
        // already cut.
        if (lang.empty() || lang == "c" || lang == "posix") continue;
        std::string sameLanguage;
        for (const std::string& tag : languages_) {
            std::string tl, tr;
            split(tag, tl, tr);
            if (tl != lang) continue;
            if (tr == region) return tag;
            if (sameLanguage.empty()) sameLanguage = tag;
        }
        if (!sameLanguage.empty()) return sameLanguage;
    }
    return "";
}

const std::string* TextTable::find(std::string_view id) const {
    for (const Table* t : {current_, english_}) {
        if (!t) continue;
        auto it = t->find(id);
        if (it != t->end()) return &it->second;
    }
    return nullptr;
}

// The result may be `fallback` itself, so the caller's string must outlive the reference.
const std::string& TextTable::text(std::string_view id, const std::string& fallback) const {
    const std::string* s = find(id);
    return s ? *s : fallback;
}

const std::string& TextTable::text(std::string_view id) const {
    if (const std::string* s = find(id)) return *s;
    // Kept so the reference outlives the call; only reached when the data lacks an id.
    static thread_local std::string missing;
    // The next missing id on this thread overwrites this text.
    missing.assign(id);
    return missing;
}

// One pass, so braces inside an argument are not expanded. "{0} x{1} {{2}" with "Tea" and "3"
// gives "Tea x3 {2}". `out` is cleared first, so neither the pattern nor an argument may view it.
void TextTable::fill(std::string& out, std::string_view pattern, const std::string_view* args, size_t count) {
    out.clear();
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '{' && i + 2 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i + 1])) &&
            pattern[i + 2] == '}') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '0');
            // A number past the arguments writes nothing. Placeholders have one digit: "{10}" is
            // copied as it stands.
            if (n < count) out.append(args[n]);
            i += 2;
            continue;
        }
        out.push_back(c);
    }
}

void TextTable::formatInto(std::string& out, std::string_view id, std::initializer_list<std::string_view> args) const {
    fill(out, text(id), args);
}

std::string TextTable::format(std::string_view id, std::initializer_list<std::string_view> args) const {
    std::string out;
    formatInto(out, id, args);
    return out;
}

}  // namespace sh
