// Photo mixing, timed as the user meets it, in one run that prints the figures and ratios:
//  1. the preview recompute after a shape is dragged (mouse down, move, up on the dialog: the
//     background, the mask, the blend and the preview picture rebuilt) at the dialog's working
//     sizes, 640 × 480 and its largest, 1024 × 768, against one 60 Hz frame (16.7 ms);
//     and the same after one step of the band width gauge, at the default width and the widest;
//  2. the full-size mask and blend at 1024 × 768 against a Gaussian blur of the same picture
//     (radius 30: sigma 3 pixels) in the imaging library, measured interleaved.
// Each figure is the best of the repetitions (the machine is shared; the best is the least
// disturbed).
//
// Run: QT_QPA_PLATFORM=offscreen bench/compose_mix_bench [repetitions]

#include <QApplication>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "FrmMix.h"
#include "PhotoMix.h"
#include "kivo/imaging/Blur.h"
#include "kivo/imaging/qt/Display.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameMs = 1000.0 / 60.0;

double Millis(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A photo-like picture: smooth gradients with fine texture, so nothing is uniform.
BitmapHandle Photo(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 27;
            row[x * 3 + 0] = uint8_t(x * 200 / w + noise);
            row[x * 3 + 1] = uint8_t(y * 200 / h + noise);
            row[x * 3 + 2] = uint8_t((x + y) * 100 / (w + h) + 80 + noise);
        }
    }
    return b;
}

QImage Tile() {
    QImage tile(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) tile.setPixel(x, y, qRgb(x * 2, y * 2, 128));
    return tile;
}

// The default rounded rectangle and an ellipse drawn over it.
void AddEllipse(TMixForm& form, int w, int h) {
    form.btnTempSelectDragClick(4);
    form.ImageForegroundMouseDown(Qt::LeftButton, false, w / 2, h / 3);
    form.ImageForegroundMouseMove(w - 10, h - 20);
    form.ImageForegroundMouseUp(w - 10, h - 20);
}

// The mask with every step of every shape painted whole, as the mask builder would without
// skipping what the next step covers: the figure its skipping is measured against.
QImage MaskPaintedWhole(const TVectorGraphicsList& shapes, QSize size, int steps) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter p(&mask);
    for (int s = 1; s <= steps; ++s) {
        const int g = MulDivRound(255, s, steps);
        p.setPen(QPen(QColor(g, g, g), 1));
        p.setBrush(QColor(g, g, g));
        shapes.DrawAllGrown(p, steps - s);
    }
    return mask;
}

struct DialogCase {
    int Width, Height;
    std::unique_ptr<TMixForm> Form;
    int Direction = 1;
    double Best = 1e9;
    DialogCase(int w, int h) : Width(w), Height(h) {
        Form = std::make_unique<TMixForm>(nullptr, Photo(w, h));
        Form->ChooseTile(Tile());
        AddEllipse(*Form, w, h);
    }
    // One step of the band width gauge (as a key, the wheel or a click on the track makes it)
    // until the preview is rebuilt, at width n and back.
    double BandStep(int n) {
        auto settle = [this] {
            while (Form->BandRebuild->isActive()) QCoreApplication::processEvents();
        };
        Form->BandGaugeBar->setValue(n - 1);
        settle();
        return Millis([&] {
            Form->BandGaugeBar->setValue(n);
            settle();
        });
    }
    // Drags the selected ellipse 6 pixels sideways, back and forth.
    void Run() {
        const int x = Width * 3 / 4, y = Height * 2 / 3;
        Direction = -Direction;
        Best = std::min(Best, Millis([&] {
            Form->ImageForegroundMouseDown(Qt::LeftButton, false, x, y);
            Form->ImageForegroundMouseMove(x + 6 * Direction, y);
            Form->ImageForegroundMouseUp(x + 6 * Direction, y);
        }));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    DialogCase small(640, 480), large(MixMaxWidth, MixMaxHeight);
    if (large.Form->Shapes.Count() != 2 || small.Form->Shapes.Count() != 2) {
        std::fprintf(stderr, "the ellipse was not added\n");
        return 1;
    }

    // Full size: the same picture for the mask and blend and for the blur.
    const int w = MixMaxWidth, h = MixMaxHeight;
    const BitmapHandle photo = Photo(w, h);
    const QImage foreground = L_ConvertToDDB(nullptr, &photo).convertToFormat(QImage::Format_RGB32);
    const QImage background = BuildMixBackground({w, h}, MixFillMode::Tile, Qt::black, Tile());
    const TVectorGraphicsList& shapes = large.Form->Shapes;
    double bestMix = 1e9, bestMask = 1e9, bestWhole = 1e9, bestBlend = 1e9, bestBlur = 1e9;
    double bestBand30 = 1e9, bestBand128 = 1e9;
    QImage mask;
    for (int i = 0; i < repetitions; ++i) {
        small.Run();
        large.Run();
        bestBand30 = std::min(bestBand30, large.BandStep(DefaultFeatherSteps));
        bestBand128 = std::min(bestBand128, large.BandStep(128));
        large.Form->BandGaugeBar->setValue(DefaultFeatherSteps);
        while (large.Form->BandRebuild->isActive()) QCoreApplication::processEvents();
        bestMask = std::min(bestMask, Millis([&] { mask = BuildMixMask(shapes, {w, h}, DefaultFeatherSteps); }));
        bestWhole = std::min(bestWhole, Millis([&] { (void)MaskPaintedWhole(shapes, {w, h}, DefaultFeatherSteps); }));
        bestBlend = std::min(bestBlend, Millis([&] { (void)BuildMixResult(foreground, background, mask); }));
        bestMix = std::min(bestMix, Millis([&] {
            const QImage m = BuildMixMask(shapes, {w, h}, DefaultFeatherSteps);
            (void)BuildMixResult(foreground, background, m);
        }));
        BitmapHandle copy;
        L_CopyBitmap(&copy, &photo);
        bestBlur = std::min(bestBlur, Millis([&] { L_GaussianFilterBitmap(&copy, 30); }));
    }

    std::printf("photo mixing, best of %d (two shapes, N = %d, tiled background)\n", repetitions,
                DefaultFeatherSteps);
    std::printf("preview recompute after a drag, 640 x 480:   %7.2f ms  = %.2f of a 60 Hz frame\n",
                small.Best, small.Best / FrameMs);
    std::printf("preview recompute after a drag, 1024 x 768:  %7.2f ms  = %.2f of a 60 Hz frame\n",
                large.Best, large.Best / FrameMs);
    std::printf("band width step to preview, 1024 x 768, N = %d:  %7.2f ms  = %.2f of a 60 Hz frame\n",
                DefaultFeatherSteps, bestBand30, bestBand30 / FrameMs);
    std::printf("band width step to preview, 1024 x 768, N = 128: %7.2f ms  = %.2f of a 60 Hz frame\n",
                bestBand128, bestBand128 / FrameMs);
    std::printf("full-size mask, 1024 x 768:                  %7.2f ms\n", bestMask);
    std::printf("  (every step painted whole:                 %7.2f ms)\n", bestWhole);
    std::printf("full-size blend, 1024 x 768:                 %7.2f ms\n", bestBlend);
    std::printf("full-size mask + blend, 1024 x 768:          %7.2f ms\n", bestMix);
    std::printf("Gaussian blur (radius 30), same picture:     %7.2f ms\n", bestBlur);
    std::printf("mask + blend / Gaussian blur:                %7.2f\n", bestMix / bestBlur);
    return 0;
}
