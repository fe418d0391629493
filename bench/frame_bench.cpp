// Frames and borders on a 24-megapixel photo, in memory: composing a shipped frame around it and
// placing the photo (the frame dialog's OK), with the frame's own pieces and with them scaled to
// the photo ("사진 크기에 맞추기", the goal: at most twice the time), and stretching a shipped border over it and blending
// it through its alpha (the border dialog's OK). A copy of the picture is the yardstick.
//
// Run: bench/frame_bench [benchmark flags]    the benchmarks
//      bench/frame_bench --write-ppm OUT      the 24-megapixel picture as PPM
// bench/compare_frames runs it beside ImageMagick and prints the ratios.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "AlphaBorder.h"
#include "KivoFrame.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"

namespace {

const BitmapHandle& Photo() {
    static const BitmapHandle photo = [] {
        BitmapHandle b;
        L_CreateBitmap(&b, 1, 6000, 4000, 24);
        for (int y = 0; y < b.Height; ++y) {
            uint8_t* row = b.Row(y);
            for (int x = 0; x < b.Width * 3; ++x) row[x] = uint8_t((x * 7 + y * 3) >> 4);
        }
        return b;
    }();
    return photo;
}

const std::string Content = KIVO_CONTENT_DIR;

void Copy(benchmark::State& state) {
    BitmapHandle copy;
    L_CreateBitmap(&copy, 1, Photo().Width, Photo().Height, 24);
    for (auto _ : state) {
        std::memcpy(copy.Data(), Photo().Data(), Photo().DataSize());
        benchmark::ClobberMemory();
    }
}

void Frame(benchmark::State& state, const char* name, bool fit) {
    TKivoFrame frame;
    if (frame.LoadFromFile(Content + "/KIVO Frames/" + name + ".kfrm") != SUCCESS) {
        state.SkipWithError("frame file missing: build the content first");
        return;
    }
    for (auto _ : state) {
        // FramePicture without the copy of the photo it would consume.
        BitmapHandle framed;
        ComposeFramedPhoto(frame, Photo(), &framed,
                           fit ? FrameFitScale(Photo().Width, Photo().Height) : 1.0);
        benchmark::DoNotOptimize(framed.Data());
    }
}

void Border(benchmark::State& state, const char* path) {
    BitmapHandle border;
    if (L_LoadBitmap(Content + "/KIVO Borders/" + path, &border) != SUCCESS) {
        state.SkipWithError("border missing: build the content first");
        return;
    }
    BitmapHandle work(Photo());
    for (auto _ : state) benchmark::DoNotOptimize(BlendAlphaBorder(&work, border, SIZE_BICUBIC));
}

BENCHMARK(Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frame, wood_stretched, "wood", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frame, wood_stretched_fit, "wood", true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frame, gingham_tiled, "gingham", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frame, gingham_tiled_fit, "gingham", true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Border, holly, "X-MAS/holly.png")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Border, canvas, "TEXTURE/canvas.png")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "--write-ppm"))
        return L_SaveBitmap(argv[2], &Photo(), FILE_PNM, 24) == SUCCESS ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
