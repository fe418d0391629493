// The editor's own pixel filters against hand-worked values and plain per-pixel references.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "KivoFilters.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"

namespace {

BitmapHandle Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    BitmapHandle bitmap;
    L_CreateBitmap(&bitmap, 1, w, h, 24);
    L_FillBitmap(&bitmap, RGBColor(r, g, b));
    return bitmap;
}

// Every pixel a different colour, so a moved pixel shows.
BitmapHandle Unique(int w, int h) {
    BitmapHandle bitmap;
    L_CreateBitmap(&bitmap, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&bitmap, x, y, RGBColor(uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 13)));
    return bitmap;
}

// Blue, green, red of one pixel.
struct Bgr {
    int B, G, R;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};
Bgr At(const BitmapHandle& b, int x, int y) {
    const uint8_t* p = b.Row(y) + size_t(x) * 3;
    return {p[0], p[1], p[2]};
}
std::ostream& operator<<(std::ostream& o, const Bgr& c) {
    return o << "(" << c.B << ", " << c.G << ", " << c.R << ")";
}

bool Same(const BitmapHandle& a, const BitmapHandle& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel) return false;
    for (int y = 0; y < a.Height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.Width) * 3) != 0) return false;
    return true;
}

}  // namespace

TEST(KivoFilters, GreyRoundsToNearestWithTiesToEven) {
    struct Case {
        int R, G, B, Grey;
    } cases[] = {
        {255, 255, 255, 252},  // 252.195
        {0, 0, 0, 0},
        {0, 5, 5, 4},          // 3.5 exactly: up to the even 4
        {0, 15, 15, 10},       // 10.5 exactly: down to the even 10
        {2, 30, 3, 18},        // 18.5 exactly
        {100, 0, 0, 29},       // 28.9
        {0, 0, 100, 11},       // 11.4
    };
    for (const Case& c : cases) EXPECT_EQ(SepiaGrey(c.R, c.G, c.B), c.Grey) << c.R << "," << c.G << "," << c.B;
}

TEST(KivoFilters, SepiaOnWhiteAndBlueToneOnBlack) {
    BitmapHandle white = FilterSepia(Filled(3, 2, 255, 255, 255));
    EXPECT_EQ(At(white, 2, 1), (Bgr{222, 252, 255}));
    BitmapHandle black = FilterBlueTone(Filled(3, 2, 0, 0, 0));
    EXPECT_EQ(At(black, 0, 0), (Bgr{255, 0, 0}));
    // Sepia on black clamps blue at 0; a mid grey keeps the ±30 spread.
    EXPECT_EQ(At(FilterSepia(Filled(1, 1, 0, 0, 0)), 0, 0), (Bgr{0, 0, 30}));
    EXPECT_EQ(At(FilterSepia(Filled(1, 1, 100, 100, 100)), 0, 0), (Bgr{69, 99, 129}));
}

// The tones run a division-free grey, rows split over the cores, eight pixels at a time with
// AVX2 and the rest in 12-byte words: every one of the 2^24 colours must still give SepiaGrey's
// tone, and the bytes after a row's last pixel (the padding of an odd width) must stay as they
// were. Rows of 9 pixels are too short for the eight-pixel loop, so the word loop sees every
// colour too.
TEST(KivoFilters, TonesOfEveryColourFollowTheGreyDefinition) {
    for (const int W : {4099, 9}) {
        SCOPED_TRACE(W);
        const int h = (1 << 24) / W + 1;
        BitmapHandle all;
        L_CreateBitmap(&all, 1, W, h, 24);
        const size_t used = size_t(W) * 3;
        ASSERT_GT(size_t(all.BytesPerLine), used);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = all.Row(y);
            for (int x = 0; x < W; ++x) {
                const uint32_t c = uint32_t(y * W + x) & 0xFFFFFF;
                row[3 * x] = uint8_t(c), row[3 * x + 1] = uint8_t(c >> 8),
                        row[3 * x + 2] = uint8_t(c >> 16);
            }
            std::memset(row + used, 0xA5, size_t(all.BytesPerLine) - used);
        }
        struct Tone {
            const char* Name;
            BitmapHandle (*Filter)(BitmapHandle);
            Bgr (*Expected)(int grey);
        } tones[] = {
            {"sepia", FilterSepia,
             [](int g) {
                 return Bgr{ClampChannel(g - 30), g, ClampChannel(g + 30)};
             }},
            {"blue tone", FilterBlueTone,
             [](int g) {
                 return Bgr{255, g, g};
             }},
        };
        for (const Tone& tone : tones) {
            const BitmapHandle out = tone.Filter(all);
            int wrong = 0;
            for (int y = 0; y < h && wrong < 5; ++y) {
                const uint8_t* in = all.Row(y);
                for (int x = 0; x < W && wrong < 5; ++x) {
                    const uint8_t* p = in + 3 * x;
                    const Bgr want = tone.Expected(SepiaGrey(p[2], p[1], p[0]));
                    if (At(out, x, y) == want) continue;
                    ++wrong;
                    ADD_FAILURE() << tone.Name << " at " << x << "," << y << ": " << At(out, x, y)
                                  << " instead of " << want;
                }
                for (size_t i = used; i < size_t(all.BytesPerLine); ++i)
                    if (out.Row(y)[i] != 0xA5) {
                        ++wrong;
                        ADD_FAILURE() << tone.Name << " wrote past the pixels of row " << y;
                        break;
                    }
            }
        }
    }
}

