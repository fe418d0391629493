// The batch run's rules on real folders: which pictures take part and in what order, the sizes
// of both resize modes, where outputs go and the free names of colliding outputs, the second
// run, output folders that are the source folder or cannot be made, file systems without
// RENAME_NOREPLACE or hard links, rename numbering and base names, names that are not UTF-8,
// and the pictures that cannot be read or written.

#include <fcntl.h>
#include <stdio.h>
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

#include "BatchReasonKo.h"
#include "BatchRun.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "support/DngWrite.h"
#include "support/RawNamesDir.h"

using namespace kivo::batch;
using kivo::test::RawNamesDir;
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

// Stands for a file system without some of the calls that put a file in place, for as long as
// it lives: renameat2's RENAME_NOREPLACE fails with renameError, link(2) with linkError (0: the
// real call), and there are no unnamed files (O_TMPFILE), as on such file systems.
class MissingCalls {
public:
    MissingCalls(int renameError, int linkError) : Saved(FileSystemCalls()) {
        RenameError = renameError;
        LinkError = linkError;
        if (renameError) FileSystemCalls().RenameNoReplace = &FailRename;
        if (linkError) FileSystemCalls().Link = &FailLink;
        FileSystemCalls().UnnamedFiles = false;
    }
    ~MissingCalls() { FileSystemCalls() = Saved; }
    static inline int RenameCalls = 0, LinkCalls = 0;

private:
    NoReplaceCalls Saved;
    static inline int RenameError = 0, LinkError = 0;
    static int FailRename(const char*, const char*) {
        ++RenameCalls;
        errno = RenameError;
        return -1;
    }
    static int FailLink(const char*, const char*) {
        ++LinkCalls;
        errno = LinkError;
        return -1;
    }
};

// A folder seen through bindfs (FUSE), a real file system that refuses renameat2's
// RENAME_NOREPLACE with EINVAL as NFS, sshfs and ntfs-3g do; unmounted when it goes. Mounted is
// false where FUSE cannot be mounted.
struct BindfsMount {
    QTemporaryDir Dir;
    const std::string Source = Dir.path().toStdString() + "/source";
    const std::string Path = Dir.path().toStdString() + "/mounted";
    bool Mounted = false;
    BindfsMount() {
        fs::create_directories(Source);
        fs::create_directories(Path);
        Mounted = std::system(("bindfs '" + Source + "' '" + Path + "' 2>/dev/null").c_str()) == 0;
    }
    ~BindfsMount() {
        if (Mounted && std::system(("fusermount -u '" + Path + "' 2>/dev/null").c_str()) != 0)
            std::system(("umount -l '" + Path + "'").c_str());
    }
};

