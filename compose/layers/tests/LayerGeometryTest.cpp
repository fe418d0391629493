#include <gtest/gtest.h>

#include "LayerGeometry.h"

// A 200 x 100 picture added to a 640 x 480 base seen at 50 % in the 457 x 321 view: the view's
// centre is the base's centre, the layer lands around it with master alpha 190.
TEST(LayerGeometry, AddedLayerIsCentredOnTheViewportCentre) {
    const TViewMapping m = ViewMapping(640, 480, 457, 321, 0.5, 0, 0);
    double x = 0, y = 0;
    ViewToBase(m, 457 / 2.0, 321 / 2.0, &x, &y);
    EXPECT_DOUBLE_EQ(x, 320);
    EXPECT_DOUBLE_EQ(y, 240);
    EXPECT_EQ(LayerLocationAt(x, y, 200, 100), (TFloatRect{220, 190, 420, 290}));
    EXPECT_EQ(AddedMasterAlpha(255), 190);
    EXPECT_EQ(MagnifierLocationAt(x, y), (TFloatRect{288, 208, 352, 272}));
}

TEST(LayerGeometry, LargePicturesScrollAndSmallOnesAreCentred) {
    TViewMapping m = ViewMapping(1000, 100, 400, 300, 1, 250, 40);
    EXPECT_DOUBLE_EQ(m.OffsetX, -250);
    EXPECT_DOUBLE_EQ(m.OffsetY, 100);
    m = ViewMapping(1000, 100, 400, 300, 1, 5000, 0);  // clamped to the picture's end
    EXPECT_DOUBLE_EQ(m.OffsetX, -600);
}

TEST(LayerGeometry, ZoomComboText) {
    struct Case {
        const char* Text;
        double Current;
        bool Changes;
        double Scale;
        const char* Shown;
    } cases[] = {
        {"3000%", 0.5, true, 0.5, "50%"},     // too big: the previous value comes back
        {"abc", 0.75, true, 0.75, "75%"},     // letters too
        {"7x5", 1, true, 1, "100%"},
        {" 75 %", 0.5, true, 0.75, "75%"},
        {"2000", 1, true, 20, "2000%"},
        {"1", 1, true, 0.01, "1%"},
        {"0", 2, true, 2, "200%"},
        {"-5", 2, true, 2, "200%"},
        {"99999999999999999999", 1, true, 1, "100%"},
        {" % ", 1, false, 0, ""},             // nothing left: nothing happens
        {"", 1, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        auto edit = ParseScaleText(c.Text, c.Current);
        ASSERT_EQ(edit.has_value(), c.Changes);
        if (!edit) continue;
        EXPECT_DOUBLE_EQ(edit->Scale, c.Scale);
        EXPECT_EQ(edit->Text, c.Shown);
        EXPECT_EQ(edit->Caret, int(edit->Text.size()) - 1);
    }
}

TEST(LayerGeometry, WheelStepsStopAtTheLimits) {
    double scale = 10;
    for (int i = 0; i < 11; ++i) scale = WheelDownScale(scale);
    EXPECT_DOUBLE_EQ(scale, 20);
    EXPECT_EQ(ScaleText(scale), "2000%");
    scale = 1;
    scale = WheelDownScale(scale);
    EXPECT_EQ(ScaleText(scale), "110%");
    for (int i = 0; i < 30; ++i) scale = WheelUpScale(scale);
    EXPECT_DOUBLE_EQ(scale, 0.2);
    EXPECT_EQ(ScaleText(scale), "20%");
}

// Dragged with Ctrl on its right handle from 300 to 310 around centre 250, the layer grows on
// both sides; without Ctrl only the dragged edge moves.
TEST(LayerGeometry, CtrlResizesAboutTheCentre) {
    const TFloatRect old{200, 100, 300, 200};
    const TFloatRect proposed = DragFrame(old, FrameHandle::Right, 10, 0);
    EXPECT_EQ(proposed, (TFloatRect{200, 100, 310, 200}));
    EXPECT_EQ(ResizeAboutCentre(old, proposed, FrameHandle::Right, true), (TFloatRect{190, 100, 310, 200}));
    EXPECT_EQ(ResizeAboutCentre(old, proposed, FrameHandle::Right, false), proposed);
    // A corner moves both half-sizes; the half-sizes never go below 2.
    TFloatRect corner = DragFrame(old, FrameHandle::TopLeft, -20, 40);
    EXPECT_EQ(ResizeAboutCentre(old, corner, FrameHandle::TopLeft, true), (TFloatRect{180, 140, 320, 160}));
    TFloatRect tiny = DragFrame(old, FrameHandle::Bottom, 0, -99);
    EXPECT_EQ(tiny, (TFloatRect{200, 100, 300, 101}));
    EXPECT_EQ(ResizeAboutCentre(old, tiny, FrameHandle::Bottom, true), (TFloatRect{200, 148, 300, 152}));
    // A move keeps the size whatever the keys.
    TFloatRect moved = DragFrame(old, FrameHandle::Move, 5, -5);
    EXPECT_EQ(ResizeAboutCentre(old, moved, FrameHandle::Move, true), (TFloatRect{205, 95, 305, 195}));
}

TEST(LayerGeometry, FrameHandles) {
    const TFloatRect r{100, 100, 200, 150};
    struct Case {
        double X, Y;
        FrameHandle Expected;
    } cases[] = {
        {100, 100, FrameHandle::TopLeft}, {202, 98, FrameHandle::TopRight},
        {99, 151, FrameHandle::BottomLeft}, {200, 150, FrameHandle::BottomRight},
        {150, 100, FrameHandle::Top}, {150, 152, FrameHandle::Bottom},
        {98, 125, FrameHandle::Left}, {203, 125, FrameHandle::Right},
        {150, 125, FrameHandle::Move}, {96, 125, FrameHandle::None}, {150, 160, FrameHandle::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(HitTestFrame(r, c.X, c.Y), c.Expected);
    }
}
