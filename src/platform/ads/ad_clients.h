#pragma once
// Ad client interfaces (filled in with the advertising manager).
namespace sh {

class AdNetworkClient {
public:
    virtual ~AdNetworkClient() = default;
};
class VideoAdClient {
public:
    virtual ~VideoAdClient() = default;
};
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
};

}  // namespace sh
