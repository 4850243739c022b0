/*
 * Installing a client destroys the one held before. The destructor is defined here because the
 * client types are incomplete in the header.
 */
#include "platform/ads/ad_services.h"

#include "platform/ads/ad_clients.h"

namespace sh {

AdServices::AdServices() = default;
AdServices::~AdServices() = default;
void AdServices::setNetwork(std::unique_ptr<AdNetworkClient> c) { network_ = std::move(c); }
void AdServices::setVideo(std::unique_ptr<VideoAdClient> c) { video_ = std::move(c); }
void AdServices::setAnalytics(std::unique_ptr<AnalyticsClient> c) { analytics_ = std::move(c); }

}  // namespace sh
