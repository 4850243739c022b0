// The floating money text: frame-paced growth, a 2 s rise, then it is gone.
#include "effects/text_mesh_controller.h"
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

class FloatingTextTest : public KitchenTest {
protected:
    // Created the way the plate, the bin and the customers create it: text set in the same frame.
    GameObject* spawn(const std::string& text, float scale = 1.0f) {
        GameObject* t = e->instantiate(TemplateRef{e->assets().getTemplate("MoneyText")}, {1, 2, -0.8f}, Vec3(0));
        t->setLocalScale(Vec3(scale));
        t->get<TextMeshController>()->myText = text;
        return t;
    }
    std::string shown(GameObject* t) { return t->get<TextMesh>()->text; }
    // Frames until the text is gone (2.0 s of rise is 100 frames, give or take the
    // rounding of the frame time summed in 32-bit floats).
    int framesUntilGone(ObjRef ref) {
        int n = 0;
        while (ref && n < 1000) {
            e->runFrame();
            ++n;
        }
        return n;
    }
};

TEST_F(FloatingTextTest, GrowsFor23FramesThenRisesForTwoSecondsAndGoes) {
    GameObject* t = spawn("$120");
    ObjRef ref = t->ref();
    EXPECT_EQ(shown(t), "");  // read before its first frame, not at creation
    int growing = 0;
    float lastX = 1;
    for (int i = 0; i < 40; ++i) {
        e->runFrame();
        if (t->localScale().x > lastX) ++growing;
        lastX = t->localScale().x;
    }
    EXPECT_EQ(shown(t), "$120");
    EXPECT_EQ(growing, 23);
    EXPECT_NEAR(t->localScale().x, 1 + 23 * 0.045f, 1e-4f);
    EXPECT_NEAR(t->localScale().y, 1 + 23 * 0.045f, 1e-4f);
    EXPECT_EQ(t->localScale().z, 1);
    // 23 growth frames of 0.025 up, then 17 rise frames of 0.01.
    EXPECT_NEAR(t->position().y, 2 + 23 * 0.025f + 17 * 0.01f, 1e-4f);
    // The rise lasts 2.0 s of game time, 100 frames, 17 of which have run.
    const int more = framesUntilGone(ref);
    EXPECT_GE(17 + more, 100);
    EXPECT_LE(17 + more, 101);
}

TEST_F(FloatingTextTest, TextSetAfterTheFirstFrameIsNotShown) {
    GameObject* t = spawn("- $15");
    e->runFrame();
    t->get<TextMeshController>()->myText = "changed";
    runFrames(*e, 5);
    EXPECT_EQ(shown(t), "- $15");
}

TEST_F(FloatingTextTest, TemplateAlreadyAtScaleTwoOnlyRises) {
    GameObject* t = spawn("-$100", 2.0f);
    ObjRef ref = t->ref();
    runFrames(*e, 10);
    EXPECT_EQ(t->localScale(), Vec3(2.0f));
    EXPECT_NEAR(t->position().y, 2 + 10 * 0.01f, 1e-4f);
    const int more = framesUntilGone(ref);
    EXPECT_GE(10 + more, 100);
    EXPECT_LE(10 + more, 101);
}

TEST_F(FloatingTextTest, AtTimeScaleZeroItGrowsAndRisesButIsNeverRemoved) {
    e->time().setTimeScale(0);
    GameObject* t = spawn("$80");
    ObjRef ref = t->ref();
    runFrames(*e, 400);
    ASSERT_TRUE(ref);
    EXPECT_GE(t->localScale().x, 2.0f);
    EXPECT_NEAR(t->position().y, 2 + 23 * 0.025f + (400 - 23) * 0.01f, 1e-3f);
    e->time().setTimeScale(1);
    const int more = framesUntilGone(ref);
    EXPECT_GE(more, 100);
    EXPECT_LE(more, 101);
}

}  // namespace
}  // namespace sh::test
