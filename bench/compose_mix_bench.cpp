// Photo mixing: the mask painted from the shapes in N grey steps and the blend of the photo over
// the background, as the dialog recomputes them after every shape edit, at a 640 × 480 foreground
// and at the largest foreground it keeps (1024 × 768). A Gaussian blur of the same picture in the
// imaging library is the yardstick.

#include <benchmark/benchmark.h>

#include "PhotoMix.h"
#include "kivo/imaging/Blur.h"

namespace {

QImage Photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x + y) & 255));
    return image;
}

// The default rounded rectangle and an ellipse overlapping it, as after a shape was moved.
void TwoShapes(TVectorGraphicsList& shapes, int w, int h) {
    ResetMixShapes(shapes, w, h, DefaultFeatherSteps);
    shapes.Add(std::make_unique<TEllipseNode>(MixShapePenColor, MixShapePenStyle, MixShapePenWidth,
                                              TPoint{w / 2, h / 3}, TPoint{w - 10, h - 20}));
}

void BM_MaskAndResult(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const QImage photo = Photo(w, h);
    const QImage background = BuildMixBackground({w, h}, MixFillMode::Colour, Qt::black, {});
    TVectorGraphicsList shapes;
    TwoShapes(shapes, w, h);
    for (auto _ : state) {
        shapes.Items(1)->MoveBy({1, 0});
        const QImage mask = BuildMixMask(shapes, {w, h}, DefaultFeatherSteps);
        benchmark::DoNotOptimize(BuildMixResult(photo, background, mask).constBits());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_MaskAndResult)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMillisecond);

void BM_ResultOnly(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const QImage photo = Photo(w, h);
    const QImage background = BuildMixBackground({w, h}, MixFillMode::Colour, Qt::black, {});
    TVectorGraphicsList shapes;
    TwoShapes(shapes, w, h);
    const QImage mask = BuildMixMask(shapes, {w, h}, DefaultFeatherSteps);
    for (auto _ : state) benchmark::DoNotOptimize(BuildMixResult(photo, background, mask).constBits());
}
BENCHMARK(BM_ResultOnly)->Args({1024, 768})->Unit(benchmark::kMillisecond);

// The yardstick: a Gaussian blur (radius 30: sigma 3 pixels) of a 24-bit 1024 × 768 picture.
void BM_GaussianBlur(benchmark::State& state) {
    BitmapHandle photo;
    L_CreateBitmap(&photo, 1, 1024, 768, 24);
    for (int y = 0; y < photo.Height; ++y) {
        uint8_t* row = photo.Row(y);
        for (int x = 0; x < photo.Width * 3; ++x) row[x] = uint8_t((x * 7 + y * 3) >> 4);
    }
    for (auto _ : state) {
        state.PauseTiming();
        BitmapHandle copy;
        L_CopyBitmap(&copy, &photo);
        state.ResumeTiming();
        L_GaussianFilterBitmap(&copy, int(state.range(0)));
    }
}
BENCHMARK(BM_GaussianBlur)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
