// The zip dialog and its archive writer. Archives are checked by the real unzip and zipinfo:
// integrity, stored versus deflated entries per suffix, bare names in a file zip, relative
// paths with folder entries in a folder zip, update in place, and a run that cannot read a file
// leaving no archive (and an earlier one untouched).

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "FrmAddToZip.h"
#include "ZipArchive.h"
#include "support/EditorFixture.h"
#include "support/RawNamesDir.h"

namespace {

struct ToolRun {
    int Exit = -1;
    QString Output;
};

ToolRun Tool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

QByteArray Bytes(int size, char seed) {
    QByteArray data;
    data.reserve(size);
    for (int i = 0; i < size; ++i) data.append(char(seed + (i / 7) % 13));  // compressible
    return data;
}

void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// zipinfo's lines "name → method" ("stor", "defX" for deflate at level 9).
std::map<QString, QString> Methods(const QString& archive) {
    std::map<QString, QString> methods;
    const ToolRun run = Tool("zipinfo", {archive});
    for (const QString& line : run.Output.split('\n')) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() >= 9 && (f[0].startsWith('-') || f[0].startsWith('d') || f[0].startsWith('l')))
            methods[f.mid(8).join(' ')] = f[5];
    }
    return methods;
}

QByteArray Extract(const QString& archive, const QString& name) {
    QProcess p;
    p.start("unzip", {"-p", archive, name});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// zipinfo's first column per name ("-rw-r--r--", "lrwxrwxrwx", ...).
std::map<QString, QString> Modes(const QString& archive) {
    std::map<QString, QString> modes;
    for (const QString& line : Tool("zipinfo", {archive}).Output.split('\n')) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() >= 9 && QString("-dl").contains(f[0].left(1))) modes[f.mid(8).join(' ')] = f[0];
    }
    return modes;
}

// The names in a folder as the file system's bytes (QDir would show a name that is not UTF-8
// with a replacement character).
std::set<QByteArray> RawNames(const QByteArray& folder) {
    std::set<QByteArray> names;
    if (DIR* d = opendir(folder.constData())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

void WriteRaw(const QByteArray& path, const QByteArray& data) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
    ::close(fd);
}

QByteArray ReadRaw(const QByteArray& path) {
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) return data;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, n);
    ::close(fd);
    return data;
}

// Each entry's name bytes and whether it carries the UTF-8 mark, read by Python's zipfile.
std::map<QByteArray, bool> NameMarks(const QString& archive) {
    const char* script =
        "import sys, zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    utf8 = bool(i.flag_bits & 0x800)\n"
        "    raw = i.filename.encode('utf-8' if utf8 else 'cp437')\n"
        "    print(int(utf8), raw.hex())\n";
    std::map<QByteArray, bool> marks;
    for (const QString& line : Tool("python3", {"-c", script, archive}).Output.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        if (f.size() == 2) marks[QByteArray::fromHex(f[1].toLatin1())] = f[0] == "1";
    }
    return marks;
}

// Unpacks with the real unzip into a new folder "out" beside the archive.
QString Unpack(const QString& archive) {
    const QString out = QFileInfo(archive).absolutePath() + "/out";
    QDir(out).removeRecursively();
    QProcess p;
    p.start("unzip", {"-q", archive, "-d", out});
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? out : QString();
}

}  // namespace

