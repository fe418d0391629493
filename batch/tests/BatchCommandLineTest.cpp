// kivo-image batch, the real program, against the batch dialog on the real main window: the same
// folder run through the dialog's buttons and through the command line (one and two worker
// threads) gives the same files, byte for byte; bad arguments are named and change nothing; a
// damaged picture is listed in the report while the others are done; Ctrl+C stops after the
// picture in hand with nothing half-written; and two processes over two halves of a file list
// (two "machines") make exactly what one run makes, names that are not UTF-8 included.

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <map>

#include "BatchRun.h"
#include "FrmApplyFolder.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"
#include "support/RawNamesDir.h"

using namespace kivo::test;
namespace fs = std::filesystem;

namespace {

void SavePicture(const std::string& path, int w, int h, int format, int seed = 0) {
    fs::create_directories(fs::path(path).parent_path());
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y,
                            RGBColor(uint8_t(x * 7 + seed), uint8_t(y * 5), uint8_t((x ^ y) + seed)));
    QCOMPARE(L_SaveBitmap(path, &b, format, 24), SUCCESS);
}

// Every file below a folder, by its path relative to it (bytes), with the hash of its content.
std::map<std::string, QByteArray> Tree(const std::string& folder) {
    std::map<std::string, QByteArray> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out[fs::relative(e.path(), folder).string()] =
            QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha1);
    }
    return out;
}

std::vector<std::string> Names(const std::map<std::string, QByteArray>& tree) {
    std::vector<std::string> out;
    for (const auto& [name, hash] : tree) out.push_back(name);
    return out;
}

struct ToolResult {
    int Exit = -1;
    QString Out, Err;
};

QProcess* StartTool(const QStringList& args, const QString& program = KIVO_IMAGE_TOOL) {
    auto* p = new QProcess;
    p->start(program, args);
    return p;
}

ToolResult Finish(QProcess* p, const QByteArray& input = {}) {
    if (!input.isNull()) {
        p->write(input);
        p->closeWriteChannel();
    }
    ToolResult r;
    if (!p->waitForFinished(120000)) return r;
    r.Exit = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    r.Out = QString::fromUtf8(p->readAllStandardOutput());
    r.Err = QString::fromUtf8(p->readAllStandardError());
    delete p;
    return r;
}

ToolResult Tool(const QStringList& args) { return Finish(StartTool(args)); }

// A folder of the dialog's kinds of pictures: two of one name in the folder and its sub-folder,
// a file that wants the numbered name of another, each format the runs keep, a damaged JPEG.
void MakeFolder(const std::string& root) {
    SavePicture(root + "/a.jpg", 120, 90, FILE_JPEG, 1);
    SavePicture(root + "/B.BMP", 64, 40, FILE_BMP, 2);
    SavePicture(root + "/c.tif", 50, 70, FILE_TIF, 3);
    SavePicture(root + "/d.pcx", 33, 21, FILE_PCX, 4);
    SavePicture(root + "/e.png", 80, 60, FILE_PNG, 5);
    SavePicture(root + "/sub/a.jpg", 100, 100, FILE_JPEG, 6);
    SavePicture(root + "/sub/a (2).jpg", 40, 40, FILE_JPEG, 7);
    std::ofstream(root + "/damaged.jpg") << "not a picture";
}

}  // namespace

class BatchCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Each run of the dialog and the same run of kivo-image (--jobs 1 and --jobs 2) on copies of
    // one folder: the same files with the same bytes, the damaged picture left out of each.
    void sameFilesAsTheDialog_data() {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("resize 50 %, sub-folders")
            << "resize50" << QStringList{"resize", "--percent", "50", "--subfolders"};
        QTest::newRow("resize 150 %") << "resize150" << QStringList{"resize", "--percent", "150"};
        QTest::newRow("resize to 64x48, Normal")
            << "size" << QStringList{"resize", "--size", "64x48", "--filter", "normal"};
        QTest::newRow("convert to JPG at 2, sub-folders")
            << "jpg" << QStringList{"convert", "--subfolders"};
        QTest::newRow("convert to GIF at 30")
            << "gif" << QStringList{"convert", "--format", "gif", "--quality", "30"};
        QTest::newRow("convert to PCX at 200, sub-folders")
            << "pcx" << QStringList{"convert", "--format", "PCX", "--quality", "200", "--subfolders"};
        QTest::newRow("rename without the separator, sub-folders")
            << "rename" << QStringList{"rename", "--name", "trip", "--no-separator", "--subfolders"};
    }
    void sameFilesAsTheDialog() {
        QFETCH(QString, run);
        QFETCH(QStringList, args);
        EditorFixture f;
        QTemporaryDir dir;
        const std::string dialogRoot = dir.path().toStdString() + "/dialog";
        MakeFolder(dialogRoot);
        for (const char* copy : {"/one", "/two"})
            fs::copy(dialogRoot, dir.path().toStdString() + copy, fs::copy_options::recursive);

        TApplyFolderForm d(f.Form.get());
        d.show();
        f.Fakes.Pickers.Folders.push_back(QString::fromStdString(dialogRoot));
        d.btnSelectFolderClick();
        d.FolderCheckBox->setChecked(args.contains("--subfolders"));
        if (run == "resize50" || run == "resize150") {
            d.comRatioValue->setCurrentIndex(run == "resize50" ? 9 : 0);
            d.btnApplyWHSizeClick();
        } else if (run == "size") {
            d.chkInsertORRatio->click();
            d.edtSizeWidth->setText("64");
            d.edtSizeHeight->setText("48");
            d.cbxReSampleFilter->setCurrentIndex(0);
            d.btnApplyWHSizeClick();
        } else if (run == "rename") {
            d.edtReName->setText("trip");
            d.PeriodCheckBox->setChecked(false);
            d.btnRenameClick();
        } else {
            if (run == "gif") d.GIFRadioButton->setChecked(true);
            if (run == "pcx") d.PCXRadioButton->setChecked(true);
            d.CompressGauge->setValue(run == "gif" ? 30 : run == "pcx" ? 200 : 2);
            d.btnCompressClick();
        }
        QVERIFY(!d.LastResult.Refused);
        const bool rename = run == "rename";
        // The damaged picture cannot be read (and is renamed all the same: the dialog's rule).
        QCOMPARE(int(d.LastResult.Failures.size()), rename ? 0 : 1);
        const auto expected = Tree(dialogRoot);

        for (const QString jobs : {"1", "2"}) {
            const std::string root = dir.path().toStdString() + (jobs == "1" ? "/one" : "/two");
            QStringList full = args;
            full.insert(1, QString::fromStdString(root));
            const ToolResult r = Tool(QStringList{"batch"} + full + QStringList{"--jobs", jobs});
            QCOMPARE(r.Exit, rename ? 0 : 1);
            if (!rename) QVERIFY2(r.Err.contains("damaged.jpg: cannot read the picture"), qPrintable(r.Err));
            const auto made = Tree(root);
            QCOMPARE(Names(made), Names(expected));
            QVERIFY2(made == expected, qPrintable("--jobs " + jobs));
        }
    }

    // Bad arguments: status 2, the reason and the usage on stderr, and the folder as it was (no
    // output folder made).
    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no operation") << QStringList{} << "expected resize, convert or rename";
        QTest::newRow("unknown operation") << QStringList{"shrink", "@"} << "unknown operation 'shrink'";
        QTest::newRow("no folder") << QStringList{"resize"} << "expected FOLDER";
        QTest::newRow("not a folder") << QStringList{"resize", "@/a.jpg"} << "is not a folder";
        QTest::newRow("percent not a choice")
            << QStringList{"resize", "@", "--percent", "55"} << "--percent takes one of";
        QTest::newRow("size too small")
            << QStringList{"resize", "@", "--size", "9x500"} << "too small: at least 10x10";
        QTest::newRow("size not a size")
            << QStringList{"resize", "@", "--size", "wide"} << "--size takes WIDTHxHEIGHT";
        QTest::newRow("percent and size")
            << QStringList{"resize", "@", "--percent", "50", "--size", "20x20"} << "exclude each other";
        QTest::newRow("unknown filter")
            << QStringList{"resize", "@", "--filter", "lanczos"} << "--filter takes";
        QTest::newRow("quality 1") << QStringList{"convert", "@", "--quality", "1"} << "--quality takes";
        QTest::newRow("quality 256") << QStringList{"convert", "@", "--quality", "256"} << "--quality takes";
        QTest::newRow("format not a target")
            << QStringList{"convert", "@", "--format", "png"} << "--format takes";
        QTest::newRow("quality given to resize")
            << QStringList{"resize", "@", "--quality", "20"} << "--quality is an option of convert";
        QTest::newRow("base name leaving the folder")
            << QStringList{"rename", "@", "--name", "../x"} << "cannot be a file name";
        QTest::newRow("empty base name")
            << QStringList{"rename", "@", "--name", ""} << "the base name is empty";
        QTest::newRow("no jobs") << QStringList{"resize", "@", "--jobs", "0"} << "--jobs takes";
        QTest::newRow("missing file list")
            << QStringList{"resize", "@", "--files-from", "@/none.txt"} << "cannot read the file list";
        QTest::newRow("unknown option") << QStringList{"resize", "@", "--fast"} << "unknown option '--fast'";
        QTest::newRow("two folders") << QStringList{"resize", "@", "@"} << "unexpected argument";
    }
    void badArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        SavePicture(dir.path().toStdString() + "/a.jpg", 40, 30, FILE_JPEG);
        const auto before = Tree(dir.path().toStdString());
        for (QString& a : args) a.replace("@", dir.path());
        const ToolResult r = Tool(QStringList{"batch"} + args);
        QCOMPARE(r.Exit, 2);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        QVERIFY(r.Err.contains("usage: kivo-image batch"));
        QCOMPARE(Tree(dir.path().toStdString()), before);
        QVERIFY(!fs::exists(dir.path().toStdString() + "/KIVO RESIZE IMAGES"));
        QVERIFY(!fs::exists(dir.path().toStdString() + "/KIVO COMPRESS IMAGES"));
    }

    // A damaged picture (cut short, or not a picture at all) is named in the report with its
    // reason and on stderr; every other picture is done; the status is 1. A run where all is done
    // writes a report with its header alone and ends with 0.
    void damagedPicturesAreReported() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        SavePicture(root + "/good1.jpg", 200, 150, FILE_JPEG);
        SavePicture(root + "/good2.bmp", 60, 40, FILE_BMP);
        SavePicture(root + "/whole.jpg", 200, 150, FILE_JPEG);
        {
            std::ifstream in(root + "/whole.jpg", std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(root + "/cut\tshort.jpg", std::ios::binary) << bytes.substr(0, 300);
        }
        std::ofstream(root + "/text.jpg") << "hello";
        const QString report = dir.path() + "/failures.tsv";
        ToolResult r = Tool({"batch", "convert", dir.path(), "--format", "bmp", "--report", report});
        QCOMPARE(r.Exit, 1);
        const std::string out = root + "/KIVO COMPRESS IMAGES/";
        for (const char* done : {"good1.BMP", "good2.BMP", "whole.BMP"})
            QVERIFY2(fs::exists(out + done), done);
        QVERIFY(!fs::exists(out + "text.BMP"));
        QVERIFY(!fs::exists(out + "cut\tshort.BMP"));
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("path\treason"));
        // The tab of the name is escaped, so each line has exactly two fields.
        QVERIFY2(lines[1].startsWith(dir.path() + "/cut\\tshort.jpg\tcannot read the picture ("),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(dir.path() + "/text.jpg\tcannot read the picture ("),
                 qPrintable(lines[2]));
        for (const QString& line : lines) QCOMPARE(line.count('\t'), 1);
        QVERIFY(r.Err.contains("text.jpg: cannot read the picture"));

        fs::remove(root + "/text.jpg");
        fs::remove(root + "/cut\tshort.jpg");
        r = Tool({"batch", "convert", dir.path(), "--format", "bmp", "--report", report});
        QCOMPARE(r.Exit, 0);
        QVERIFY(file.seek(0));
        QFile again(report);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("path\treason\n"));
    }

    // A file list may name what is not a picture of the folder: a picture elsewhere, a file that
    // is not there (empty lines are skipped). Each is listed in the report with its reason
    // and nothing is made of it; the folder's pictures in the list are done; the status is 1.
    void fileListLinesThatAreNotPicturesOfTheFolder() {
        QTemporaryDir dir, elsewhere;
        const std::string root = dir.path().toStdString();
        SavePicture(root + "/a.jpg", 80, 60, FILE_JPEG);
        SavePicture(root + "/b.jpg", 80, 60, FILE_JPEG);
        SavePicture(elsewhere.path().toStdString() + "/c.jpg", 80, 60, FILE_JPEG);
        const std::string list = root + "/../list-" + std::to_string(::getpid()) + ".txt";
        std::ofstream(list) << root << "/a.jpg\n"
                            << elsewhere.path().toStdString() << "/c.jpg\n"
                            << root << "/gone.jpg\n\n";
        const QString report = dir.path() + "/r.tsv";
        const ToolResult r = Tool({"batch", "resize", dir.path(), "--percent", "50", "--files-from",
                                   QString::fromStdString(list), "--report", report});
        fs::remove(list);
        QCOMPARE(r.Exit, 1);
        QCOMPARE(Names(Tree(root + "/KIVO RESIZE IMAGES")), std::vector<std::string>{"a.jpg"});
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 "path\treason\n" + elsewhere.path() +
                     "/c.jpg\tnot one of the folder's pictures (check FOLDER and --subfolders)\n" +
                     dir.path() + "/gone.jpg\tthe file is gone\n");
    }

    // On a terminal the progress is one bar redrawn in place; through a pipe it is one plain line
    // a picture, and the same run either way.
    void progressBarOnATerminalPlainLinesOtherwise() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"}) SavePicture(root + name, 80, 60, FILE_JPEG);
        const ToolResult piped = Tool({"batch", "resize", dir.path(), "--percent", "50"});
        QCOMPARE(piped.Exit, 0);
        const QStringList lines = piped.Out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].startsWith("1/3 done " + dir.path() + "/a.jpg -> "), qPrintable(lines[0]));
        QVERIFY(lines[2].startsWith("3/3 done "));
        QVERIFY(!piped.Out.contains('\r'));

        fs::remove_all(root + "/KIVO RESIZE IMAGES");
        // script(1) gives the program a terminal for its standard output.
        const QString command = QString("'%1' batch resize '%2' --percent 50").arg(KIVO_IMAGE_TOOL, dir.path());
        const ToolResult terminal = Finish(StartTool({"-qec", command, "/dev/null"}, "script"));
        QCOMPARE(terminal.Exit, 0);
        QVERIFY2(terminal.Out.contains("\r[##########....................] 1/3 a.jpg"), qPrintable(terminal.Out));
        QVERIFY(terminal.Out.contains("\r[##############################] 3/3 c.jpg"));
        QVERIFY(!terminal.Out.contains(" done "));
        QCOMPARE(Tree(root + "/KIVO RESIZE IMAGES").size(), size_t(3));
    }

    // SIGINT, sent to the real process while it runs: it stops after the picture in hand with
    // status 130; every output it left is complete (the same bytes as a finished run's), and no
    // unfinished file is left in the output folder.
    void interruptStopsAfterThePictureInHand() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        SavePicture(root + "/p0000.jpg", 640, 480, FILE_JPEG);
        constexpr int Count = 300;
        for (int i = 1; i < Count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/p%04d.jpg", i);
            fs::copy_file(root + "/p0000.jpg", root + name);
        }
        QTemporaryDir reference;
        SavePicture(reference.path().toStdString() + "/p0000.jpg", 640, 480, FILE_JPEG);
        QCOMPARE(Tool({"batch", "resize", reference.path(), "--percent", "150"}).Exit, 0);
        const auto whole = Tree(reference.path().toStdString() + "/KIVO RESIZE IMAGES");
        QCOMPARE(int(whole.size()), 1);

        QProcess* p = StartTool({"batch", "resize", dir.path(), "--percent", "150", "--jobs", "1"});
        QVERIFY(p->waitForStarted());
        // Wait for the first finished picture, then interrupt.
        QByteArray seen;
        while (!seen.contains(" done ") && p->state() == QProcess::Running) {
            p->waitForReadyRead(5000);
            seen += p->readAllStandardOutput();
        }
        QVERIFY(p->state() == QProcess::Running);
        QCOMPARE(::kill(pid_t(p->processId()), SIGINT), 0);
        const ToolResult r = Finish(p);
        QCOMPARE(r.Exit, 130);
        QVERIFY2(r.Err.contains("stopped after"), qPrintable(r.Err));
        const auto made = Tree(root + "/KIVO RESIZE IMAGES");
        QVERIFY(made.size() >= 1);
        QVERIFY2(made.size() < size_t(Count), "the run ended before the interrupt");
        for (const auto& [name, hash] : made) {
            QVERIFY2(name.size() == 9 && name.substr(5) == ".jpg", name.c_str());  // pNNNN.jpg only
            QCOMPARE(hash, whole.begin()->second);
        }
    }

    // Two "machines": two processes at once, each over half of a file list (one from a file, one
    // from stdin), with sub-folders, colliding names and names that are not UTF-8. Together they
    // make the same files, names and bytes, as one run over the folder; so do two halves of a
    // rename, numbered from where each half starts.
    void twoProcessesOverSplitListsMakeOneRun_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("resize") << QStringList{"resize", "--percent", "50", "--subfolders"};
        QTest::newRow("convert") << QStringList{"convert", "--format", "tif", "--subfolders"};
        QTest::newRow("rename") << QStringList{"rename", "--name", "part", "--subfolders"};
    }
    void twoProcessesOverSplitListsMakeOneRun() {
        QFETCH(QStringList, args);
        RawNamesDir dir;
        const std::string one = dir.Path + "/one", two = dir.Path + "/two";
        MakeFolder(one);
        fs::remove(one + "/damaged.jpg");
        for (int i = 0; i < 12; ++i)
            SavePicture(one + (i % 3 ? "/" : "/sub/") + "p" + std::to_string(i) + "\xe9\xff.jpg",
                        90 + i, 60, FILE_JPEG, i);
        SavePicture(one + "/sub/deeper/a.jpg", 70, 50, FILE_JPEG, 9);
        fs::copy(one, two, fs::copy_options::recursive);

        QStringList single = args;
        single.insert(1, QString::fromStdString(one));
        QCOMPARE(Tool(QStringList{"batch"} + single).Exit, 0);

        // The halves, every other picture in the folder's own order, with a line that is not a
        // picture path in neither.
        const bool rename = args[0] == "rename";
        const std::vector<std::string> files = kivo::batch::CollectFolderFiles(two, true);
        QCOMPARE(int(files.size()), 20);
        std::string halves[2];
        for (size_t i = 0; i < files.size(); ++i)
            halves[rename ? (i < 7 ? 0 : 1) : i % 2] += files[i] + "\n";
        const std::string list = dir.Path + "/first-half.txt";
        std::ofstream(list, std::ios::binary) << halves[0];
        QStringList a = args, b = args;
        a.insert(1, QString::fromStdString(two));
        b.insert(1, QString::fromStdString(two));
        a << "--files-from" << QString::fromStdString(list);
        b << "--files-from" << "-";
        if (rename) b << "--first-number" << "7";
        QProcess* first = StartTool(QStringList{"batch"} + a);
        QProcess* second = StartTool(QStringList{"batch"} + b);
        const ToolResult rb = Finish(second, QByteArray::fromStdString(halves[1]));
        const ToolResult ra = Finish(first);
        QCOMPARE(ra.Exit, 0);
        QCOMPARE(rb.Exit, 0);
        const auto whole = Tree(one), parts = Tree(two);
        QCOMPARE(Names(parts), Names(whole));
        QVERIFY(parts == whole);
    }
};

QTEST_MAIN(BatchCommandLineTest)
#include "BatchCommandLineTest.moc"
