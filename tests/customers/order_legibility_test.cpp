// Orders read at a glance: every ingredient layer of a bubble, drawn as the
// customer shows it, is at least 8 pixels tall at 1280x720, its outline not
// counted. The height comes from the picture and the icon's size on screen.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "kitchen/product_mover.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// The share of a picture's height that its colours fill, the dark outline left
// out: first to last row with a visible pixel of another colour than the ink.
float paintedShare(const std::string& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!px) return 0;
    int top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const unsigned char* p = px + (y * w + x) * 4;
                p[3] > 128 && std::abs(p[0] - 0x3b) + std::abs(p[1] - 0x2a) + std::abs(p[2] - 0x20) > 90) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    stbi_image_free(px);
    return bottom < top ? 0 : static_cast<float>(bottom - top + 1) / static_cast<float>(h);
}

TEST(OrderLegibility, EveryLayerOfABubbleIsAtLeastEightPixelsTallAt1280x720) {
    auto e = test::makeEngine();  // 1280x720
    test::loadGameScene(*e, "Game-vx");
    const float pixelsPerUnit = 720.0f / (2 * 5.625f);  // the game camera's height
    for (int id = 1; id <= 8; ++id) {
        const std::string name = "Ingredient" + std::to_string(id);
        // As a customer builds its icons: the template's copy, turned to face the camera.
        GameObject* icon = e->instantiate(TemplateRef{e->assets().getTemplate(name)}, Vec3(0), Vec3(90, 180, 0));
        ASSERT_NE(icon, nullptr) << name;
        Renderer* r = icon->get<Renderer>();
        const auto* mover = icon->get<ProductMover>();
        const Material* look =
            mover && mover->beforeAfterMat.size() > 1 ? mover->beforeAfterMat[1].ptr : r->sharedMaterial.ptr;
        ASSERT_TRUE(look && look->texture) << name;
        const Mat4 m = r->modelMatrix();
        float lo = 1e9f, hi = -1e9f;
        for (float x : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) {
                const float y = (m * Vec4(x, 0, z, 1)).y;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        const float layer = (hi - lo) * pixelsPerUnit * paintedShare(look->texture->file);
        EXPECT_GE(layer, 8.0f) << name << " (" << look->name << ") is " << layer << " px tall";
    }
}

}  // namespace
}  // namespace sh
