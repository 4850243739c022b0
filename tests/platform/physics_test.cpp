// Colliders and the pick ray through the real engine: the nearest enabled
// collider of an active object is hit; disabled colliders and inactive
// objects let the ray through.
#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

Vec2 screenAt(Engine& e, float x, float y) { return Vec2(Camera::main(e)->worldToScreenPoint(Vec3(x, y, 0))); }

std::string pickedAt(Engine& e, float x, float y) {
    RaycastHit hit;
    if (!e.physics().pick(screenAt(e, x, y), hit)) return "nothing";
    return hit.object->name();
}

TEST(PlatformPhysics, PickHitsTheNearestEnabledColliderOfAnActiveObject) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_pick");
    GameObject* disabled = test::byName(*e, "Disabled Front");
    GameObject* inactive = test::byName(*e, "Inactive Front");
    GameObject* ball = test::byName(*e, "Ball");
    GameObject* wall = test::byName(*e, "Back Wall");
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* expected;
    };
    const Step steps[] = {
        {"through the disabled and the inactive one", [] {}, "Ball"},
        {"the front collider enabled", [&] { disabled->get<BoxCollider>()->setEnabled(true); }, "Disabled Front"},
        {"its object deactivated", [&] { disabled->setActive(false); }, "Ball"},
        {"the inactive one activated", [&] { inactive->setActive(true); }, "Inactive Front"},
        {"that collider disabled", [&] { inactive->get<SphereCollider>()->setEnabled(false); }, "Ball"},
        {"the ball disabled", [&] { ball->get<SphereCollider>()->setEnabled(false); }, "Back Wall"},
        {"the wall deactivated", [&] { wall->setActive(false); }, "nothing"},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(pickedAt(*e, 0, 0), s.expected) << s.what;
    }
}

TEST(PlatformPhysics, HitReportsPointDistanceAndRay) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_pick");
    RaycastHit hit;
    Ray ray;
    ASSERT_TRUE(e->physics().pick(screenAt(*e, 0.3f, 0), hit, &ray));
    EXPECT_EQ(hit.object->name(), "Ball");
    EXPECT_EQ(hit.collider, hit.object->get<SphereCollider>());
    // The ray starts on the near plane (z = -9.7) and meets the ball's surface.
    EXPECT_NEAR(ray.origin.z, -9.7f, 1e-4);
    const float surfaceZ = -std::sqrt(0.25f - 0.09f);
    EXPECT_NEAR(hit.point.z, surfaceZ, 1e-4);
    EXPECT_NEAR(hit.distance, surfaceZ + 9.7f, 1e-4);
    // The same ray cast directly hits the same.
    RaycastHit direct;
    ASSERT_TRUE(e->physics().raycast(ray, direct));
    EXPECT_EQ(direct.object, hit.object);
    EXPECT_FLOAT_EQ(direct.distance, hit.distance);
}

TEST(PlatformPhysics, ShapesFollowTheirTransform) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_pick");
    test::byName(*e, "Back Wall")->setActive(false);
    struct Case {
        float x, y;
        const char* expected;
    };
    const Case cases[] = {
        {0.45f, 0, "Ball"},      {0.55f, 0, "nothing"},          // the sphere's edge
        {-4, 1, "Tilted Plate"}, {-4.9f, 1.9f, "Tilted Plate"},  // a plane turned to face the camera, scaled 2
        {-5.1f, 1, "nothing"},   {-3, -3, "Offset Box"},         // the box's centre is moved +1 in x
        {-4.6f, -3, "nothing"},  {-2.6f, -3, "Offset Box"},
    };
    for (const Case& c : cases) EXPECT_EQ(pickedAt(*e, c.x, c.y), c.expected) << c.x << ", " << c.y;
    // A child collider hits once its parent is active.
    EXPECT_EQ(pickedAt(*e, 4, 0), "nothing");
    test::byName(*e, "Holder")->setActive(true);
    EXPECT_EQ(pickedAt(*e, 4, 0), "Held Card");
    // An object scaled to nothing has no inside.
    test::byName(*e, "Offset Box")->setLocalScale(Vec3(1, 0, 1));
    EXPECT_EQ(pickedAt(*e, -3, -3), "nothing");
}

TEST(PlatformPhysics, DestroyedCollidersAreGone) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "platform_pick");
    e->destroy(test::byName(*e, "Ball"));
    e->runFrame();
    EXPECT_EQ(pickedAt(*e, 0, 0), "Back Wall");
}

TEST(PlatformPhysics, MeshColliderNeedsAKnownMesh) {
    auto e = test::makeEngine();
    GameObject* o = e->createObject("Odd");
    auto* mc = o->add<MeshCollider>();
    mc->mesh = "teapot";
    Validation v("Odd, MeshCollider");
    mc->validate(v);
    ASSERT_EQ(v.errors().size(), 1u);
    EXPECT_NE(v.errors()[0].find("unknown mesh \"teapot\""), std::string::npos);
}

}  // namespace
}  // namespace sh
