// The layer dialog's compositor on the stack the dialog is built for: three 12 MP layers
// (one translucent, one adding, one cropped and translucent, hanging over the edge) on a 24 MP base.
//
// BM_ViewRedrawWhileDragging: one redraw of the view as a drag moves the first layer by a base
//   pixel: the checkerboard, the base and the three layers drawn into the view buffer at 50 %,
//   only what the viewport shows. The dialog's viewport is 457 x 321; 1600 x 1200 is a full
//   screen's worth. Target: under one 60 Hz frame (16.7 ms).
// BM_Flatten: OK's flattening of the stack at the base's full size. bench/layers_compare puts it
//   (through kivo-image layers, files included) beside ImageMagick compositing the same layers.

#include <benchmark/benchmark.h>

#include "LayerGeometry.h"
#include "LayerModel.h"

namespace {

TBitmap32 Picture(int w, int h, uint32_t seed) {
    TBitmap32 b;
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = b.Row(y);
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | (((x + seed) & 255) << 16) | (((y * 3 + seed) & 255) << 8) | ((x ^ y) & 255);
    }
    return b;
}

TLayerCollection& Stack() {
    static TLayerCollection view = [] {
        TLayerCollection v;
        v.Base = Picture(6000, 4000, 0);
        TLayer* a = v.AddPicture(Picture(4000, 3000, 40), {500, 300, 4500, 3300});
        a->MasterAlpha = 190;
        TLayer* b = v.AddPicture(Picture(4000, 3000, 90), {1500, 800, 5500, 3800});
        b->DrawMode = LayerDrawMode::Custom;
        b->Combine = CombineFunction::Add;
        TLayer* c = v.AddPicture(Picture(4000, 3000, 170), {3000, 2000, 7000, 5000});
        c->MasterAlpha = 128;
        c->Cropped = true;
        return v;
    }();
    return view;
}

void BM_ViewRedrawWhileDragging(benchmark::State& state) {
    TLayerCollection& view = Stack();
    const int w = int(state.range(0)), h = int(state.range(1));
    TBitmap32 buffer;
    buffer.SetSize(w, h);
    // Scrolled so that the middle of the stack is at the viewport's centre.
    const double scale = 0.5;
    const TViewMapping mapping = ViewMapping(6000, 4000, w, h, scale, 3000 * scale - w / 2.0, 2000 * scale - h / 2.0);
    TLayer* dragged = view.Layers[0].get();
    const TFloatRect start = dragged->Location;
    int step = 0;
    for (auto _ : state) {
        const double d = (++step & 1) ? 1 : 0;
        dragged->Location = {start.Left + d, start.Top, start.Right + d, start.Bottom};
        PaintCheckerboard(buffer);
        view.Paint(buffer, mapping);
        benchmark::DoNotOptimize(buffer.Bits.data());
    }
    dragged->Location = start;
}
BENCHMARK(BM_ViewRedrawWhileDragging)->Args({457, 321})->Args({1600, 1200})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Flatten(benchmark::State& state) {
    TLayerCollection& view = Stack();
    for (auto _ : state) {
        TBitmap32 flat = view.Flatten();
        benchmark::DoNotOptimize(flat.Bits.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(6000) * 4000);
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
