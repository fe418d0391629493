// Peak memory of every decoder, measured on the real `kivo-image info` in a fresh process: a
// picture of a few megapixels is made in each format (by our writers or a peer's), read, and the
// child's peak resident size is held to
//     the same format's tiny picture (the process, its libraries) + the file + 5 bytes a pixel
// of the picture returned (more for a few formats, whose decoding library holds a copy of its
// own, named at the case). The file is counted once because it is mapped and its pages are resident
// while it is read; anything past that is the decoder's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "codecs/Codec.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "support/DngWrite.h"
#include "support/Peer.h"
#include "support/PhotoFixture.h"
#include "support/PnmWrite.h"

namespace {

using namespace kivo::test;
namespace fs = std::filesystem;

constexpr double BytesPerPixel = 5.0;
// Room for what varies between two runs of the same program: allocator arenas, thread stacks.
constexpr long SlackKb = 4 * 1024;

// Under AddressSanitizer the peaks are the sanitizer's (shadow memory, quarantine), not ours.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

struct Peak {
    int ExitCode = -1;
    std::string Output;
    long MaxRssKb = 0;
};

// Starts the measured programs. A child's peak resident size includes what it held between the
// fork and the exec, which for a child of this test would be the test's own memory (pictures
// made, allocator arenas grown): so the children come from a small process forked before the
// tests start, whose size stays the same for every run.
class Launcher {
public:
    Launcher() {
        int requests[2], replies[2];
        if (pipe(requests) != 0 || pipe(replies) != 0) return;
        const pid_t pid = fork();
        if (pid == 0) {
            close(requests[1]);
            close(replies[0]);
            Serve(requests[0], replies[1]);
            _exit(0);
        }
        close(requests[0]);
        close(replies[1]);
        if (pid > 0) {
            Requests = requests[1];
            Replies = replies[0];
        }
    }
    ~Launcher() {
        if (Requests >= 0) close(Requests);
        if (Replies >= 0) close(Replies);
        wait(nullptr);
    }

    // Runs `kivo-image info FILE`, its output going to `output`; its exit code and peak.
    bool Run(const fs::path& file, const fs::path& output, int* exitCode, long* maxRssKb) {
        Request request{};
        if (Requests < 0 || file.string().size() >= sizeof request.File ||
            output.string().size() >= sizeof request.Output)
            return false;
        std::strcpy(request.File, file.c_str());
        std::strcpy(request.Output, output.c_str());
        long reply[2];
        if (write(Requests, &request, sizeof request) != ssize_t(sizeof request) ||
            read(Replies, reply, sizeof reply) != ssize_t(sizeof reply))
            return false;
        *exitCode = int(reply[0]);
        *maxRssKb = reply[1];
        return true;
    }

private:
    struct Request {
        char File[2048];
        char Output[2048];
    };

