// Showing a picture with its own colour profile: the display transform of a 1600 × 1000 view
// (the visible part of the work area, after scaling), and a whole repaint of a 24-megapixel
// picture into that view with and without a profile, at the zoom that fits it and at 100 %.
//
// Run: bench/display_colour_bench

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/ColourProfile.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/imaging/qt/DisplayColour.h"

namespace {

const QSize View(1600, 1000);

kivo::IccProfile AdobeCompatible() {
    return kivo::MakeRgbProfile(0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290, 563.0 / 256,
                                "Adobe RGB (1998) compatible");
}

kivo::IccProfile P3Compatible() {
    return kivo::MakeRgbProfile(0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290, 0,
                                "Display P3 compatible");
}

QImage ViewImage() {
    QImage view(View, QImage::Format_RGB32);
    for (int y = 0; y < view.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(view.scanLine(y));
        for (int x = 0; x < view.width(); ++x)
            row[x] = qRgb(x * 255 / View.width(), y * 255 / View.height(), (x ^ y) & 255);
    }
    return view;
}

void TransformView(benchmark::State& state, kivo::IccProfile (*profile)()) {
    const kivo::IccProfile icc = profile();
    QImage view = ViewImage();
    for (auto _ : state) {
        kivo::TransformPixels(&icc, nullptr, view.bits(), view.width(), view.height(),
                              view.bytesPerLine(), kivo::ColourLayout::Bgra);
        benchmark::DoNotOptimize(view.bits());
    }
    state.SetItemsProcessed(state.iterations() * View.width() * View.height());
}
// CPU time is that of all threads: on an idle machine the view takes CPU / threads.
BENCHMARK_CAPTURE(TransformView, adobe_to_srgb, AdobeCompatible)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TransformView, p3_to_srgb, P3Compatible)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// A 6000 × 4000 picture painted into the view: zoom 0 fits it, 100 shows its middle.
void PaintPicture(benchmark::State& state) {
    const bool tagged = state.range(0) != 0;
    const int zoom = int(state.range(1));
    BitmapHandle picture;
    L_CreateBitmap(&picture, 1, 6000, 4000, 24);
    for (int y = 0; y < picture.Height; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < picture.Width * 3; ++x) row[x] = uint8_t(x / 7 + y / 5);
    }
    if (tagged) {
        auto metadata = std::make_shared<BitmapMetadata>();
        metadata->Icc = AdobeCompatible();
        picture.Metadata = metadata;
    }
    kivo::SetDisplayProfile({});
    QImage view(View, QImage::Format_RGB32);
    const QRect dst = zoom == 0 ? QRect(0, 0, 1500, 1000)
                                : QRect(-(6000 - View.width()) / 2, -(4000 - View.height()) / 2,
                                        6000, 4000);
    for (auto _ : state) {
        QPainter p(&view);
        p.setRenderHint(QPainter::SmoothPixmapTransform, zoom == 0);
        L_PaintDC(&p, &picture, nullptr, nullptr, &dst, nullptr);
        p.end();
        benchmark::DoNotOptimize(view.bits());
    }
}
BENCHMARK(PaintPicture)
    ->ArgNames({"profile", "zoom"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 100})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
