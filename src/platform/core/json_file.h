#pragma once
// Reading a JSON data file (scenes, templates, build settings, materials, --ads):
// one place that opens the file, parses it and words the error, so every data
// file fails the same way: "FILE: not valid JSON: <what the parser says>".
//
// Lists and objects nest at most kMaxNesting levels deep in any JSON the game reads
// (the scene loader's limit on objects inside objects is the same number): copying,
// comparing and printing a document walk it recursively, so a deeper one is refused
// before anything walks it. Scene files are the one exception made by their reader:
// objects inside objects are the scene loader's to judge, with a message naming the
// object, and it stops at the same limit.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/assets.h"

namespace sh {

inline constexpr int kMaxNesting = 100;
// How deep a document may nest for its reader: kMaxNesting, or no limit (scene files).
enum class Nesting { Limited, Unlimited };

// Where the text nests lists and objects deeper than kMaxNesting: "line L, column C";
// nothing when it does not. Counts brackets outside strings, so it also answers for text
// that is not valid JSON (the parser then says what else is wrong). For readers of JSON
// text that does not come from a file (the browser's store of settings).
std::optional<std::string> jsonTooDeepAt(std::string_view text);

// The parsed text. Throws DataError "WHERE: not valid JSON: ..." or "WHERE: lists and
// objects nested deeper than N levels (at line L, column C)".
nlohmann::json parseJsonText(std::string_view text, const std::string& where, Nesting nesting = Nesting::Limited);

// The parsed file; nothing when the file is not there (the caller says what was
// missing). Throws DataError when it is not valid JSON, nests too deep or is not a
// regular file (a folder, a FIFO, a device).
std::optional<nlohmann::json> readJsonFileIfPresent(const std::string& file, Nesting nesting = Nesting::Limited);

// The parsed file. Throws DataError "FILE: <missing>" when it is not there, the rest
// as readJsonFileIfPresent.
nlohmann::json readJsonFile(const std::string& file, const std::string& missing = "cannot be read",
                            Nesting nesting = Nesting::Limited);

// A value quoted in a one-line error: textExcerpt of its JSON text. Never walks deeper
// than kMaxNesting (a deeper value is described, not printed).
std::string jsonExcerpt(const nlohmann::json& value);

}  // namespace sh
