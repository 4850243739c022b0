#pragma once
// A player for the whole-game runs: taps on UI buttons and 3D objects once
// nothing covers them (an ad card, a panel), drags, and a cook that serves one
// seated customer its burger, so the runs go through the real scenes only.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "customers/product_manager.h"
#include "kitchen/grill_controller.h"
#include "kitchen/product_mover.h"
#include "platform/ads/local_ad_service.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh::test {

class Player {
public:
    explicit Player(Engine& e) : e_(e) {}

    // Runs frames until `done` holds; false (with a test failure) after `limit` frames.
    bool runUntil(const std::function<bool()>& done, int limit, const std::string& what) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            e_.runFrame();
        }
        if (done()) return true;
        ADD_FAILURE() << "gave up waiting for " << what << " in scene " << e_.scenes().activeName();
        return false;
    }
    bool waitForScene(const std::string& name, int limit = 400) {
        return runUntil([&] { return e_.scenes().activeName() == name; }, limit, "scene " + name);
    }

    // Closes a full-screen ad card as a player would, or waits for a video to end.
    void clearAds() {
        LocalAdService* ads = LocalAdService::of(e_);
        if (!ads) return;
        runUntil(
            [&] {
                if (ads->fullScreen() != LocalAdService::FullScreen::Card) return !ads->pointerTaken();
                GameObject* close = e_.world().findByName("AdClose");
                if (close && close->get<UiButton>()->interactable) tapObject(e_, close);
                return false;
            },
            600, "the ad to go");
    }

    // Taps a UI button once no ad is up and it is active, interactable and the topmost element at its centre.
    bool tapButton(const std::string& name) {
        GameObject* found = nullptr;
        clearAds();
        const bool ready = runUntil(
            [&] {
                found = e_.world().findByName(name);
                auto* b = found ? found->get<UiButton>() : nullptr;
                return b && b->interactable && e_.ui().hit(screenOf(e_, found)) == b;
            },
            600, "button " + name);
        if (ready) tapObject(e_, found);
        return ready;
    }
    // Taps a 3D object once no ad is up and nothing covers it.
    bool tapThing(const std::string& name) {
        GameObject* found = nullptr;
        clearAds();
        const bool ready = runUntil(
            [&] {
                found = e_.world().findByName(name);
                return found && !e_.physics().blocked(screenOf(e_, found)) && !e_.ui().hit(screenOf(e_, found));
            },
            600, "object " + name);
        if (ready) tapObject(e_, found);
        return ready;
    }

    // Finger down at `from`, slid to `to`, lifted; the frame after the lift sees it released.
    void drag(const Vec3& from, const Vec3& to) {
        touchDown(e_, from.x, from.y);
        runFrames(e_, 2);
        touchMove(e_, (from.x + to.x) / 2, (from.y + to.y) / 2);
        e_.runFrame();
        touchMove(e_, to.x, to.y);
        runFrames(e_, 2);
        touchUp(e_);
        runFrames(e_, 2);
    }

    // The first seated customer without a side order.
    CustomerController* waitForPlainCustomer() {
        CustomerController* found = nullptr;
        runUntil(
            [&] {
                for (GameObject* c : e_.findAllWithTag("customer")) {
                    auto* cc = c->get<CustomerController>();
                    if (cc && cc->isOnSeat && !cc->isLeaving && cc->customerSideReq == -1) found = cc;
                    if (found) return true;
                }
                return false;
            },
            3000, "a seated customer without a side order");
        return found;
    }

    // Stacks the customer's burger on the plate in order (patties through the grill)
    // and carries the plate to it.
    void serve(const CustomerController& c) {
        static const char* kDispensers[] = {"Dispenser-BottomBun", "Dispenser-Patty",  "Dispenser-Cheese",
                                            "Dispenser-Lettuce",   "Dispenser-Tomato", "Dispenser-Onion",
                                            "Dispenser-Pickles",   "Dispenser-TopBun"};
        const ObjRef customer = c.gameObject().ref();
        const std::vector<int> ids = c.productIngredientsIDs;
        GameObject* plate = e_.world().findByName("ServerPlate");
        GameObject* grill = e_.world().findByName("Grill");
        ASSERT_TRUE(plate && grill);
        for (int id : ids) {
            ASSERT_TRUE(id >= 1 && id <= 8) << id;
            GameObject* dispenser = e_.world().findByName(kDispensers[id - 1]);
            ASSERT_NE(dispenser, nullptr);
            if (id == 2) {
                drag(dispenser->position(), grill->position());
                runFrames(e_, static_cast<int>(GrillController::grillTimer / 0.02f) + 5);
                drag(ProductMover::grillSpot(*grill), plate->position());
            } else {
                drag(dispenser->position(), plate->position());
            }
            runFrames(e_, 55);  // past the dispenser's cooldown
        }
        ASSERT_TRUE(customer) << "the customer left while its burger was made";
        drag(plate->position(), customer->position());
    }

private:
    Engine& e_;
};

// The amount of the last "FinalMoney: N" line, -1 when there is none.
inline int lastPayment(const std::string& log) {
    const std::string tag = "FinalMoney: ";
    const size_t at = log.rfind(tag);
    return at == std::string::npos ? -1 : std::stoi(log.substr(at + tag.size()));
}

}  // namespace sh::test