    static void Serve(int requests, int replies) {
        Request request;
        while (read(requests, &request, sizeof request) == ssize_t(sizeof request)) {
            long reply[2] = {-1, 0};
            const pid_t child = fork();
            if (child == 0) {
                const int out = open(request.Output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (out < 0) _exit(127);
                dup2(out, 1);
                dup2(out, 2);
                execl(KIVO_IMAGE_TOOL, KIVO_IMAGE_TOOL, "info", request.File,
                      static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            rusage used{};
            if (child > 0 && wait4(child, &status, 0, &used) == child) {
                reply[0] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                reply[1] = used.ru_maxrss;
            }
            if (write(replies, reply, sizeof reply) != ssize_t(sizeof reply)) return;
        }
    }

    int Requests = -1;
    int Replies = -1;
};

Launcher TheLauncher;

// `kivo-image info FILE` in a fresh process: what it printed and its peak resident size.
Peak InfoPeak(const fs::path& file) {
    Peak peak;
    const fs::path output = file.string() + ".info";
    EXPECT_TRUE(TheLauncher.Run(file, output, &peak.ExitCode, &peak.MaxRssKb));
    const Bytes text = ReadFileBytes(output);
    peak.Output.assign(text.begin(), text.end());
    return peak;
}

// How a file of the case is made from a 24-bit picture of the given size: our writer at a
// depth (with flags), or a peer's command where IN is a PPM of the picture, {W} and {H} its size
// and OUT the file.
struct MemoryCase {
    const char* Codec;  // the registry's name of the decoder that must read the file
    const char* Name;
    int Width, Height;
    int SaveFormat, SaveBpp, SaveFlags;  // SaveFormat 0: made by Command
    const char* Command;
    void (*Wrap)(const fs::path& file) = nullptr;  // turns the file made into the case's format
    // The budget's bytes a pixel, above five only where the format's own decoding library holds
    // a copy no reader of ours can spare (named at the case).
    double BudgetBytesPerPixel = BytesPerPixel;
};

// Cases are named by their file in the test's listing.
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.Name; }

// A DOS EPS binary file whose TIFF preview is the file given.
void WrapInDosEps(const fs::path& file) {
    const Bytes tiff = ReadFileBytes(file);
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1 1\n%%EOF\n";
    Bytes eps = {0xC5, 0xD0, 0xD3, 0xC6};
    const uint32_t fields[6] = {30, uint32_t(ps.size()),      0,
                                0,  uint32_t(30 + ps.size()), uint32_t(tiff.size())};
    for (uint32_t v : fields)
        for (int i = 0; i < 4; ++i) eps.push_back(uint8_t(v >> (8 * i)));
    eps.push_back(0xFF);
    eps.push_back(0xFF);
    eps.insert(eps.end(), ps.begin(), ps.end());
    eps.insert(eps.end(), tiff.begin(), tiff.end());
    WriteFileBytes(file, eps);
}

// A camera's DNG of the picture in the file made (libraw reads no camera smaller than 22
// pixels a side: the tiny picture is enlarged).
void WrapInDng(const fs::path& file) {
    BitmapHandle picture;
    ASSERT_EQ(L_LoadBitmap(file.string(), &picture, 24), SUCCESS);
    if (picture.Width < 32) {
        ASSERT_EQ(L_SizeBitmap(&picture, 32, 32, SIZE_RESAMPLE), SUCCESS);
    }
    ASSERT_TRUE(WriteDng(picture, file.string(), DngOptions{}));
}

const MemoryCase Cases[] = {
    {"PNM", "ours-24.ppm", 3000, 2000, FILE_PNM, 24, 0, nullptr},
    {"BMP", "ours-24.bmp", 3000, 2000, FILE_BMP, 24, 0, nullptr},
    {"BMP", "ours-8.bmp", 3000, 2000, FILE_BMP, 8, 0, nullptr},
    {"JPEG", "ours.jpg", 3000, 2000, FILE_JPEG, 24, 0, nullptr},
    // libjpeg keeps every coefficient of a progressive picture until its last scan: two bytes
    // for each of 1.5 samples a pixel at 4:2:0, beside the picture's three.
    {"JPEG", "progressive.jpg", 3000, 2000, 0, 0, 0, "cjpeg -progressive IN > OUT", nullptr, 6},
    {"TIFF", "ours-24.tif", 3000, 2000, FILE_TIF, 24, 0, nullptr},
    {"TIFF", "im-16bit.tif", 3000, 2000, 0, 0, 0, "CONVERT IN -depth 16 OUT"},
    {"TIFF", "im-tiled.tif", 3000, 2000, 0, 0, 0,
     "CONVERT IN -define tiff:tile-geometry=256x256 OUT"},
    {"PSD", "ours-24.psd", 3000, 2000, FILE_PSD, 24, 0, nullptr},
    {"PSD", "im-16bit.psd", 3000, 2000, 0, 0, 0, "CONVERT IN -depth 16 OUT"},
    {"PICT", "ours-24.pct", 3000, 2000, FILE_PCT, 24, 0, nullptr},
    {"PICT", "ppmtopict.pct", 3000, 2000, 0, 0, 0, "pamdepth 3 IN | ppmtopict > OUT 2>/dev/null"},
    {"WMF", "ours-24.wmf", 3000, 2000, FILE_WMF, 24, 0, nullptr},
    {"EMF", "ours-24.emf", 3000, 2000, FILE_EMF, 24, 0, nullptr},
    {"CALS", "im.cal", 1500, 1000, 0, 0, 0, "CONVERT IN -monochrome OUT"},
    {"PCD", "im.pcd", 768, 512, 0, 0, 0, "CONVERT IN OUT"},
    {"EPS", "tiff-preview.eps", 3000, 2000, FILE_TIF, 24, 0, nullptr, WrapInDosEps},
    {"WPG", "corpus-map-runs-8.wpg", 0, 0, 0, 0, 0, "cp CORPUS/wpg/map-runs-8.wpg OUT"},
    {"PCX", "ours-24.pcx", 3000, 2000, FILE_PCX, 24, 0, nullptr},
    {"TGA", "ours-24.tga", 3000, 2000, FILE_TGA, 24, 0, nullptr},
    {"RAS", "ours-24.ras", 3000, 2000, FILE_RAS, 24, 0, nullptr},
    {"XPM", "ours-8.xpm", 3000, 2000, FILE_XPM, 8, 0, nullptr},
    {"IFF", "ours-24.iff", 3000, 2000, FILE_IFF_CAT, 24, 0, nullptr},
    {"MACPAINT", "pbmtomacp.mac", 576, 720, 0, 0, 0,
     "ppmtopgm IN | pamditherbw | pamtopnm | pbmtomacp > OUT 2>/dev/null"},
    {"MSP", "corpus-v1.msp", 0, 0, 0, 0, 0, "cp CORPUS/msp/v1.msp OUT"},
    {"GEM", "pbmtogem.img", 3000, 2000, 0, 0, 0,
     "ppmtopgm IN | pamditherbw | pamtopnm | pbmtogem > OUT 2>/dev/null"},
    {"PNG", "ours-24.png", 3000, 2000, FILE_PNG, 24, 0, nullptr},
    {"PNG", "pnmtopng-rgba.png", 3000, 2000, 0, 0, 0,
     "ppmtopgm IN > IN.pgm && pnmtopng -alpha=IN.pgm IN > OUT"},
    // Noise in the alpha: the stream (split over many IDAT chunks) is larger than a byte a pixel.
    {"PNG", "pnmtopng-noisy-alpha.png", 3000, 2000, 0, 0, 0,
     "pgmnoise {W} {H} > IN.pgm && pnmtopng -alpha=IN.pgm IN > OUT"},
    {"PNG", "pnmtopng-16bit.png", 3000, 2000, 0, 0, 0, "pamdepth 65535 IN | pnmtopng > OUT"},
    {"PNG", "pnmtopng-palette.png", 3000, 2000, 0, 0, 0, "pamdepth 3 IN | pnmtopng > OUT"},
    {"PNG", "pnmtopng-interlaced.png", 3000, 2000, 0, 0, 0, "pnmtopng -interlace IN > OUT"},
    {"GIF", "ours-8.gif", 3000, 2000, FILE_GIF, 8, 0, nullptr},
    {"WEBP", "ours-lossy.webp", 3000, 2000, FILE_WEBP, 24, 0, nullptr},
    // libwebp decodes a lossless picture whole, four bytes a pixel, before handing out rows
    // into the picture's three.
    {"WEBP", "cwebp-lossless.webp", 3000, 2000, 0, 0, 0, "cwebp -quiet -lossless -z 0 IN -o OUT",
     nullptr, 7},
    // libheif hands out the picture in an RGB image of its own, held beside ours while it is
    // copied: three and three bytes a pixel.
    {"HEIC", "heif-enc.heic", 2000, 1500, 0, 0, 0,
     "pnmtopng IN > IN.png && heif-enc -p preset=ultrafast -q 50 IN.png -o OUT >/dev/null", nullptr,
     6},
    // libraw holds the raw mosaic (2 bytes a pixel) and its four-channel 16-bit working picture
    // (8) while the picture is copied into ours.
    {"RAW", "fixture.dng", 3000, 2000, FILE_PNM, 24, 0, nullptr, WrapInDng, 14},
    {"AVIF", "heif-enc.avif", 1500, 1000, 0, 0, 0,
     "pnmtopng IN > IN.png && heif-enc -A -q 50 IN.png -o OUT >/dev/null", nullptr, 6},
};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// Makes the case's file at the given size in `dir`.
fs::path MakeFile(const MemoryCase& c, const TempDir& dir, int width, int height,
                  const std::string& prefix) {
    const fs::path file = dir / (prefix + c.Name);
    if (c.SaveFormat != 0) {
        const BitmapHandle photo = MakePhotoFixture(width, height);
        EXPECT_EQ(L_SaveBitmap(file.string(), &photo, c.SaveFormat, c.SaveBpp, 2, c.SaveFlags),
                  SUCCESS);
        if (c.Wrap) c.Wrap(file);
        return file;
    }
    const fs::path source = dir / (prefix + "source.ppm");
    if (width > 0) WritePnm(MakePhotoFixture(width, height), source);
    std::string command = Replace(c.Command, "CONVERT", ImageMagickConvert);
    command = Replace(command, "CORPUS", KIVO_FUZZ_CORPUS);
    command = Replace(command, "{W}", std::to_string(width));
    command = Replace(command, "{H}", std::to_string(height));
    command = Replace(command, "IN", Q(source));
    command = Replace(command, "OUT", Q(file));
    EXPECT_EQ(RunCommand(command).ExitCode, 0) << command;
    return file;
}

uint64_t PixelsOf(const std::string& infoOutput) {
    int width = 0, height = 0;
    if (std::sscanf(infoOutput.c_str(), "width=%d height=%d", &width, &height) != 2) return 0;
    return uint64_t(width) * uint64_t(height);
}

// The peak of reading a file, held to the budget over the peak of reading a tiny file of the
// same kind.
void ExpectWithinBudget(const fs::path& file, const fs::path& tiny,
                        double bytesPerPixel = BytesPerPixel) {
    const Peak baseline = InfoPeak(tiny);
    ASSERT_EQ(baseline.ExitCode, 0) << baseline.Output;
    const Peak peak = InfoPeak(file);
    ASSERT_EQ(peak.ExitCode, 0) << peak.Output;
    const uint64_t pixels = PixelsOf(peak.Output);
    ASSERT_GT(pixels, 0u) << peak.Output;
    const long fileKb = long(fs::file_size(file) / 1024);
    const long budgetKb =
        baseline.MaxRssKb + fileKb + long(double(pixels) * bytesPerPixel / 1024) + SlackKb;
    const double perPixel =
        double(peak.MaxRssKb - baseline.MaxRssKb - fileKb) * 1024 / double(pixels);
    EXPECT_LE(peak.MaxRssKb, budgetKb)
        << file.filename() << " (" << peak.Output.substr(0, peak.Output.find('\n')) << "): peak "
        << peak.MaxRssKb / 1024 << " MB, budget " << budgetKb / 1024 << " MB; the decoder's own "
        << perPixel << " bytes a pixel";
    std::printf("%s: %.2f bytes a pixel past the file\n", file.filename().c_str(), perPixel);
}

class DecoderMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(DecoderMemory, PeakWithinFiveBytesAPixel) {
    if (Sanitized) GTEST_SKIP() << "peaks under AddressSanitizer are not the program's";
    const MemoryCase& c = GetParam();
    TempDir dir;
    const fs::path tiny = MakeFile(c, dir, c.Width > 0 ? 16 : 0, c.Width > 0 ? 16 : 0, "tiny-");
    const fs::path file = MakeFile(c, dir, c.Width, c.Height, "");
    ASSERT_FALSE(HasFailure());
    // The file must reach the decoder the case is about.
    const Bytes head = ReadFileBytes(file);
    const kivo::CodecEntry* codec = kivo::CodecForData(head.data(), head.size());
    ASSERT_NE(codec, nullptr) << file;
    ASSERT_STREQ(codec->Name, c.Codec) << file;
    ExpectWithinBudget(file, tiny, c.BudgetBytesPerPixel);
}

INSTANTIATE_TEST_SUITE_P(EveryDecoder, DecoderMemory, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<MemoryCase>& info) {
                             std::string name = info.param.Name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

void PutLe(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void PutChunk(Bytes& b, const char* type, const Bytes& body) {
    b.insert(b.end(), type, type + 4);
    PutLe(b, uint32_t(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// An animation of one frame: `still` (a WebP file of our writer) placed at (x, y), an even
// offset, on a canvas of the given size.
Bytes OneFrameAnimation(const Bytes& still, int canvasWidth, int canvasHeight, int x, int y,
                        int frameWidth, int frameHeight) {
    Bytes frame;
    PutLe(frame, uint32_t(x / 2), 3);
    PutLe(frame, uint32_t(y / 2), 3);
    PutLe(frame, uint32_t(frameWidth - 1), 3);
    PutLe(frame, uint32_t(frameHeight - 1), 3);
    PutLe(frame, 100, 3);  // duration
    frame.push_back(0);    // dispose none, blend with the canvas
    for (size_t at = 12; at + 8 <= still.size();) {
        const uint32_t size = uint32_t(still[at + 4]) | uint32_t(still[at + 5]) << 8 |
                              uint32_t(still[at + 6]) << 16 | uint32_t(still[at + 7]) << 24;
        const std::string type(still.begin() + long(at), still.begin() + long(at) + 4);
        const size_t next = at + 8 + size + (size & 1);
        if (type == "ALPH" || type == "VP8 " || type == "VP8L")
            frame.insert(frame.end(), still.begin() + long(at),
                         still.begin() + long(std::min(next, still.size())));
        at = next;
    }
    Bytes header;
    header.push_back(0x12);  // animation, alpha
    PutLe(header, 0, 3);
    PutLe(header, uint32_t(canvasWidth - 1), 3);
    PutLe(header, uint32_t(canvasHeight - 1), 3);
    Bytes animation;
    PutLe(animation, 0, 4);  // background: transparent black
    PutLe(animation, 0, 2);  // loop forever
    Bytes body = {'W', 'E', 'B', 'P'};
    PutChunk(body, "VP8X", header);
    PutChunk(body, "ANIM", animation);
    PutChunk(body, "ANMF", frame);
    Bytes file = {'R', 'I', 'F', 'F'};
    PutLe(file, uint32_t(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes LosslessWebp(const BitmapHandle& b) {
    Bytes file;
    EXPECT_EQ(L_SaveBitmapMemory(&file, &b, FILE_WEBP, b.BitsPerPixel, 2, SAVE_LOSSLESS), SUCCESS);
    return file;
}

// A small file whose canvas is far larger than its one frame: the picture is the canvas, and
// reading it must cost no more than any other picture of the canvas's size.
TEST(DecoderMemory, AnimatedWebpWithAHugeCanvasAndASmallFrame) {
    if (Sanitized) GTEST_SKIP() << "peaks under AddressSanitizer are not the program's";
    TempDir dir;
    const BitmapHandle frame = MakePhotoFixtureAtDepth(320, 240, 32);
    const Bytes still = LosslessWebp(frame);
    WriteFileBytes(dir / "tiny.webp", OneFrameAnimation(still, 320, 240, 0, 0, 320, 240));
    WriteFileBytes(dir / "canvas.webp", OneFrameAnimation(still, 8192, 8192, 100, 60, 320, 240));
    ExpectWithinBudget(dir / "canvas.webp", dir / "tiny.webp");
}

// The first frame is drawn at its offset on a transparent canvas, its pixels as they are.
TEST(DecoderMemory, AnimatedWebpFirstFrameLiesAtItsOffset) {
    TempDir dir;
    const BitmapHandle frame = MakePhotoFixtureAtDepth(40, 30, 32);
    const fs::path file = dir / "offset.webp";
    WriteFileBytes(file, OneFrameAnimation(LosslessWebp(frame), 64, 48, 10, 6, 40, 30));
    BitmapHandle canvas;
    FileInfo info;
    ASSERT_EQ(L_LoadBitmap(file.string(), &canvas, 0, 1, nullptr, &info), SUCCESS);
    EXPECT_EQ(info.Format, FILE_WEBP);
    ASSERT_EQ(canvas.Width, 64);
    ASSERT_EQ(canvas.Height, 48);
    ASSERT_EQ(canvas.BitsPerPixel, 32);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x < 50 && y >= 6 && y < 36;
            const uint8_t zero[4] = {0, 0, 0, 0};
            const uint8_t* want = inside ? frame.Row(y - 6) + (x - 10) * 4 : zero;
            if (std::memcmp(canvas.Row(y) + x * 4, want, 4) != 0) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

// A new decoder comes with a case of its own.
TEST(DecoderMemory, EveryRegisteredDecoderHasACase) {
    std::set<std::string> covered;
    for (const MemoryCase& c : Cases) covered.insert(c.Codec);
    for (const kivo::CodecEntry& codec : kivo::Codecs()) {
        if (codec.Read) {
            EXPECT_TRUE(covered.count(codec.Name)) << codec.Name;
        }
    }
}

}  // namespace