TEST(KivoFilters, OtherDepthsComeBackUnchanged) {
    BitmapHandle grey;
    L_CreateBitmap(&grey, 1, 4, 4, 8);
    const BitmapHandle before = grey;
    EXPECT_EQ(FilterSepia(grey).BitsPerPixel, 8);
    EXPECT_TRUE(std::memcmp(FilterWindGizaGizaHart(grey).Data(), before.Data(), before.DataSize()) == 0);
}

TEST(KivoFilters, WindTakesEachPixelFromItsDrawnOffset) {
    // Reference: the steps as written, one draw per row, then one per pixel, |offset| mirrored.
    const BitmapHandle source = Unique(23, 17);
    uint32_t refSeed = 0;
    auto draw = [&refSeed](int n) {
        refSeed = refSeed * 134775813u + 1u;
        return int((uint64_t(refSeed) * uint64_t(n)) >> 32);
    };
    BitmapHandle expected = source;
    for (int y = 0; y < source.Height; ++y) {
        int sy = std::abs(y - draw(4) + 2);
        if (sy > source.Height - 1) sy = source.Height - 1;
        for (int x = 0; x < source.Width; ++x) {
            int sx = std::abs(x - draw(4) + 2);
            if (sx > source.Width - 1) sx = source.Width - 1;
            L_PutPixelColor(&expected, x, y, L_GetPixelColor(&source, sx, sy));
        }
    }
    uint32_t seed = 0;
    const BitmapHandle wind = FilterWindKakusan(source, seed);
    EXPECT_TRUE(Same(wind, expected));
    EXPECT_EQ(seed, refSeed);  // the shared sequence moves on by 17 × (23 + 1) draws
    EXPECT_FALSE(Same(wind, source));
    // A second run continues the sequence instead of repeating the first.
    EXPECT_FALSE(Same(FilterWindKakusan(source, seed), wind));
}

TEST(KivoFilters, DiagonalWindFiveByFiveUnchangedSixBySixStreak) {
    const BitmapHandle five = Unique(5, 5);
    EXPECT_TRUE(Same(FilterWindGizaGizaHart(five), five));

    const BitmapHandle six = Unique(6, 6);
    const BitmapHandle out = FilterWindGizaGizaHart(six);
    const Bgr sample = At(six, 0, 0);
    bool painted[6][6] = {};
    for (int x : {2, 3, 4}) painted[1][x] = true;
    for (int x : {3, 4, 5}) painted[2][x] = true;
    for (int x : {4, 5}) painted[3][x] = true;
    painted[4][5] = painted[5][5] = true;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(out, x, y), painted[y][x] ? sample : At(six, x, y)) << x << "," << y;
}

