// WebP (read and write), AVIF and HEIC (read) against the tools of libwebp, libavif and libheif:
// their files open with the pixels they decode themselves (lossless files exactly), ours are read
// by dwebp, and animations open at their first frame.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/File.h"
#include "support/Peer.h"
#include "support/PhotoFixture.h"
#include "support/PnmWrite.h"

namespace {

using namespace kivo::test;
namespace fs = std::filesystem;

// Lossy files decoded by us and by the peer's own decoder must agree at least this well; the
// same decoding library stands behind both, so they are in practice identical.
constexpr double PeerPsnr = 45.0;

std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

BitmapHandle Load(const fs::path& file, int format) {
    BitmapHandle b;
    FileInfo info;
    EXPECT_EQ(L_LoadBitmap(file.string(), &b, 0, 1, nullptr, &info), SUCCESS) << file;
    EXPECT_EQ(info.Format, format) << file;
    return b;
}

struct PeerCase {
    const char* Name;
    const char* Encode;  // IN and OUT stand for the source PNG and the file made
    int Format;
    int Bpp;
    const char* Decode;  // the peer's decoder writing OUT (a PNG); null: lossless
};

TEST(ModernFormats, PeerFilesOpenWithThePeersPixels) {
    const PeerCase cases[] = {
        {"lossless.webp", "cwebp -quiet -lossless IN -o OUT", FILE_WEBP, 24, nullptr},
        {"alpha.webp", "cwebp -quiet -lossless -exact ALPHA -o OUT", FILE_WEBP, 32, nullptr},
        {"lossy.webp", "cwebp -quiet -q 80 IN -o OUT", FILE_WEBP, 24, "dwebp -quiet IN -o OUT"},
        {"lossy-alpha.webp", "cwebp -quiet -q 60 ALPHA -o OUT", FILE_WEBP, 32,
         "dwebp -quiet IN -o OUT"},
        {"lossless.avif", "avifenc -l IN OUT", FILE_AVIF, 24, nullptr},
        {"lossy.avif", "avifenc --min 20 --max 30 IN OUT", FILE_AVIF, 24, "avifdec IN OUT"},
        {"photo.heic", "heif-enc -q 80 IN -o OUT", FILE_HEIC, 24, "heif-convert IN OUT"},
    };
    TempDir dir;
    const BitmapHandle photo = MakePhotoFixture(67, 45);
    const BitmapHandle withAlpha = MakePhotoFixtureAtDepth(67, 45, 32);
    ASSERT_EQ(L_SaveBitmap((dir / "src.png").string(), &photo, FILE_PNG, 24), SUCCESS);
    ASSERT_EQ(L_SaveBitmap((dir / "alpha.png").string(), &withAlpha, FILE_PNG, 32), SUCCESS);
    auto fill = [&](std::string cmd, const fs::path& in, const fs::path& out) {
        for (auto [key, value] : {std::pair<std::string, fs::path>{"ALPHA", dir / "alpha.png"},
                                  {"IN", in},
                                  {"OUT", out}})
            for (size_t at; (at = cmd.find(key)) != std::string::npos;)
                cmd.replace(at, key.size(), Q(value));
        return cmd + " >/dev/null 2>&1";
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path file = dir / c.Name;
        ASSERT_EQ(RunCommand(fill(c.Encode, dir / "src.png", file)).ExitCode, 0);
        const BitmapHandle b = Load(file, c.Format);
        ASSERT_EQ(b.BitsPerPixel, c.Bpp);
        const BitmapHandle& source = c.Bpp == 32 ? withAlpha : photo;
        if (!c.Decode) {
            EXPECT_EQ(ComparePixels(b, PeerDecode(std::string(ImageMagickConvert) + " " +
                                                  Q(dir / (c.Bpp == 32 ? "alpha.png" : "src.png")) +
                                                  (c.Bpp == 32 ? " pam:-" : " ppm:-"))),
                      "");
            EXPECT_EQ(b.Width, source.Width);
            continue;
        }
        const fs::path decoded = dir / "peer.png";
        ASSERT_EQ(RunCommand(fill(c.Decode, file, decoded)).ExitCode, 0);
        BitmapHandle peer;
        ASSERT_EQ(L_LoadBitmap(decoded.string(), &peer, 24), SUCCESS);
        BitmapHandle ours = b;
        ASSERT_EQ(L_LoadBitmap(file.string(), &ours, 24), SUCCESS);
        const double psnr = Psnr(ours, peer);
        RecordProperty(std::string("psnr_") + c.Name, std::to_string(psnr));
        EXPECT_GE(psnr, PeerPsnr);
    }
}

TEST(ModernFormats, OurWebpReadByDwebp) {
    TempDir dir;
    const BitmapHandle photo = MakePhotoFixture(71, 40);
    const BitmapHandle withAlpha = MakePhotoFixtureAtDepth(71, 40, 32);
    const fs::path lossless = dir / "lossless.webp", alpha = dir / "alpha.webp",
                   lossy = dir / "lossy.webp";
    ASSERT_EQ(L_SaveBitmap(lossless.string(), &photo, FILE_WEBP, 24, 2, SAVE_LOSSLESS), SUCCESS);
    ASSERT_EQ(L_SaveBitmap(alpha.string(), &withAlpha, FILE_WEBP, 32, 2, SAVE_LOSSLESS), SUCCESS);
    ASSERT_EQ(L_SaveBitmap(lossy.string(), &photo, FILE_WEBP, 24, 28), SUCCESS);
    EXPECT_EQ(ComparePixels(photo, PeerDecode("dwebp -quiet -ppm " + Q(lossless) + " -o -")), "");
    EXPECT_EQ(ComparePixels(withAlpha, PeerDecode("dwebp -quiet -pam " + Q(alpha) + " -o -")), "");
    // Lossy: dwebp sees what we see, and that is close to the picture saved.
    const PnmImage peer = PeerDecode("dwebp -quiet -ppm " + Q(lossy) + " -o -");
    const BitmapHandle ours = Load(lossy, FILE_WEBP);
    EXPECT_EQ(ComparePixels(ours, peer, 1), "");
    EXPECT_GE(Psnr(ours, photo), 25.0);  // quality 90 on a small, noisy picture: about 29 dB
    // The quality factor maps like JPEG's: a higher factor never makes a bigger file here.
    std::vector<uint8_t> best, small;
    ASSERT_EQ(L_SaveBitmapMemory(&best, &photo, FILE_WEBP, 24, 2), SUCCESS);
    ASSERT_EQ(L_SaveBitmapMemory(&small, &photo, FILE_WEBP, 24, 200), SUCCESS);
    EXPECT_LT(small.size(), best.size());
}

TEST(ModernFormats, AnimationsOpenAtTheirFirstFrame) {
    TempDir dir;
    const BitmapHandle first = MakePhotoFixture(40, 30, 1);
    const BitmapHandle second = MakePhotoFixture(40, 30, 2);
    ASSERT_EQ(L_SaveBitmap((dir / "f1.png").string(), &first, FILE_PNG, 24), SUCCESS);
    ASSERT_EQ(L_SaveBitmap((dir / "f2.png").string(), &second, FILE_PNG, 24), SUCCESS);
    const fs::path gif = dir / "anim.gif", webp = dir / "anim.webp";
    ASSERT_EQ(RunCommand(std::string(ImageMagickConvert) + " -delay 20 " + Q(dir / "f1.png") + " " +
                         Q(dir / "f2.png") + " -colors 256 " + Q(gif))
                  .ExitCode,
              0);
    ASSERT_EQ(RunCommand("img2webp -loop 0 -lossless " + Q(dir / "f1.png") + " " +
                         Q(dir / "f2.png") + " -o " + Q(webp) + " >/dev/null 2>&1")
                  .ExitCode,
              0);
    EXPECT_EQ(ComparePixels(Load(gif, FILE_GIF), PeerDecode(std::string(ImageMagickConvert) + " " +
                                                            Q(gif) + "[0] ppm:-")),
              "");
    const BitmapHandle frame = Load(webp, FILE_WEBP);
    EXPECT_EQ(frame.Width, 40);
    EXPECT_EQ(ComparePixels(frame, PeerDecode(std::string(ImageMagickConvert) + " " +
                                              Q(dir / "f1.png") + " ppm:-")),
              "");
}

TEST(ModernFormats, DamagedFilesFailCleanly) {
    TempDir dir;
    const BitmapHandle photo = MakePhotoFixture(50, 30);
    std::vector<uint8_t> webp;
    ASSERT_EQ(L_SaveBitmapMemory(&webp, &photo, FILE_WEBP, 24, 28), SUCCESS);
    ASSERT_EQ(L_SaveBitmap((dir / "src.png").string(), &photo, FILE_PNG, 24), SUCCESS);
    ASSERT_EQ(RunCommand("heif-enc -q 50 " + Q(dir / "src.png") + " -o " + Q(dir / "a.heic") +
                         " >/dev/null 2>&1")
                  .ExitCode,
              0);
    const Bytes heic = ReadFileBytes(dir / "a.heic");
    for (const Bytes* file : {static_cast<const Bytes*>(&webp), &heic}) {
        for (size_t cut : {file->size() / 2, size_t(40)}) {
            SCOPED_TRACE(cut);
            BitmapHandle b;
            EXPECT_LT(L_LoadBitmapMemory(file->data(), cut, &b), 0);
            EXPECT_FALSE(b.Allocated());
        }
    }
}

// Damaged grid files (558 bytes) that declare a 24x16 picture but a canvas of 38879x65352 (past
// libheif's own side limit) or of 30000x30000 (within it). Each must be refused before libheif
// builds the canvas: loaded in a child process, whose peak memory is compared with ours at the
// fork, under the default pixel limit and under a far larger one.
TEST(ModernFormats, GridCanvasLargerThanDeclaredIsRefusedBeforeDecoding) {
    for (const char* name : {"grid-canvas-38879x65352.heic", "grid-canvas-30000x30000.heic"}) {
        const std::string file = std::string(KIVO_TEST_DATA) + "/heic/" + name;
        for (uint64_t maxPixels : {L_GetMaxPixels(), uint64_t(1) << 32}) {
            SCOPED_TRACE(name + (" with a limit of " + std::to_string(maxPixels)));
            rusage before{};
            getrusage(RUSAGE_SELF, &before);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                L_SetMaxPixels(maxPixels);
                BitmapHandle b;
                _exit(L_LoadBitmap(file, &b) == ERROR_IMAGE_TOO_LARGE ? 0 : 1);
            }
            int status = 0;
            rusage used{};
            ASSERT_EQ(wait4(child, &status, 0, &used), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "not refused as too large";
            const long grownKb = used.ru_maxrss - before.ru_maxrss;
            EXPECT_LT(grownKb, 256 * 1024) << "peak memory grew by " << grownKb / 1024 << " MB";
        }
    }
}

}  // namespace
