#pragma once
// The shipped analytics client: every custom event is appended to a file as one
// JSON line {"event": NAME, "time": "YYYY-MM-DDTHH:MM:SSZ"} and kept in memory.
// A file that cannot be written is reported once; the events are still kept.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_clients.h"

namespace sh {

class FileAnalyticsClient : public AnalyticsClient {
public:
    using WarnFn = std::function<void(const std::string&)>;
    // file empty: events are kept in memory only.
    explicit FileAnalyticsClient(std::string file, WarnFn warn = {});

    // "analytics.jsonl" beside the stored-settings file `storePath` (the store's path()): the
    // user's data folder for a player, beside --settings for a test or a bot; memory only
    // with an in-memory store (an empty path).
    static std::unique_ptr<FileAnalyticsClient> besideStore(const std::string& storePath, WarnFn warn);

    void customEvent(const std::string& name) override;
    const std::vector<std::string>& events() const { return events_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    WarnFn warn_;
    bool warned_ = false;
    std::vector<std::string> events_;
};

}  // namespace sh
