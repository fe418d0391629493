#include <gtest/gtest.h>

#include <algorithm>

#include "Gradient.h"

namespace {

int Red(const TBitmap32& b, int x, int y) { return int((b.Pixel(x, y) >> 16) & 255); }

TBitmap32 Paint(int style, int rotation = 0) {
    TBitmap32 b;
    b.SetSize(200, 100);
    TGradientSettings s;
    s.Style = style;
    s.BeginColour = 0xFFFFFF;
    s.EndColour = 0x000000;
    s.Rotation = rotation;
    PaintGradient(b, s);
    return b;
}

}  // namespace

// Where each family puts its begin (white, 255) and end (black, 0) colour.
TEST(Gradient, StylesPutTheirColoursWhereTheirNamesSay) {
    struct Case {
        int Style;
        int BrightX, BrightY, DarkX, DarkY;
    } cases[] = {
        {1, 100, 50, 0, 0},     // radial from the centre
        {2, 100, 0, 0, 99},     // from the top
        {3, 100, 99, 199, 0},   // from the bottom
        {4, 0, 50, 199, 50},    // from the left
        {5, 199, 50, 0, 50},    // from the right
        {6, 0, 0, 199, 99},     // from the top-left corner
        {9, 199, 99, 0, 0},     // from the bottom-right corner
        {10, 0, 50, 199, 50},   // linear, left to right
        {11, 100, 0, 100, 99},  // linear, top to bottom
        {12, 100, 50, 0, 50},   // reflected about the vertical middle line
        {13, 100, 50, 100, 0},  // reflected about the horizontal middle line
        {14, 0, 0, 199, 99},    // diagonal forward
        {16, 199, 99, 0, 0},    // and its reverse
        {18, 0, 0, 199, 50},    // arrow: chevrons pointing left, begin colour in the left corners
        {22, 100, 50, 0, 0},    // diamond
        {23, 0, 50, 100, 0},    // butterfly: bright wings left and right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Style);
        TBitmap32 b = Paint(c.Style);
        EXPECT_GT(Red(b, c.BrightX, c.BrightY), 220);
        EXPECT_LT(Red(b, c.DarkX, c.DarkY), 40);
        EXPECT_EQ(b.Pixel(7, 7) >> 24, 255u);
    }
    // Linear: steadily darker from left to right, the same down a column.
    TBitmap32 linear = Paint(10);
    for (int x = 1; x < 200; ++x) EXPECT_LE(Red(linear, x, 10), Red(linear, x - 1, 10));
    EXPECT_EQ(linear.Pixel(50, 0), linear.Pixel(50, 99));
}

TEST(Gradient, RotationCyclesTheColours) {
    TBitmap32 reversed = Paint(10, 100);
    EXPECT_LT(Red(reversed, 0, 50), 10);
    EXPECT_GT(Red(reversed, 199, 50), 245);
    TBitmap32 half = Paint(10, 50);  // half-way round: the end colour in the middle
    EXPECT_NEAR(Red(half, 0, 50), 128, 3);
    EXPECT_LT(Red(half, 100, 50), 3);
    EXPECT_NEAR(Red(half, 199, 50), 128, 3);
    // The random style is the same picture every time, and not one colour.
    TBitmap32 a = Paint(0), b = Paint(0);
    EXPECT_EQ(a.Bits, b.Bits);
    int lowest = 255, highest = 0;
    for (uint32_t p : a.Bits) {
        lowest = std::min(lowest, int(p & 255));
        highest = std::max(highest, int(p & 255));
    }
    EXPECT_GT(highest - lowest, 100);
}

TEST(Gradient, AnimationTurnsAtTheEnds) {
    int rotation = 98, direction = 1;
    StepGradientRotation(rotation, direction);
    StepGradientRotation(rotation, direction);
    EXPECT_EQ(rotation, 100);
    StepGradientRotation(rotation, direction);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(rotation, 99);
    rotation = -100;
    StepGradientRotation(rotation, direction);
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(rotation, -99);
    EXPECT_EQ(GradientStyleNames.size(), 24u);
    EXPECT_STREQ(GradientStyleNames[22], "다이아몬드");
}
