#pragma once
// The UI shop: three UI buttons with fixed prices paid from "coin", recorded
// under their own marker values ("buyitem_seat" 1, "buyitem_juke" 2,
// "buyitem_flowers" 3). An item already bought, on an earlier visit or in this
// one, cannot be bought again; its button reads "Owned". A tap without enough
// coins says how many more are needed.
#include <string>

#include "front_end/timed_message.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

namespace sh {

class shopscript : public Component {
    SH_COMPONENT(shopscript)
public:
    int currentcoin = 0;
    Ref<UiText> coinbartext;
    Ref<AudioSource> tapsfx;
    Ref<AudioSource> coinscheckout;
    Ref<AudioSource> MainMenuSound;
    Ref<UiButton> seatbtn;
    Ref<UiButton> jukebtn;
    Ref<UiButton> flowersbtn;
    Ref<UiText> messagetext;     // the shop's answer to a tap it cannot serve
    Ref<AudioSource> refusesfx;  // optional: sounds with the shake of an item too dear

    void fields(FieldVisitor& f) override {
        f("currentcoin", currentcoin);
        f("coinbartext", coinbartext);
        f("tapsfx", tapsfx);
        f("coinscheckout", coinscheckout);
        f("MainMenuSound", MainMenuSound);
        f("seatbtn", seatbtn);
        f("jukebtn", jukebtn);
        f("flowersbtn", flowersbtn);
        f("messagetext", messagetext);
        f("refusesfx", refusesfx);
    }
    void methods(MethodTable& m) override {
        m("purchase_seat", [this] { purchase_seat(); });
        m("purchase_jukebox", [this] { purchase_jukebox(); });
        m("purchase_flowers", [this] { purchase_flowers(); });
        m("backbtn", [this] { backbtn(); });
    }
    void start() override;
    void update() override;

    void purchase_seat();
    void purchase_jukebox();
    void purchase_flowers();
    void backbtn();

    static constexpr int kSeatPrice = 1000;
    static constexpr int kJukeboxPrice = 2000;
    static constexpr int kFlowersPrice = 2000;

private:
    void purchase(int price, const char* key, int marker, const Ref<UiButton>& button);
    // A bought item's button: it no longer responds and its label says so.
    static void showOwned(const Ref<UiButton>& button);
    Routine showMessage(std::string text);
    bool shaking_ = false;
    TimedMessage message_;
};

}  // namespace sh
