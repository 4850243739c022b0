#pragma once
// The per-device key-value store as the game sees it: int, float and string
// values under case-sensitive keys, with a presence test. Every platform's
// store keeps the same contract:
//   - reads and writes touch memory only; changed values reach the device at
//     most 0.5 s after the first change (write-behind), and flush() writes
//     them at once (scene changes, exit and a page being hidden call it);
//   - a typed read gives the value when it is of the type read; an absent key
//     gives the reader's absent value (the type's default, 0, 0.0f, "", unless
//     the reader names the key's own); a key stored under another type reads
//     exactly as an absent one, and the first such read of each key says so
//     with one warning; has() is true for any type, typeOf() tells which;
//   - stored data that cannot be read is kept aside (never deleted) with a
//     warning, and the game starts with an empty store.
// SqliteSettingsStore is the desktop's (and the headless runs'); the web
// backend keeps its values in the browser's storage.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sh {

class SettingsStore {
public:
    using Value = std::variant<int32_t, float, std::string>;
    enum class Type { Int, Float, String };  // in the order of Value's alternatives
    struct Entry {
        std::string key;
        Value value;
    };
    // Receives the store's warnings (standard error when none is given).
    using WarnFn = std::function<void(const std::string&)>;

    explicit SettingsStore(WarnFn warn = {}) : warn_(std::move(warn)) {}
    virtual ~SettingsStore() = default;

    // The typed reads, one rule for every key (see above). Reads take a view, so a key
    // written as a literal costs no string of its own: a read made while serving allocates
    // nothing, whatever the key's length (only a key's first mistyped read, which warns).
    int32_t getInt(std::string_view key, int32_t absent = 0) const;
    float getFloat(std::string_view key, float absent = 0.0f) const;
    std::string getString(std::string_view key, std::string_view absent = {}) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // The type of the stored value, none when the key is absent. For a key read under more
    // than one type on purpose, so that neither read counts as a mistake.
    std::optional<Type> typeOf(std::string_view key) const;

    virtual void setInt(const std::string& key, int32_t v) = 0;
    virtual void setFloat(const std::string& key, float v) = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;

    // Writes every pending change now (blocks until it is stored).
    virtual void flush() = 0;
    // Every stored key in key order.
    virtual std::vector<Entry> entries() const = 0;
    // Where the values are kept (a file, a browser storage key); empty: memory only.
    virtual const std::string& path() const = 0;

protected:
    // The value stored under `key`, or null; it stays valid until the next write.
    virtual const Value* find(std::string_view key) const = 0;
    // Hands a warning on, on the thread inside the store's call.
    void warn(const std::string& text) const;

private:
    // The value when it has type `T`; otherwise null (when another type is stored, after
    // the key's one warning).
    template <typename T>
    const T* typed(std::string_view key) const;

    WarnFn warn_;
    mutable std::set<std::string, std::less<>> mistyped_;  // keys whose wrong type was warned about
};

}  // namespace sh