// Files left below a folder whose names show an unfinished write.
int Leftovers(const std::string& folder) {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().filename().string().rfind(".kivo-save-", 0) == 0) ++n;
    return n;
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
        // Every format the editor opens, in any case.
        QTest::newRow("photo.jpeg") << "photo.jpeg" << true;
        QTest::newRow("scan.TIFF") << "scan.TIFF" << true;
        QTest::newRow("anim.gif") << "anim.gif" << true;
        QTest::newRow("shot.PNG") << "shot.PNG" << true;
        QTest::newRow("phone.HEIC") << "phone.HEIC" << true;
        QTest::newRow("web.webp") << "web.webp" << true;
        QTest::newRow("camera.NEF") << "camera.NEF" << true;
        QTest::newRow("camera.dng") << "camera.dng" << true;
        QTest::newRow("notes.txt") << "notes.txt" << false;
        QTest::newRow("no extension") << "jpg" << false;
        QTest::newRow("jpg before another extension") << "a.jpg.txt" << false;
    }
    void pictureExtensions() {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QCOMPARE(IsBatchPictureFile(name.toStdString()), listed);
    }

    // A folder's pictures in file-manager order (case ignored, numbers by value, names that are
    // not UTF-8 included), then each sub-folder's in the same order; files are made in an order
    // that is neither this one nor its reverse.
    void collectInNameOrder() {
        RawNamesDir dir;
        const std::string root = dir.Path;
        for (const char* name : {"IMG_10.jpg", "b.jpg", "sub2/f.jpeg", "img_9.JPG", "A.BMP",
                                 "sub/deeper/d.PCX", "z.png", "IMG_0001.jpg", ".hidden.jpg",
                                 "sub/c.tif", "e.Jpg", "x\xff.jpg", "IMG_2.jpg"})
            Save(root + "/" + name, 20, 20, RGBColor(1, 2, 3), FILE_BMP);
        std::ofstream(root + "/notes.txt").close();
        fs::create_directories(root + "/folder.jpg");  // a folder named like a picture
        const std::vector<std::string> top = {
            ".hidden.jpg", "A.BMP",     "b.jpg",      "e.Jpg",     "IMG_0001.jpg",
            "IMG_2.jpg",   "img_9.JPG", "IMG_10.jpg", "x\xff.jpg", "z.png"};
        for (bool sub : {false, true}) {
            std::vector<std::string> expected;
            for (const std::string& name : top) expected.push_back(root + "/" + name);
            if (sub)
                for (const char* name : {"sub/c.tif", "sub/deeper/d.PCX", "sub2/f.jpeg"})
                    expected.push_back(root + "/" + name);
            QCOMPARE(CollectFolderFiles(root, sub), expected);
            QCOMPARE(CollectFolderFiles(root + "/", sub), expected);
        }
        QVERIFY(CollectFolderFiles("", true).empty());
    }

    // Output names come from the list alone: the first picture to want a name gets it, a later
    // one the first numbered name no picture wants plainly ("zz/a (2).jpg" keeps its own name
    // though it comes last), and a picture already in the output folder keeps its name and
    // takes none from the others.
    void outputNamesComeFromTheList() {
        const std::string out = "/p/KIVO RESIZE IMAGES/";
        const std::vector<std::string> files = {"/p/a.jpg", "/p/KIVO RESIZE IMAGES/a (2).jpg",
                                                "/p/sub/a.jpg", "/p/sub/b.png", "/p/x/a.jpg",
                                                "/p/zz/a (2).jpg"};
        QCOMPARE(PlanOutputNames(files, BatchOperation::Resize, ConvertTarget::JPG, out),
                 (std::vector<std::string>{out + "a.jpg", out + "a (2).jpg", out + "a (3).jpg",
                                           out + "b.png", out + "a (4).jpg", out + "a (2).jpg"}));
        const std::string cout = "/p/KIVO COMPRESS IMAGES/";
        QCOMPARE(PlanOutputNames({"/p/a.bmp", "/p/a.jpg", "/p/a (2).tif"}, BatchOperation::Convert,
                                 ConvertTarget::GIF, cout),
                 (std::vector<std::string>{cout + "a.GIF", cout + "a (3).GIF", cout + "a (2).GIF"}));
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

    // Outputs go flat into one folder: the later picture of a name gets the next free name, and
    // a picture of 9 pixels keeps its width at any percentage.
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
        std::vector<std::string> outputs;
        BatchResult r =
            Run(files, s, [&](const BatchItem& item) { outputs.push_back(item.Output); });
        QCOMPARE(r.Handled, 4);
        QCOMPARE(r.Written, 4);
        QVERIFY(r.Failures.empty());
        QCOMPARE(outputs, (std::vector<std::string>{out + "a.jpg", out + "narrow.BMP",
                                                    out + "t.tif", out + "a (2).jpg"}));
        FileInfo a = Info(out + "a.jpg");
        QCOMPARE(a.Format, int(FILE_JPEG));
        QCOMPARE(a.Width, 40);
        QCOMPARE(a.Height, 20);
        FileInfo a2 = Info(out + "a (2).jpg");
        QCOMPARE(a2.Width, 60);
        QCOMPARE(a2.Height, 12);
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
        QCOMPARE(int(again.size()), 8);
        r = Run(again, s);
        QCOMPARE(r.Handled, 8);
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

    // a.bmp, a.jpg and a.tif give a.JPG, a (2).JPG and a (3).JPG in list order, each picture's
    // own; the next run replaces the same three (an earlier run's outputs are replaced, no fourth
    // name); GIF is 8 bits and an 8-bit picture goes to JPEG at 24.
    void convertNamesAndOverwrites() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.bmp", 40, 30, RGBColor(220, 30, 30), FILE_BMP);
        Save(root + "/a.jpg", 40, 30, RGBColor(30, 30, 220), FILE_JPEG);
        Save(root + "/a.tif", 40, 30, RGBColor(30, 220, 30), FILE_TIF);
        BitmapHandle grey = Picture(16, 16, RGBColor(128, 128, 128), 8);
        QCOMPARE(L_SaveBitmap(root + "/g.pcx", &grey, FILE_PCX, 8), SUCCESS);
        const std::string out = OutputFolderFor(root, CompressFolderName);
        fs::create_directories(out);
        Save(out + "g.JPG", 5, 5, RGBColor(0, 0, 0), FILE_JPEG);  // an old output

        const std::vector<std::string> files = CollectFolderFiles(root, false);
        QCOMPARE(int(files.size()), 4);
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        s.Quality = 2;
        for (int run = 0; run < 2; ++run) {
            std::vector<std::string> outputs;
            BatchResult r =
                Run(files, s, [&](const BatchItem& item) { outputs.push_back(item.Output); });
            QCOMPARE(r.Written, 4);
            QVERIFY(r.Failures.empty());
            QCOMPARE(outputs, (std::vector<std::string>{out + "a.JPG", out + "a (2).JPG",
                                                        out + "a (3).JPG", out + "g.JPG"}));
            QVERIFY(Near(CentreColour(out + "a.JPG"), RGBColor(220, 30, 30)));
            QVERIFY(Near(CentreColour(out + "a (2).JPG"), RGBColor(30, 30, 220)));
            QVERIFY(Near(CentreColour(out + "a (3).JPG"), RGBColor(30, 220, 30)));
            QCOMPARE(int(std::distance(fs::directory_iterator(out), fs::directory_iterator())), 4);
        }
        FileInfo g = Info(out + "g.JPG");
        QCOMPARE(g.Width, 16);
        QCOMPARE(g.BitsPerPixel, 24);

        s.Target = ConvertTarget::GIF;
        QCOMPARE(Run(files, s).Written, 4);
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
                L_PutPixelColor(
                    &photo, x, y,
                    RGBColor(uint8_t(x * 2 + y), uint8_t(255 - y * 3), uint8_t((x * y) % 251)));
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
            // Into the output folder, so that the next run's list stays the same.
            const std::string decode =
                "dwebp -quiet '" + out + "photo.WEBP' -ppm -o '" + out + "peer.ppm'";
            QCOMPARE(std::system(decode.c_str()), 0);
            QVERIFY(fs::file_size(out + "peer.ppm") > 96 * 64 * 3);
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
        QCOMPARE(int(outputs[0].size()), 12);  // p0..p4 .JPG, later pictures numbered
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
        QCOMPARE(BatchReasonKo(r.Failures[2].Reason), std::string("파일이 없습니다"));
        for (const auto& f : r.Failures) QVERIFY(bool(f.Reason));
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
        if (geteuid() == 0) {
            QCOMPARE(BatchReasonKo(r.Refused), "같은 이름의 파일이 있어 결과 폴더를 만들 수 없습니다: " + root +
                                    "/" + CompressFolderName);
            QCOMPARE(r.Handled, 0);
        } else {
            QCOMPARE(int(r.Failures.size()), 2);
            for (const auto& f : r.Failures)
                QCOMPARE(BatchReasonKo(f.Reason), std::string("파일을 쓸 수 없습니다 (권한이 없습니다)"));
        }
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
    // An output folder that is the source folder under another name (a link to ".", a link by
    // its full path, the path spelled with "/./"): the run is refused before anything is read,
    // and no original changes, for resize and convert alike.
    void outputFolderThatIsTheSourceFolder_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("convert");
        for (bool convert : {true, false})
            for (const char* how : {"link to .", "link by full path", "spelled with /./"})
                QTest::newRow(
                    qPrintable(QString("%1, %2").arg(convert ? "convert" : "resize", how)))
                    << QString(how) << convert;
    }
    void outputFolderThatIsTheSourceFolder() {
        QFETCH(QString, how);
        QFETCH(bool, convert);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/sl";
        Save(root + "/a.JPG", 64, 48, RGBColor(200, 100, 50), FILE_JPEG);
        Save(root + "/b.bmp", 64, 48, RGBColor(50, 100, 200), FILE_BMP);
        Save(root + "/c.jpg", 64, 48, RGBColor(50, 200, 100), FILE_JPEG);
        const char* name = convert ? CompressFolderName : ResizeFolderName;
        std::string out = OutputFolderFor(root, name);
        if (how == "link to .")
            fs::create_directory_symlink(".", root + "/" + name);
        else if (how == "link by full path")
            fs::create_directory_symlink(root, root + "/" + name);
        else
            out = root + "/./";
        const auto before = Snapshot(root);
        BatchSettings s;
        s.Operation = convert ? BatchOperation::Convert : BatchOperation::Resize;
        s.OutputFolder = out;
        s.PercentIndex = 12;
        const BatchResult r = Run(CollectFolderFiles(root, false), s);
        QVERIFY2(BatchReasonKo(r.Refused).find("원본 사진이 있는 폴더와 같은 곳") != std::string::npos,
                 BatchReasonKo(r.Refused).c_str());
        QCOMPARE(r.Handled, 0);
        QCOMPARE(r.Written, 0);
        QCOMPARE(Snapshot(root), before);
    }

    // An output name in the output folder that is a link to an original (to the file, or another
    // name of it) is not written: the picture is listed, the others are written.
    void convertKeepsAnOriginalLinkedIntoTheOutputFolder() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.JPG", 40, 30, RGBColor(200, 100, 50), FILE_JPEG);
        Save(root + "/b.bmp", 40, 30, RGBColor(50, 100, 200), FILE_BMP);
        const std::string out = OutputFolderFor(root, CompressFolderName);
        fs::create_directories(out);
        fs::create_symlink(root + "/a.JPG", out + "b.JPG");
        const QByteArray original = Hash(root + "/a.JPG");
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        const BatchResult r = Run({root + "/a.JPG", root + "/b.bmp"}, s);
        QCOMPARE(r.Written, 1);
        QCOMPARE(int(r.Failures.size()), 1);
        QCOMPARE(r.Failures[0].Path, root + "/b.bmp");
        QCOMPARE(BatchReasonKo(r.Failures[0].Reason), std::string("원본 사진을 덮어쓰게 되어 건너뜁니다"));
        QCOMPARE(Hash(root + "/a.JPG"), original);
        QCOMPARE(Hash(out + "b.JPG"), original);
    }

    // Earlier outputs as the user left them: a read-only one is listed with its reason and stays
    // as it was, one behind a link is written where the link points (the link stays), and one
    // with permission bits of its own keeps them.
    void convertHonoursEarlierOutputs() {
        QTemporaryDir dir, elsewhere;
        const std::string root = dir.path().toStdString();
        const std::string away = elsewhere.path().toStdString();
        for (const char* name : {"/a.bmp", "/b.bmp", "/c.bmp"})
            Save(root + name, 40, 30, RGBColor(200, 100, 50), FILE_BMP);
        const std::string out = OutputFolderFor(root, CompressFolderName);
        Save(out + "a.JPG", 7, 7, RGBColor(1, 1, 1), FILE_JPEG);
        QCOMPARE(::chmod((out + "a.JPG").c_str(), 0444), 0);
        const QByteArray readOnly = Hash(out + "a.JPG");
        Save(away + "/b.JPG", 7, 7, RGBColor(1, 1, 1), FILE_JPEG);
        fs::create_symlink(away + "/b.JPG", out + "b.JPG");
        Save(out + "c.JPG", 7, 7, RGBColor(1, 1, 1), FILE_JPEG);
        QCOMPARE(::chmod((out + "c.JPG").c_str(), 0640), 0);
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        const BatchResult r = Run({root + "/a.bmp", root + "/b.bmp", root + "/c.bmp"}, s);
        QCOMPARE(r.Written, 2);
        QCOMPARE(int(r.Failures.size()), 1);
        QCOMPARE(r.Failures[0].Path, root + "/a.bmp");
        QCOMPARE(BatchReasonKo(r.Failures[0].Reason), std::string("파일을 쓸 수 없습니다 (읽기 전용 파일입니다)"));
        QCOMPARE(Hash(out + "a.JPG"), readOnly);
        QCOMPARE(int(fs::status(out + "a.JPG").permissions()), 0444);
        QVERIFY(fs::is_symlink(out + "b.JPG"));
        QCOMPARE(Info(away + "/b.JPG").Width, 40);
        QCOMPARE(Info(out + "c.JPG").Width, 40);
        QCOMPARE(int(fs::status(out + "c.JPG").permissions()), 0640);
        QCOMPARE(Leftovers(root), 0);
        QCOMPARE(Leftovers(away), 0);
    }

    // File systems without RENAME_NOREPLACE (NFS, sshfs, ntfs-3g, gvfs), and those without hard
    // links either (FAT, gvfs): resize writes every picture, keeps every file that existed and
    // numbers colliding outputs; rename moves every picture and keeps a taken name; nothing
    // unfinished is left.
    void filesystemsWithoutNoReplaceRename_data() {
        QTest::addColumn<int>("renameError");
        QTest::addColumn<int>("linkError");
        QTest::newRow("EINVAL, hard links work") << int(EINVAL) << 0;
        QTest::newRow("ENOSYS, hard links work") << int(ENOSYS) << 0;
        QTest::newRow("EINVAL, no hard links (EPERM)") << int(EINVAL) << int(EPERM);
        QTest::newRow("EINVAL, no hard links (ENOTSUP)") << int(EINVAL) << int(ENOTSUP);
    }
    void filesystemsWithoutNoReplaceRename() {
        QFETCH(int, renameError);
        QFETCH(int, linkError);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.jpg", 200, 100, RGBColor(200, 40, 40), FILE_JPEG);
        Save(root + "/sub/a.jpg", 300, 100, RGBColor(40, 200, 40), FILE_JPEG);
        Save(root + "/b.png", 100, 50, RGBColor(40, 40, 200), FILE_PNG);
        Save(root + "/kept.bmp", 100, 50, RGBColor(40, 40, 40), FILE_BMP);
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        Save(out + "kept.bmp", 7, 7, RGBColor(1, 1, 1), FILE_BMP);  // an earlier run's output
        const QByteArray kept = Hash(out + "kept.bmp");
        MissingCalls::RenameCalls = MissingCalls::LinkCalls = 0;
        {
            MissingCalls missing(renameError, linkError);
            BatchSettings s;
            s.OutputFolder = out;
            s.PercentIndex = 9;  // 50 %
            const BatchResult r = Run(CollectFolderFiles(root, true), s);
            QCOMPARE(r.Handled, 5);  // the earlier output is listed too, and kept
            QCOMPARE(r.Written, 3);
            QVERIFY(r.Failures.empty());
            QCOMPARE(Info(out + "a.jpg").Width, 100);
            QCOMPARE(Info(out + "a (2).jpg").Width, 150);
            QCOMPARE(Info(out + "b.png").Format, int(FILE_PNG));
            QCOMPARE(Hash(out + "kept.bmp"), kept);
            QVERIFY(MissingCalls::RenameCalls >= 3);
            QCOMPARE(MissingCalls::LinkCalls, linkError ? MissingCalls::RenameCalls : 0);

            s.Operation = BatchOperation::Rename;
            s.BaseName = "K";
            Save(root + "/K_0000001.png", 5, 5, RGBColor(9, 9, 9), FILE_PNG);  // taken
            const QByteArray taken = Hash(root + "/K_0000001.png");
            const std::vector<std::string> top = {root + "/a.jpg", root + "/b.png",
                                                  root + "/kept.bmp"};
            const BatchResult renamed = Run(top, s);
            QCOMPARE(renamed.Written, 2);
            QCOMPARE(int(renamed.Failures.size()), 1);
            QCOMPARE(BatchReasonKo(renamed.Failures[0].Reason), std::string("같은 이름의 파일이 이미 있습니다"));
            QVERIFY(fs::exists(root + "/K_0000000.jpg"));
            QVERIFY(fs::exists(root + "/b.png"));
            QCOMPARE(Hash(root + "/K_0000001.png"), taken);
            QVERIFY(fs::exists(root + "/K_0000002.bmp"));
            QVERIFY(!fs::exists(root + "/kept.bmp"));
        }
        QCOMPARE(Leftovers(root), 0);
    }

    // The same on a real file system without RENAME_NOREPLACE (bindfs): every picture is written
    // and renamed, a taken name is kept, nothing unfinished is left.
    void fileSystemWithoutNoReplaceRename() {
        BindfsMount mount;
        if (!mount.Mounted) QSKIP("bindfs cannot mount here (no FUSE)");
        const std::string root = mount.Path;
        std::ofstream(root + "/probe").put('x');
        QCOMPARE(::renameat2(AT_FDCWD, (root + "/probe").c_str(), AT_FDCWD,
                             (root + "/probe2").c_str(), RENAME_NOREPLACE),
                 -1);
        QCOMPARE(errno, EINVAL);  // the file system this test stands for
        fs::remove(root + "/probe");
        Save(root + "/a.jpg", 200, 100, RGBColor(200, 40, 40), FILE_JPEG);
        Save(root + "/sub/a.jpg", 300, 100, RGBColor(40, 200, 40), FILE_JPEG);
        Save(root + "/b.png", 100, 50, RGBColor(40, 40, 200), FILE_PNG);
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        Save(out + "b.png", 7, 7, RGBColor(1, 1, 1), FILE_PNG);  // an earlier run's output
        const QByteArray kept = Hash(out + "b.png");
        BatchSettings s;
        s.OutputFolder = out;
        s.PercentIndex = 9;  // 50 %
        const BatchResult r = Run(CollectFolderFiles(root, true), s);
        QVERIFY(r.Failures.empty());
        QCOMPARE(r.Written, 2);
        QCOMPARE(Info(out + "a.jpg").Width, 100);
        QCOMPARE(Info(out + "a (2).jpg").Width, 150);
        QCOMPARE(Hash(out + "b.png"), kept);

        Save(root + "/K_0000001.png", 5, 5, RGBColor(9, 9, 9), FILE_PNG);
        const QByteArray taken = Hash(root + "/K_0000001.png");
        s.Operation = BatchOperation::Rename;
        s.BaseName = "K";
        const BatchResult renamed = Run({root + "/a.jpg", root + "/b.png"}, s);
        QCOMPARE(renamed.Written, 1);
        QCOMPARE(int(renamed.Failures.size()), 1);
        QVERIFY(fs::exists(root + "/K_0000000.jpg"));
        QVERIFY(fs::exists(root + "/b.png"));
        QCOMPARE(Hash(root + "/K_0000001.png"), taken);
        QCOMPARE(Leftovers(root), 0);
    }

    // The fallbacks themselves on real files: a new file is complete, a taken name is kept as it
    // was (EEXIST), and a folder that cannot be written gives its reason.
    void noReplaceFallbacksOnRealFiles() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        const std::vector<uint8_t> bytes(100000, 0x5A);
        for (int linkError : {0, EPERM}) {
            MissingCalls missing(EINVAL, linkError);
            const std::string path = root + "/new" + std::to_string(linkError);
            QCOMPARE(WriteNewFile(path, bytes), 0);
            QCOMPARE(fs::file_size(path), uintmax_t(bytes.size()));
            const QByteArray written = Hash(path);
            QCOMPARE(WriteNewFile(path, std::vector<uint8_t>(10, 1)), EEXIST);
            QCOMPARE(Hash(path), written);

            std::ofstream(root + "/from").put('x');
            QCOMPARE(MoveNoReplace(root + "/from", path), EEXIST);
            QVERIFY(fs::exists(root + "/from"));
            QCOMPARE(Hash(path), written);
            QCOMPARE(MoveNoReplace(root + "/from", path + ".moved"), 0);
            QVERIFY(!fs::exists(root + "/from"));
            QCOMPARE(fs::file_size(path + ".moved"), uintmax_t(1));
            QCOMPARE(WriteNewFile(root + "/missing/x", bytes), ENOENT);
        }
        QCOMPARE(Leftovers(root), 0);
    }

    // A base name that is not a plain file name is refused before anything moves; a plain one,
    // Korean or with dots inside, is taken.
    void renameBaseNames_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("refused");
        QTest::newRow("parent folder") << "../out" << true;
        QTest::newRow("sub-folder") << "sub/x" << true;
        QTest::newRow("missing folder") << "nowhere/x" << true;
        QTest::newRow("absolute") << "/tmp/x" << true;
        QTest::newRow("..") << ".." << true;
        QTest::newRow(".") << "." << true;
        QTest::newRow("new line") << "a\nb" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("Korean") << "제주여행" << false;
        QTest::newRow("dots inside") << "trip..2024" << false;
    }
    void renameBaseNames() {
        QFETCH(QString, base);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/photos";
        Save(root + "/a.jpg", 10, 10, RGBColor(1, 1, 1), FILE_JPEG);
        Save(root + "/b.jpg", 10, 10, RGBColor(2, 2, 2), FILE_JPEG);
        fs::create_directories(root + "/sub");
        const auto before = Snapshot(dir.path().toStdString());
        BatchSettings s;
        s.Operation = BatchOperation::Rename;
        s.BaseName = base.toStdString();
        const BatchResult r = Run(CollectFolderFiles(root, false), s);
        QCOMPARE(!RenameBaseNameProblem(s.BaseName), !refused);
        if (refused) {
            QVERIFY(r.Refused == RenameBaseNameProblem(s.BaseName));
            QCOMPARE(r.Handled, 0);
            QCOMPARE(Snapshot(dir.path().toStdString()), before);
        } else {
            QVERIFY(!r.Refused);
            QCOMPARE(r.Written, 2);
            QVERIFY(fs::exists(root + "/" + s.BaseName + "_0000001.jpg"));
        }
    }

    // An output folder that cannot be made refuses the run with the reason, once.
    void outputFolderThatCannotBeMade_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file in its place")
            << "file"
            << "같은 이름의 파일이 있어 결과 폴더를 만들 수 없습니다: ";
        QTest::newRow("its parent missing") << "missing"
                                            << "결과 폴더를 만들 수 없습니다 (폴더가 없습니다): ";
        if (geteuid() != 0)
            QTest::newRow("a read-only source folder")
                << "read-only"
                << "결과 폴더를 만들 수 없습니다 (권한이 없습니다): ";
    }
    void outputFolderThatCannotBeMade() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        Save(root + "/a.jpg", 30, 20, RGBColor(1, 1, 1), FILE_JPEG);
        std::string out = OutputFolderFor(root, ResizeFolderName);
        if (how == "file") std::ofstream(root + "/" + ResizeFolderName).close();
        if (how == "missing") out = root + "/gone/" + ResizeFolderName + "/";
        if (how == "read-only") ::chmod(root.c_str(), 0555);
        const auto before = Snapshot(root);
        BatchSettings s;
        s.OutputFolder = out;
        const BatchResult r = Run(CollectFolderFiles(root, false), s);
        ::chmod(root.c_str(), 0755);
        QCOMPARE(QString::fromStdString(BatchReasonKo(r.Refused)),
                 reason + QString::fromStdString(out.substr(0, out.size() - 1)));
        QCOMPARE(r.Handled, 0);
        QVERIFY(r.Failures.empty());
        QCOMPARE(Snapshot(root), before);
    }

    // The output folder removed during a run: the pictures after it are listed with that reason,
    // not as missing pictures or with the system's English words.
    void outputFolderRemovedDuringTheRun() {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString();
        for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"})
            Save(root + name, 60, 40, RGBColor(90, 90, 90), FILE_JPEG);
        const std::string out = OutputFolderFor(root, CompressFolderName);
        BatchSettings s;
        s.Operation = BatchOperation::Convert;
        s.OutputFolder = out;
        s.Threads = 1;
        const BatchResult r = Run(CollectFolderFiles(root, false), s, [&](const BatchItem& item) {
            if (item.Index == 0) fs::remove_all(out);
        });
        QCOMPARE(r.Written, 1);
        QCOMPARE(int(r.Failures.size()), 2);
        for (const auto& f : r.Failures) QCOMPARE(BatchReasonKo(f.Reason), std::string("결과 폴더가 없습니다"));
    }

    // Pictures of every format the editor opens, in any case: resize keeps each one's format,
    // a HEIC or a camera's DNG (which the library reads but does not write) becomes a JPEG
    // beside them; names that
    // are not UTF-8 go through as they are.
    void everyFormatAndRawNames() {
        RawNamesDir dir;
        const std::string root = dir.Path;
        Save(root + "/a.jpeg", 80, 40, RGBColor(200, 40, 40), FILE_JPEG);
        Save(root + "/b.PNG", 80, 40, RGBColor(40, 200, 40), FILE_PNG);
        Save(root + "/c.tiff", 80, 40, RGBColor(40, 40, 200), FILE_TIF);
        Save(root + "/d.WebP", 80, 40, RGBColor(200, 200, 40), FILE_WEBP);
        Save(root + "/e\xff\xfe.jpg", 80, 40, RGBColor(40, 200, 200), FILE_JPEG);
        Save(root + "/src.png", 80, 40, RGBColor(200, 40, 200), FILE_PNG);
        QCOMPARE(std::system(("heif-enc -q 80 '" + root + "/src.png' -o '" + root +
                              "/f.HEIC' >/dev/null 2>&1")
                                 .c_str()),
                 0);
        fs::remove(root + "/src.png");
        BitmapHandle scene;
        L_CreateBitmap(&scene, 1, 80, 40, 24);
        L_FillBitmap(&scene, RGBColor(120, 120, 40));
        QVERIFY(kivo::test::WriteDng(scene, root + "/g.DNG", kivo::test::DngOptions{}));
        std::ofstream(root + "/notes.txt").close();
        const std::vector<std::string> files = CollectFolderFiles(root, false);
        QCOMPARE(int(files.size()), 7);
        const std::string out = OutputFolderFor(root, ResizeFolderName);
        BatchSettings s;
        s.OutputFolder = out;
        s.PercentIndex = 9;  // 50 %
        const BatchResult r = Run(files, s);
        QVERIFY(r.Failures.empty());
        QCOMPARE(r.Written, 7);
        const std::map<std::string, int> expected = {
            {"a.jpeg", FILE_JPEG}, {"b.PNG", FILE_PNG},          {"c.tiff", FILE_TIF},
            {"d.WebP", FILE_WEBP}, {"e\xff\xfe.jpg", FILE_JPEG}, {"f.jpg", FILE_JPEG},
            {"g.jpg", FILE_JPEG}};
        for (const auto& [name, format] : expected) {
            const FileInfo info = Info(out + name);
            QVERIFY2(info.Format == format, name.c_str());
            QCOMPARE(info.Width, 40);
        }

        BatchSettings rename;
        rename.Operation = BatchOperation::Rename;
        rename.BaseName = "x";
        QCOMPARE(Run({root + "/e\xff\xfe.jpg"}, rename).Written, 1);
        QVERIFY(fs::exists(root + "/x_0000000.jpg"));
    }
};

QTEST_GUILESS_MAIN(BatchRunTest)
#include "BatchRunTest.moc"
