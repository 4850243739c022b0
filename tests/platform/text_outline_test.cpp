// The outline every label is drawn with stands at least 4.5:1 in contrast from the label's
// colour, for every colour: the four texts that read badly over busy backgrounds, and a grid
// through the whole colour cube.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/backend/gles3/text_outline.h"

namespace sh::gles3 {
namespace {

float outlineContrast(const Color& text) {
    return contrastRatio(relativeLuminance(text), relativeLuminance(outlineColor(text)));
}

TEST(TextOutline, TheLabelsThatReadBadlyGetAnOutlineOfEnoughContrast) {
    struct Case {
        const char* label;
        Color color;
        Color outline;
    };
    const Case cases[] = {
        {"the payment over a face", {0.32f, 0.16f, 0.05f, 1}, {1, 1, 1, 1}},
        {"\"Ready!\" on the red coffee maker", {0.1f, 0.5f, 0.15f, 1}, {1, 1, 1, 1}},
        {"a red warning on the checkerboard", {0.85f, 0.1f, 0.1f, 1}, {1, 1, 1, 1}},
        {"a white label", {1, 1, 1, 1}, {0, 0, 0, 1}},
        {"a black label", {0, 0, 0, 1}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outlineColor(c.color), c.outline) << c.label;
        EXPECT_GE(outlineContrast(c.color), 4.5f) << c.label;
    }
}

TEST(TextOutline, EveryColourGetsAnOutlineOfAtLeastFourAndAHalfToOne) {
    float least = 21;
    for (int r = 0; r <= 20; ++r)
        for (int g = 0; g <= 20; ++g)
            for (int b = 0; b <= 20; ++b)
                least = std::min(least, outlineContrast({r / 20.0f, g / 20.0f, b / 20.0f, 1}));
    EXPECT_GE(least, 4.5f);
}

TEST(TextOutline, AFadingLabelFadesItsOutline) { EXPECT_EQ(outlineColor({0.32f, 0.16f, 0.05f, 0.25f}).a, 0.25f); }

TEST(TextOutline, WidthFollowsTheLineWithinBounds) {
    EXPECT_EQ(outlineWidthPx(5), 2.5f);         // small text keeps a visible edge
    EXPECT_FLOAT_EQ(outlineWidthPx(30), 3.6f);  // a share of the line
    EXPECT_EQ(outlineWidthPx(200), 4.0f);       // large text keeps its counters open
}

}  // namespace
}  // namespace sh::gles3
