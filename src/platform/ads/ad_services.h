#pragma once
// The ad clients the advertising manager talks to. Every engine starts with the
// local ad service (local_ad_service.h) and the file analytics client; a runner or
// a test may install others before the first scene.
#include <memory>

namespace sh {

class AdNetworkClient;
class VideoAdClient;
class AnalyticsClient;

class AdServices {
public:
    AdServices();
    ~AdServices();
    AdNetworkClient* network() const { return network_.get(); }
    VideoAdClient* video() const { return video_.get(); }
    AnalyticsClient* analytics() const { return analytics_.get(); }
    void setNetwork(std::unique_ptr<AdNetworkClient> c);
    void setVideo(std::unique_ptr<VideoAdClient> c);
    void setAnalytics(std::unique_ptr<AnalyticsClient> c);

private:
    std::unique_ptr<AdNetworkClient> network_;
    std::unique_ptr<VideoAdClient> video_;
    std::unique_ptr<AnalyticsClient> analytics_;
};

}  // namespace sh
