// Frames at the photo's size: with fit the frame keeps its share of the photo at any photo
// size, every pixel around the photo still painted; without it the file's own pixel sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "FrameWriter.h"
#include "KivoFrame.h"
#include "kivo/imaging/File.h"

namespace fs = std::filesystem;

namespace {

constexpr ColorRef PhotoColour = RGBColor(10, 200, 30);

struct FrameKind {
    const char* Name;
    int Corner, CornerBottom;  // corner width; the bottom corners' height (the others: Corner)
    int Top, Bottom, Side;     // edge thicknesses
    int Piece;                 // edge piece length
    int Stretch;
};

// A frame picture of the kind: a wooden brown with a lighter line across every piece, so tiles,
// stretches and corners all show; the photo goes just inside the edges.
TKivoFrame MakeFrame(const FrameKind& k, const fs::path& dir) {
    const int iw = 2 * k.Corner + k.Piece, ih = k.Corner + k.CornerBottom + k.Piece;
    BitmapHandle picture;
    L_CreateBitmap(&picture, 1, iw, ih, 24);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x)
            L_PutPixelColor(&picture, x, y,
                            (x + y) % 7 == 0 ? RGBColor(230, 200, 150) : RGBColor(120, 70, 30));
    TKivoFrameHeader h;
    SetFrameName(h, k.Name);
    h.TopLeftWidth = h.TopRightWidth = h.BottomLeftWidth = h.BottomRightWidth = k.Corner;
    h.TopLeftHeight = h.TopRightHeight = k.Corner;
    h.BottomLeftHeight = h.BottomRightHeight = k.CornerBottom;
    h.TopWidth = h.BottomWidth = k.Piece;
    h.TopHeight = k.Top, h.BottomHeight = k.Bottom;
    h.LeftWidth = h.RightWidth = k.Side;
    h.LeftHeight = h.RightHeight = k.Piece;
    h.PhotoLeft = k.Side, h.PhotoTop = k.Top;
    h.ExtraWidth = 2 * k.Side, h.ExtraHeight = k.Top + k.Bottom;
    h.Stretch = k.Stretch;
    const std::string path = (dir / (std::string(k.Name) + ".kfrm")).string();
    EXPECT_EQ(WriteFrameFile(path, h, picture, nullptr), SUCCESS);
    TKivoFrame frame;
    EXPECT_EQ(frame.LoadFromFile(path), SUCCESS);
    return frame;
}

BitmapHandle Photo(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    L_FillBitmap(&b, PhotoColour);
    return b;
}

// The frame's thickness on each side of the framed photo, found in its pixels: from each edge
// of the picture to the photo, along the middle row or column.
struct Thickness {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};
Thickness Measure(const BitmapHandle& framed) {
    Thickness t;
    const int midY = framed.Height / 2, midX = framed.Width / 2;
    auto photo = [&](int x, int y) { return L_GetPixelColor(&framed, x, y) == PhotoColour; };
    while (t.Left < framed.Width && !photo(t.Left, midY)) ++t.Left;
    while (t.Right < framed.Width && !photo(framed.Width - 1 - t.Right, midY)) ++t.Right;
    while (t.Top < framed.Height && !photo(midX, t.Top)) ++t.Top;
    while (t.Bottom < framed.Height && !photo(midX, framed.Height - 1 - t.Bottom)) ++t.Bottom;
    return t;
}

// Pixels outside the photo's rectangle that no piece painted (left black).
int Unpainted(const BitmapHandle& framed, const Thickness& t) {
    int black = 0;
    for (int y = 0; y < framed.Height; ++y) {
        const uint8_t* row = framed.Row(y);
        const bool photoRow = y >= t.Top && y < framed.Height - t.Bottom;
        for (int x = 0; x < framed.Width; ++x) {
            if (photoRow && x >= t.Left && x < framed.Width - t.Right) continue;
            if (row[3 * x] == 0 && row[3 * x + 1] == 0 && row[3 * x + 2] == 0) ++black;
        }
    }
    return black;
}

