// The working picture's history on a 24-megapixel photograph: 50 steps of mixed edits (point
// filters, turns, mirrors, a crop, depth changes, edits over a band of rows), with
//  - each step's cost on the window's thread (TUndoHistory::Record, what PushUndo calls) as a
//    ratio to a memcpy of the picture into memory already in use and into a new picture, and
//    paired with memcpys of the same bytes right before and after it;
//  - the steps back to back (faster than the worker packs: the budget fills and steps wait) and
//    at a quick user's pace, a command every 300 ms;
//  - the process's resident memory against the history's memory budget, at its highest while
//    the steps are taken (read every 2 ms by a thread of its own) and once the worker is done;
//  - what the history keeps of a crop that cuts a thin band away;
//  - undo and redo of steps whose rows were moved to files (a budget small enough to spill all).
//
// Run: bench/editor_undo_bench [photo.jpg] (default: ImageMagick's rose scaled to 6000 × 4000,
// with the plasma noise a camera's grain gives, written to a temporary folder).
// KIVO_BENCH_VERBOSE=1 prints every step's figures.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "Memory.h"
#include "UndoHistory.h"
#include "kivo/imaging/Artistic.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// The highest resident memory since the last Reset, read every 2 ms.
class PeakWatch {
public:
    PeakWatch() : Thread([this] {
        while (!Stop) {
            Reset(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }) {}
    ~PeakWatch() {
        Stop = true;
        Thread.join();
    }
    void Reset(bool fresh = true) {
        const uint64_t now = ResidentBytes();
        uint64_t seen = Peak.load();
        while ((fresh || now > seen) && !Peak.compare_exchange_weak(seen, now)) {
        }
    }
    uint64_t Highest() const { return Peak.load(); }

private:
    std::atomic<uint64_t> Peak{0};
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One mixed edit, by number.
void Edit(int i, BitmapHandle& w) {
    switch (i % 10) {
    case 0: L_InvertBitmap(&w); break;
    case 1: L_FlipBitmap(&w); break;
    case 2: L_ReverseBitmap(&w); break;
    case 3: L_RotateBitmap(&w, 9000); break;
    case 4: L_PosterizeBitmap(&w, 16); break;
    case 5:  // red-eye, text, a small frame: a band of rows
        for (int y = w.Height / 3; y < w.Height / 3 + 120; ++y) std::memset(w.Row(y) + 300, 0x40, 900);
        break;
    case 6: L_ColorResBitmap(&w, &w, 8, 0); break;
    case 7: L_ColorResBitmap(&w, &w, 24, CRF_BYTEORDERBGR); break;
    case 8: {
        BitmapHandle crop;
        L_CopyBitmapRect(&crop, &w, 10, 10, w.Width - 20, w.Height - 20);
        w = std::move(crop);
        break;
    }
    case 9: L_MosaicBitmap(&w, 4); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    KeepPictureMemory();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir, cache;
    QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("photo.jpg");
    if (argc <= 1 &&
        QProcess::execute("convert", {"rose:", "-resize", "6000x4000!", "(", "-size", "6000x4000",
                                      "plasma:", "-colorspace", "gray", ")", "-compose",
                                      "overlay", "-composite", "-quality", "90", photo}) != 0) {
        std::fprintf(stderr, "ImageMagick could not make the photograph\n");
        return 1;
    }
    BitmapHandle work, original;
    if (L_LoadBitmap(photo.toStdString(), &work) != SUCCESS) return 1;
    L_CopyBitmap(&original, &work);
    QString statusName = photo, path = photo;
    UndoDocument doc{work, original, statusName, path};
    const size_t bytes = work.DataSize();
    std::printf("picture %d x %d x %d: %.1f MB\n", work.Width, work.Height, work.BitsPerPixel,
                bytes / 1048576.0);

    // The memcpy the step is measured against: into memory in use, and into fresh memory.
    std::vector<double> warm, fresh;
    {
        std::vector<uint8_t> target(bytes);
        std::memcpy(target.data(), work.Data(), bytes);
        for (int i = 0; i < 15; ++i) {
            auto t0 = Clock::now();
            std::memcpy(target.data(), work.Data(), bytes);
            warm.push_back(Ms(Clock::now() - t0));
        }
        for (int i = 0; i < 15; ++i) {
            auto t0 = Clock::now();
            BitmapHandle copy = work;
            fresh.push_back(Ms(Clock::now() - t0));
        }
    }
    const double memcpyWarm = Median(warm), memcpyFresh = Median(fresh);
    std::printf("memcpy of the picture: %.1f ms into memory in use, %.1f ms into fresh memory\n",
                memcpyWarm, memcpyFresh);

    std::vector<uint8_t> target(bytes);
    std::memset(target.data(), 0, bytes);
    PeakWatch watch;
    const bool verbose = qEnvironmentVariableIsSet("KIVO_BENCH_VERBOSE");  // each step's figures
    // Back to back, then as a quick user gives them (a command every 300 ms, its edit included),
    // then with every step spilled to files.
    for (int pass = 0; pass < 3; ++pass) {
        const bool spill = pass == 2;
        const auto pace = std::chrono::milliseconds(pass == 1 ? 300 : 0);
        TUndoHistory history(cache.path());
        const uint64_t budget = spill ? uint64_t(1) : TUndoHistory::DefaultMemoryBudget();
        history.SetBudgets(budget, uint64_t(64) << 30);
        // As after an open: the worker readies a spare for the first step's copy meanwhile.
        history.NoteDocument(doc);
        history.WaitIdle();
        const uint64_t base = ResidentBytes();
        watch.Reset();
        std::vector<double> steps, copies, ratios, before;
        Clock::time_point next = Clock::now();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_until(next);
            auto b0 = Clock::now();
            std::memcpy(target.data(), work.Data(), work.DataSize());
            const double copyBefore = Ms(Clock::now() - b0);
            auto t0 = Clock::now();
            next = b0 + pace;
            history.Record(doc, QString("step %1").arg(i));
            steps.push_back(Ms(Clock::now() - t0));
            // The same bytes copied into memory in use right before and right after: the ratio is
            // paired, step by step, so that a busy machine slows both sides of it alike.
            auto c0 = Clock::now();
            std::memcpy(target.data(), work.Data(), work.DataSize());
            copies.push_back(Ms(Clock::now() - c0));
            ratios.push_back(steps.back() / ((copies.back() + copyBefore) / 2));
            before.push_back(copyBefore);
            if (verbose) {
                const TUndoHistory::Usage u = history.CurrentUsage();
                std::printf("    step %2d: %6.1f ms (memcpy %.1f before, %.1f after); history %7.1f MB, unpacked copies %7.1f MB, "
                            "resident +%.0f MB\n",
                            i, steps.back(), before.back(), copies.back(), u.MemoryBytes / 1048576.0, u.CopyBytes / 1048576.0,
                            (ResidentBytes() - std::min(ResidentBytes(), base)) / 1048576.0);
            }
            if (i % 10 == 8) history.HintCrop(10, 10);  // as the crop command tells it
            Edit(i, work);
        }
        auto t0 = Clock::now();
        history.WaitIdle();
        const double settle = Ms(Clock::now() - t0);
        const uint64_t peak = watch.Highest();
        const uint64_t settled = ResidentBytes();
        const TUndoHistory::Usage usage = history.CurrentUsage();
        const double maxStep = *std::max_element(steps.begin(), steps.end());
        std::printf("\n%s: budget %.0f MB\n",
                    spill        ? "spilling every step"
                    : pass == 0 ? "default budget, steps back to back"
                                : "default budget, a step every 300 ms",
                    spill ? 0.0 : budget / 1048576.0);
        std::printf("  step on the window's thread: median %.1f ms, max %.1f ms = %.2f / %.2f x "
                    "memcpy into memory in use, %.2f / %.2f x into fresh memory\n",
                    Median(steps), maxStep, Median(steps) / memcpyWarm, maxStep / memcpyWarm,
                    Median(steps) / memcpyFresh, maxStep / memcpyFresh);
        std::printf("  step / memcpy of the same bytes (mean of one right before and one right after): median %.2f x, max %.2f x; "
                    "steps above 1.2 x: %d of 50\n",
                    Median(ratios), *std::max_element(ratios.begin(), ratios.end()),
                    int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.2; })));
        std::printf("  worker done %.0f ms after the last step; history holds %.1f MB in memory "
                    "(+ %.1f MB of spares), %.1f MB in %d spilled steps, %d dropped\n",
                    settle, usage.MemoryBytes / 1048576.0, usage.SpareBytes / 1048576.0,
                    usage.DiskBytes / 1048576.0, usage.SpilledSteps, usage.DroppedSteps);
        std::printf("  resident memory above the start: highest %.1f MB (%.0f %% of the budget), "
                    "settled %.1f MB\n",
                    (peak - std::min(peak, base)) / 1048576.0,
                    spill ? 0.0 : 100.0 * double(peak - std::min(peak, base)) / double(budget),
                    (settled - std::min(settled, base)) / 1048576.0);
        std::vector<double> undo, redo;
        for (int i = 0; i < 50; ++i) {
            auto u0 = Clock::now();
            if (!history.Undo(doc)) std::printf("  undo %d failed\n", i);
            undo.push_back(Ms(Clock::now() - u0));
        }
        for (int i = 0; i < 50; ++i) {
            auto r0 = Clock::now();
            if (!history.Redo(doc)) std::printf("  redo %d failed\n", i);
            redo.push_back(Ms(Clock::now() - r0));
        }
        std::printf("  undo: median %.0f ms, max %.0f ms; redo: median %.0f ms, max %.0f ms\n",
                    Median(undo), *std::max_element(undo.begin(), undo.end()), Median(redo),
                    *std::max_element(redo.begin(), redo.end()));
    }

