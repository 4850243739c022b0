#pragma once
// Reading a JSON data file (scenes, templates, build settings, materials, --ads):
// one place that opens the file, parses it and words the error, so every data
// file fails the same way: "FILE: not valid JSON: <what the parser says>".
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"

namespace sh {

// The parsed file; nothing when the file cannot be opened (the caller says what was
// missing). Throws DataError when it is not valid JSON.
std::optional<nlohmann::json> readJsonFileIfPresent(const std::string& file);

// The parsed file. Throws DataError "FILE: <missing>" when it cannot be opened and
// "FILE: not valid JSON: ..." when it does not parse.
nlohmann::json readJsonFile(const std::string& file, const std::string& missing = "cannot be read");

}  // namespace sh
