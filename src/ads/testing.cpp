/*
 * Passes named panel actions on to the advertising manager, looking it up afresh on each press.
 * Without a manager those presses do nothing, and only the scene reload works without one.
 */
#include "ads/testing.h"

#include "ads/korvel_sdk.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"

namespace sh {

void Testing::methods(MethodTable& m) {
    m("AdBeforeGP", [this] { AdBeforeGP(); });
    m("ShowBanner", [this] { ShowBanner(); });
    m("HidBanner", [this] { HidBanner(); });
    m("MoreGames", [this] { MoreGames(); });
    m("FaceBook", [this] { FaceBook(); });
    m("Twitter", [this] { Twitter(); });
    m("Gmail", [this] { Gmail(); });
    m("AdoOnLC", [this] { AdoOnLC(); });
    m("ReloadScene", [this] { ReloadScene(); });
    m("VexaAds", [this] { VexaAds(); });
}

void Testing::AdBeforeGP() {
    if (KorvelSDK* k = KorvelSDK::get()) k->AdBeforeGamePlay();
}
void Testing::ShowBanner() {
    if (KorvelSDK* k = KorvelSDK::get()) k->ShowBanner();
}
void Testing::HidBanner() {
    if (KorvelSDK* k = KorvelSDK::get()) k->HideBanner();
}
void Testing::MoreGames() {
    if (KorvelSDK* k = KorvelSDK::get()) k->MoreGames();
}
void Testing::FaceBook() {
    if (KorvelSDK* k = KorvelSDK::get()) k->FaceBook();
}
void Testing::Twitter() {
    if (KorvelSDK* k = KorvelSDK::get()) k->Twitter();
}
void Testing::Gmail() {
    if (KorvelSDK* k = KorvelSDK::get()) k->SendEmail();
}
void Testing::AdoOnLC() {
    if (KorvelSDK* k = KorvelSDK::get()) k->AdOnLevelComplete();
}
// Loads the scene called "KorvelSDK" through the engine, not the manager. A live manager is kept
// across the load, so its start does not run again, and another manager found in that scene
// removes itself.
void Testing::ReloadScene() { engine().scenes().load("KorvelSDK"); }

SH_REGISTER_COMPONENT(Testing);

}  // namespace sh
