#include <gtest/gtest.h>

#include "LayerModel.h"

namespace {

TBitmap32 Solid(int w, int h, uint32_t colour) {
    TBitmap32 b;
    b.SetSize(w, h, colour);
    return b;
}

// Every pixel different, so a pixel taken from the wrong place shows.
TBitmap32 Numbered(int w, int h) {
    TBitmap32 b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Row(y)[x] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
    return b;
}

}  // namespace

// Each combine function on chosen pairs, worked out by hand from its formula, channel by
// channel in the order alpha, red, green, blue.
TEST(CombinePixel, EachFunctionAgainstItsFormula) {
    struct Case {
        CombineFunction Function;
        uint32_t F, B, Expected;
    } cases[] = {
        {CombineFunction::None, 0x12345678, 0xFFFFFFFF, 0x12345678},
        // min(F + B, 255): 200+100, 100+100, 50+10, 16+0
        {CombineFunction::Add, 0xC8643210, 0x64640A00, 0xFFC83C10},
        // max(F - B, 0): 255-255 = 0 (opaque over opaque loses its alpha), 100-20, 50-60 -> 0, 16-16
        {CombineFunction::Subtract, 0xFF643210, 0xFF143C10, 0x00500000},
        // (F * B) div 256: 255*255 = 254, 128*128 = 64, 255*1 = 0, 200*100 = 78
        {CombineFunction::Multiply, 0xFF80FFC8, 0xFF800164, 0xFE40004E},
        {CombineFunction::Minimum, 0xC8643210, 0x64C80A20, 0x64640A10},
        {CombineFunction::Maximum, 0xC8643210, 0x64C80A20, 0xC8C83220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Function));
        EXPECT_EQ(CombinePixel(c.Function, c.F, c.B), c.Expected);
    }
}

TEST(BlendPixel, MasterAlphaScalesTheLayersAlpha) {
    // White over black at master alpha 190: 190 of 255.
    EXPECT_EQ(BlendPixel(0xFFFFFFFF, 0xFF000000, 190), 0xFFBEBEBEu);
    // A half-transparent layer pixel at full master alpha: 128 of 255 of the way.
    EXPECT_EQ(BlendPixel(0x80FF0000, 0xFF0000FF, 255), 0xFF80007Fu);
    // Master alpha 0 and a fully transparent pixel leave B.
    EXPECT_EQ(BlendPixel(0xFFFFFFFF, 0xFF102030, 0), 0xFF102030u);
    EXPECT_EQ(BlendPixel(0x00FFFFFF, 0xFF102030, 255), 0xFF102030u);
}

