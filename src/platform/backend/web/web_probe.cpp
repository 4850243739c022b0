#include "platform/backend/web/web_probe.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>

#include "platform/backend/openal/openal_audio.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui.h"

namespace sh::web {

namespace {

Engine* probed = nullptr;
std::string reply;  // the last answer, read by the page before the next call

// CSS pixels from the canvas's top-left corner, as the page's events give them.
nlohmann::json cssPoint(Vec2 px) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double scale = cssW > 0 ? probed->screen().width() / cssW : 1;
    return {{"x", px.x / scale}, {"y", (probed->screen().height() - px.y) / scale}};
}

// clang-format off
EM_JS(void, shDefineProbes, (), {
    const withText = (text, fn) => {
        const n = lengthBytesUTF8(text) + 1;
        const p = _malloc(n);
        stringToUTF8(text, p, n);
        try { return fn(p); } finally { _free(p); }
    };
    const answer = p => p ? JSON.parse(UTF8ToString(p)) : null;
    Module.shObject = name => withText(name, p => answer(_sh_probe_object(p)));
    Module.shSetting = key => withText(key, p => answer(_sh_probe_setting(p)));
    Module.shScene = () => answer(_sh_probe_scene());
    Module.shFrames = () => _sh_probe_frames();
    Module.shSound = () => answer(_sh_probe_sound());
    Module.shWorldPoint = (x, y) => answer(_sh_probe_world_point(x, y));
});
// clang-format on

}  // namespace

void installProbes(Engine* engine) {
    probed = engine;
    if (engine) shDefineProbes();
}

}  // namespace sh::web

using sh::web::probed;
using sh::web::reply;

extern "C" {

// The first active object named `name`: its screen point (a UI element's rectangle centre,
// else its position seen by the main camera), whether it is active, and the text of a UI text
// or a 3D text label.
EMSCRIPTEN_KEEPALIVE const char* sh_probe_object(const char* name) {
    if (!probed) return nullptr;
    sh::GameObject* o = probed->world().findByName(name);
    if (!o) return nullptr;
    nlohmann::json out = {{"name", name}};
    sh::Vec2 anchor;
    bool anchored = false;
    for (auto& c : o->components())
        if (!anchored && c->screenAnchor(anchor)) anchored = true;
    if (!anchored)
        if (sh::Camera* cam = sh::Camera::main(*probed)) {
            anchor = sh::Vec2(cam->worldToScreenPoint(o->position()));
            anchored = true;
        }
    if (anchored) out.update(sh::web::cssPoint(anchor));
    if (auto* t = o->get<sh::UiText>())
        out["text"] = t->text;
    else if (auto* m = o->get<sh::TextMesh>())
        out["text"] = m->text;
    reply = out.dump();
    return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* sh_probe_setting(const char* key) {
    if (!probed || !probed->settings().has(key)) return nullptr;
    const auto entries = probed->settings().entries();
    for (const auto& e : entries) {
        if (e.key != key) continue;
        if (auto* i = std::get_if<int32_t>(&e.value))
            reply = nlohmann::json(*i).dump();
        else if (auto* f = std::get_if<float>(&e.value))
            reply = nlohmann::json(*f).dump();
        else
            reply = nlohmann::json(std::get<std::string>(e.value)).dump();
        return reply.c_str();
    }
    return nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* sh_probe_scene() {
    if (!probed) return nullptr;
    reply = nlohmann::json(probed->scenes().activeName()).dump();
    return reply.c_str();
}

// A point of the z = 0 plane seen by the main camera, as input scripts' world units.
EMSCRIPTEN_KEEPALIVE const char* sh_probe_world_point(double x, double y) {
    sh::Camera* cam = probed ? sh::Camera::main(*probed) : nullptr;
    if (!cam) return nullptr;
    reply = sh::web::cssPoint(sh::Vec2(cam->worldToScreenPoint(sh::Vec3(x, y, 0)))).dump();
    return reply.c_str();
}

// The sound through OpenAL: each streamed clip's source (its buffers queued and filled so far,
// its stream's starves, whether it plays) and how many clips are held whole; null without sound.
EMSCRIPTEN_KEEPALIVE const char* sh_probe_sound() {
    auto* al = probed ? dynamic_cast<sh::openal::OpenAlAudio*>(probed->audio().backend()) : nullptr;
    if (!al) return nullptr;
    nlohmann::json streams = nlohmann::json::array();
    for (const auto& r : al->streamReports())
        streams.push_back({{"clip", r.clip},
                           {"queued", r.queued},
                           {"pieces", r.pieces},
                           {"starves", r.starves},
                           {"playing", r.playing}});
    reply = nlohmann::json{{"streams", streams}, {"heldClips", al->heldClips()}}.dump();
    return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE double sh_probe_frames() { return probed ? static_cast<double>(probed->frameCount()) : 0; }

}  // extern "C"
