// The folder tools end to end, for bench/folder_compare:
//   thumbs DIR        the main window's thumbnail strip on DIR, from choosing the folder (no
//                     thumbnail made yet) to the last thumbnail shown; prints milliseconds.
//   resize DIR OUT    the batch resize run to 50 % (bicubic, JPEG written as the run writes
//                     it) of every picture of DIR into OUT; prints milliseconds.
//
// Run: QT_QPA_PLATFORM=offscreen bench/editor_folder_bench thumbs DIR

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "BatchRun.h"
#include "FrmMain.h"
#include "ThumbStrip.h"
#include "kivo/platform/Fakes.h"

namespace {

int Thumbs(const QString& folder) {
    kivo::platform::FakePlatform fakes;
    TMainForm form(QStringList{"kivoEditor"});
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 900);
    form.show();
    form.ThumbStrip->ToggleThumbnailPanel();
    QApplication::processEvents();
    QEventLoop loop;
    QObject::connect(form.ThumbStrip, &TThumbStrip::AllThumbnailsShown, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    form.ThumbStrip->PTShellTreeChange(folder);
    if (form.ThumbStrip->CellCount() == 0) return 1;
    loop.exec();
    std::printf("%lld\n", static_cast<long long>(timer.elapsed()));
    return 0;
}

int Resize(const QString& folder, const QString& out) {
    using namespace kivo::batch;
    const auto files = CollectFolderFiles(folder.toStdString(), false);
    BatchSettings s;
    s.Operation = BatchOperation::Resize;
    s.OutputFolder = out.toStdString() + "/";
    s.PercentIndex = 9;  // 50 %
    s.ResampleFlags = 4;
    const auto start = std::chrono::steady_clock::now();
    const BatchResult r = RunBatch(files, s);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    if (r.Written != int(files.size())) return 1;
    std::printf("%lld\n", static_cast<long long>(ms));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "thumbs") return Thumbs(args[2]);
    if (args.size() >= 4 && args[1] == "resize") return Resize(args[2], args[3]);
    std::fprintf(stderr, "usage: editor_folder_bench thumbs DIR | resize DIR OUT\n");
    return 2;
}
