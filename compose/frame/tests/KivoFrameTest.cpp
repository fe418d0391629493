/*
 * Exercises the frame feature end to end. A header, a colour picture and an optional 8-bit mask
 * are written as a frame file and read back into TKivoFrame. The frame is composed around an inner
 * size by tiling or stretching edge pieces under the corners, and a photo is placed inside. Most
 * tests go through LoadFrame, so each compose check also round-trips the file format before
 * Compose, PlaceFramePhoto, ComposeFramedPhoto or FramePicture run on the loaded frame. The
 * synthetic pictures make placement readable: four distinct corner colours, one marked first pixel
 * per edge piece, or noisy bytes where any shifted row or column changes the result.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AlphaBorder.h"
#include "FrameWriter.h"
#include "KivoFrame.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"

namespace fs = std::filesystem;

namespace {

// Corner colours differ from each other and from the edge colours, so any sampled pixel names the
// piece drawn there. Black is what the compose tests expect where no piece reaches.
constexpr ColorRef Black = RGBColor(0, 0, 0);
constexpr ColorRef CornerTL = RGBColor(250, 0, 0);
constexpr ColorRef CornerTR = RGBColor(0, 250, 0);
constexpr ColorRef CornerBL = RGBColor(0, 0, 250);
constexpr ColorRef CornerBR = RGBColor(250, 250, 0);
constexpr ColorRef EdgeBody = RGBColor(40, 80, 120);
constexpr ColorRef EdgeMark = RGBColor(255, 0, 255);  // first pixel of each edge piece
// Differs from every frame colour, so a sampled pixel shows whether the photo or the frame is on
// top.
constexpr ColorRef PhotoColour = RGBColor(10, 200, 30);

// Right and bottom are exclusive: FillRect(b, 20, 0, 21, 10, c) paints only column x = 20 over
// rows 0 to 9, which is how each edge mark is drawn.
void FillRect(BitmapHandle& b, int left, int top, int right, int bottom, ColorRef c) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) L_PutPixelColor(&b, x, y, c);
}

// Per-test scratch directory named after the process id and the running test, so concurrent
// processes and separate tests do not share files. It must be created inside a test because it
// reads the current test's name. It removes any leftover directory before creating it, and removes
// the whole tree on destruction.
struct TempDir {
    fs::path Path;
    TempDir() {
        Path = fs::temp_directory_path() / ("kivo-frame-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir() { fs::remove_all(Path); }
    // Returns a string rather than a path, so the result can be concatenated into command lines
    // and passed to string-taking file functions.
    std::string operator/(const std::string& name) const { return (Path / name).string(); }
};

// A 60 × 60 frame picture with 20 × 20 corners of four colours and 20-pixel edge pieces whose
// first pixel (column for the top and bottom pieces, row for the side pieces) is marked.
BitmapHandle TestFramePicture() {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, 60, 60, 24);
    // The grey background stays in the centre square and in the unused half of each edge
    // rectangle, e.g. rows 10 to 19 below the top piece. Those areas therefore never match a
    // corner, edge or mark colour.
    L_FillBitmap(&b, RGBColor(128, 128, 128));
    FillRect(b, 0, 0, 20, 20, CornerTL);
    FillRect(b, 40, 0, 60, 20, CornerTR);
    FillRect(b, 0, 40, 20, 60, CornerBL);
    FillRect(b, 40, 40, 60, 60, CornerBR);
    FillRect(b, 20, 0, 40, 10, EdgeBody);   // top piece 20 × 10
    FillRect(b, 20, 0, 21, 10, EdgeMark);
    FillRect(b, 20, 50, 40, 60, EdgeBody);  // bottom piece 20 × 10
    FillRect(b, 20, 50, 21, 60, EdgeMark);
    FillRect(b, 0, 20, 10, 40, EdgeBody);   // left piece 10 × 20
    FillRect(b, 0, 20, 10, 21, EdgeMark);
    FillRect(b, 50, 20, 60, 40, EdgeBody);  // right piece 10 × 20
    FillRect(b, 50, 20, 60, 21, EdgeMark);
    return b;
}

// Geometry matching TestFramePicture. The extra size is the two 20-pixel corners, so a frame
// composed for an inner size of 100 is 140 wide. The photo starts at (20, 20), just inside the
// top-left corner.
TKivoFrameHeader TestHeader() {
    TKivoFrameHeader h;
    SetFrameName(h, "test");
    h.TopLeftWidth = h.TopLeftHeight = 20;
    h.TopRightWidth = h.TopRightHeight = 20;
    h.BottomLeftWidth = h.BottomLeftHeight = 20;
    h.BottomRightWidth = h.BottomRightHeight = 20;
    h.TopWidth = 20, h.TopHeight = 10;
    h.BottomWidth = 20, h.BottomHeight = 10;
    h.LeftWidth = 10, h.LeftHeight = 20;
    h.RightWidth = 10, h.RightHeight = 20;
    h.ExtraWidth = 40, h.ExtraHeight = 40;
    h.PhotoLeft = 20, h.PhotoTop = 20;
    return h;
}

// Every compose test built on this also exercises WriteFrameFile and LoadFromFile. EXPECT is used
// rather than ASSERT because a value-returning helper cannot use ASSERT, so a failure is recorded
// and the possibly empty frame is still returned. Each call overwrites the same test.kfrm.
TKivoFrame LoadFrame(const TempDir& dir, const TKivoFrameHeader& header, const BitmapHandle& picture,
                     const BitmapHandle* mask) {
    const std::string path = dir / "test.kfrm";
    EXPECT_EQ(WriteFrameFile(path, header, picture, mask), SUCCESS);
    TKivoFrame frame;
    EXPECT_EQ(frame.LoadFromFile(path), SUCCESS);
    return frame;
}

// Lists, left to right, the x of every EdgeMark pixel in row y. A row inside an edge piece thus
// yields the start column of each visible tile copy.
std::vector<int> MarkedColumns(const BitmapHandle& b, int y) {
    std::vector<int> xs;
    for (int x = 0; x < b.Width; ++x)
        if (L_GetPixelColor(&b, x, y) == EdgeMark) xs.push_back(x);
    return xs;
}

std::vector<int> MarkedRows(const BitmapHandle& b, int x) {
    std::vector<int> ys;
    for (int y = 0; y < b.Height; ++y)
        if (L_GetPixelColor(&b, x, y) == EdgeMark) ys.push_back(y);
    return ys;
}

// The temporary stream is flushed and closed at the end of the statement, before the file is read
// back.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

}  // namespace

// Tiling: each edge piece repeats from its first corner until a copy reaches the second;
// the corners are drawn last and cover a copy that runs into them.
TEST(KivoFrameCompose, TiledEdgesStopAtTheFirstCopyReachingTheCorner) {
    struct Case {
        const char* Name;
        int Inner;
        std::vector<int> Marks;  // marked columns of the top edge (= marked rows of the sides)
    };
    // Copies start at 20 and repeat every 20 pixels; the second corner starts at W − 20 = Inner +
    // 20. The last copy is the first whose end reaches that corner, and a copy's mark shows only
    // if its start lies left of the corner. E.g. Inner 90: the corner is at 110, the fifth copy
    // spans 100 to 120, and its mark at 100 still shows.
    const Case cases[] = {
        {"exact fit 100: copies at 20..100, the fifth ends at 120 = W - 20", 100, {20, 40, 60, 80, 100}},
        {"90: the fifth copy runs under the corner at 110", 90, {20, 40, 60, 80, 100}},
        {"81: four copies end at 100 < 101, the fifth starts at 100", 81, {20, 40, 60, 80, 100}},
        {"80: the fourth copy ends at exactly 100 = W - 20", 80, {20, 40, 60, 80}},
        {"1: one copy, its marker column still shows", 1, {20}},
        {"0: inner width 0 still draws one copy (under the corner)", 0, {}},
    };
    TempDir dir;
    const BitmapHandle picture = TestFramePicture();
    const TKivoFrame frame = LoadFrame(dir, TestHeader(), picture, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BitmapHandle colour, mask;
        ASSERT_EQ(frame.Compose(c.Inner, c.Inner, &colour, &mask), SUCCESS);
        ASSERT_EQ(colour.Width, c.Inner + 40);
        ASSERT_EQ(colour.Height, c.Inner + 40);
        // Row 5 lies inside the 10-high top piece and Height − 5 inside the bottom piece; columns
        // 5 and Width − 5 lie inside the 10-wide side pieces. The result is square and all pieces
        // are 20 long, so the sides show the same offsets.
        EXPECT_EQ(MarkedColumns(colour, 5), c.Marks);                  // top edge
        EXPECT_EQ(MarkedColumns(colour, colour.Height - 5), c.Marks);  // bottom edge
        EXPECT_EQ(MarkedRows(colour, 5), c.Marks);                     // left edge
        EXPECT_EQ(MarkedRows(colour, colour.Width - 5), c.Marks);      // right edge
        const int W = colour.Width, H = colour.Height;
        EXPECT_EQ(L_GetPixelColor(&colour, 0, 0), CornerTL);
        EXPECT_EQ(L_GetPixelColor(&colour, 19, 19), CornerTL);
        // For inner 90 this sample at 110 lies under the fifth copy, so it also checks that the
        // corners are drawn after the edges.
        EXPECT_EQ(L_GetPixelColor(&colour, W - 20, 0), CornerTR);
        EXPECT_EQ(L_GetPixelColor(&colour, 0, H - 1), CornerBL);
        EXPECT_EQ(L_GetPixelColor(&colour, W - 1, H - 1), CornerBR);
        // The inner area stays black until the photo is placed.
        if (c.Inner > 0) {
            // Skipped for inner 0, where the centre point (20, 20) already belongs to the
            // bottom-right corner.
            EXPECT_EQ(L_GetPixelColor(&colour, 20 + c.Inner / 2, 20 + c.Inner / 2), Black);
        }
    }
}

// A corner lower than its edge shows where the repetition stopped: below the corner there is
// nothing after the last copy.
TEST(KivoFrameCompose, NoCopyStartsAtOrPastTheSecondCorner) {
    TKivoFrameHeader h = TestHeader();
    // With the top-right corner only 5 rows high, row 7 shows the copies uncovered. For inner 100
    // (width 140) the fifth copy ends at 120 and columns 120 to 129 stay black up to the right
    // edge at 130. For inner 90 (width 130) the black range is empty.
    h.TopRightHeight = 5;
    TempDir dir;
    const TKivoFrame frame = LoadFrame(dir, h, TestFramePicture(), nullptr);
    for (int inner : {100, 90}) {
        SCOPED_TRACE(inner);
        BitmapHandle colour, mask;
        ASSERT_EQ(frame.Compose(inner, 100, &colour, &mask), SUCCESS);
        EXPECT_EQ(MarkedColumns(colour, 7), (std::vector<int>{20, 40, 60, 80, 100}));
        EXPECT_EQ(L_GetPixelColor(&colour, 119, 7), EdgeBody);
        for (int x = 120; x < colour.Width - 10; ++x) ASSERT_EQ(L_GetPixelColor(&colour, x, 7), Black) << x;
        // Column W − 1, row 2 lies inside the 5-row corner.
        EXPECT_EQ(L_GetPixelColor(&colour, colour.Width - 1, 2), CornerTR);
    }
}

TEST(KivoFrameCompose, StretchDrawsOnePieceOverTheWholeGap) {
    // A 10-pixel top piece of ten colours stretched over 500 pixels: each colour 50 pixels.
    BitmapHandle picture;
    L_CreateBitmap(&picture, 1, 60, 40, 24);
    // Only the top corners and top piece are set in the header. Filling with CornerTL makes the
    // top-right corner that colour wherever it is read from in the picture.
    L_FillBitmap(&picture, CornerTL);
    // Column 20 + i gets red 20 × i, so the red channel of a stretched pixel names its source
    // column.
    for (int i = 0; i < 10; ++i) FillRect(picture, 20 + i, 0, 21 + i, 10, RGBColor(uint8_t(20 * i), 100, 200));
    TKivoFrameHeader h;
    h.TopLeftWidth = h.TopLeftHeight = h.TopRightWidth = h.TopRightHeight = 20;
    h.TopWidth = 10, h.TopHeight = 10;
    h.ExtraWidth = 40;
    h.Stretch = 1;
    TempDir dir;
    const TKivoFrame frame = LoadFrame(dir, h, picture, nullptr);
    BitmapHandle colour, mask;
    ASSERT_EQ(frame.Compose(500, 100, &colour, &mask), SUCCESS);
    ASSERT_EQ(colour.Width, 540);
    // The 500-pixel gap over a 10-pixel piece gives 50 pixels per column: x = 69 maps to column 0,
    // and x = 70 to column 1 with red 20.
    for (int x = 20; x < 520; ++x)
        ASSERT_EQ(L_GetPixelColor(&colour, x, 5), RGBColor(uint8_t(20 * ((x - 20) / 50)), 100, 200)) << x;
    EXPECT_EQ(L_GetPixelColor(&colour, 520, 5), CornerTL);  // the top-right corner's pixels
    EXPECT_EQ(L_GetPixelColor(&colour, 30, 15), Black);      // below the 10-high edge
}

// Every pixel differs from its neighbours, so a piece drawn from the wrong row or column shows.
BitmapHandle NoisyPicture(int width, int height, int bitsPerPixel) {
    // Bytes run over width × bitsPerPixel / 8 per row, so every channel varies; values lie in 1 to
    // 251. For 8 bits, a grey palette maps index i to grey level i.
    BitmapHandle b;
    L_CreateBitmap(&b, 1, width, height, bitsPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * bitsPerPixel / 8; ++x)
            b.Row(y)[x] = uint8_t((x * 73 + y * 151 + (x * y) % 7) % 251 + 1);
    if (bitsPerPixel == 8) {
        b.Palette.resize(256);
        for (int i = 0; i < 256; ++i)
            b.Palette[size_t(i)] = RgbQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    return b;
}

bool SameBytes(const BitmapHandle& a, const BitmapHandle& b) {
    // Compares only the pixel bytes of each row, width × bytes per pixel, so row padding and
    // palettes are not compared.
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel) return false;
    for (int y = 0; y < a.Height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.Width) * size_t(a.BitsPerPixel / 8)) != 0)
            return false;
    return true;
}

// Stretched edges, colour and mask alike, are their pieces resized by nearest pixel.
TEST(KivoFrameCompose, StretchedEdgesAreTheirPiecesResizedByNearestPixel) {
    TKivoFrameHeader h = TestHeader();
    h.Stretch = 1;
    TempDir dir;
    const BitmapHandle mask = NoisyPicture(60, 60, 8);
    const TKivoFrame frame = LoadFrame(dir, h, NoisyPicture(60, 60, 24), &mask);
    // The noisy mask is not uniform, so it is kept as loaded; the mask comparison below therefore
    // checks real content.
    ASSERT_EQ(frame.Image.Mask.BitsPerPixel, 8);
    BitmapHandle colour, composedMask;
    ASSERT_EQ(frame.Compose(333, 517, &colour, &composedMask), SUCCESS);
    // The inner 333 × 517 plus the 40-pixel extra each way.
    const int W = 373, H = 557;
    struct Edge {
        const char* Name;
        BitmapRect Piece, Drawn;  // left, top, right, bottom
    } edges[] = {
        {"top", {20, 0, 40, 10}, {20, 0, W - 20, 10}},
        {"bottom", {20, 50, 40, 60}, {20, H - 10, W - 20, H}},
        {"left", {0, 20, 10, 40}, {0, 20, 10, H - 20}},
        {"right", {50, 20, 60, 40}, {W - 10, 20, W, H - 20}},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.Name);
        // Each edge's expected pixels are its piece cut from the loaded picture and resized with
        // SIZE_NORMAL to the drawn rectangle, e.g. the 20 × 10 top piece to 333 × 10. The same
        // comparison runs on the colour bitmap and on the mask.
        const int w = e.Drawn.Right - e.Drawn.Left, hh = e.Drawn.Bottom - e.Drawn.Top;
        for (auto [source, composed] : {std::pair{&frame.Image.Bitmap, &colour},
                                        std::pair{&frame.Image.Mask, &composedMask}}) {
            BitmapHandle expected, drawn;
            ASSERT_EQ(L_CopyBitmapRect(&expected, source, e.Piece.Left, e.Piece.Top,
                                       e.Piece.Right - e.Piece.Left, e.Piece.Bottom - e.Piece.Top),
                      SUCCESS);
            ASSERT_EQ(L_SizeBitmap(&expected, w, hh, SIZE_NORMAL), SUCCESS);
            ASSERT_EQ(L_CopyBitmapRect(&drawn, composed, e.Drawn.Left, e.Drawn.Top, w, hh), SUCCESS);
            EXPECT_TRUE(SameBytes(drawn, expected));
        }
    }
}

TEST(KivoFrameCompose, ZeroStepDrawsNoEdgeInTileMode) {
    TKivoFrameHeader h = TestHeader();
    // With no top copy, row 5 stays black between the corners. The bottom edge, whose width is
    // still 20, tiles as usual.
    h.TopWidth = 0;
    TempDir dir;
    const TKivoFrame frame = LoadFrame(dir, h, TestFramePicture(), nullptr);
    BitmapHandle colour, mask;
    ASSERT_EQ(frame.Compose(100, 100, &colour, &mask), SUCCESS);
    for (int x = 20; x < 120; ++x) ASSERT_EQ(L_GetPixelColor(&colour, x, 5), Black) << x;
    EXPECT_EQ(MarkedColumns(colour, colour.Height - 5), (std::vector<int>{20, 40, 60, 80, 100}));
}

TEST(KivoFrameMask, AbsentOrUniformMaskBecomesWhiteOfTheImageSize) {
    TempDir dir;
    const BitmapHandle picture = TestFramePicture();
    BitmapHandle uniform;
    L_CreateBitmap(&uniform, 1, 60, 60, 8);
    L_FillBitmap(&uniform, RGBColor(0, 0, 0));
    // Null writes a mask blob of length 0, and the all-black mask has no variation. Both must load
    // as a white 60 × 60 8-bit mask, sampled every 7th pixel. The composed mask is then white over
    // the frame and black at (70, 70), inside the photo area.
    for (const BitmapHandle* mask : std::array<const BitmapHandle*, 2>{nullptr, &uniform}) {
        SCOPED_TRACE(mask ? "uniform black mask" : "mask blob of length 0");
        const TKivoFrame frame = LoadFrame(dir, TestHeader(), picture, mask);
        ASSERT_TRUE(frame.Image.Mask.Allocated());
        EXPECT_EQ(frame.Image.Mask.Width, 60);
        EXPECT_EQ(frame.Image.Mask.Height, 60);
        EXPECT_EQ(frame.Image.Mask.BitsPerPixel, 8);
        for (int y = 0; y < 60; y += 7)
            for (int x = 0; x < 60; x += 7)
                ASSERT_EQ(L_GetPixelColor(&frame.Image.Mask, x, y), RGBColor(255, 255, 255));
        BitmapHandle colour, maskOut;
        ASSERT_EQ(frame.Compose(100, 100, &colour, &maskOut), SUCCESS);
        EXPECT_EQ(L_GetPixelColor(&maskOut, 0, 0), RGBColor(255, 255, 255));
        EXPECT_EQ(L_GetPixelColor(&maskOut, 70, 70), Black);  // the photo area
    }
}

TEST(KivoFrameMask, AMaskWithContentIsComposedWithTheColourImage) {
    BitmapHandle mask;
    L_CreateBitmap(&mask, 1, 60, 60, 8);
    L_FillBitmap(&mask, RGBColor(255, 255, 255));
    FillRect(mask, 0, 0, 5, 5, RGBColor(0, 0, 0));  // the top-left corner's outer tip is cut away
    TempDir dir;
    const TKivoFrame frame = LoadFrame(dir, TestHeader(), TestFramePicture(), &mask);
    BitmapHandle colour, maskOut;
    ASSERT_EQ(frame.Compose(100, 100, &colour, &maskOut), SUCCESS);
    EXPECT_EQ(maskOut.BitsPerPixel, 8);
    // The cut survives composition at (2, 2). (139, 0), the last column of the 140-wide result,
    // stays white, and (60, 60) in the photo area is black.
    EXPECT_EQ(L_GetPixelColor(&maskOut, 2, 2), Black);
    EXPECT_EQ(L_GetPixelColor(&maskOut, 10, 10), RGBColor(255, 255, 255));
    EXPECT_EQ(L_GetPixelColor(&maskOut, 139, 0), RGBColor(255, 255, 255));
    EXPECT_EQ(L_GetPixelColor(&maskOut, 60, 60), Black);
}

TEST(KivoFrameName, CutAtTheFirstZeroOrTheFieldEnd) {
    struct Case {
        const char* Name;
        std::string Stored;
        std::string Read;
    };
    // The name field is 64 bytes starting at offset 4, as the header test shows. 64 non-zero bytes
    // fill it with no terminator, and longer names are cut to the first 64.
    const std::string full64(64, 'k');
    const std::string korean = "\xbe\xd7\xc0\xda";  // "액자" in code page 949
    const Case cases[] = {
        {"64 non-zero bytes", full64, full64},
        {"abc then zeros", "abc", "abc"},
        {"longer than the field", full64 + "xyz", full64},
        {"code page 949 bytes kept as they are", korean, korean},
        {"empty", "", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivoFrameHeader h;
        SetFrameName(h, c.Stored);
        // Empty colour and mask blobs are enough here, since only the name is read back.
        WriteBytes(dir / "n.kfrm", EncodeFrameFile(h, {}, {}));
        EXPECT_EQ(ReadFrameName(dir / "n.kfrm"), c.Read);
    }
}

TEST(KivoFrameFile, HeaderFieldsAtTheirOffsets) {
    TKivoFrameHeader h = TestHeader();
    // The values expose byte order: 0x01020304 stores 0x04 at 132 and 0x01 at 135, little-endian.
    // −7 is stored in two's complement as F9 FF FF FF at 148 to 151.
    h.PhotoLeft = 0x01020304;
    h.Stretch = -7;
    uint8_t bytes[FrameHeaderSize];
    h.Encode(bytes);
    EXPECT_EQ(bytes[4], 't');
    EXPECT_EQ(bytes[68], 20);  // TopLeftWidth
    EXPECT_EQ(bytes[76], 20);  // TopWidth
    EXPECT_EQ(bytes[80], 10);  // TopHeight
    EXPECT_EQ(bytes[132], 0x04);
    EXPECT_EQ(bytes[135], 0x01);
    EXPECT_EQ(bytes[140], 40);  // ExtraWidth
    EXPECT_EQ(bytes[148], 0xF9);
    EXPECT_EQ(bytes[151], 0xFF);
    TKivoFrameHeader back;
    back.Decode(bytes);
    EXPECT_EQ(back.PhotoLeft, 0x01020304);
    EXPECT_EQ(back.Stretch, -7);
    EXPECT_EQ(back.NameBytes(), "test");
}

// Damaged files: each is refused as a whole, never allocating what a length field claims, and
// the listing's check finds the same files damaged.
TEST(KivoFrameFile, DamagedFilesAreRefusedWithoutTrustingTheirLengths) {
    TempDir dir;
    BitmapHandle picture = TestFramePicture();
    std::vector<uint8_t> blob;
    ASSERT_EQ(L_SaveBitmapMemory(&blob, &picture, FILE_PNG, 24), SUCCESS);
    const std::vector<uint8_t> good = EncodeFrameFile(TestHeader(), blob, {});
    // Overwrites the 4-byte little-endian length at offset with n, leaving the rest of the good
    // file intact.
    auto withLength = [&](size_t offset, uint32_t n) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(n >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int Status;
    };
    // After the header come the 4-byte colour length and the colour blob, so the mask's length
    // field follows them.
    const size_t maskLengthAt = FrameHeaderSize + 4 + blob.size();
    const Case cases[] = {
        {"whole", good, SUCCESS},
        {"empty file", {}, ERROR_FILE_CORRUPT},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 100), ERROR_FILE_CORRUPT},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + FrameHeaderSize), ERROR_FILE_CORRUPT},
        {"colour blob cut short", std::vector<uint8_t>(good.begin(), good.end() - 40), ERROR_FILE_CORRUPT},
        {"2 GB colour length", withLength(FrameHeaderSize, 0x7FFFFFF0u), ERROR_FILE_CORRUPT},
        {"2 GB mask length", withLength(maskLengthAt, 0x7FFFFFF0u), ERROR_FILE_CORRUPT},
        {"negative colour length: no blob, then the mask's length", [&] {
             // All-ones read as a signed length is −1. It is taken as no colour blob, and the next
             // 4 bytes, the encoded mask length 0, are read next, so the file loads without an
             // image.
             std::vector<uint8_t> bytes = EncodeFrameFile(TestHeader(), {}, {});
             for (int i = 0; i < 4; ++i) bytes[FrameHeaderSize + size_t(i)] = 0xFF;
             return bytes;
         }(), SUCCESS},
        {"colour blob not a picture", [&] {
             std::vector<uint8_t> bytes = good;
             // Flipping the first blob byte keeps every length consistent. The file is accepted,
             // but its picture fails to decode.
             bytes[FrameHeaderSize + 4] ^= 0xFF;
             return bytes;
         }(), SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir / "d.kfrm";
        WriteBytes(path, c.Bytes);
        // CheckFrameFile and LoadFromFile must agree on every case, and only the unaltered file
        // yields a loaded image.
        EXPECT_EQ(CheckFrameFile(path), c.Status);
        TKivoFrame frame;
        EXPECT_EQ(frame.LoadFromFile(path), c.Status);
        EXPECT_EQ(frame.Image.IsLoaded(), c.Bytes == good);
        if (c.Status != SUCCESS) {
            // A refused file keeps no header values; ExtraWidth would be 40 had the header from
            // TestHeader been kept.
            EXPECT_EQ(frame.Header.ExtraWidth, 0);
        }
    }
    EXPECT_EQ(CheckFrameFile(dir / "missing.kfrm"), ERROR_FILE_OPEN);
}

TEST(KivoFrameFile, MissingFileLeavesAnEmptyFrameThatChangesNothing) {
    TempDir dir;
    TKivoFrame frame;
    EXPECT_EQ(frame.LoadFromFile(dir / "missing.kfrm"), ERROR_FILE_OPEN);
    EXPECT_EQ(ReadFrameName(dir / "missing.kfrm"), "");
    BitmapHandle photo;
    L_CreateBitmap(&photo, 1, 64, 48, 24);
    L_FillBitmap(&photo, PhotoColour);
    BitmapHandle framed(photo);
    // The empty frame still frames successfully and leaves the photo's size and bytes unchanged.
    ASSERT_EQ(FramePicture(frame, &framed), SUCCESS);
    EXPECT_EQ(framed.Width, 64);
    EXPECT_EQ(framed.Height, 48);
    EXPECT_EQ(0, std::memcmp(framed.Data(), photo.Data(), photo.DataSize()));
}

TEST(KivoFramePlacement, PhotoGoesWhereTheHeaderSays) {
    struct Case {
        const char* Name;
        int PhotoLeft, PhotoTop, ExtraWidth, ExtraHeight;
    };
    const Case cases[] = {
        {"extra 40 × 60 around 640 × 480", 20, 30, 40, 60},
        {"photo at 0, 0 covers the top-left corner", 0, 0, 40, 60},
        {"photo partly outside is cut off", 60, 50, 40, 40},
    };
    TempDir dir;
    BitmapHandle photo;
    L_CreateBitmap(&photo, 1, 640, 480, 24);
    L_FillBitmap(&photo, PhotoColour);
    // A distinct last pixel shows where the photo's bottom-right corner lands: at (PhotoLeft +
    // 639, PhotoTop + 479).
    L_PutPixelColor(&photo, 639, 479, RGBColor(1, 2, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivoFrameHeader h = TestHeader();
        h.PhotoLeft = c.PhotoLeft, h.PhotoTop = c.PhotoTop;
        h.ExtraWidth = c.ExtraWidth, h.ExtraHeight = c.ExtraHeight;
        const TKivoFrame frame = LoadFrame(dir, h, TestFramePicture(), nullptr);
        BitmapHandle framed(photo);
        ASSERT_EQ(FramePicture(frame, &framed), SUCCESS);
        EXPECT_EQ(framed.Width, 640 + c.ExtraWidth);
        EXPECT_EQ(framed.Height, 480 + c.ExtraHeight);
        EXPECT_EQ(framed.BitsPerPixel, 24);
        EXPECT_EQ(L_GetPixelColor(&framed, c.PhotoLeft, c.PhotoTop), PhotoColour);
        if (c.PhotoLeft > 0) {
            EXPECT_NE(L_GetPixelColor(&framed, c.PhotoLeft - 1, c.PhotoTop), PhotoColour);
        }
        const int lastX = c.PhotoLeft + 639, lastY = c.PhotoTop + 479;
        // In the third case the result is 680 × 520 and the last pixel would be at (699, 529),
        // outside, so this check and the corner check are skipped.
        if (lastX < framed.Width && lastY < framed.Height) {
            EXPECT_EQ(L_GetPixelColor(&framed, lastX, lastY), RGBColor(1, 2, 3));
        }
        if (c.PhotoLeft == 0) {
            EXPECT_NE(L_GetPixelColor(&framed, 5, 5), CornerTL);
        }
        // The bottom-right corner is the frame's wherever the photo does not reach.
        if (lastX < framed.Width - 1) {
            EXPECT_EQ(L_GetPixelColor(&framed, framed.Width - 1, framed.Height - 1), CornerBR);
        }
    }
}

// The framed photo made in one go (no black under the photo, rows on all cores) is the frame
// composed and the photo placed on it, byte for byte, wherever the photo goes.
TEST(KivoFramePlacement, FramedPhotoInOneGoIsComposeThenPlace) {
    struct Case {
        const char* Name;
        int PhotoLeft, PhotoTop, ExtraWidth, ExtraHeight, Stretch, TopWidth, Bits;
    };
    // For the negative extra, a 97 × 61 photo gives a 77 × 51 result. A 55-wide top piece starting
    // at 20 runs past the 60-wide picture.
    const Case cases[] = {
        {"tiled, photo inside", 20, 20, 40, 40, 0, 20, 24},
        {"stretched, photo inside", 20, 20, 40, 40, 1, 20, 24},
        {"photo over the top-left corner", 0, 0, 40, 60, 0, 20, 24},
        {"photo partly above and left", -7, -3, 40, 40, 1, 20, 24},
        {"photo partly below and right", 60, 50, 40, 40, 0, 20, 24},
        {"photo wholly outside", 900, 900, 40, 40, 0, 20, 24},
        {"smaller than the photo", 10, 10, -20, -10, 0, 20, 24},
        {"top piece reaching past the frame picture", 20, 20, 40, 40, 1, 55, 24},
        {"palette photo", 20, 20, 40, 40, 0, 20, 8},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivoFrameHeader h = TestHeader();
        h.PhotoLeft = c.PhotoLeft, h.PhotoTop = c.PhotoTop;
        h.ExtraWidth = c.ExtraWidth, h.ExtraHeight = c.ExtraHeight;
        h.Stretch = c.Stretch, h.TopWidth = c.TopWidth;
        const TKivoFrame frame = LoadFrame(dir, h, NoisyPicture(60, 60, 24), nullptr);
        const BitmapHandle photo = NoisyPicture(97, 61, c.Bits);
        BitmapHandle expected, mask;
        // The reference takes two steps, compose for the photo's size and then place.
        // ComposeFramedPhoto must give the same bytes in one call.
        ASSERT_EQ(frame.Compose(photo.Width, photo.Height, &expected, &mask), SUCCESS);
        ASSERT_EQ(PlaceFramePhoto(&expected, &photo, c.PhotoLeft, c.PhotoTop), SUCCESS);
        BitmapHandle framed;
        ASSERT_EQ(ComposeFramedPhoto(frame, photo, &framed), SUCCESS);
        EXPECT_TRUE(SameBytes(framed, expected));
    }
}

TEST(KivoFramePlacement, FramedPhotoKeepsItsMetadata) {
    TempDir dir;
    const TKivoFrame frame = LoadFrame(dir, TestHeader(), TestFramePicture(), nullptr);
    BitmapHandle photo;
    L_CreateBitmap(&photo, 1, 30, 20, 24);
    auto metadata = std::make_shared<BitmapMetadata>();
    metadata->Xmp = "<x:xmpmeta/>";
    photo.Metadata = metadata;
    ASSERT_EQ(FramePicture(frame, &photo), SUCCESS);
    EXPECT_EQ(photo.Width, 70);
    // shared_ptr equality compares pointers, so the very same metadata object must remain
    // attached, not an equal copy.
    EXPECT_EQ(photo.Metadata, metadata);
}

TEST(KivoFramePlacement, PalettePhotoIsPlacedAtTwentyFourBits) {
    TempDir dir;
    const TKivoFrame frame = LoadFrame(dir, TestHeader(), TestFramePicture(), nullptr);
    BitmapHandle photo;
    L_CreateBitmap(&photo, 1, 30, 20, 8);  // grey ramp
    L_FillBitmap(&photo, RGBColor(200, 200, 200));
    ASSERT_EQ(FramePicture(frame, &photo), SUCCESS);
    EXPECT_EQ(photo.BitsPerPixel, 24);
    // (25, 25) lies in the photo placed at (20, 20), and keeps its grey level after promotion.
    EXPECT_EQ(L_GetPixelColor(&photo, 25, 25), RGBColor(200, 200, 200));
}

// A frame file written over a link writes the file it points to; a read-only one is kept.
TEST(KivoFrameFile, WritingHonoursTheFileItReplaces) {
    TempDir dir;
    {
        std::ofstream(dir / "real.kfrm") << "old";
    }
    ::chmod((dir / "real.kfrm").c_str(), 0640);
    fs::create_symlink("real.kfrm", dir / "link.kfrm");
    ASSERT_EQ(WriteFrameFile(dir / "link.kfrm", TestHeader(), TestFramePicture(), nullptr), SUCCESS);
    EXPECT_TRUE(fs::is_symlink(dir / "link.kfrm"));
    EXPECT_EQ(fs::status(dir / "real.kfrm").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TKivoFrame frame;
    EXPECT_EQ(frame.LoadFromFile(dir / "real.kfrm"), SUCCESS);

    {
        std::ofstream(dir / "locked.kfrm") << "old";
    }
    ::chmod((dir / "locked.kfrm").c_str(), 0444);
    EXPECT_EQ(WriteFrameFile(dir / "locked.kfrm", TestHeader(), TestFramePicture(), nullptr),
              ERROR_FILE_READONLY);
    // The refused write leaves the original 3-byte content untouched.
    EXPECT_EQ(fs::file_size(dir / "locked.kfrm"), 3u);
}

TEST(KivoFrameThumbnail, EightBitBmpOfOneHundredSquare) {
    TempDir dir;
    TKivoFrameHeader h = TestHeader();
    ASSERT_EQ(WriteFrameFile(dir / "a.kfrm", h, TestFramePicture(), nullptr), SUCCESS);
    ASSERT_EQ(MakeFrameThumbnail(dir / "a.kfrm", dir / "a.BMP"), SUCCESS);
    BitmapHandle thumb;
    FileInfo info;
    ASSERT_EQ(L_LoadBitmap(dir / "a.BMP", &thumb, 0, 1, nullptr, &info), SUCCESS);
    EXPECT_EQ(info.Format, FILE_BMP);
    EXPECT_EQ(thumb.Width, 100);
    EXPECT_EQ(thumb.Height, 100);
    EXPECT_EQ(thumb.BitsPerPixel, 8);
    // 140 × 140 scaled to 100: the centre is the black photo area, the corner the frame's.
    EXPECT_EQ(L_GetPixelColor(&thumb, 50, 50), Black);
    // Scaling and the 8-bit palette shift exact colours, so the sample only needs to stay clearly
    // red, as CornerTL is (250, 0, 0).
    const ColorRef corner = L_GetPixelColor(&thumb, 2, 2);
    EXPECT_GT(GetRValue(corner), 200);
    EXPECT_LT(GetGValue(corner), 40);
}

TEST(AlphaBorder, StretchedToThePictureAndBlendedThroughItsAlpha) {
    // 300 × 50: left half opaque red, right half clear, a half-transparent white stripe on top.
    BitmapHandle border;
    L_CreateBitmap(&border, 1, 300, 50, 32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 300; ++x) {
            // Bytes are in blue, green, red, alpha order, as the expected red for the opaque half
            // shows. Stripe rows are white at alpha 128. Other rows are red with alpha 255 left of
            // x = 150 and 0 from there on.
            uint8_t* p = border.Row(y) + x * 4;
            const bool stripe = y < 10, left = x < 150;
            p[0] = stripe ? 255 : 0, p[1] = stripe ? 255 : 0, p[2] = 255;
            p[3] = stripe ? 128 : left ? 255 : 0;
        }
    BitmapHandle photo;
    L_CreateBitmap(&photo, 1, 640, 480, 24);
    L_FillBitmap(&photo, RGBColor(0, 0, 100));
    // Both flag values must give the same result at every sampled point.
    for (int flags : {0, 4}) {
        SCOPED_TRACE(flags);
        BitmapHandle work(photo);
        ASSERT_EQ(BlendAlphaBorder(&work, border, flags), SUCCESS);
        EXPECT_EQ(work.Width, 640);
        EXPECT_EQ(work.Height, 480);
        EXPECT_EQ(work.BitsPerPixel, 24);
        EXPECT_EQ(L_GetPixelColor(&work, 10, 300), RGBColor(255, 0, 0));    // opaque half
        EXPECT_EQ(L_GetPixelColor(&work, 630, 300), RGBColor(0, 0, 100));   // clear half
        EXPECT_EQ(L_GetPixelColor(&work, 300, 400), RGBColor(255, 0, 0));   // 300/640 of 300 < 150
        // x = 340 maps to about 340 × 300 / 640 ≈ 159 in the border, in the clear half.
        EXPECT_EQ(L_GetPixelColor(&work, 340, 400), RGBColor(0, 0, 100));
        // The stripe: 10 of 50 rows become 96 of 480; white at alpha 128 over (0, 0, 100).
        const ColorRef stripe = L_GetPixelColor(&work, 600, 40);
        EXPECT_NEAR(GetRValue(stripe), 128, 1);
        // Blue is (12700 + 32640 + 127) / 255 = 45467 / 255 ≈ 178, with 127 added for rounding.
        // Red is white's 255 × 128 / 255 ≈ 128 over a red of 0.
        EXPECT_NEAR(GetBValue(stripe), (100 * 127 + 255 * 128 + 127) / 255, 1);
    }
}

// The command line applies a frame and a border as the dialogs do: the same pixels.
TEST(KivoImageTool, FrameAndBorderCommandsGiveTheDialogsResult) {
    TempDir dir;
    ASSERT_EQ(WriteFrameFile(dir / "f.kfrm", TestHeader(), TestFramePicture(), nullptr), SUCCESS);
    BitmapHandle border;
    L_CreateBitmap(&border, 1, 30, 20, 32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            uint8_t* p = border.Row(y) + x * 4;
            // Alpha rises from 0 at x = 0 to 255 at x = 29, and colour varies by row and column.
            // Any offset in stretching or blending therefore changes bytes.
            p[0] = uint8_t(8 * x), p[1] = uint8_t(12 * y), p[2] = 200, p[3] = uint8_t(x * 255 / 29);
        }
    ASSERT_EQ(L_SaveBitmap(dir / "b.png", &border, FILE_PNG, 32), SUCCESS);
    BitmapHandle photo;
    L_CreateBitmap(&photo, 1, 77, 51, 8);  // grey ramp: promoted to 24 bits first
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 77; ++x) photo.Row(y)[x] = uint8_t(x * 3 + y);
    ASSERT_EQ(L_SaveBitmap(dir / "in.bmp", &photo, FILE_BMP, 8), SUCCESS);

    // Builds the expected picture by hand along the dialog path: promote to 24 bits, frame, then
    // blend the border loaded back from PNG with SIZE_BICUBIC.
    BitmapHandle expected;
    ASSERT_EQ(L_ColorResBitmap(&photo, &expected, 24, 4), SUCCESS);
    TKivoFrame frame;
    ASSERT_EQ(frame.LoadFromFile(dir / "f.kfrm"), SUCCESS);
    ASSERT_EQ(FramePicture(frame, &expected), SUCCESS);
    BitmapHandle loadedBorder;
    ASSERT_EQ(L_LoadBitmap(dir / "b.png", &loadedBorder), SUCCESS);
    ASSERT_EQ(BlendAlphaBorder(&expected, loadedBorder, SIZE_BICUBIC), SUCCESS);

    // Each command writes a file that the next one reads.
    const std::string tool = KIVO_IMAGE_TOOL;
    ASSERT_EQ(std::system((tool + " frame " + dir / "f.kfrm" + " " + dir / "in.bmp" + " " + dir / "framed.bmp").c_str()), 0);
    ASSERT_EQ(std::system((tool + " border " + dir / "b.png" + " " + dir / "framed.bmp" + " " + dir / "out.bmp").c_str()), 0);
    BitmapHandle out;
    ASSERT_EQ(L_LoadBitmap(dir / "out.bmp", &out), SUCCESS);
    // 77 × 51 plus the 40-pixel extra each way gives 117 × 91.
    ASSERT_EQ(out.Width, 117);
    ASSERT_EQ(out.Height, 91);
    ASSERT_EQ(out.BitsPerPixel, 24);
    for (int y = 0; y < out.Height; ++y)
        ASSERT_EQ(0, std::memcmp(out.Row(y), expected.Row(y), size_t(out.Width) * 3)) << y;
    // A damaged frame file is refused with a message, not applied as an empty frame.
    WriteBytes(dir / "bad.kfrm", std::vector<uint8_t>(100, 7));
    // 100 bytes is shorter than a frame header. stderr is discarded, and only a non-zero exit is
    // required.
    EXPECT_NE(std::system((tool + " frame " + dir / "bad.kfrm" + " " + dir / "in.bmp" + " " + dir / "x.bmp 2>/dev/null").c_str()), 0);
}
