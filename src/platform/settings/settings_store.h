#pragma once
// The per-device key-value store as the game sees it: int, float and string
// values under case-sensitive keys, with a presence test. Every platform's
// store keeps the same contract:
//   - reads and writes touch memory only; changed values reach the device at
//     most 0.5 s after the first change (write-behind), and flush() writes
//     them at once (scene changes, exit and a page being hidden call it);
//   - a typed read of a key stored under another type yields that type's
//     default (0, 0.0f, ""), exactly as for an absent key; has() is true for
//     any type;
//   - stored data that cannot be read is kept aside (never deleted) with a
//     warning, and the game starts with an empty store.
// SqliteSettingsStore is the desktop's (and the headless runs'); the web
// backend keeps its values in the browser's storage.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sh {

class SettingsStore {
public:
    using Value = std::variant<int32_t, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };
    using WarnFn = std::function<void(const std::string&)>;

    virtual ~SettingsStore() = default;

    // Reads take a view, so a key written as a literal costs no string of its own (a read
    // made while serving allocates nothing, whatever the key's length).
    virtual int32_t getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual std::string getString(std::string_view key) const = 0;
    virtual bool has(std::string_view key) const = 0;

    virtual void setInt(const std::string& key, int32_t v) = 0;
    virtual void setFloat(const std::string& key, float v) = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;

    // Writes every pending change now (blocks until it is stored).
    virtual void flush() = 0;
    // Every stored key in key order.
    virtual std::vector<Entry> entries() const = 0;
    // Where the values are kept (a file, a browser storage key); empty: memory only.
    virtual const std::string& path() const = 0;
};

}  // namespace sh
