// Opening a stored-settings file: the bytes are written as the store file and the
// store is opened over it. Whatever the file holds, the store opens (a file it
// cannot read is moved aside, never deleted), every key reads back, and a value
// written and flushed is there when the file is opened again.
#include <stdexcept>

#include "fuzz_support.h"
#include "platform/settings/sqlite_settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sh::fuzz::removeScratch("store.db");
    const std::string file = sh::fuzz::writeScratch("store.db", data, size);
    const auto quiet = [](const std::string&) {};
    {
        sh::SqliteSettingsStore store(file, quiet);
        for (const auto& e : store.entries()) {
            (void)store.getInt(e.key);
            (void)store.getFloat(e.key);
            (void)store.getString(e.key);
        }
        store.setInt("coin", 1234);
        store.setString("fuzz", "kept");
        store.flush();
    }
    sh::SqliteSettingsStore again(file, quiet);
    if (again.getInt("coin") != 1234 || again.getString("fuzz") != "kept")
        throw std::logic_error("a flushed value was lost on reopening the store");
    return 0;
}
