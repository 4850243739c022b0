// The camera: its view keeps its aspect at every window size, screen and world
// points convert both ways, rays leave through the screen point, and the main
// camera follows cameras that come and go.
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/core/screen.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {

// Notes the main camera when it is created, ahead of the cameras in its scene file.
class PlatformCameraWatcher : public Component {
    SH_COMPONENT(PlatformCameraWatcher)
public:
    std::string seenAtAwake;
    void awake() override {
        Camera* c = Camera::main(engine());
        seenAtAwake = c ? c->gameObject().name() : "none";
    }
};
SH_REGISTER_COMPONENT(PlatformCameraWatcher);

namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(PlatformCamera, OrthographicViewKeepsItsAspectAndInverts) {
    struct Case {
        int w, h;
        Vec4 viewport;               // x, y, width, height of the view in the window
        float shown = 16.0f / 9.0f;  // the aspect the view shows
    };
    const Case cases[] = {
        {1280, 720, {0, 0, 1280, 720}},               // exact fit
        {1920, 1080, {0, 0, 1920, 1080}},             // larger, same aspect
        {800, 600, {0, 75, 800, 450}},                // taller: bars above and below
        {1560, 720, {0, 0, 1560, 720}, 19.5f / 9},    // a wider phone: more world at the sides
        {1600, 720, {0, 0, 1600, 720}, 20.0f / 9},    // as wide as a view goes
        {2000, 720, {200, 0, 1600, 720}, 20.0f / 9},  // wider still: bars left and right
        {720, 1280, {0, 437.5f, 720, 405}},           // a phone held upright
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(where);
        test::EngineOptions o;
        o.width = c.w;
        o.height = c.h;
        auto e = test::makeEngine(o);
        test::loadFixture(*e, "platform_input");
        Camera* cam = Camera::main(*e);
        ASSERT_NE(cam, nullptr);
        const Vec4 vp = cam->viewport();
        EXPECT_NEAR(vp.x, c.viewport.x, 1e-3);
        EXPECT_NEAR(vp.y, c.viewport.y, 1e-3);
        EXPECT_NEAR(vp.z, c.viewport.z, 1e-3);
        EXPECT_NEAR(vp.w, c.viewport.w, 1e-3);
        // The view spans y -5..5 and x -5*A..5*A (A the shown aspect): its corners land on the viewport's.
        EXPECT_NEAR(cam->viewAspect(), c.shown, 1e-5);
        const float halfW = 5 * c.shown;
        expectNear(cam->worldToScreenPoint(Vec3(-halfW, -5, 0)), Vec3(vp.x, vp.y, 10), 1e-2f, "bottom-left");
        expectNear(cam->worldToScreenPoint(Vec3(halfW, 5, 0)), Vec3(vp.x + vp.z, vp.y + vp.w, 10), 1e-2f, "top-right");
        for (const Vec3 p : {Vec3(0, 0, 0), Vec3(3.25f, -1.5f, 0), Vec3(-7, 4.5f, 2), Vec3(8.5f, -4.9f, -0.5f)}) {
            const Vec3 s = cam->worldToScreenPoint(p);
            expectNear(cam->screenToWorldPoint(s), p, 1e-4f, "world -> screen -> world");
            const Vec3 back = cam->worldToScreenPoint(cam->screenToWorldPoint(Vec3(s.x, s.y, 10)));
            expectNear(back, Vec3(s.x, s.y, 10), 1e-2f, "screen -> world -> screen");
        }
        const Ray r = cam->screenPointToRay(Vec2(vp.x + vp.z * 0.25f, vp.y + vp.w * 0.5f));
        expectNear(r.direction, Vec3(0, 0, 1), 1e-6f, "orthographic rays look along the view");
        EXPECT_NEAR(r.origin.x, -halfW / 2, 1e-4);
        EXPECT_NEAR(r.origin.y, 0, 1e-4);
    }
}

TEST(PlatformCamera, PerspectiveRayPassesThroughTheWorldPoint) {
    auto e = test::makeEngine({.width = 1000, .height = 700});
    GameObject* o = e->createObject("Eye");
    o->setPosition(Vec3(1, 2, -8));
    o->setLocalEuler(Vec3(10, -15, 0));
    auto* cam = o->add<Camera>();
    cam->orthographic = false;
    cam->fieldOfView = 50;
    ASSERT_EQ(Camera::main(*e), cam);
    for (const Vec3 p : {Vec3(0, 0, 0), Vec3(-2, 1.5f, 3), Vec3(4, -1, 10)}) {
        const Vec3 s = cam->worldToScreenPoint(p);
        EXPECT_GT(s.z, 0) << "in front of the camera";
        expectNear(cam->screenToWorldPoint(s), p, 1e-3f, "inverse");
        const Ray r = cam->screenPointToRay(Vec2(s));
        const float t = glm::dot(p - r.origin, r.direction);
        expectNear(r.origin + r.direction * t, p, 1e-3f, "the ray passes through the point");
    }
    // A taller window letterboxes the perspective view too.
    e->screen().resize(1000, 1000);
    EXPECT_NEAR(cam->viewport().w, 1000 * 9.0f / 16.0f, 1e-3);
}

TEST(PlatformCamera, MainCameraFollowsCamerasComingAndGoing) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_no_camera");
    EXPECT_EQ(Camera::main(*e), nullptr);
    test::loadFixture(*e, "platform_cameras");
    EXPECT_EQ(test::byName(*e, "Watcher")->get<PlatformCameraWatcher>()->seenAtAwake, "Front Camera");
    GameObject* front = test::byName(*e, "Front Camera");
    GameObject* spare = test::byName(*e, "Spare Camera");
    GameObject* rig = test::byName(*e, "Rig");
    auto mainName = [&] {
        Camera* c = Camera::main(*e);
        return c ? c->gameObject().name() : std::string("none");
    };
    EXPECT_EQ(mainName(), "Front Camera") << "lowest depth, the first created among equals";
    rig->setActive(true);
    EXPECT_EQ(mainName(), "Rig Camera");
    rig->setActive(false);
    EXPECT_EQ(mainName(), "Front Camera");
    front->get<Camera>()->setEnabled(false);
    EXPECT_EQ(mainName(), "Spare Camera");
    front->get<Camera>()->setEnabled(true);
    e->destroy(front);
    EXPECT_EQ(mainName(), "Front Camera") << "a destroy waits for the end of the frame";
    e->runFrame();
    EXPECT_EQ(mainName(), "Spare Camera");
    e->destroy(spare);
    e->runFrame();
    EXPECT_EQ(mainName(), "Side Camera");
    GameObject* late = e->createObject("Late Camera");
    late->add<Camera>()->depth = 1;
    EXPECT_EQ(mainName(), "Late Camera");
    test::loadFixture(*e, "platform_no_camera");
    EXPECT_EQ(mainName(), "none") << "a scene without a camera";
    test::loadFixture(*e, "platform_input");
    EXPECT_EQ(mainName(), "Main Camera");
}

}  // namespace
}  // namespace sh
