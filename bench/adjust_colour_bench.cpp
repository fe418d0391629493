// The colour dialogs' costs: the preview rebuilt at every repaint in each mode at the dialog's
// preview size (198 × 199; target under one 60 Hz frame, 16.7 ms), the full-size apply of
// brightness/contrast/gamma and of hue/saturation on a 24-megapixel picture (in memory, as OK
// runs it), and the compress dialog's slider-to-label latency on 24 megapixels (the dialog's
// own background encode, from the slider's change to the label showing the new size), each
// beside cjpeg encoding the same picture at that quality in the same run, with the ratio.
// bench/compare_adjust runs this program, times libvips, ImageMagick and cjpeg on the same
// picture and prints the ratios.
//
// Run: bench/adjust_colour_bench [benchmark flags]     the benchmarks and the latencies
//      bench/adjust_colour_bench --latency            the latencies beside cjpeg only
//      bench/adjust_colour_bench --write-ppm OUT      the 24-megapixel picture as PPM
//      bench/adjust_colour_bench --apply MODE V1 V2 V3 IN OUT   one dialog's OK, file to file

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <QApplication>
#include <QEventLoop>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "ColourAdjust.h"
#include "FrmControlColor.h"
#include "FrmMain.h"
#include "kivo/imaging/File.h"
#include "kivo/platform/Fakes.h"

namespace {

constexpr int PictureW = 6000, PictureH = 4000;
constexpr int PreviewW = 198, PreviewH = 199;

// Smooth gradients, a hard-edged disc and fine noise, as a photograph has.
BitmapHandle MakePicture(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            const double fx = double(x) / w, fy = double(y) / h;
            double r = 60 + 150 * fy + 40 * std::sin(9 * fx), g = 110 + 90 * fx * fy,
                   bl = 220 - 120 * fy;
            const double dx = fx - 0.3, dy = fy - 0.4;
            if (dx * dx + dy * dy < 0.02) r = 230, g = 180, bl = 40;
            auto clamp = [](double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[3 * x] = clamp(bl + noise);
            row[3 * x + 1] = clamp(g + noise);
            row[3 * x + 2] = clamp(r + noise);
        }
    }
    return b;
}

const BitmapHandle& Picture() {
    static const BitmapHandle picture = MakePicture(PictureW, PictureH);
    return picture;
}

const BitmapHandle& Preview() {
    static const BitmapHandle preview = [] {
        BitmapHandle p;
        MakeFittedCopy(Picture(), &p, PreviewW, PreviewH);
        return p;
    }();
    return preview;
}

// The values the comparison uses: brightness +150 (+38 levels), contrast +120, gamma 1.5; hue
// +90 degrees, saturation +50 %.
constexpr int Bcg[3] = {150, 120, 150};
constexpr int HueSat[3] = {900, 500, 0};

void PreviewRebuild(benchmark::State& state, int mode) {
    const int* v = mode == AdjustBrightness ? Bcg : HueSat;
    for (auto _ : state) {
        BitmapHandle shown;
        benchmark::DoNotOptimize(ApplyAdjustments(Preview(), &shown, mode, v[0], v[1], v[2]));
    }
}
BENCHMARK_CAPTURE(PreviewRebuild, brightness_contrast_gamma, int(AdjustBrightness))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PreviewRebuild, hue_saturation, int(AdjustHue))->Unit(benchmark::kMicrosecond);

// Compress mode: the preview's JPEG round trip at factor 30 (and its 1 × 1 stand-in for the
// full picture, which costs nothing).
void PreviewRoundTrip(benchmark::State& state) {
    BitmapHandle dot;
    L_CreateBitmap(&dot, 1, 1, 1, 24);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeCompressed(dot, Preview(), 30));
}
BENCHMARK(PreviewRoundTrip)->Unit(benchmark::kMicrosecond);

// OK on 24 megapixels: the mode's calls on WorkBitmap in place (no status callback while the
// dialog command runs).
void FullApply(benchmark::State& state, int mode) {
    const int* v = mode == AdjustBrightness ? Bcg : HueSat;
    BitmapHandle work = Picture();
    const auto steps = AdjustmentSteps(mode, v[0], v[1], v[2]);
    for (auto _ : state) benchmark::DoNotOptimize(RunAdjustmentSteps(&work, steps));
    state.SetItemsProcessed(state.iterations() * int64_t(PictureW) * PictureH);
}
BENCHMARK_CAPTURE(FullApply, brightness_contrast_gamma_24MP, int(AdjustBrightness))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(FullApply, hue_saturation_24MP, int(AdjustHue))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The compress mode's encode alone: the 24-megapixel picture to JPEG in memory at factor 30, the
// floor under the slider-to-label latency.
void FullEncode(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint8_t> file;
        benchmark::DoNotOptimize(L_SaveBitmapMemory(&file, &Picture(), FILE_JPEG, 24, 30));
    }
}
BENCHMARK(FullEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// cjpeg encoding the picture (as PPM) at the JPEG quality of factor, 4:4:4 as our writer
// encodes: the wall time of the whole program, output to /dev/null.
double CjpegSeconds(const QString& ppm, int factor) {
    const QString command = QString("cjpeg -quality %1 -sample 1x1 '%2' > /dev/null")
                                .arg(L_QualityFactorToJpegQuality(factor))
                                .arg(ppm);
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.toLocal8Bit().constData()) != 0) return -1;
    return Seconds(t0);
}

