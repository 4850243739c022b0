#pragma once
// Shared steps of the session and customer tests: the controller and the
// customers of the loaded scene, labels, and a clean slate for the shared
// flags that other components own.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "front_end/settings_keys.h"
#include "kitchen/plate_controller.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"
#include "side_orders/candy_controller.h"
#include "side_orders/side_requests_controller.h"
#include "support/engine_fixture.h"

namespace sh::test {

inline MainGameController* sessionController(Engine& e) {
    GameObject* o = e.findWithTag("GameController");
    return o ? o->get<MainGameController>() : nullptr;
}

// Every live customer, in creation order.
inline std::vector<CustomerController*> customersOf(Engine& e) {
    std::vector<CustomerController*> out;
    for (GameObject* o : e.findAllWithTag("customer"))
        if (!o->destroyed())
            if (auto* c = o->get<CustomerController>()) out.push_back(c);
    return out;
}

inline std::string labelText(Engine& e, const std::string& path) {
    GameObject* o = e.world().findByPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->get<TextMesh>() ? o->get<TextMesh>()->text : std::string();
}

inline std::string clipName(AudioSource* s) { return s && s->clip ? s->clip->name : std::string(); }

inline int countLines(const std::string& log, const std::string& line) {
    int n = 0;
    size_t pos = 0;
    const std::string needle = line + "\n";
    while ((pos = log.find(needle, pos)) != std::string::npos) {
        if (pos == 0 || log[pos - 1] == '\n') ++n;
        pos += needle.size();
    }
    return n;
}

// A copy of a customer template, as the spawner makes one.
inline CustomerController* makeCustomer(Engine& e, const std::string& tmpl = "Customer1",
                                        Vec3 at = Vec3(-11, 0.8f, 0.2f)) {
    GameObject* o = e.instantiate(TemplateRef{e.assets().getTemplate(tmpl)}, at, Vec3(0, 180, 0));
    return o ? o->get<CustomerController>() : nullptr;
}

// Runs frames until done() holds (checked after each frame); the frames run, or -1 when it never did.
inline int runUntil(Engine& e, const std::function<bool()>& done, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
        e.runFrame();
        if (done()) return i;
    }
    return -1;
}

// The first seed whose fixture load gives a customer (by creation index) for which want() holds.
inline std::unique_ptr<Engine> seedWhere(const std::string& fixture, size_t index,
                                         const std::function<bool(CustomerController&)>& want,
                                         const std::function<void(Engine&)>& setUp = {}) {
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        EngineOptions o;
        o.seed = seed;
        auto e = makeEngine(o);
        if (setUp) setUp(*e);
        loadFixture(*e, fixture);
        auto all = customersOf(*e);
        if (index < all.size() && want(*all[index])) return e;
    }
    ADD_FAILURE() << "no seed up to 200 gives the wanted customer";
    return nullptr;
}

}  // namespace sh::test