    // A crop of a thin band: what the history keeps of it, beside a whole-picture step.
    auto packed = [](const TUndoHistory& h) {
        const TUndoHistory::Usage u = h.CurrentUsage();
        return (u.MemoryBytes - u.CopyBytes) / 1048576.0;
    };
    {
        TUndoHistory history(cache.path());
        history.NoteDocument(doc);
        history.Record(doc, "crop");
        history.HintCrop(40, 30);
        BitmapHandle crop;
        L_CopyBitmapRect(&crop, &work, 40, 30, work.Width - 80, work.Height - 60);
        work = std::move(crop);
        history.Record(doc, "band");  // the crop's far side is packed once a step follows it
        for (int y = 100; y < 140; ++y) std::memset(work.Row(y) + 30, 0x33, 600);
        history.Record(doc, "next");
        history.WaitIdle();
        TUndoHistory whole(cache.path());
        whole.NoteDocument(doc);
        whole.Record(doc, "invert");
        L_InvertBitmap(&work);
        whole.Record(doc, "invert");
        whole.WaitIdle();
        std::printf("\ncrop of a 30-40 pixel band and a 40-row edit after it: %.2f MB kept; "
                    "a whole-picture step: %.1f MB\n",
                    packed(history), packed(whole) / 2);
    }
    return 0;
}
