// The batch run's rules on real folders: which pictures take part and in what order, the sizes
// of both resize modes, where outputs go and which picture wins an output name, the second run,
// rename numbering, and the pictures that cannot be read or written.

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "BatchRun.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"

using namespace kivo::batch;
namespace fs = std::filesystem;

namespace {

// A w × h picture of one colour with a darker left column, so a size and a colour can be told.
BitmapHandle Picture(int w, int h, ColorRef colour, int bpp = 24) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    L_FillBitmap(&b, colour);
    for (int y = 0; y < h; ++y) L_PutPixelColor(&b, 0, y, RGBColor(10, 10, 10));
    if (bpp != 24) {
        BitmapHandle c;
        L_ColorResBitmap(&b, &c, bpp, CRF_OPTIMIZEDPALETTE);
        return c;
    }
    return b;
}

void Save(const std::string& path, int w, int h, ColorRef colour, int format) {
    fs::create_directories(fs::path(path).parent_path());
    BitmapHandle b = Picture(w, h, colour);
    QCOMPARE(L_SaveBitmap(path, &b, format, 24), SUCCESS);
}

FileInfo Info(const std::string& path) {
    BitmapHandle b;
    FileInfo info;
    if (L_LoadBitmap(path, &b, 0, 1, nullptr, &info) != SUCCESS) return {};
    return info;
}

ColorRef CentreColour(const std::string& path) {
    BitmapHandle b;
    if (L_LoadBitmap(path, &b) != SUCCESS) return 0xFFFFFFFF;
    return L_GetPixelColor(&b, b.Width / 2, b.Height / 2);
}

bool Near(ColorRef a, ColorRef b) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) < 8 &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) < 8 &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) < 8;
}

QByteArray Hash(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Every file below a folder with its hash (leftover temporary files would show here too).
std::map<std::string, QByteArray> Snapshot(const std::string& folder) {
    std::map<std::string, QByteArray> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().string()] = Hash(e.path().string());
    return out;
}

// The same walk written independently: std::filesystem lists in the file system's order too.
void Walk(const fs::path& folder, bool sub, std::vector<std::string>& out) {
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_directory() && !e.is_symlink()) {
            if (sub) Walk(e.path(), true, out);
            continue;
        }
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = char(toupper(c));
        if (ext == ".BMP" || ext == ".JPG" || ext == ".PCX" || ext == ".TIF")
            out.push_back(e.path().string());
    }
}

BatchResult Run(const std::vector<std::string>& files, BatchSettings s,
                std::function<void(const BatchItem&)> done = {}) {
    BatchHooks hooks;
    hooks.ItemDone = std::move(done);
    return RunBatch(files, s, hooks);
}

}  // namespace