class AddToZipTest : public QObject {
    Q_OBJECT

private slots:
    void archiveNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("archive");
        QTest::newRow("no suffix") << "/tmp/x/photos" << "/tmp/x/photos.ZIP";
        QTest::newRow("lower zip") << "/tmp/x/photos.zip" << "/tmp/x/photos.zip";
        QTest::newRow("mixed zip") << "/tmp/x/photos.Zip" << "/tmp/x/photos.Zip";
        QTest::newRow("other suffix") << "/tmp/x/photos.jpg" << "/tmp/x/photos.jpg.ZIP";
        QTest::newRow("zip in folder only") << "/tmp/a.zip/photos" << "/tmp/a.zip/photos.ZIP";
    }
    void archiveNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, archive);
        QCOMPARE(ZipArchivePath(chosen), archive);
    }

    void folderArchiveBesideFolder() {
        QCOMPARE(FolderArchivePath("/home/u/Photos/Trip"), QString("/home/u/Photos/Trip.ZIP"));
        QCOMPARE(FolderArchivePath("/home/u/Photos/Trip/"), QString("/home/u/Photos/Trip.ZIP"));
    }

    void fileZipStoresPackedFormatsAndKeepsBareNames() {
        QTemporaryDir dir;
        const QString a = dir.filePath("one/photo.jpg"), b = dir.filePath("two/photo.jpg");
        const QString png = dir.filePath("one/pic.PNG"), gif = dir.filePath("one/anim.gif");
        const QString bmp = dir.filePath("one/plain.bmp");
        WriteFile(a, Bytes(50000, 'a'));
        WriteFile(b, Bytes(30000, 'k'));
        WriteFile(png, Bytes(20000, 'p'));
        WriteFile(gif, Bytes(10000, 'g'));
        WriteFile(bmp, Bytes(40000, 'b'));
        const QString archive = dir.filePath("out.zip");
        int64_t total = -1, done = 0;
        QStringList announced;
        TZipEvents events;
        events.TotalSize = [&](int64_t n) { total = n; };
        events.NewFile = [&](const QString& n) { announced << n; };
        events.Update = [&](int64_t n) { done += n; };
        const TZipResult r =
            WriteZipArchive(archive, FileListEntries({a, png, gif, b, bmp}), {}, events);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Written, 5);
        QCOMPARE(total, int64_t(150000));
        QCOMPARE(done, total);
        QCOMPARE(announced, QStringList({"photo.jpg", "pic.PNG", "anim.gif", "photo.jpg", "plain.bmp"}));

        QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
        const auto methods = Methods(archive);
        QCOMPARE(methods.size(), size_t(5));
        QCOMPARE(methods.at("photo.jpg"), QString("defX"));
        QCOMPARE(methods.at("photo (2).jpg"), QString("defX"));
        QCOMPARE(methods.at("plain.bmp"), QString("defX"));
        QCOMPARE(methods.at("pic.PNG"), QString("stor"));
        QCOMPARE(methods.at("anim.gif"), QString("stor"));
        QCOMPARE(Extract(archive, "photo.jpg"), ReadFile(a));
        QCOMPARE(Extract(archive, "photo (2).jpg"), ReadFile(b));
        QCOMPARE(FilesIn(dir.path()), QStringList({"out.zip"}));  // no temporary file left
    }

    void folderZipKeepsRelativePathsAndUpdatesInPlace() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Trip");
        WriteFile(folder + "/a.jpg", Bytes(8000, 'a'));
        WriteFile(folder + "/sub/b.png", Bytes(6000, 'b'));
        WriteFile(folder + "/sub/deep/c.bmp", Bytes(7000, 'c'));
        WriteFile(folder + "/.hidden", "secret");
        QDir().mkpath(folder + "/empty");
        const QString archive = FolderArchivePath(folder);
        TZipOptions update;
        update.Update = true;
        TZipResult r = WriteZipArchive(archive, FolderEntries(folder), update);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
        auto methods = Methods(archive);
        QStringList names;
        for (const auto& [name, method] : methods) names << name;
        QCOMPARE(names, QStringList({"a.jpg", "empty/", "sub/", "sub/b.png", "sub/deep/",
                                     "sub/deep/c.bmp"}));
        QCOMPARE(methods.at("sub/b.png"), QString("stor"));
        QCOMPARE(methods.at("sub/deep/c.bmp"), QString("defX"));

        // Update: a newer file replaces its entry, an unchanged one is left, a new one is added,
        // and an entry whose file has gone stays.
        {
            QFile newer(folder + "/a.jpg");
            QVERIFY(newer.open(QIODevice::WriteOnly));
            newer.write(Bytes(9000, 'z'));
            QVERIFY(newer.flush());
            QVERIFY(newer.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                      QFileDevice::FileModificationTime));
        }
        WriteFile(folder + "/new.gif", Bytes(100, 'n'));
        QVERIFY(QFile::remove(folder + "/sub/deep/c.bmp"));
        r = WriteZipArchive(archive, FolderEntries(folder), update);
        QVERIFY2(r.Ok, qPrintable(r.Error));
        QCOMPARE(r.Written, 2);
        QCOMPARE(r.Skipped, 1);
        QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
        QCOMPARE(Extract(archive, "a.jpg"), ReadFile(folder + "/a.jpg"));
        QCOMPARE(Extract(archive, "sub/deep/c.bmp"), Bytes(7000, 'c'));
        QVERIFY(Methods(archive).count("new.gif"));
    }

    void unreadableFileLeavesNoArchive() {
        QTemporaryDir dir;
        const QString good = dir.filePath("good.jpg"), gone = dir.filePath("gone.jpg");
        WriteFile(good, Bytes(1000, 'g'));
        const QString archive = dir.filePath("out.ZIP");
        // A file removed after it was listed (root reads whatever the permissions say).
        TZipResult r = WriteZipArchive(archive, FileListEntries({good, gone}));
        QVERIFY(!r.Ok);
        QVERIFY(r.Error.contains("gone.jpg"));
        QCOMPARE(FilesIn(dir.path()), QStringList({"good.jpg"}));

        // An earlier archive at the target stays as it was.
        QVERIFY(WriteZipArchive(archive, FileListEntries({good})).Ok);
        const QByteArray before = ReadFile(archive);
        r = WriteZipArchive(archive, FileListEntries({good, gone}));
        QVERIFY(!r.Ok);
        QCOMPARE(ReadFile(archive), before);
        QCOMPARE(FilesIn(dir.path()), QStringList({"good.jpg", "out.ZIP"}));
    }

    // Links in a packed folder: one to a file or folder inside is stored as a link (unzip makes
    // the link again), one that leads out of the folder or to nothing is left out, and the
    // dialog says which; the outside file's contents never enter the archive.
    void folderZipStoresInsideLinksAndLeavesOutOthers() {
        kivo::platform::FakePlatform fakes;
        QTemporaryDir dir;
        const QString folder = dir.filePath("Trip");
        WriteFile(folder + "/a.jpg", Bytes(3000, 'a'));
        WriteFile(folder + "/sub/b.txt", Bytes(2000, 'b'));
        WriteFile(dir.filePath("secret.txt"), "the user's private notes");
        QDir().mkpath(dir.filePath("elsewhere"));
        struct Link {
            const char* Name;
            QString Target;
        };
        const Link links[] = {
            {"same.jpg", "a.jpg"},                          // inside, relative
            {"sub/up.jpg", folder + "/a.jpg"},              // inside, absolute: stored relative
            {"subdir", "sub"},                              // a folder inside
            {"notes.txt", dir.filePath("secret.txt")},      // outside, absolute
            {"sub/sneak.txt", "../../secret.txt"},          // outside, relative
            {"outdir", dir.filePath("elsewhere")},          // a folder outside
            {"dangling.jpg", "missing.jpg"},                // to nothing
        };
        for (const Link& l : links)
            QVERIFY(QFile::link(l.Target, folder + "/" + l.Name));

        TAddToZipForm form;
        fakes.Pickers.Folders.push_back(folder);
        form.btnFolderToZipClick();
        QVERIFY2(form.LastResult.Ok, qPrintable(form.LastResult.Error));
        QCOMPARE(fakes.Messages.Asked.back().Text,
                 QString("압축 완료\r\n\r\n폴더 밖을 가리키거나 대상이 없는 링크는 넣지 "
                         "않았습니다: dangling.jpg, notes.txt, outdir, sub/sneak.txt"));
        const QString archive = dir.filePath("Trip.ZIP");
        QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
        const auto modes = Modes(archive);
        QStringList names;
        for (const auto& [name, mode] : modes) names << name;
        QCOMPARE(names, QStringList({"a.jpg", "same.jpg", "sub/", "sub/b.txt", "sub/up.jpg", "subdir"}));
        for (const char* link : {"same.jpg", "sub/up.jpg", "subdir"})
            QVERIFY2(modes.at(link).startsWith('l'), link);
        QVERIFY(!ReadFile(archive).contains("private notes"));

        const QString out = Unpack(archive);
        QVERIFY(!out.isEmpty());
        QCOMPARE(QFileInfo(out + "/same.jpg").symLinkTarget(), QFileInfo(out + "/a.jpg").absoluteFilePath());
        QCOMPARE(QFile::symLinkTarget(out + "/sub/up.jpg"), QFileInfo(out + "/a.jpg").absoluteFilePath());
        QCOMPARE(ReadFile(out + "/sub/up.jpg"), Bytes(3000, 'a'));
        QVERIFY(QFileInfo(out + "/subdir").isSymLink());
        QCOMPARE(ReadFile(out + "/subdir/b.txt"), Bytes(2000, 'b'));
    }

    // "\" is a folder separator to unpackers on Windows: it becomes "_" in every name, a
    // changed name that meets another is made unique, and the dialog says so.
    void backslashInNamesIsReplaced() {
        kivo::platform::FakePlatform fakes;
        QTemporaryDir dir;
        const QString folder = dir.filePath("Trip");
        WriteFile(folder + "/a\\b.jpg", Bytes(1000, 'x'));
        WriteFile(folder + "/a_b.jpg", Bytes(1000, 'y'));
        WriteFile(folder + "/x\\y/z.txt", Bytes(500, 'z'));
        TAddToZipForm form;
        fakes.Pickers.Folders.push_back(folder);
        form.btnFolderToZipClick();
        QVERIFY2(form.LastResult.Ok, qPrintable(form.LastResult.Error));
        const QString archive = dir.filePath("Trip.ZIP");
        QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
        QStringList names;
        for (const auto& [name, method] : Methods(archive)) names << name;
        QCOMPARE(names, QStringList({"a_b (2).jpg", "a_b.jpg", "x_y/", "x_y/z.txt"}) );
        QCOMPARE(Extract(archive, "a_b.jpg"), Bytes(1000, 'y'));
        QCOMPARE(Extract(archive, "a_b (2).jpg"), Bytes(1000, 'x'));
        QVERIFY(fakes.Messages.Asked.back().Text.contains("이름의 \\ 를 _ 로 바꾸었습니다: a\\b.jpg → a_b (2).jpg"));

        // A file zip too.
        const QString single = dir.filePath("single.zip");
        QVERIFY(WriteZipArchive(single, FileListEntries({folder + "/a\\b.jpg"})).Ok);
        QCOMPARE(Extract(single, "a_b.jpg"), Bytes(1000, 'x'));
    }

    // Names that are not valid UTF-8 (made in another locale) are packed under their own bytes,
    // without the UTF-8 mark, and come back from unzip byte for byte; UTF-8 names keep the
    // mark. An update finds both again.
    void folderZipKeepsNamesThatAreNotUtf8() {
        kivo::platform::FakePlatform fakes;
        const kivo::test::RawNamesDir dir;
        const QString folder = dir.path() + "/Trip";
        QDir().mkpath(folder + "/sub");
        const QByteArray latin1 = "caf\xe9.jpg", euckr = "\xbb\xe7\xc1\xf8.png";  // café, 사진
        const QByteArray raw = QFile::encodeName(folder);
        WriteRaw(raw + "/" + latin1, Bytes(4000, 'l'));
        WriteRaw(raw + "/sub/" + euckr, Bytes(3000, 'k'));
        WriteRaw(raw + "/사진.jpg", Bytes(2000, 'u'));
        TAddToZipForm form;
        fakes.Pickers.Folders.push_back(folder);
        form.btnFolderToZipClick();
        QVERIFY2(form.LastResult.Ok, qPrintable(form.LastResult.Error));
        QCOMPARE(form.LastResult.Written, 3);
        QCOMPARE(fakes.Messages.Asked.back().Text, QString("압축 완료"));
        const QString archive = dir.path() + "/Trip.ZIP";
        QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
        // The UTF-8 mark (general purpose flag bit 11) only on the UTF-8 name, as Python's
        // zipfile reads the central directory.
        QCOMPARE(NameMarks(archive), (std::map<QByteArray, bool>{{latin1, false},
                                                                 {"sub/", false},
                                                                 {"sub/" + euckr, false},
                                                                 {"사진.jpg", true}}));

        const QString out = Unpack(archive);
        QVERIFY(!out.isEmpty());
        const QByteArray rawOut = QFile::encodeName(out);
        QCOMPARE(RawNames(rawOut), (std::set<QByteArray>{latin1, "sub", "사진.jpg"}));
        QCOMPARE(RawNames(rawOut + "/sub"), std::set<QByteArray>{euckr});
        QCOMPARE(ReadRaw(rawOut + "/" + latin1), Bytes(4000, 'l'));
        QCOMPARE(ReadRaw(rawOut + "/sub/" + euckr), Bytes(3000, 'k'));

        TZipOptions update;
        update.Update = true;
        const TZipResult again = WriteZipArchive(archive, FolderEntries(folder), update);
        QVERIFY2(again.Ok, qPrintable(again.Error));
        QCOMPARE(again.Written, 0);
        QCOMPARE(again.Skipped, 3);
    }

    // A file of the folder that is swapped for a link to an outside file between the listing and
    // the packing is not followed: the run ends with its name and writes nothing.
    void fileSwappedForALinkAfterListingIsNotFollowed() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Trip");
        WriteFile(folder + "/a.jpg", Bytes(1000, 'a'));
        WriteFile(dir.filePath("secret.txt"), "the user's private notes");
        const std::vector<TZipEntry> entries = FolderEntries(folder);
        QVERIFY(QFile::remove(folder + "/a.jpg"));
        QVERIFY(QFile::link(dir.filePath("secret.txt"), folder + "/a.jpg"));
        const TZipResult r = WriteZipArchive(FolderArchivePath(folder), entries);
        QVERIFY(!r.Ok);
        QVERIFY2(r.Error.contains("a.jpg"), qPrintable(r.Error));
        QVERIFY(!QFileInfo::exists(FolderArchivePath(folder)));
    }

    // A file dropped from the file manager whose name is not UTF-8 (percent-encoded in its URL)
    // is listed and packed under its own bytes.
    void droppedNameThatIsNotUtf8IsPacked() {
        kivo::platform::FakePlatform fakes;
        const kivo::test::RawNamesDir dir;
        const QByteArray name = "caf\xe9.jpg";
        const QByteArray raw = QFile::encodeName(dir.path()) + "/" + name;
        WriteRaw(raw, Bytes(3000, 'c'));
        TAddToZipForm form;
        form.show();
        QMimeData mime;
        mime.setUrls({QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"))});
        QWidget* target = form.ZipListView->viewport();
        QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(form.ZipFileList.size(), 1);
        QCOMPARE(form.ZipListView->topLevelItem(0)->text(1), QString("2 KB"));
        fakes.Pickers.SaveAnswers.push_back({true, dir.path() + "/dropped", 1});
        form.btnFileToZipClick();
        QVERIFY2(form.LastResult.Ok, qPrintable(form.LastResult.Error));
        const QString archive = dir.path() + "/dropped.ZIP";
        QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
        QCOMPARE(NameMarks(archive), (std::map<QByteArray, bool>{{name, false}}));
        const QString out = Unpack(archive);
        QVERIFY(!out.isEmpty());
        QCOMPARE(ReadRaw(QFile::encodeName(out) + "/" + name), Bytes(3000, 'c'));
    }

    // An update copies the entries it keeps without decompressing them: one whose data fails
    // its CRC is put in again from its file when the folder still has it, and otherwise the
    // update stops, names the entry and leaves the archive as it was.
    void updateChecksTheEntriesItKeeps_data() {
        QTest::addColumn<bool>("fileStillThere");
        QTest::newRow("file still there: entry replaced") << true;
        QTest::newRow("file gone: update refused") << false;
    }
    void updateChecksTheEntriesItKeeps() {
        QFETCH(bool, fileStillThere);
        kivo::platform::FakePlatform fakes;
        QTemporaryDir dir;
        const QString folder = dir.filePath("Trip");
        WriteFile(folder + "/keep.jpg", Bytes(5000, 'k'));
        const QByteArray marker = "0123456789ABCDEF-stored-picture-data";
        WriteFile(folder + "/photo.png", marker + Bytes(5000, 'p'));  // stored: bytes as they are
        const QString archive = FolderArchivePath(folder);
        QVERIFY(WriteZipArchive(archive, FolderEntries(folder)).Ok);
        // One byte of photo.png's data changed inside the archive.
        QByteArray packed = ReadFile(archive);
        const qsizetype at = packed.indexOf(marker);
        QVERIFY(at > 0);
        packed[at + 3] = 'X';
        WriteFile(archive, packed);
        QVERIFY(Tool("unzip", {"-t", archive}).Exit != 0);
        if (!fileStillThere) QVERIFY(QFile::remove(folder + "/photo.png"));

        // The dialog's update: "아니오", then no new name.
        TAddToZipForm form;
        fakes.Pickers.Folders.push_back(folder);
        fakes.Messages.Answers.push_back(kivo::platform::Answer::No);
        form.btnFolderToZipClick();
        const QString told = fakes.Messages.Asked.back().Text;
        if (fileStillThere) {
            QVERIFY2(form.LastResult.Ok, qPrintable(form.LastResult.Error));
            QCOMPARE(told, QString("압축 완료\r\n\r\n손상된 항목을 다시 넣었습니다: photo.png"));
            QCOMPARE(Tool("unzip", {"-t", archive}).Exit, 0);
            QCOMPARE(Extract(archive, "photo.png"), marker + Bytes(5000, 'p'));
        } else {
            QVERIFY(!form.LastResult.Ok);
            QCOMPARE(told, QString("압축하지 못했습니다.\r\n압축 화일 [Trip.ZIP] 의 항목이 손상되어 "
                                   "있습니다: photo.png\r\n덮어 씌워 새로 압축하세요."));
            QCOMPARE(ReadFile(archive), packed);
            QCOMPARE(FilesIn(dir.path()), QStringList({"Trip.ZIP"}));
        }
    }

    // The dialog, driven through its handlers with the platform's pickers and boxes scripted.
    void dropStopsAtTheFirstDuplicate() {
        kivo::platform::FakePlatform fakes;
        TAddToZipForm form;
        form.DropFileTargetDrop({"/p/b.jpg"});
        form.DropFileTargetDrop({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
        QCOMPARE(form.ZipFileList, QStringList({"/p/b.jpg", "/p/a.jpg"}));
        QCOMPARE(form.ZipListView->topLevelItemCount(), 2);
        QCOMPARE(fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(fakes.Messages.Asked[0].Text, QString("동일한 화일이 이미 추가되어 있습니다."));
        // Letter case makes another path.
        form.DropFileTargetDrop({"/p/B.jpg"});
        QCOMPARE(form.ZipFileList.size(), 3);
        // Removing the selected row removes its path.
        form.ZipListView->setCurrentItem(form.ZipListView->topLevelItem(0));
        form.btnSubFileClick();
        QCOMPARE(form.ZipFileList, QStringList({"/p/a.jpg", "/p/B.jpg"}));
        QCOMPARE(form.ZipListView->topLevelItem(0)->text(0), QString("a.jpg"));
    }

    void fileZipRunShowsProgressToTheEnd() {
        kivo::platform::FakePlatform fakes;
        QTemporaryDir dir;
        WriteFile(dir.filePath("x.jpg"), Bytes(300000, 'x'));
        WriteFile(dir.filePath("y.txt"), Bytes(200000, 'y'));
        TAddToZipForm form;
        fakes.Pickers.OpenAnswers.push_back({true, dir.filePath("x.jpg"), 1});
        form.btnAddFileClick();
        form.DropFileTargetDrop({dir.filePath("y.txt")});
        QCOMPARE(form.ZipListView->topLevelItem(0)->text(1), QString("292 KB"));
        int highest = 0;
        connect(form.FileProgressBar, &QProgressBar::valueChanged, this,
                [&](int v) { highest = std::max(highest, v); });
        fakes.Pickers.SaveAnswers.push_back({true, dir.filePath("pictures"), 1});
        form.btnFileToZipClick();
        QVERIFY2(form.LastResult.Ok, qPrintable(form.LastResult.Error));
        QCOMPARE(fakes.Pickers.SaveRequests.at(0).Title, QString("압축 화일 이름"));
        QCOMPARE(fakes.Pickers.SaveRequests.at(0).Filter, QString("Zip File|*.zip"));
        QCOMPARE(form.ExpectedTotal, int64_t(500000));
        QCOMPARE(form.DoneTotal, form.ExpectedTotal);
        QCOMPARE(highest, 10001);
        QCOMPARE(form.lblTotFileSize->text(), QString("전체 크기 : 0 MB"));
        QCOMPARE(form.lblProgress->text(), QString("2 개 파일"));
        QCOMPARE(fakes.Messages.Asked.back().Text, QString("압축 완료"));
        QCOMPARE(form.windowTitle(), QString("압축 하기"));
        QVERIFY(form.ZipProgressPanel->isHidden());
        QCOMPARE(Tool("unzip", {"-t", dir.filePath("pictures.ZIP")}).Exit, 0);
        // The list stays for another run under another name.
        QCOMPARE(form.ZipFileList.size(), 2);
    }

    void emptyFilesMoveTheBarStraightToItsEnd() {
        kivo::platform::FakePlatform fakes;
        QTemporaryDir dir;
        WriteFile(dir.filePath("e.txt"), {});
        TAddToZipForm form;
        form.DropFileTargetDrop({dir.filePath("e.txt")});
        int highest = 0;
        connect(form.FileProgressBar, &QProgressBar::valueChanged, this,
                [&](int v) { highest = std::max(highest, v); });
        fakes.Pickers.SaveAnswers.push_back({true, dir.filePath("empty.zip"), 1});
        form.btnFileToZipClick();
        QVERIFY(form.LastResult.Ok);
        QCOMPARE(highest, 10001);
    }

    void folderZipOverExistingArchive_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("newName");
        QTest::newRow("yes overwrites") << true << false;
        QTest::newRow("no with a new name") << false << true;
        QTest::newRow("no then cancel updates in place") << false << false;
    }
    void folderZipOverExistingArchive() {
        QFETCH(bool, yes);
        QFETCH(bool, newName);
        kivo::platform::FakePlatform fakes;
        QTemporaryDir dir;
        const QString folder = dir.filePath("Trip");
        WriteFile(folder + "/a.jpg", Bytes(1000, 'a'));
        const QString archive = dir.filePath("Trip.ZIP");
        // The archive beside the folder holds an entry the folder does not have.
        WriteFile(dir.filePath("old.txt"), "old");
        QVERIFY(WriteZipArchive(archive, FileListEntries({dir.filePath("old.txt")})).Ok);

        TAddToZipForm form;
        fakes.Pickers.Folders.push_back(folder);
        fakes.Messages.Answers.push_back(yes ? kivo::platform::Answer::Yes
                                             : kivo::platform::Answer::No);
        if (newName) fakes.Pickers.SaveAnswers.push_back({true, dir.filePath("Other"), 1});
        form.btnFolderToZipClick();
        QVERIFY2(form.LastResult.Ok, qPrintable(form.LastResult.Error));
        QCOMPARE(fakes.Messages.Asked.size(), size_t(2));
        QCOMPARE(fakes.Messages.Asked[0].Text,
                 QString("폴더안에 같은 화일의 이름 [Trip.ZIP] 이 존재 합니다.\r\n\r\n"
                         "덮어 씌우실려면 \"예(Y)\"\r\n새로운 이름으로 압축 하시려면 \"아니오(N)\""));
        QCOMPARE(fakes.Messages.Asked[0].ButtonsShown, kivo::platform::Buttons::YesNo);
        QCOMPARE(fakes.Messages.Asked[1].Text, QString("압축 완료"));

        const QString written = newName ? dir.filePath("Other.ZIP") : archive;
        const auto methods = Methods(written);
        QVERIFY(methods.count("a.jpg"));
        // Only the update keeps the archive's earlier entry.
        QCOMPARE(methods.count("old.txt") > 0, !yes && !newName);
        if (newName) QVERIFY(Methods(archive).count("old.txt"));
    }

    // The archive an update writes over, as the user left it: reached through a link, read-only,
    // with its own permission bits or another owner. A link is written through and stays, a
    // read-only archive is refused with its reason before anything is read, the bits and the
    // owner (where the user may give a file away: root) are those it had.
    void updateHonoursTheArchiveFile_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("archive behind a link") << true << 0644 << false << false;
        QTest::newRow("read-only archive") << false << 0444 << true << false;
        QTest::newRow("read-only archive behind a link") << true << 0444 << true << false;
        QTest::newRow("group-readable archive keeps 0640") << false << 0640 << false << false;
        QTest::newRow("archive of another owner") << false << 0666 << false << true;
    }
    void updateHonoursTheArchiveFile() {
        QFETCH(bool, linked);
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0) QSKIP("only root may give a file away");
        const uid_t owner = otherOwner ? 65534 : ::geteuid();
        const gid_t group = otherOwner ? 65534 : ::getegid();
        QTemporaryDir dir, elsewhere;
        const QString folder = dir.filePath("Trip");
        WriteFile(folder + "/a.jpg", Bytes(3000, 'a'));
        const QString real = (linked ? elsewhere.path() : dir.path()) + "/Trip.ZIP";
        WriteFile(dir.filePath("old.txt"), "old");
        QVERIFY(WriteZipArchive(real, FileListEntries({dir.filePath("old.txt")})).Ok);
        QCOMPARE(::chown(QFile::encodeName(real).constData(), owner, group), 0);
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(mode)), 0);
        const QString archive = dir.filePath("Trip.ZIP");
        if (linked) QVERIFY(QFile::link(real, archive));
        const QByteArray before = ReadFile(real);

        TZipOptions update;
        update.Update = true;
        const TZipResult r = WriteZipArchive(archive, FolderEntries(folder), update);
        QCOMPARE(r.Ok, !refused);
        QCOMPARE(QFileInfo(archive).isSymLink(), linked);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
        QCOMPARE(st.st_uid, owner);
        QCOMPARE(st.st_gid, group);
        if (refused) {
            QCOMPARE(r.Error, "압축 화일을 쓸 수 없습니다 (읽기 전용 파일입니다): " + archive);
            QCOMPARE(ReadFile(real), before);
        } else {
            QVERIFY2(r.Ok, qPrintable(r.Error));
            QCOMPARE(Tool("unzip", {"-t", real}).Exit, 0);
            QCOMPARE(Extract(real, "a.jpg"), Bytes(3000, 'a'));
            QCOMPARE(Extract(real, "old.txt"), QByteArray("old"));
        }
        QCOMPARE(FilesIn(elsewhere.path()), linked ? QStringList({"Trip.ZIP"}) : QStringList());
    }

    void commandOpensTheDialogWithoutAPicture() {
        kivo::test::EditorFixture editor;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TAddToZipForm*>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog) {
                QCOMPARE(dialog->windowTitle(), QString("압축 하기 "));
                dialog->btnCANCELClick();
            }
        });
        editor.Click("menu", "압축하기");
        QVERIFY(shown);
        QVERIFY(editor.Fakes.Messages.Asked.empty());
    }

    // Ctrl+A belongs to "압축하기" alone (the "대하여(A)" menu keeps its Alt+A mnemonic): a key
    // press reaches the zip dialog, where an ambiguous shortcut would do nothing at all.
    void ctrlAOpensTheZipDialog() {
        kivo::test::EditorFixture editor;
        editor.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.Form.get()));
        int bound = 0;
        for (QAction* a : editor.Form->findChildren<QAction*>())
            if (a->shortcuts().contains(QKeySequence("Ctrl+A"))) ++bound;
        QCOMPARE(bound, 1);

        auto ran = kivo::test::WhenModal<TAddToZipForm>([](TAddToZipForm* d) { d->btnCANCELClick(); });
        QTest::keyClick(editor.Form.get(), Qt::Key_A, Qt::ControlModifier);
        QTRY_VERIFY(*ran);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }
};

QTEST_MAIN(AddToZipTest)
#include "AddToZipTest.moc"
