// Speed of the editor's own pixel filters on a 24-megapixel picture in memory, beside a memcpy of
// the picture's bytes (the bound a point filter cannot beat), and of each dialog's preview
// recompute at the size its dialog shows (one 60 Hz frame is 16.7 ms).
//
// usage: own_filters_bench [benchmark flags]
//
// Each iteration filters a fresh copy of the picture; the copy is not timed. Sepia and blue tone
// are point filters (target: at most 3 x memcpy); bench/own_compare puts the whole-program times
// beside ImageMagick's nearest equivalents.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "KivoFilters.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/Region.h"

namespace {

// Sky, hills with texture and sensor-like grain, 6000 x 4000.
const BitmapHandle& Picture() {
    static const BitmapHandle picture = [] {
        BitmapHandle b;
        L_CreateBitmap(&b, 1, 6000, 4000, 24);
        uint32_t state = 12345;
        for (int y = 0; y < b.Height; ++y) {
            uint8_t* row = b.Row(y);
            for (int x = 0; x < b.Width; ++x, row += 3) {
                state = state * 1664525u + 1013904223u;
                const int grain = int(state >> 28) - 8;
                const bool sky = y < 2200 + (x % 700) / 3;
                const int t = ((x / 7) ^ (y / 5)) & 63;
                row[0] = uint8_t(std::clamp((sky ? 230 - y / 40 : 40 + t) + grain, 0, 255));
                row[1] = uint8_t(std::clamp((sky ? 150 + y / 30 : 110 + t) + grain, 0, 255));
                row[2] = uint8_t(std::clamp((sky ? 90 + y / 25 : 60 + t) + grain, 0, 255));
            }
        }
        return b;
    }();
    return picture;
}

// The picture scaled into a w x h box, as a dialog's preview is made.
BitmapHandle Preview(int w, int h) {
    BitmapHandle p = Picture();
    const double f = std::min(double(w) / p.Width, double(h) / p.Height);
    L_SizeBitmap(&p, int(p.Width * f), int(p.Height * f), SIZE_NORMAL);
    return p;
}

void Pixels(benchmark::State& state, const BitmapHandle& b) {
    state.SetItemsProcessed(state.iterations() * int64_t(b.Width) * b.Height);
}

void Memcpy(benchmark::State& state) {
    const BitmapHandle& src = Picture();
    std::vector<uint8_t> dst(src.DataSize(), 1);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.Data(), src.DataSize());
        benchmark::ClobberMemory();
    }
    Pixels(state, src);
}

// Runs filter on a fresh copy of the picture each iteration.
template <class Filter>
void OnCopy(benchmark::State& state, Filter filter) {
    for (auto _ : state) {
        state.PauseTiming();
        BitmapHandle copy = Picture();
        state.ResumeTiming();
        filter(copy);
        benchmark::DoNotOptimize(copy.Data());
    }
    Pixels(state, Picture());
}

void Sepia(benchmark::State& s) { OnCopy(s, [](BitmapHandle& b) { b = FilterSepia(std::move(b)); }); }
void BlueTone(benchmark::State& s) {
    OnCopy(s, [](BitmapHandle& b) { b = FilterBlueTone(std::move(b)); });
}
void Wind(benchmark::State& s) {
    uint32_t seed = 0;
    OnCopy(s, [&seed](BitmapHandle& b) { b = FilterWindKakusan(std::move(b), seed); });
}
void DiagonalWind(benchmark::State& s) {
    OnCopy(s, [](BitmapHandle& b) { b = FilterWindGizaGizaHart(std::move(b)); });
}
void LineFrame(benchmark::State& s) {
    OnCopy(s, [](BitmapHandle& b) { FilterButtonize(b, 10, 150); });
}
void Tiles(benchmark::State& s) { OnCopy(s, [](BitmapHandle& b) { MakeTiles(b, 3); }); }

// One comic click with the slider at 500, on the whole picture and on the part of it the dialog's
// 500 x 472 box shows.
void ComicOn(benchmark::State& state, const BitmapHandle& source) {
    BitmapHandle result = source;
    ComicParameters p;
    p.CenterX = source.Width / 2;
    p.CenterY = source.Height / 2;
    for (auto _ : state) {
        ComicColumns(source, result, p, 0, source.Width);
        benchmark::DoNotOptimize(result.Data());
    }
    Pixels(state, source);
}
void Comic(benchmark::State& s) { ComicOn(s, Picture()); }
void ComicBox(benchmark::State& s) {
    BitmapHandle box;
    L_CopyBitmapRect(&box, &Picture(), 2000, 1500, 500, 472);
    ComicOn(s, box);
}

void SoftFocusPreviewFrame(benchmark::State& state) {
    const BitmapHandle preview = Preview(263, 215);
    for (auto _ : state) benchmark::DoNotOptimize(SoftFocusPreview(preview, 100).Data());
    Pixels(state, preview);
}
void CombinePreviewFrame(benchmark::State& state) {
    const BitmapHandle preview = Preview(235, 227);
    for (auto _ : state) benchmark::DoNotOptimize(PixelCombinePreview(preview, 3).Data());
    Pixels(state, preview);
}
void RainPreviewFrame(benchmark::State& state) {
    const BitmapHandle preview = Preview(235, 227);
    for (auto _ : state) benchmark::DoNotOptimize(RainPreview(preview, 50, 4500).Data());
    Pixels(state, preview);
}

// The red-eye dialog's re-apply on the strength slider's release: the pixels under a 40 x 40
// ellipse's bounds put back from before the stroke, then the removal inside the ellipse (the
// removal visits only the region's bounds).
void RedEyeReapply(benchmark::State& state) {
    BitmapHandle shown = Picture();
    RgnXForm identity;
    const BitmapRect eye{3000, 2000, 3040, 2040};
    L_SetBitmapRgnEllipse(&shown, &identity, &eye, L_RGN_SET);
    BitmapHandle patch;
    L_CopyBitmapRect(&patch, &shown, eye.Left, eye.Top, 40, 40);
    for (auto _ : state) {
        for (int y = 0; y < 40; ++y)
            std::memcpy(shown.Row(eye.Top + y) + size_t(eye.Left) * 3, patch.Row(y), 40 * 3);
        L_RemoveRedeyeBitmap(&shown, RGBColor(255, 255, 255), 145, 100);
        benchmark::DoNotOptimize(shown.Data());
    }
    Pixels(state, shown);
}

}  // namespace

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sepia)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlueTone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Wind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DiagonalWind)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Tiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Comic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ComicBox)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SoftFocusPreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CombinePreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RainPreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RedEyeReapply)->Unit(benchmark::kMicrosecond)->UseRealTime();
