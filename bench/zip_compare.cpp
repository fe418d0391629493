// zip-compare: times the folder zip of the zip dialog (WriteZipArchive over FolderEntries)
// against "zip -9 -r -q" of the same folder, in one run, and prints the ratio.
//
//     zip-compare [FOLDER] [--runs N]
//
// Without FOLDER it makes 100 photo-like JPEG files (1600 x 1200, smooth gradients with grain)
// in a temporary folder first. Each side runs N times (default 3); the best time counts.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ZipArchive.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/File.h"

namespace {

// One bitmap buffer is redrawn for each of the count photos. The grain generator is seeded once
// and keeps running across photos, so every run writes the same files.
void MakePhotos(const QString& folder, int count) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, 1600, 1200, 24);
    uint32_t seed = 1;
    for (int n = 0; n < count; ++n) {
        for (int y = 0; y < b.Height; ++y) {
            uint8_t* row = b.Row(y);
            for (int x = 0; x < b.Width; ++x) {
                seed = seed * 134775813u + 1;
                // The top four bits give 0..15, so grain is -8..7. For example, with n = 2 and x =
                // 10, the first channel is (10 + 74) % 256 = 84 plus grain, then clamped to
                // 0..255.
                const int grain = int(seed >> 28) - 8;
                row[3 * x + 0] = uint8_t(std::clamp((x + n * 37) % 256 + grain, 0, 255));
                row[3 * x + 1] = uint8_t(std::clamp((y * 2 + n * 11) % 256 + grain, 0, 255));
                row[3 * x + 2] = uint8_t(std::clamp(((x + y) / 3 + n) % 256 + grain, 0, 255));
            }
        }
        // The number is zero-padded to three digits, so n = 7 gives photo007.jpg.
        const QString path = QString("%1/photo%2.jpg").arg(folder).arg(n, 3, 10, QChar('0'));
        L_SaveBitmap(QFile::encodeName(path).toStdString(), &b, FILE_JPEG, 24, 20);
    }
}

// Returns the shortest wall time of runs calls. With zero runs it would return 1e30, which is why
// main clamps runs to at least 1.
template <class F>
double BestSeconds(int runs, F&& run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 3;
    // Removing the pair leaves FOLDER as the first remaining argument. A non-numeric N reads as 0
    // and becomes 1.
    if (const qsizetype i = args.indexOf("--runs"); i >= 0 && i + 1 < args.size()) {
        runs = std::max(1, args[i + 1].toInt());
        args.remove(i, 2);
    }
    // The temporary folder holds the generated photos and both archives.
    QTemporaryDir work;
    QString folder = args.value(0);
    if (folder.isEmpty()) {
        folder = work.filePath("photos");
        QDir().mkpath(folder);
        std::printf("making 100 photos in %s ...\n", qPrintable(folder));
        MakePhotos(folder, 100);
    }
    // Only entries with a non-empty Source add to the byte total shown in the summary.
    const auto entries = FolderEntries(folder);
    qint64 bytes = 0;
    for (const TZipEntry& e : entries)
        if (!e.Source.isEmpty()) bytes += QFileInfo(QFile::decodeName(e.Source)).size();

    const QString ours = work.filePath("ours.zip"), theirs = work.filePath("theirs.zip");
    const double oursSeconds = BestSeconds(runs, [&] {
        if (!WriteZipArchive(ours, entries).Ok) std::exit(1);
    });
    const double zipSeconds = BestSeconds(runs, [&] {
        // zip updates an existing archive, so the old one is deleted to make each run write a
        // fresh archive.
        QFile::remove(theirs);
        QProcess p;
        // Zipping "." from inside the folder keeps the stored paths relative to it.
        p.setWorkingDirectory(folder);
        p.start("zip", {"-9", "-r", "-q", theirs, "."});
        // There is no timeout. A start failure or a nonzero exit ends the program with status 1.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) std::exit(1);
    });
    std::printf("%lld files, %.1f MB, best of %d\n", qlonglong(entries.size()), bytes / 1048576.0,
                runs);
    std::printf("WriteZipArchive %8.3f s  %10lld bytes\n", oursSeconds,
                qlonglong(QFileInfo(ours).size()));
    std::printf("zip -9          %8.3f s  %10lld bytes\n", zipSeconds,
                qlonglong(QFileInfo(theirs).size()));
    // A ratio above 1 means WriteZipArchive was slower than zip -9.
    std::printf("ratio ours / zip -9: %.2fx\n", oursSeconds / zipSeconds);
    return 0;
}
