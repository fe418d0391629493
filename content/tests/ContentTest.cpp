// The content the program ships, as built: a full choice in every folder, every frame clean
// at any photo size, every border see-through in the middle and every watermark soft-edged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AlphaBorder.h"
#include "KivoFrame.h"
#include "kivo/imaging/File.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Files(const fs::path& folder, const std::string& ext) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

const fs::path Content = KIVO_CONTENT_DIR;

}  // namespace

// Every pixel outside the photo is painted by some piece at every photo size: no gap between
// tiles or corners stays black, no piece is misplaced outside its side.
TEST(ShippedContent, FramesCoverEveryPixelAroundThePhotoAtAnySize) {
    const std::vector<fs::path> frames = Files(Content / "KIVO Frames", ".kfrm");
    EXPECT_GE(frames.size(), 12u);
    int tiled = 0, stretched = 0, masked = 0;
    for (const fs::path& path : frames) {
        SCOPED_TRACE(path.filename().string());
        TKivoFrame frame;
        ASSERT_EQ(CheckFrameFile(path.string()), SUCCESS);
        ASSERT_EQ(frame.LoadFromFile(path.string()), SUCCESS);
        ASSERT_TRUE(frame.Image.IsLoaded());
        EXPECT_FALSE(ReadFrameName(path.string()).empty());
        (frame.Header.Stretch ? stretched : tiled)++;
        BitmapRect content;
        L_GetAutoTrimRect(&frame.Image.Mask, 0, &content);
        masked += content.Right > content.Left ? 1 : 0;
        for (int inner : {1, 37, 100, 333, 1201}) {
            BitmapHandle colour, mask;
            ASSERT_EQ(frame.Compose(inner, inner * 3 / 4 + 1, &colour, &mask), SUCCESS);
            const int left = frame.PhotoLeft(), top = frame.PhotoTop();
            int black = 0;
            for (int y = 0; y < colour.Height; ++y)
                for (int x = 0; x < colour.Width; ++x) {
                    const bool photo = x >= left && x < left + inner && y >= top && y < top + inner * 3 / 4 + 1;
                    if (!photo && L_GetPixelColor(&colour, x, y) == 0) ++black;
                }
            EXPECT_EQ(black, 0) << "inner width " << inner;
        }
    }
    EXPECT_GE(tiled, 4);
    EXPECT_GE(stretched, 4);
    EXPECT_GE(masked, 3);
}

TEST(ShippedContent, BordersInEveryCategoryAreClearInTheMiddle) {
    for (const char* category : {"TEXTURE", "FANCY 1", "FANCY 2", "X-MAS"}) {
        const std::vector<fs::path> borders = Files(Content / "KIVO Borders" / category, ".png");
        EXPECT_GE(borders.size(), 3u) << category;
        for (const fs::path& path : borders) {
            SCOPED_TRACE(path.string());
            BitmapHandle b;
            ASSERT_EQ(L_LoadBitmap(path.string(), &b), SUCCESS);
            ASSERT_EQ(b.BitsPerPixel, 32);
            auto alpha = [&](int x, int y) { return b.Row(y)[x * 4 + 3]; };
            EXPECT_EQ(alpha(b.Width / 2, b.Height / 2), 0);
            // The top 20 rows of a 480-row design, at the size the border is drawn.
            int edge = 0;
            for (int y = 0; y < b.Height * 20 / 480; ++y)
                for (int x = 0; x < b.Width; ++x) edge = std::max<int>(edge, alpha(x, y));
            EXPECT_GT(edge, 100);
        }
    }
}

// Each border is drawn landscape and portrait at 4000 × 3000 and 3000 × 4000: over a 24-megapixel
// photo either way round none is stretched more than 1.5 times, and the portrait version is
// the one a portrait photo takes.
TEST(ShippedContent, BordersAreDrawnLargeForBothOrientations) {
    int borders = 0;
    for (const auto& e : fs::recursive_directory_iterator(Content / "KIVO Borders")) {
        const std::string path = e.path().string();
        if (!e.is_regular_file() || e.path().extension() != ".png" || IsPortraitBorderVersion(path))
            continue;
        SCOPED_TRACE(path);
        ++borders;
        EXPECT_TRUE(fs::exists(PortraitBorderPath(path)));
        for (const auto& [w, h] : {std::pair{6000, 4000}, {4000, 6000}}) {
            const std::string file = BorderFileFor(path, w, h);
            EXPECT_EQ(file, h > w ? PortraitBorderPath(path) : path);
            BitmapHandle b;
            ASSERT_EQ(L_LoadBitmap(file, &b), SUCCESS);
            EXPECT_LE(std::max(double(w) / b.Width, double(h) / b.Height), 1.5) << w << "x" << h;
        }
    }
    EXPECT_GE(borders, 12);
}

TEST(ShippedContent, WatermarksHaveSoftAlpha) {
    const std::vector<fs::path> marks = Files(Content / "WaterMark Files", ".png");
    EXPECT_GE(marks.size(), 4u);
    for (const fs::path& path : marks) {
        SCOPED_TRACE(path.string());
        BitmapHandle b;
        ASSERT_EQ(L_LoadBitmap(path.string(), &b), SUCCESS);
        ASSERT_EQ(b.BitsPerPixel, 32);
        EXPECT_EQ(b.Width, 1024);  // sharp at any size the watermark dialog gives it
        EXPECT_EQ(b.Height, 1024);
        int clear = 0, partial = 0, opaque = 0;
        for (int y = 0; y < b.Height; ++y)
            for (int x = 0; x < b.Width; ++x) {
                const int a = b.Row(y)[x * 4 + 3];
                (a == 0 ? clear : a == 255 ? opaque : partial)++;
            }
        EXPECT_GT(clear, 0);
        EXPECT_GT(partial, b.Width * b.Height / 20);  // a glow or shadow, not a hard cut-out
        EXPECT_GT(opaque + partial, b.Width * b.Height / 10);
    }
}