TEST(KivoFilters, LineFrameWidthOneOnTenByTen) {
    // On grey 100 with strength 150: L = 191, D = 42, L then L = 228, L then D = 79,
    // D then L = 167, D then D = 18.
    BitmapHandle b = Filled(10, 10, 100, 100, 100);
    FilterButtonize(b, 1, 150);
    const int rows[10][10] = {
        {228, 191, 191, 191, 191, 191, 191, 191, 191, 79},
        {191, 228, 191, 191, 191, 191, 191, 191, 79, 42},
        {191, 191, 100, 100, 100, 100, 100, 100, 42, 42},
        {191, 191, 100, 100, 100, 100, 100, 100, 42, 42},
        {191, 191, 100, 100, 100, 100, 100, 100, 42, 42},
        {191, 191, 100, 100, 100, 100, 100, 100, 42, 42},
        {191, 191, 100, 100, 100, 100, 100, 100, 42, 42},
        {191, 191, 100, 100, 100, 100, 100, 100, 42, 42},
        {191, 167, 42, 42, 42, 42, 42, 42, 18, 42},
        {167, 42, 42, 42, 42, 42, 42, 42, 42, 18},
    };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const int v = rows[y][x];
            EXPECT_EQ(At(b, x, y), (Bgr{v, v, v})) << x << "," << y;
        }
    // Black lightened gives 150, white darkened 105.
    BitmapHandle black = Filled(4, 4, 0, 0, 0), white = Filled(4, 4, 255, 255, 255);
    FilterButtonize(black, 1, 150);
    FilterButtonize(white, 1, 150);
    EXPECT_EQ(At(black, 1, 0), (Bgr{150, 150, 150}));
    EXPECT_EQ(At(white, 3, 2), (Bgr{105, 105, 105}));
}

TEST(KivoFilters, LineFrameWidthZeroAndOversizedBands) {
    const BitmapHandle grey = Filled(10, 10, 100, 100, 100);
    BitmapHandle b = grey;
    FilterButtonize(b, 0, 150);
    EXPECT_TRUE(Same(b, grey));
    uint32_t seed = 0;
    ASSERT_TRUE(ApplyOwnFilter(b, "lineframe", 256, true, seed, nullptr));  // low byte 0
    EXPECT_TRUE(Same(b, grey));
    // A band wider than the picture: every position outside is skipped, nothing is left grey.
    FilterButtonize(b, 200, 150);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_NE(At(b, x, y).G, 100) << x << "," << y;
}

TEST(KivoFilters, TilesThreeOnHundredByNinety) {
    const BitmapHandle photo = Unique(100, 90);
    BitmapHandle tile = photo;
    L_SizeBitmap(&tile, 33, 30, SIZE_BICUBIC);
    BitmapHandle picture = photo;
    ASSERT_TRUE(MakeTiles(picture, 3));
    ASSERT_EQ(picture.Width, 100);
    ASSERT_EQ(picture.Height, 90);
    // Copies at x = 0, 33, 66, 99 and y = 0, 30, 60 (90 is past the last row).
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(At(picture, x, y), At(tile, x % 33, y % 30)) << x << "," << y;
    EXPECT_EQ(At(picture, 99, 0), At(tile, 0, 0));
}

TEST(KivoFilters, TilesOfSizeZeroOrFewerThanTwoChangeNothing) {
    const BitmapHandle photo = Unique(10, 40);
    for (int n : {11, 1, 0, -3}) {
        BitmapHandle picture = photo;
        EXPECT_FALSE(MakeTiles(picture, n)) << n;
        EXPECT_TRUE(Same(picture, photo)) << n;
    }
}

TEST(KivoFilters, ComicMagnifiesADiscOfRadius224AtSlider500) {
    const BitmapHandle source = Unique(600, 600);
    BitmapHandle result = source;
    ComicParameters p;
    p.Position = 500;
    ComicCenter(300, 300, &p.CenterX, &p.CenterY);
    ComicColumns(source, result, p, 0, source.Width);
    // √(500 × 100) = 223.6: row 300 changes from x = 77 to 523 except at the centre itself.
    EXPECT_EQ(At(result, 300, 300), At(source, 300, 300));
    EXPECT_EQ(At(result, 300 + 224, 300), At(source, 300 + 224, 300));
    EXPECT_EQ(At(result, 300 - 224, 300), At(source, 300 - 224, 300));
    // At offset 223 the source offset is 223 · 223² / 50000 = 221.8 → 222.
    EXPECT_EQ(At(result, 300 + 223, 300), At(source, 300 + 222, 300));
    // At offset 100: 100 · 10000 / 50000 = 20: the middle is magnified five times.
    EXPECT_EQ(At(result, 300 + 100, 300), At(source, 300 + 20, 300));
    EXPECT_EQ(At(result, 300, 300 - 100), At(source, 300, 300 - 20));
    EXPECT_EQ(At(result, 0, 0), At(source, 0, 0));
}