class BatchRunTest : public QObject {
    Q_OBJECT

private slots:
    void pictureExtensions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("photo.jpg") << "photo.jpg" << true;
        QTest::newRow("PHOTO.JPG") << "PHOTO.JPG" << true;
        QTest::newRow("mixed.Jpg") << "mixed.Jpg" << true;
        QTest::newRow("scan.tif") << "scan.tif" << true;
        QTest::newRow("old.PCX") << "old.PCX" << true;
        QTest::newRow("a.bmp") << "a.bmp" << true;
        QTest::newRow("photo.jpeg") << "photo.jpeg" << false;
        QTest::newRow("scan.tiff") << "scan.tiff" << false;
        QTest::newRow("anim.gif") << "anim.gif" << false;
        QTest::newRow("shot.png") << "shot.png" << false;
        QTest::newRow("no extension") << "jpg" << false;
        QTest::newRow("jpg before another extension") << "a.jpg.txt" << false;
    }
    void pictureExtensions() {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QCOMPARE(IsBatchPictureFile(name.toStdString()), listed);
    }

    void collectFollowsTheWalk() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (const char* name : {"b.jpg", "A.BMP", ".hidden.jpg", "z.png", "sub/c.tif",
                                 "sub/deeper/d.PCX", "e.Jpg", "sub2/f.jpeg"})
            Save(root + "/" + name, 20, 20, RGBColor(1, 2, 3), FILE_BMP);
        fs::create_directories(root + "/folder.jpg");  // a folder named like a picture

        for (bool sub : {false, true}) {
            std::vector<std::string> expected;
            Walk(root, sub, expected);
            QCOMPARE(CollectFolderFiles(root, sub), expected);
            QCOMPARE(CollectFolderFiles(root + "/", sub), expected);
            QCOMPARE(int(expected.size()), sub ? 6 : 4);
        }
        QVERIFY(CollectFolderFiles("", true).empty());
    }

    void percentSteps_data() {
        QTest::addColumn<int>("dimension");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("result");
        QTest::newRow("1023 at 150 %") << 1023 << 0 << 1533;
        QTest::newRow("100 at 20 %") << 100 << 12 << 20;
        QTest::newRow("50 at 20 %") << 50 << 12 << 10;
        QTest::newRow("200 at 90 %") << 200 << 5 << 180;
        QTest::newRow("9 at 20 % stays") << 9 << 12 << 9;
        QTest::newRow("10 at 20 %") << 10 << 12 << 2;
        QTest::newRow("index 13 keeps") << 100 << 13 << 100;
        QTest::newRow("index -1 keeps") << 100 << -1 << 100;
    }
    void percentSteps() {
        QFETCH(int, dimension);
        QFETCH(int, index);
        QFETCH(int, result);
        QCOMPARE(PercentStepSize(dimension, index), result);
    }

    void renameNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<qlonglong>("n");
        QTest::addColumn<QString>("target");
        QTest::newRow("no separator")
            << "/p/x.jpg" << false << 0LL << "/p/Kivo Image Editor0000000.jpg";
        QTest::newRow("separator, TIF kept")
            << "/p/y.TIF" << true << 0LL << "/p/Kivo Image Editor_0000000.TIF";
        QTest::newRow("twelve") << "/p/q/z.Bmp" << true << 12LL
                                << "/p/q/Kivo Image Editor_0000012.Bmp";
        QTest::newRow("eight digits")
            << "/p/w.jpg" << true << 10000000LL << "/p/Kivo Image Editor_10000000.jpg";
    }
    void renameNames() {
        QFETCH(QString, path);
        QFETCH(bool, separator);
        QFETCH(qlonglong, n);
        QFETCH(QString, target);
        QCOMPARE(QString::fromStdString(
                     RenameTarget(path.toStdString(), "Kivo Image Editor", separator, n)),
                 target);
    }

    // Outputs go flat into one folder: resize keeps the first picture of a name, and a picture
    // of 9 pixels keeps its width at any percentage.
    void resizePercentFlatOutputs() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.jpg", 200, 100, RGBColor(200, 40, 40), FILE_JPEG);
        Save(root + "/sub/a.jpg", 300, 60, RGBColor(40, 200, 40), FILE_JPEG);
        Save(root + "/narrow.BMP", 9, 50, RGBColor(40, 40, 200), FILE_BMP);
        Save(root + "/t.tif", 100, 50, RGBColor(90, 90, 90), FILE_TIF);
        const std::vector<std::string> files = CollectFolderFiles(root, true);
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        fs::create_directories(out);
        BatchSettings s;
        s.OutputFolder = out;
        s.PercentIndex = 12;  // 20 %
        const auto before = Snapshot(root);
        BatchResult r = Run(files, s);
        QCOMPARE(r.Handled, 4);
        QCOMPARE(r.Written, 3);
        QVERIFY(r.Failures.empty());

        const bool topFirst = std::find(files.begin(), files.end(), root + "/a.jpg") <
                              std::find(files.begin(), files.end(), root + "/sub/a.jpg");
        FileInfo a = Info(out + "a.jpg");
        QCOMPARE(a.Format, int(FILE_JPEG));
        QCOMPARE(a.Width, topFirst ? 40 : 60);
        QCOMPARE(a.Height, topFirst ? 20 : 12);
        FileInfo narrow = Info(out + "narrow.BMP");
        QCOMPARE(narrow.Format, int(FILE_BMP));
        QCOMPARE(narrow.Width, 9);
        QCOMPARE(narrow.Height, 10);
        FileInfo t = Info(out + "t.tif");
        QCOMPARE(t.Format, int(FILE_TIF));
        QCOMPARE(t.Width, 20);
        for (const auto& [path, hash] : before) QCOMPARE(Hash(path), hash);

        // The second run lists the first run's outputs too; their outputs exist, so nothing is
        // written and no file changes.
        const auto afterFirst = Snapshot(root);
        const std::vector<std::string> again = CollectFolderFiles(root, true);
        QCOMPARE(int(again.size()), 7);
        r = Run(again, s);
        QCOMPARE(r.Handled, 7);
        QCOMPARE(r.Written, 0);
        QVERIFY(r.Failures.empty());
        QCOMPARE(Snapshot(root), afterFirst);
    }

    void resizeSizeEntry() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/wide.jpg", 400, 100, RGBColor(200, 40, 40), FILE_JPEG);
        Save(root + "/tall.bmp", 30, 300, RGBColor(40, 200, 40), FILE_BMP);
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        fs::create_directories(out);
        BatchSettings s;
        s.OutputFolder = out;
        s.PercentMode = false;
        s.Width = 10;
        s.Height = 10;
        std::vector<std::string> captions;
        BatchResult r = Run(CollectFolderFiles(root, false), s, [&](const BatchItem& item) {
            captions.push_back(std::to_string(item.Width) + "x" + std::to_string(item.Height));
            QVERIFY(item.Preview.Allocated());
        });
        QCOMPARE(r.Written, 2);
        QCOMPARE(captions, (std::vector<std::string>{"10x10", "10x10"}));
        for (const char* name : {"wide.jpg", "tall.bmp"}) {
            FileInfo info = Info(out + name);
            QCOMPARE(info.Width, 10);
            QCOMPARE(info.Height, 10);
        }
    }

    // A big JPEG shrunk takes the reduced decode; the result has the exact size and colour.
    void resizeLargeJpegThroughScaledDecode() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/big.jpg", 1600, 1200, RGBColor(30, 120, 220), FILE_JPEG);
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        fs::create_directories(out);
        BatchSettings s;
        s.OutputFolder = out;
        s.PercentIndex = 12;
        QCOMPARE(Run({root + "/big.jpg"}, s).Written, 1);
        FileInfo info = Info(out + "big.jpg");
        QCOMPARE(info.Width, 320);
        QCOMPARE(info.Height, 240);
        QVERIFY(Near(CentreColour(out + "big.jpg"), RGBColor(30, 120, 220)));
    }

    // a.bmp and a.jpg give one a.JPG, written by the later of the two; an existing output is
    // replaced; GIF is 8 bits and an 8-bit picture goes to JPEG at 24.
    void convertNamesAndOverwrites() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.bmp", 40, 30, RGBColor(220, 30, 30), FILE_BMP);
        Save(root + "/a.jpg", 40, 30, RGBColor(30, 30, 220), FILE_JPEG);
        BitmapHandle grey = Picture(16, 16, RGBColor(128, 128, 128), 8);
        QCOMPARE(L_SaveBitmap(root + "/g.pcx", &grey, FILE_PCX, 8), SUCCESS);
        const std::string out = OutputFolderFor(root, CompressFolderName);
        fs::create_directories(out);
        Save(out + "g.JPG", 5, 5, RGBColor(0, 0, 0), FILE_JPEG);  // an old output

        const std::vector<std::string> files = CollectFolderFiles(root, false);
        QCOMPARE(int(files.size()), 3);
        const bool bmpLater = std::find(files.begin(), files.end(), root + "/a.bmp") >
                              std::find(files.begin(), files.end(), root + "/a.jpg");
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        s.Quality = 2;
        BatchResult r = Run(files, s);
        QCOMPARE(r.Written, 3);
        QVERIFY(Near(CentreColour(out + "a.JPG"),
                     bmpLater ? RGBColor(220, 30, 30) : RGBColor(30, 30, 220)));
        FileInfo g = Info(out + "g.JPG");
        QCOMPARE(g.Width, 16);
        QCOMPARE(g.BitsPerPixel, 24);

        s.Target = ConvertTarget::GIF;
        r = Run(files, s);
        QCOMPARE(Info(out + "a.GIF").BitsPerPixel, 8);
        QCOMPARE(Info(out + "a.GIF").Format, int(FILE_GIF));
    }

    // WebP output: 8-bit pictures become 24-bit, the file is the one the editor's save makes at
    // the same quality factor (the JPEG mapping), dwebp reads it, and a lower factor (higher
    // quality) makes the bigger file.
    void convertToWebP() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        BitmapHandle photo;
        QCOMPARE(L_CreateBitmap(&photo, 1, 96, 64, 24), SUCCESS);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x)
                L_PutPixelColor(&photo, x, y,
                                RGBColor(uint8_t(x * 2 + y), uint8_t(255 - y * 3),
                                         uint8_t((x * y) % 251)));
        QCOMPARE(L_SaveBitmap(root + "/photo.bmp", &photo, FILE_BMP, 24), SUCCESS);
        BitmapHandle grey = Picture(16, 16, RGBColor(128, 128, 128), 8);
        QCOMPARE(L_SaveBitmap(root + "/g.pcx", &grey, FILE_PCX, 8), SUCCESS);
        const std::string out = OutputFolderFor(root, CompressFolderName);
        fs::create_directories(out);
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        s.Target = ConvertTarget::WEBP;
        std::map<int, uintmax_t> sizes;
        for (int quality : {2, 200}) {
            s.Quality = quality;
            QCOMPARE(Run(CollectFolderFiles(root, false), s).Written, 2);
            const FileInfo p = Info(out + "photo.WEBP"), g = Info(out + "g.WEBP");
            QCOMPARE(p.Format, int(FILE_WEBP));
            QCOMPARE(p.Width, 96);
            QCOMPARE(p.BitsPerPixel, 24);
            QCOMPARE(g.Format, int(FILE_WEBP));
            QCOMPARE(g.BitsPerPixel, 24);
            std::vector<uint8_t> expected;
            QCOMPARE(L_SaveBitmapMemory(&expected, &photo, FILE_WEBP, 24, quality), SUCCESS);
            std::ifstream in(out + "photo.WEBP", std::ios::binary);
            const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
            QVERIFY(written == expected);
            const std::string decode = "dwebp -quiet '" + out + "photo.WEBP' -ppm -o '" + root +
                                       "/peer.ppm'";
            QCOMPARE(std::system(decode.c_str()), 0);
            QVERIFY(fs::file_size(root + "/peer.ppm") > 96 * 64 * 3);
            sizes[quality] = written.size();
        }
        QVERIFY(sizes[2] > sizes[200]);
    }

    // Two workers write exactly what one does, picture for picture, in the same order.
    void twoWorkersMatchOne() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (int i = 0; i < 12; ++i)
            Save(root + "/p" + std::to_string(i % 5) +
                     (i < 5    ? ".jpg"
                      : i < 10 ? ".bmp"
                               : ".tif"),
                 60 + i * 7, 40 + i * 3, RGBColor(uint8_t(i * 20), 100, uint8_t(250 - i * 20)),
                 i < 5    ? FILE_JPEG
                 : i < 10 ? FILE_BMP
                          : FILE_TIF);
        const std::vector<std::string> files = CollectFolderFiles(root, false);
        std::map<std::string, QByteArray> outputs[2];
        std::vector<int> order[2];
        for (int threads : {1, 2}) {
            const std::string out = root + "/out" + std::to_string(threads) + "/";
            fs::create_directories(out);
            BatchSettings s;
            s.Operation = BatchOperation::Convert;
            s.OutputFolder = out;
            s.Threads = threads;
            BatchResult r = Run(
                files, s, [&](const BatchItem& item) { order[threads - 1].push_back(item.Index); });
            QCOMPARE(r.Written, 12);
            for (const auto& e : fs::directory_iterator(out))
                outputs[threads - 1][e.path().filename().string()] = Hash(e.path().string());
        }
        QCOMPARE(outputs[0], outputs[1]);
        QCOMPARE(order[0], order[1]);
        QCOMPARE(int(outputs[0].size()), 5);  // p0..p4 .JPG, later pictures replacing earlier
    }

    // The second convert run would write a picture of the first run's output over itself: the
    // picture is kept as it is and named in the failure list.
    void convertSecondRunKeepsItsInputs() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.bmp", 40, 30, RGBColor(220, 30, 30), FILE_BMP);
        const std::string out = OutputFolderFor(root, CompressFolderName);
        fs::create_directories(out);
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        QCOMPARE(Run(CollectFolderFiles(root, true), s).Written, 1);
        const auto first = Snapshot(root);
        BatchResult r = Run(CollectFolderFiles(root, true), s);
        QCOMPARE(r.Handled, 2);
        QCOMPARE(r.Written, 0);
        QCOMPARE(int(r.Failures.size()), 2);
        QCOMPARE(Snapshot(root), first);
    }

    void renameNumbersAcrossFolders() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/x.jpg", 10, 10, RGBColor(1, 1, 1), FILE_JPEG);
        Save(root + "/sub/y.TIF", 10, 10, RGBColor(2, 2, 2), FILE_TIF);
        Save(root + "/z.bmp", 10, 10, RGBColor(3, 3, 3), FILE_BMP);
        const std::vector<std::string> files = CollectFolderFiles(root, true);
        BatchSettings s;
        s.Operation = BatchOperation::Rename;
        s.BaseName = "Kivo Image Editor";
        s.Separator = true;
        BatchResult r = Run(files, s);
        QCOMPARE(r.Written, 3);
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string target = RenameTarget(files[i], s.BaseName, true, int64_t(i));
            QVERIFY2(fs::exists(target), target.c_str());
            QVERIFY(!fs::exists(files[i]));
            QCOMPARE(fs::path(target).parent_path(), fs::path(files[i]).parent_path());
        }
    }

    // A name that is taken leaves both files as they were, is listed, and the run goes on.
    void renameOntoAnExistingName() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.jpg", 10, 10, RGBColor(1, 1, 1), FILE_JPEG);
        Save(root + "/b.jpg", 10, 10, RGBColor(2, 2, 2), FILE_JPEG);
        Save(root + "/c.jpg", 10, 10, RGBColor(3, 3, 3), FILE_JPEG);
        Save(root + "/K_0000001.jpg", 12, 12, RGBColor(4, 4, 4), FILE_JPEG);
        const auto before = Hash(root + "/b.jpg");
        const auto taken = Hash(root + "/K_0000001.jpg");
        BatchSettings s;
        s.Operation = BatchOperation::Rename;
        s.BaseName = "K";
        BatchResult r = Run({root + "/a.jpg", root + "/b.jpg", root + "/c.jpg"}, s);
        QCOMPARE(r.Handled, 3);
        QCOMPARE(r.Written, 2);
        QCOMPARE(int(r.Failures.size()), 1);
        QCOMPARE(r.Failures[0].Path, root + "/b.jpg");
        QCOMPARE(Hash(root + "/b.jpg"), before);
        QCOMPARE(Hash(root + "/K_0000001.jpg"), taken);
        QVERIFY(fs::exists(root + "/K_0000000.jpg"));
        QVERIFY(fs::exists(root + "/K_0000002.jpg"));
    }

    // Good photos, a truncated JPEG, a zero-byte .JPG and a file removed during the run: the
    // bad ones are listed with their reasons, the good ones written, no partial file is left
    // and no input changes.
    void failuresAreListed() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/good1.jpg", 300, 200, RGBColor(200, 100, 50), FILE_JPEG);
        Save(root + "/good2.jpg", 300, 200, RGBColor(50, 100, 200), FILE_JPEG);
        Save(root + "/gone.jpg", 300, 200, RGBColor(50, 200, 100), FILE_JPEG);
        Save(root + "/cut.jpg", 300, 200, RGBColor(100, 100, 100), FILE_JPEG);
        fs::resize_file(root + "/cut.jpg", fs::file_size(root + "/cut.jpg") / 2);
        std::ofstream(root + "/empty.JPG").close();
        const std::vector<std::string> files = {root + "/good1.jpg", root + "/cut.jpg",
                                                root + "/empty.JPG", root + "/gone.jpg",
                                                root + "/good2.jpg"};
        const auto before = Snapshot(root);
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        fs::create_directories(out);
        BatchSettings s;
        s.OutputFolder = out;
        s.Threads = 1;  // one worker runs at most two pictures ahead: gone.jpg is still to come
        BatchResult r = Run(files, s, [&](const BatchItem& item) {
            if (item.Index == 0) fs::remove(root + "/gone.jpg");
        });
        QCOMPARE(r.Handled, 5);
        QCOMPARE(r.Written, 2);
        QCOMPARE(int(r.Failures.size()), 3);
        QCOMPARE(r.Failures[0].Path, root + "/cut.jpg");
        QCOMPARE(r.Failures[1].Path, root + "/empty.JPG");
        QCOMPARE(r.Failures[2].Path, root + "/gone.jpg");
        QCOMPARE(r.Failures[2].Reason, std::string("파일이 없습니다"));
        for (const auto& f : r.Failures) QVERIFY(!f.Reason.empty());
        std::set<std::string> written;
        for (const auto& e : fs::directory_iterator(out)) written.insert(e.path().filename());
        QCOMPARE(written, (std::set<std::string>{"good1.jpg", "good2.jpg"}));
        for (const auto& [path, hash] : before)
            if (path != root + "/gone.jpg") QCOMPARE(Hash(path), hash);
    }

    // An output folder that cannot be written: every picture is listed, nothing is left behind.
    void unwritableOutputFolder() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.jpg", 50, 40, RGBColor(200, 100, 50), FILE_JPEG);
        Save(root + "/b.bmp", 50, 40, RGBColor(200, 100, 50), FILE_BMP);
        std::string out = OutputFolderFor(root, CompressFolderName);
        fs::create_directories(out);
        if (geteuid() == 0) {
            // Permissions do not stop root: a file standing where the folder should be does.
            fs::remove(out);
            std::ofstream(root + "/" + CompressFolderName).close();
        } else {
            ::chmod(out.c_str(), 0555);
        }
        const auto before = Snapshot(root);
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        BatchResult r = Run(CollectFolderFiles(root, false), s);
        ::chmod(out.c_str(), 0755);
        QCOMPARE(r.Written, 0);
        QCOMPARE(int(r.Failures.size()), 2);
        for (const auto& f : r.Failures)
            QVERIFY(f.Reason.find("쓸 수 없습니다") != std::string::npos);
        QCOMPARE(Snapshot(root), before);
    }

    // A cancel stops after the picture in hand: nothing after it is written, and no worker's
    // unfinished output is left.
    void cancelStopsAfterThePictureInHand() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        std::vector<std::string> files;
        for (int i = 0; i < 8; ++i) {
            files.push_back(root + "/p" + std::to_string(i) + ".jpg");
            Save(files.back(), 400, 300, RGBColor(uint8_t(i * 30), 90, 90), FILE_JPEG);
        }
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        fs::create_directories(out);
        std::atomic<bool> cancel = false;
        BatchSettings s;
        s.OutputFolder = out;
        BatchHooks hooks;
        hooks.Cancel = &cancel;
        hooks.ItemDone = [&](const BatchItem& item) {
            if (item.Index == 2) cancel = true;
        };
        BatchResult r = RunBatch(files, s, hooks);
        QVERIFY(r.Cancelled);
        QCOMPARE(r.Handled, 3);
        std::set<std::string> written;
        for (const auto& e : fs::directory_iterator(out)) written.insert(e.path().filename());
        QCOMPARE(written, (std::set<std::string>{"p0.jpg", "p1.jpg", "p2.jpg"}));
    }
};

QTEST_GUILESS_MAIN(BatchRunTest)
#include "BatchRunTest.moc"
