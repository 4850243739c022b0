/*
 * Parses JSON files from disk and turns parser exceptions into DataError, with the file name
 * leading each message.
 */
#include "platform/core/json_file.h"

#include <filesystem>
#include <fstream>

namespace sh {

std::optional<nlohmann::json> readJsonFileIfPresent(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file + ": not valid JSON: " + e.what());
    }
}

nlohmann::json readJsonFile(const std::string& file, const std::string& missing) {
    std::error_code ec;
    // Some systems let a folder open as a stream, so it is ruled out first; ec keeps the check
    // from throwing.
    if (std::filesystem::is_directory(file, ec)) throw DataError(file + ": cannot be read (it is a folder)");
    std::optional<nlohmann::json> doc = readJsonFileIfPresent(file);
    if (!doc) throw DataError(file + ": " + missing);
    return std::move(*doc);
}

}  // namespace sh