TEST(KivoFilters, ComicCentreFallbackAndSourcesKeptInside) {
    int cx = 0, cy = 0;
    ComicCenter(-1, 40, &cx, &cy);
    EXPECT_EQ(cx, 50);
    EXPECT_EQ(cy, 175);
    ComicCenter(12, 40, &cx, &cy);
    EXPECT_EQ(cx, 12);
    EXPECT_EQ(cy, 40);
    // On a picture smaller than the fallback centre the sources land beyond it: limited, no
    // reading outside the rows.
    const BitmapHandle source = Unique(40, 30);
    BitmapHandle result = source;
    ComicParameters p;
    p.Position = 2000;
    ComicCenter(-5, -5, &p.CenterX, &p.CenterY);
    ComicColumns(source, result, p, 0, 40);
    // (0, 0): offset (−50, −175), e = 33125, k = 200000 / 33125: source (41.7, 146) → (39, 29).
    EXPECT_EQ(At(result, 0, 0), At(source, 39, 29));
}

// Each label runs the operation its caption names: add, subtract, average, multiply, min, max.
TEST(KivoFilters, CombineOperationsOfTheSixLabels) {
    const int expected[] = {0x0000, 0x0400, 0x0900, 0x0600, 0x0A00, 0x0B00};
    for (int tag = 1; tag <= 6; ++tag) EXPECT_EQ(CombineOperationOfTag(tag), expected[tag - 1]);
    EXPECT_EQ(CombineOperationOfTag(0), -1);
    EXPECT_EQ(CombineOperationOfTag(7), -1);
}

TEST(KivoFilters, OwnFilterNamesAndArguments) {
    BitmapHandle b = Unique(20, 20);
    uint32_t seed = 0;
    std::string reason;
    EXPECT_FALSE(ApplyOwnFilter(b, "blur", 0, false, seed, &reason));
    EXPECT_NE(reason.find("unknown"), std::string::npos);
    EXPECT_FALSE(ApplyOwnFilter(b, "tiles", 0, false, seed, &reason));
    EXPECT_FALSE(ApplyOwnFilter(b, "sepia", 3, true, seed, &reason));
    EXPECT_FALSE(ApplyOwnFilter(b, "tiles", 1, true, seed, &reason));
    // An 8-bit picture is brought to 24 bits first, as the editor's screen bitmap is.
    BitmapHandle grey;
    L_CreateBitmap(&grey, 1, 8, 8, 8);
    EXPECT_TRUE(ApplyOwnFilter(grey, "sepia", 0, false, seed, &reason));
    EXPECT_EQ(grey.BitsPerPixel, 24);
}

namespace {

int RunTool(const std::string& arguments) {
    return std::system((std::string("'") + KIVO_IMAGE_TOOL + "' " + arguments + " 2>/dev/null").c_str());
}

}  // namespace

TEST(KivoFilters, KivoImageOwnRunsTheEditorsFilters) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kivo-own-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "in.png").string(), out = (dir / "out.png").string();
    const BitmapHandle photo = Unique(31, 22);
    ASSERT_EQ(L_SaveBitmap(in, &photo, FILE_PNG, 24), SUCCESS);
    struct Case {
        std::string Spec;
        BitmapHandle Expected;
    };
    uint32_t seed = 0;
    BitmapHandle frame = photo;
    FilterButtonize(frame, 1, 150);
    BitmapHandle tiles = photo;
    ASSERT_TRUE(MakeTiles(tiles, 4));
    const Case cases[] = {
        {"sepia", FilterSepia(photo)},
        {"bluetone", FilterBlueTone(photo)},
        {"wind", FilterWindKakusan(photo, seed)},  // seed 0 at the start of every run
        {"wind", FilterWindKakusan(photo, seed = 0)},
        {"diagonalwind", FilterWindGizaGizaHart(photo)},
        {"lineframe:257", frame},  // the low byte: width 1
        {"tiles:4", tiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Spec);
        std::filesystem::remove(out);
        ASSERT_EQ(RunTool("own " + c.Spec + " '" + in + "' '" + out + "'"), 0);
        BitmapHandle got;
        ASSERT_EQ(L_LoadBitmap(out, &got), SUCCESS);
        EXPECT_TRUE(Same(got, c.Expected));
    }
    for (const char* bad : {"blur", "tiles", "tiles:1", "tiles:x", "sepia:2"}) {
        SCOPED_TRACE(bad);
        std::filesystem::remove(out);
        EXPECT_NE(RunTool(std::string("own ") + bad + " '" + in + "' '" + out + "'"), 0);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::filesystem::remove_all(dir);
}
