#pragma once
// Shared by the fuzz targets: a private scratch folder, quiet headless engines
// over the built data, and the one rule every target follows: bad input is
// refused with the game's own error (DataError, ScriptError), anything else
// that escapes (another exception, a crash, a sanitizer report) is a fault.
//
// Each target is built two ways: with libFuzzer (tools/fuzz.sh, clang) and as a
// plain program over files (replay_main.cpp), which ctest runs over the seed and
// regression corpora.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"

namespace sh::fuzz {

// A folder of this process's own under the temp folder, made on first use.
const std::string& scratchDir();
// Writes bytes to scratchDir()/name and returns the path.
std::string writeScratch(const std::string& name, const uint8_t* data, size_t size);
// Removes scratchDir()/prefix* (a store's journal and moved-aside copies).
void removeScratch(const std::string& prefix);

// A headless engine over `dataDir` (default: the built data) whose log goes nowhere,
// with an in-memory store, after the game's start-up hooks; the shared static fields
// are reset first, so every input starts from the same state.
std::unique_ptr<Engine> quietEngine(const std::string& dataDir = STACKHOUSE_DATA_DIR);

inline std::string_view asText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace sh::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