// The alternate function keeps B first, then takes F, pixel by pixel; the toggle runs on from
// the end of a row to the next row, and from one drawing to the next.
TEST(LayerCollection, PatternToggleCarriesAcrossRowsAndDrawings) {
    const uint32_t B = 0xFF0000FF, F = 0xFFFF0000;
    TLayerCollection view;
    view.Base = Solid(3, 2, B);
    TLayer* layer = view.AddPicture(Solid(3, 2, F), {0, 0, 3, 2});
    layer->DrawMode = LayerDrawMode::Custom;
    layer->Combine = CombineFunction::Pattern;
    TBitmap32 out = view.Flatten();
    const uint32_t twoRows[2][3] = {{B, F, B}, {F, B, F}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(out.Pixel(x, y), twoRows[y][x]) << x << "," << y;
    EXPECT_FALSE(view.PatternToggle);  // six pixels: back where it started

    // One row of three: the second drawing starts where the first stopped.
    layer->Location = {0, 0, 3, 1};
    layer->Bitmap = Solid(3, 1, F);
    out = view.Flatten();
    EXPECT_EQ(out.Pixel(0, 0), B);
    EXPECT_EQ(out.Pixel(1, 0), F);
    EXPECT_EQ(out.Pixel(2, 0), B);
    EXPECT_TRUE(view.PatternToggle);
    out = view.Flatten();
    EXPECT_EQ(out.Pixel(0, 0), F);
    EXPECT_EQ(out.Pixel(1, 0), B);
    EXPECT_EQ(out.Pixel(2, 0), F);
}

TEST(LayerCollection, FlattensAtTheBaseSizeInStackingOrder) {
    TLayerCollection view;
    view.Base = Numbered(20, 10);
    TLayer* red = view.AddPicture(Solid(4, 4, 0xFFFF0000), {2, 2, 6, 6});
    TLayer* green = view.AddPicture(Solid(4, 4, 0xFF00FF00), {4, 4, 8, 8});
    // A layer partly outside the base is cut at the base's edge.
    view.AddPicture(Solid(4, 4, 0xFF0000FF), {18, 8, 22, 12});
    TBitmap32 out = view.Flatten();
    ASSERT_EQ(out.Width, 20);
    ASSERT_EQ(out.Height, 10);
    EXPECT_EQ(out.Pixel(0, 0), view.Base.Pixel(0, 0));
    EXPECT_EQ(out.Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(out.Pixel(5, 5), 0xFF00FF00u);  // green on top
    EXPECT_EQ(out.Pixel(19, 9), 0xFF0000FFu);
    EXPECT_TRUE(view.MoveDown(green));
    EXPECT_EQ(view.IndexOf(green), 0);
    EXPECT_FALSE(view.MoveDown(green));
    out = view.Flatten();
    EXPECT_EQ(out.Pixel(5, 5), 0xFFFF0000u);  // red on top now
    EXPECT_TRUE(view.MoveUp(green));
    EXPECT_EQ(view.IndexOf(red), 0);
    view.Remove(red);
    EXPECT_EQ(view.Layers.size(), 2u);
    EXPECT_EQ(view.HitTest(5, 5), green);
    EXPECT_EQ(view.HitTest(1, 1), nullptr);
    // OK's flattening onto the base gives the same picture and drops the layers.
    out = view.Flatten();
    view.FlattenIntoBase();
    EXPECT_EQ(view.Base.Bits, out.Bits);
    EXPECT_TRUE(view.Layers.empty());
}

// A layer whose location is twice its picture's size is stretched nearest-neighbour, and
// fractional locations are rounded to whole pixels.
TEST(LayerCollection, ScaledLayersTakeTheNearestPixel) {
    TLayerCollection view;
    const uint32_t grey = 0xFF777777;
    view.Base = Solid(10, 10, grey);
    view.AddPicture(Numbered(2, 2), {1.4, 1.6, 5.4, 5.6});  // lands on (1, 2) .. (5, 6)
    TBitmap32 out = view.Flatten();
    EXPECT_EQ(out.Pixel(0, 2), grey);
    EXPECT_EQ(out.Pixel(1, 1), grey);
    EXPECT_EQ(out.Pixel(1, 2), 0xFF000000u);
    EXPECT_EQ(out.Pixel(2, 3), 0xFF000000u);
    EXPECT_EQ(out.Pixel(3, 2), 0xFF000001u);
    EXPECT_EQ(out.Pixel(4, 5), 0xFF000101u);
    EXPECT_EQ(out.Pixel(1, 4), 0xFF000100u);
    EXPECT_EQ(out.Pixel(5, 5), grey);
    EXPECT_EQ(out.Pixel(4, 6), grey);
}

// The view at 50 %: the base picture centred, every second pixel, over the checkerboard; a
// cropped layer is shown only inside the base picture's area.
TEST(LayerCollection, PaintsTheViewAtItsScale) {
    TLayerCollection view;
    view.Base = Numbered(16, 16);
    TLayer* layer = view.AddPicture(Solid(8, 8, 0xFFFF0000), {12, 12, 20, 20});
    TBitmap32 buffer;
    buffer.SetSize(24, 24);
    PaintCheckerboard(buffer);
    EXPECT_EQ(buffer.Pixel(0, 0), CheckerGrey);
    EXPECT_EQ(buffer.Pixel(8, 0), CheckerWhite);
    EXPECT_EQ(buffer.Pixel(8, 8), CheckerGrey);
    view.Paint(buffer, {0.5, 8, 8});
    EXPECT_EQ(buffer.Pixel(8, 8), view.Base.Pixel(0, 0));
    EXPECT_EQ(buffer.Pixel(9, 10), view.Base.Pixel(2, 4));
    EXPECT_EQ(buffer.Pixel(14, 14), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(17, 17), 0xFFFF0000u);  // outside the base, not cropped
    layer->Cropped = true;
    PaintCheckerboard(buffer);
    view.Paint(buffer, {0.5, 8, 8});
    EXPECT_EQ(buffer.Pixel(15, 15), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(17, 17), CheckerGrey);
    EXPECT_EQ(buffer.Pixel(16, 15), CheckerWhite);
    // Only the clip is touched.
    buffer.SetSize(24, 24, 0x12345678);
    view.Paint(buffer, {0.5, 8, 8}, {10, 10, 12, 12});
    EXPECT_EQ(buffer.Pixel(9, 10), 0x12345678u);
    EXPECT_EQ(buffer.Pixel(10, 10), view.Base.Pixel(4, 4));
    EXPECT_EQ(buffer.Pixel(12, 11), 0x12345678u);
}

// The lens keeps its centre, magnifies what lies beneath (a step at the centre moves out), is
// opaque, and has raised outlines: lighter at the top and left, darker at the bottom and right.
TEST(LayerCollection, MagnifierEnlargesWhatLiesBeneath) {
    TLayerCollection view;
    view.Base.SetSize(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) view.Base.Row(y)[x] = x < 50 ? 0x00404040u : 0x00C0C0C0u;  // transparent
    view.AddMagnifier({18, 18, 82, 82});
    TBitmap32 out = view.Flatten();
    EXPECT_EQ(out.Pixel(40, 50) >> 24, 255u);
    EXPECT_EQ(out.Pixel(40, 50) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(out.Pixel(60, 50) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(out.Pixel(10, 50), 0x00404040u);  // outside the lens: as it was
    // Magnified about x = 50 the step between dark and light stays there.
    EXPECT_EQ(out.Pixel(48, 50) & 0xFF, 0x40u);
    EXPECT_EQ(out.Pixel(51, 50) & 0xFF, 0xC0u);
    // A stripe 45..46 of the base lands about 1.585 times as far from the centre.
    view.Base.SetSize(100, 100, 0xFF000000);
    for (int y = 0; y < 100; ++y) view.Base.Row(y)[44] = 0xFFFFFFFF;
    out = view.Flatten();
    EXPECT_EQ(out.Pixel(44, 50) & 0xFF, 0u);
    EXPECT_GT(out.Pixel(41, 50) & 0xFF, 0x80u);  // 50 - 5.5 * 1.585 = 41.3
    // Outlines: the outermost with contrast 35 over black/white.
    view.Base.SetSize(100, 100, 0xFF646464);
    out = view.Flatten();
    EXPECT_EQ(out.Pixel(40, 18) & 0xFF, uint32_t(100 + 155 * 35 / 100));
    EXPECT_EQ(out.Pixel(40, 81) & 0xFF, uint32_t(100 * 65 / 100));
    EXPECT_EQ(out.Pixel(81, 40) & 0xFF, uint32_t(100 * 65 / 100));
    EXPECT_EQ(out.Pixel(40, 50) & 0xFF, 100u);
}

TEST(Bitmap32, RoundTripsThroughBitmapHandles) {
    BitmapHandle grey;
    ASSERT_EQ(L_CreateBitmap(&grey, 1, 3, 2, 8), SUCCESS);
    grey.Row(1)[2] = 200;
    TBitmap32 picture;
    ASSERT_EQ(Bitmap32FromHandle(grey, picture), SUCCESS);
    EXPECT_EQ(picture.Pixel(2, 1), 0xFFC8C8C8u);
    EXPECT_EQ(picture.Pixel(0, 0), 0xFF000000u);
    picture.Row(0)[1] = 0x80102030;
    BitmapHandle back;
    ASSERT_EQ(Bitmap32ToHandle(picture, back), SUCCESS);
    EXPECT_EQ(back.BitsPerPixel, 24);
    EXPECT_EQ(L_GetPixelColor(&back, 1, 0), RGBColor(0x10, 0x20, 0x30));
    EXPECT_EQ(L_GetPixelColor(&back, 2, 1), RGBColor(200, 200, 200));
    BitmapHandle empty;
    EXPECT_EQ(Bitmap32FromHandle(empty, picture), ERROR_NO_BITMAP);
    EXPECT_EQ(LoadBitmap32("/nonexistent/picture.bmp", picture) < 0, true);
    EXPECT_EQ(picture.Width, 3);  // left as it was
}
