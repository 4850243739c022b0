/*
 * Drives the video service directly, without going through the advertising manager. Awake settles
 * the game id, start initialises the service with it, and update then polls both placements and
 * writes their state to the two labels. Show requests pass through one helper, whose callback only
 * logs the outcome.
 */
#include "ads/vexa_ads.h"

#include "platform/ads/ad_services.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"

namespace sh {

ObjRef Vexa_Ads::instance;

void Vexa_Ads::fields(FieldVisitor& f) {
    f("placementIdRewarded", placementIdRewarded);
    f("placementIdVexa", placementIdVexa);
    f("vexaAdsId", vexaAdsId);
    f("va_status", va_status);
    f("rew_status", rew_status);
}

void Vexa_Ads::methods(MethodTable& m) {
    m("ShowVexaRewardedAd", [this] { ShowVexaRewardedAd(); });
    m("ShowVexaAd", [this] { ShowVexaAd(); });
    m("Reload_Scene", [this] { Reload_Scene(); });
}

void Vexa_Ads::awake() {
    // Claims the reference without checking for an earlier holder, so the latest component to wake
    // is the one it names.
    instance = gameObject().ref();
    if (vexaAdsId.empty()) {
        const nlohmann::json& b = engine().buildSettings();
        if (b.contains("ads") && b["ads"].is_object() && b["ads"].contains("videoGameId") &&
            b["ads"]["videoGameId"].is_string())
            vexaAdsId = b["ads"]["videoGameId"];
    }
}

void Vexa_Ads::start() {
    VideoAdClient* video = engine().ads().video();
    // Set before initialize, so the consent value is there when the service starts.
    if (video) video->setMetaData("gdpr", "consent", "true");
    if (video && video->isSupported()) {
        const nlohmann::json& b = engine().buildSettings();
        const bool test = b.contains("ads") && b["ads"].is_object() && b["ads"].contains("testMode") &&
                          b["ads"]["testMode"].get<bool>();  // a boolean: checked when the build file was read
        video->initialize(vexaAdsId, test);
        engine().log().info("Advertiesment Supported");
    } else {
        engine().log().info("Advertiesment NOT Supported");
    }
}

void Vexa_Ads::update() {
    // Readiness is asked for again on each update instead of being remembered. Without a client
    // both placements count as not ready, and a label the scene does not supply is skipped.
    VideoAdClient* video = engine().ads().video();
    const bool rewarded = video && video->isReady(placementIdRewarded);
    const bool plain = video && video->isReady(placementIdVexa);
    if (UiText* t = rew_status.component())
        t->setText(rewarded ? "Rewarded Ad Available" : "Rewarded Ad NOT Available");
    if (UiText* t = va_status.component()) t->setText(plain ? "Video Ad Available" : "Video NOT Ad Available");
}

void Vexa_Ads::onDestroy() {
    // If a later component has taken the claim since, it is left alone.
    if (instance.get() == &gameObject()) instance.reset();
}

void Vexa_Ads::show(const std::string& placement) {
    VideoAdClient* video = engine().ads().video();
    if (!video || !video->isReady(placement)) return;
    ShowOptions options;
    // Holds a reference and not this, because the video may end after a scene change has destroyed
    // the component; the result is then dropped.
    options.resultCallback = [self = gameObject().ref()](ShowResult r) {
        if (GameObject* o = self.get())
            if (auto* v = o->get<Vexa_Ads>()) v->HandleShowResult(r);
    };
    video->show(placement, options);
}

void Vexa_Ads::ShowVexaRewardedAd() { show(placementIdRewarded); }
void Vexa_Ads::ShowVexaAd() { show(placementIdVexa); }
void Vexa_Ads::Reload_Scene() { engine().scenes().loadIndex(0); }

// Whatever the outcome, nothing is paid out here, even when a rewarded video finishes.
void Vexa_Ads::HandleShowResult(ShowResult result) {
    switch (result) {
        case ShowResult::Finished: engine().log().info("Video completed - Offer a reward to the player"); break;
        case ShowResult::Skipped: engine().log().warning("Video was skipped - Do NOT reward the player"); break;
        case ShowResult::Failed: engine().log().error("Video failed to show"); break;
    }
}

SH_REGISTER_COMPONENT(Vexa_Ads);
SH_REGISTER_SHARED(Vexa_Ads, [](FieldVisitor& f) { f("instance", Vexa_Ads::instance); });

}  // namespace sh
