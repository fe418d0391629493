// The zip dialog and its archive writer. Archives are checked by the real unzip and zipinfo:
// integrity, stored versus deflated entries per suffix, bare names in a file zip, relative
// paths with folder entries in a folder zip, update in place, and a run that cannot read a file
// leaving no archive (and an earlier one untouched).

#include <unistd.h>

#include <QProcess>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "FrmAddToZip.h"
#include "ZipArchive.h"
#include "support/EditorFixture.h"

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
        if (f.size() >= 9 && (f[0].startsWith('-') || f[0].startsWith('d')))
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
