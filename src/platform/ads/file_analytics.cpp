/*
 * Records each custom event in memory first and then tries to append it to the file, which is
 * opened and closed again for each event.
 */
#include "platform/ads/file_analytics.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace sh {

FileAnalyticsClient::FileAnalyticsClient(std::string file, WarnFn warn)
    : file_(std::move(file)), warn_(std::move(warn)) {}

std::unique_ptr<FileAnalyticsClient> FileAnalyticsClient::besideStore(const std::string& storePath, WarnFn warn) {
    std::string file;
    // A store at data/settings.json gives data/analytics.jsonl; an empty path leaves file empty,
    // which customEvent() takes as memory only.
    if (!storePath.empty()) file = (std::filesystem::path(storePath).parent_path() / "analytics.jsonl").string();
    return std::make_unique<FileAnalyticsClient>(file, std::move(warn));
}

void FileAnalyticsClient::customEvent(const std::string& name) {
    events_.push_back(name);
    if (file_.empty()) return;
    char stamp[32] = "";
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&t, &utc)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out) out << nlohmann::json{{"event", name}, {"time", stamp}}.dump() << '\n';
    // A stream that failed to open is false here too and falls through to the one warning; later
    // events still try the file.
    if (out) return;
    if (!warned_ && warn_) warn_("analytics: cannot append to " + file_ + "; events are kept in memory only");
    warned_ = true;
}

}  // namespace sh