struct TempDir {
    fs::path Path;
    TempDir() {
        Path = fs::temp_directory_path() /
               ("kivo-fit-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir() { fs::remove_all(Path); }
};

const FrameKind Kinds[] = {
    {"tiled 14-pixel hairline", 14, 14, 14, 14, 14, 10, 0},
    {"stretched 60-pixel", 60, 60, 60, 60, 60, 40, 1},
    {"deeper bottom like an instant print", 20, 56, 20, 56, 20, 16, 0},
    {"corners wider than the edges", 40, 40, 24, 24, 24, 30, 1},
};

}  // namespace

// Around a 1024-pixel photo (its shorter side) and a 6000 × 4000 one, each side of the frame
// takes the same share of the photo's shorter side (± 1 %), and no pixel around the photo stays
// unpainted. Without fit the big photo gets the file's own pixel sizes.
TEST(FrameFit, ThicknessKeepsItsShareOfThePhoto) {
    TempDir dir;
    const BitmapHandle small = Photo(1365, 1024), large = Photo(6000, 4000);
    for (const FrameKind& k : Kinds) {
        SCOPED_TRACE(k.Name);
        const TKivoFrame frame = MakeFrame(k, dir.Path);
        BitmapHandle a(small), b(large), plain(large);
        ASSERT_EQ(FramePicture(frame, &a, true), SUCCESS);
        ASSERT_EQ(FramePicture(frame, &b, true), SUCCESS);
        ASSERT_EQ(FramePicture(frame, &plain, false), SUCCESS);
        const Thickness ta = Measure(a), tb = Measure(b), tp = Measure(plain);
        // At 1024 pixels the frame is the file's own.
        EXPECT_EQ(ta.Left, k.Side);
        EXPECT_EQ(ta.Top, k.Top);
        EXPECT_EQ(ta.Bottom, k.Bottom);
        const std::pair<int, int> sides[] = {
            {ta.Left, tb.Left}, {ta.Right, tb.Right}, {ta.Top, tb.Top}, {ta.Bottom, tb.Bottom}};
        for (const auto& [at1024, at6000] : sides) {
            const double share1024 = at1024 / 1024.0, share6000 = at6000 / 4000.0;
            EXPECT_NEAR(share6000 / share1024, 1.0, 0.01) << at1024 << " → " << at6000;
        }
        EXPECT_EQ(b.Width, 6000 + tb.Left + tb.Right);
        EXPECT_EQ(b.Height, 4000 + tb.Top + tb.Bottom);
        EXPECT_EQ(Unpainted(b, tb), 0);
        // Fit off: the file's pixels, a hairline on the big photo.
        EXPECT_EQ(tp.Left, k.Side);
        EXPECT_EQ(tp.Bottom, k.Bottom);
        EXPECT_EQ(plain.Width, 6000 + 2 * k.Side);
    }
}

// Shrunk (a preview) the pieces keep at least a pixel and still close round the photo.
TEST(FrameFit, ShrunkFramesStillCloseRoundThePhoto) {
    TempDir dir;
    for (const FrameKind& k : Kinds) {
        SCOPED_TRACE(k.Name);
        const TKivoFrame frame = MakeFrame(k, dir.Path);
        for (const double scale : {0.05, 0.21, 0.5}) {
            BitmapHandle framed;
            ASSERT_EQ(ComposeFramedPhoto(frame, Photo(261, 196), &framed, scale), SUCCESS);
            const Thickness t = Measure(framed);
            EXPECT_EQ(t.Left, std::max(1L, std::lround(k.Side * scale))) << scale;
            EXPECT_EQ(Unpainted(framed, t), 0) << scale;
        }
    }
}

// kivo-image frame --fit gives what the dialog's OK gives with the box checked; without --fit,
// what it gives unchecked.
TEST(FrameFit, CommandLineFitOption) {
    TempDir dir;
    const TKivoFrame frame = MakeFrame(Kinds[0], dir.Path);
    const BitmapHandle photo = Photo(2048, 1536);  // 1.5 times the reference
    const std::string in = (dir.Path / "in.bmp").string();
    ASSERT_EQ(L_SaveBitmap(in, &photo, FILE_BMP, 24), SUCCESS);
    const std::string tool = KIVO_IMAGE_TOOL;
    const std::string framePath = (dir.Path / (std::string(Kinds[0].Name) + ".kfrm")).string();
    for (const bool fit : {true, false}) {
        SCOPED_TRACE(fit);
        const std::string out = (dir.Path / (fit ? "fit.bmp" : "plain.bmp")).string();
        const std::string command = tool + " frame " + (fit ? "--fit " : "") + "'" + framePath +
                                    "' " + in + " " + out;
        ASSERT_EQ(std::system(command.c_str()), 0);
        BitmapHandle got, expected(photo);
        ASSERT_EQ(L_LoadBitmap(out, &got), SUCCESS);
        ASSERT_EQ(FramePicture(frame, &expected, fit), SUCCESS);
        ASSERT_EQ(got.Width, expected.Width);
        ASSERT_EQ(got.Height, expected.Height);
        for (int y = 0; y < got.Height; ++y)
            ASSERT_EQ(0, std::memcmp(got.Row(y), expected.Row(y), size_t(got.Width) * 3)) << y;
        EXPECT_EQ(Measure(got).Left, fit ? 21 : 14);
    }
}
