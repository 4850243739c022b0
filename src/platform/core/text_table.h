#pragma once
// The texts a player reads, by a stable id, in one language at a time.
//
// data/strings/LANG.json holds one language's table: a flat object of id -> text. English
// (en.json) lies under every other language: an id that the chosen table lacks shows its
// English entry, and an id that English lacks as well shows the text the caller gives (a
// label's own text). data/strings/languages.json lists the shipped languages in the order a
// player steps through them.
//
// A text may hold numbered places, "{0}" and "{1}", that format() fills; "{{" is a brace.
// Tags are written as stored ("fr", "pt-BR"); match() takes the system's forms as well
// ("fr_FR.UTF-8", "pt-br", "de-AT").
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sh {

class TextTable {
public:
    static constexpr const char* kEnglish = "en";

    // An English-only table until load() reads the folder.
    TextTable() = default;
    // Reads languages.json and en.json of `folder`; throws DataError naming a file that is
    // missing or not a flat object of strings.
    void load(const std::string& folder);

    // Switches to a shipped language (its table is read when first used); false, and the
    // language left as it was, for any other tag.
    bool use(const std::string& tag);
    const std::string& language() const { return language_; }
    const std::vector<std::string>& languages() const { return languages_; }
    bool ships(const std::string& tag) const;

    // The shipped language that best serves a list of wanted tags, most wanted first: the
    // first whose language and region match, else whose language matches (a "pt" of any
    // region finds "pt-BR"); "" when none does. "C" and "POSIX" match nothing.
    std::string match(const std::vector<std::string>& wanted) const;

    // The entry in the language in use, else in English; null when neither has it.
    const std::string* find(std::string_view id) const;
    // The entry, or `fallback` when no table has the id.
    const std::string& text(std::string_view id, const std::string& fallback) const;
    // The entry, or the id itself when no table has it (a fault the data tests catch).
    const std::string& text(std::string_view id) const;
    // The entry with its places filled, written into `out` (its room reused).
    void formatInto(std::string& out, std::string_view id, std::initializer_list<std::string_view> args) const;
    std::string format(std::string_view id, std::initializer_list<std::string_view> args) const;
    // A pattern's places filled, into `out` (a place without an argument stays empty).
    static void fill(std::string& out, std::string_view pattern, std::initializer_list<std::string_view> args) {
        fill(out, pattern, args.begin(), args.size());
    }
    static void fill(std::string& out, std::string_view pattern, const std::string_view* args, size_t count);

    // Reads one table file as it is shipped (for the loader and the data tests).
    static std::map<std::string, std::string, std::less<>> readTable(const std::string& file);

private:
    using Table = std::map<std::string, std::string, std::less<>>;
    const Table* tableFor(const std::string& tag);

    std::string folder_;
    std::vector<std::string> languages_{kEnglish};
    std::map<std::string, Table> tables_;
    std::string language_ = kEnglish;
    const Table* current_ = nullptr;
    const Table* english_ = nullptr;
};

}  // namespace sh