// The real dialog in compress mode on the 24-megapixel picture: the time from a slider change to
// the label showing that factor's size, one step from rest, and after a drag over twenty
// positions a frame apart (each new position cancels the encode of the one before). Each is
// measured interleaved with cjpeg encoding the same picture at that quality, best of five of
// each, and printed as "latency FACTOR OURS CJPEG RATIO" lines.
void CompressLatency() {
    QTemporaryDir system;
    qputenv("KIVO_SYSTEM_DIR", system.path().toUtf8());
    const QString ppm = system.path() + "/picture.ppm";
    L_SaveBitmap(ppm.toStdString(), &Picture(), FILE_PNM, 24);
    kivo::platform::FakePlatform fakes;
    TMainForm form(QStringList{"kivoEditor"});
    // As the dialog command does: no progress callback while the dialog is open (the encodes
    // run on other threads).
    form.SuspendProgress();
    TColorCForm dialog(form, AdjustCompress);
    dialog.SetupCompress(Picture());
    // Waiting as the dialog's own event loop waits: asleep until an event comes (the encoder's
    // result is one). processEvents with a time limit never sleeps, and a spinning interface
    // thread would take a core from the encoder.
    auto settle = [&dialog] {
        while (!dialog.CompressUpToDate()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    auto sleepFrame = [] {
        QEventLoop frame;
        QTimer::singleShot(16, &frame, &QEventLoop::quit);
        frame.exec();
    };
    settle();
    auto report = [](const char* kind, int factor, double ours, double cjpeg) {
        std::printf("%s %d %.4f %.4f %.2f\n", kind, factor, ours, cjpeg, ours / cjpeg);
        std::fflush(stdout);
    };
    constexpr int Runs = 5;
    for (int factor : {30, 100, 200, 255, 2}) {
        double best = 1e9, bestCjpeg = 1e9;
        for (int run = 0; run < Runs; ++run) {
            bestCjpeg = std::min(bestCjpeg, CjpegSeconds(ppm, factor));
            dialog.CompressGauge->setValue(factor == 2 ? 3 : 2);
            settle();
            const auto t0 = std::chrono::steady_clock::now();
            dialog.CompressGauge->setValue(factor);
            settle();
            best = std::min(best, Seconds(t0));
        }
        report("latency", factor, best, bestCjpeg);
    }
    // A drag: twenty positions a frame apart, then the time from the last one to its label.
    double best = 1e9, bestCjpeg = 1e9;
    for (int run = 0; run < Runs; ++run) {
        bestCjpeg = std::min(bestCjpeg, CjpegSeconds(ppm, 30));
        dialog.CompressGauge->setValue(2);
        settle();
        for (int q = 10; q < 30; ++q) {
            dialog.CompressGauge->setValue(q);
            sleepFrame();
        }
        const auto t0 = std::chrono::steady_clock::now();
        dialog.CompressGauge->setValue(30);
        settle();
        best = std::min(best, Seconds(t0));
    }
    report("drag-latency", 30, best, bestCjpeg);
    std::printf("encodes started %d, cancelled %d\n", dialog.EncodesStarted.load(),
                dialog.EncodesCancelled.load());
    dialog.reject();
}

int Apply(char** argv) {
    const int mode = std::atoi(argv[0]);
    BitmapHandle b;
    if (L_LoadBitmap(argv[4], &b) != SUCCESS) return 1;
    RunAdjustmentSteps(&b, AdjustmentSteps(mode, std::atoi(argv[1]), std::atoi(argv[2]),
                                           std::atoi(argv[3])));
    return L_SaveBitmap(argv[5], &b, FILE_PNM, 24) == SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "--write-ppm"))
        return L_SaveBitmap(argv[2], &Picture(), FILE_PNM, 24) == SUCCESS ? 0 : 1;
    if (argc == 8 && !std::strcmp(argv[1], "--apply")) return Apply(argv + 2);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool latencyOnly = argc > 1 && !std::strcmp(argv[1], "--latency");
    Preview();  // the picture is made once, before any timing
    if (!latencyOnly) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    CompressLatency();
    return 0;
}
