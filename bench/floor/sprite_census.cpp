// What a scene draws, as a sprite list for the floor: the scene is run
// headless with the fixed step and the guide seen (the game scene, by default,
// until four customers sit waiting: a full diner), and each drawn thing becomes
// one "x y w h PICTURE PW PH" line, its rectangle on screen as fractions of the
// window, the name of the picture it shows ("-" for text and plain colour) and
// that picture's own size in texels: every renderer (its mesh's bounds
// projected), every 3D label and every UI image, button, slider and text.
// The scene runs in a window of --width x --height pixels (1280x720 by
// default): a wide phone's screen lays the diner out as the game does there.
//
//   sprite_census [--scene NAME] [--frames N] [--seed S] [--width W] [--height H] > sprites.txt
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include <stb/stb_image.h>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"
#include "platform/ui/ui.h"

namespace {

using namespace sh;

int windowW = 1280, windowH = 720;  // the window the scene is laid out in (--width, --height)

// A picture's own size, read from its file's header (the null renderer decodes nothing).
std::pair<int, int> ownSize(const Texture& t) {
    static std::map<std::string, std::pair<int, int>> known;
    auto it = known.find(t.file);
    if (it != known.end()) return it->second;
    int w = 0, h = 0, n = 0;
    if (!stbi_info(t.file.c_str(), &w, &h, &n)) w = h = 0;
    return known[t.file] = {w, h};
}

void emit(float x0, float y0, float x1, float y1, const Texture* picture, int& count) {
    x0 = std::clamp(x0, 0.0f, 1.0f), x1 = std::clamp(x1, 0.0f, 1.0f);
    y0 = std::clamp(y0, 0.0f, 1.0f), y1 = std::clamp(y1, 0.0f, 1.0f);
    if (x1 <= x0 || y1 <= y0) return;  // off screen: not drawn as pixels
    if (picture) {
        const auto [w, h] = ownSize(*picture);
        std::printf("%.5f %.5f %.5f %.5f %s %d %d\n", x0, y0, x1 - x0, y1 - y0, picture->name.c_str(), w, h);
    } else {
        std::printf("%.5f %.5f %.5f %.5f -\n", x0, y0, x1 - x0, y1 - y0);
    }
    ++count;
}

const Texture* pictureOf(const Renderer& r) {
    const Material* m = r.currentMaterial();
    return m ? m->texture : nullptr;
}

const Texture* pictureOf(const UiElement& el) {
    if (auto* img = dynamic_cast<const UiImage*>(&el)) return img->texture.ptr;
    if (auto* b = dynamic_cast<const UiButton*>(&el)) return b->texture.ptr;
    if (auto* s = dynamic_cast<const UiSlider*>(&el)) return s->track.ptr;
    return nullptr;
}

// The screen rectangle of a world-space box (the eight corners projected).
void emitWorldBox(const Camera& cam, const Mat4& model, const Texture* picture, int& count) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int c = 0; c < 8; ++c) {
        const Vec3 local((c & 1) - 0.5f, ((c >> 1) & 1) - 0.5f, ((c >> 2) & 1) - 0.5f);
        const Vec3 s = cam.worldToScreenPoint(Vec3(model * Vec4(local, 1)));
        x0 = std::min(x0, s.x), x1 = std::max(x1, s.x), y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
    }
    emit(x0 / windowW, y0 / windowH, x1 / windowW, y1 / windowH, picture, count);
}

int census(const std::string& scene, int frames, uint64_t seed) {
    EngineConfig cfg;
    cfg.dataDir = STACKHOUSE_DATA_DIR;
    cfg.headless = true;
    cfg.seed = seed;
    cfg.width = windowW;
    cfg.height = windowH;
    Engine e(cfg);
    e.log().setEchoToStderr(false);
    e.setSettings(std::make_unique<SqliteSettingsStore>(""));
    e.settings().setInt("guideDone", 1);  // the first-order guide holds back every customer but one
    ComponentRegistry::instance().runStartupHooks(e);
    e.scenes().loadNow(scene);
    for (int i = 0; i < frames; ++i) e.runFrame();

    int count = 0;
    std::printf("# %s at frame %d, seed %llu, %dx%d\n", scene.c_str(), frames, static_cast<unsigned long long>(seed),
                windowW, windowH);
    if (Camera* cam = Camera::main(e)) {
        e.world().forEach([&](GameObject& o) {
            if (!o.activeInHierarchy() || o.destroyed()) return;
            for (const Renderer* r : o.getAll<Renderer>())
                if (r->enabled()) emitWorldBox(*cam, r->modelMatrix(), pictureOf(*r), count);
            for (const TextMesh* t : o.getAll<TextMesh>()) {
                if (!t->enabled() || t->text.empty()) continue;
                // A label: a line of the character size, about 0.6 of it per character.
                const float h = t->characterSize * o.lossyScale().y, w = h * 0.6f * static_cast<float>(t->text.size());
                const Mat4 box = glm::scale(glm::translate(Mat4(1), o.position()), Vec3(w, h, 0));
                emitWorldBox(*cam, box, nullptr, count);
            }
        });
    }
    for (UiElement* el : e.ui().drawList()) {
        const Vec4 r = el->screenRect();
        emit(r.x / windowW, r.y / windowH, (r.x + r.z) / windowW, (r.y + r.w) / windowH, pictureOf(*el), count);
    }
    std::fprintf(stderr, "sprite_census: %s, %d sprites\n", scene.c_str(), count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Seed 2 seats its fourth customer by frame 1860 with all four still waiting.
    std::string scene = "Game-vx";
    int frames = 1860;
    uint64_t seed = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--scene")
            scene = argv[i + 1];
        else if (a == "--frames")
            frames = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--width" || a == "--height") {
            char* end = nullptr;
            const long v = std::strtol(argv[i + 1], &end, 10);
            if (*end || v < 16 || v > 16384) {
                std::fprintf(stderr, "sprite_census: %s wants a whole number of pixels from 16 to 16384, not %s\n",
                             argv[i], argv[i + 1]);
                return 2;
            }
            (a == "--width" ? windowW : windowH) = static_cast<int>(v);
        } else {
            std::fprintf(stderr, "sprite_census: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (argc % 2 == 0 || frames < 1) {
        std::fprintf(stderr, "usage: sprite_census [--scene NAME] [--frames N] [--seed S] [--width W] [--height H]\n");
        return 2;
    }
    try {
        return census(scene, frames, seed);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "sprite_census: %s\n", ex.what());
        return 2;
    }
}
