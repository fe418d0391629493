// The commands that hand the picture on, on the real main window with the platform scripted:
// e-mail (what xdg-email is given, the failure message, the attachment kept; the real start of a
// stub xdg-email that keeps running, which the window does not wait for), the phone
// program and its download-page fallback, the print-order page, printing (the plug-in when it
// is there, never from the current folder; else the print dialog, printed to a PDF and read
// back with pdftoppm), and the wallpaper values and setter commands per desktop, run for real
// against stub setters on PATH or none (told to the user).

#include <signal.h>

#include <sys/stat.h>

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ExchangePicture.h"
#include "PrintAndWallpaper.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"

using kivo::platform::WallpaperCommand;
using kivo::platform::WallpaperCommands;

namespace {

// Builds a w by h bitmap at bpp bits per pixel, filled with one colour. The tests use 8 and 24
// bits to check whether each output keeps the picture's depth or converts it.
BitmapHandle Solid(int w, int h, int bpp, ColorRef colour) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, bpp);
    L_FillBitmap(&b, colour);
    return b;
}

// Returns the plain files in the folder, hidden ones included and sorted by name. A comparison
// with a fixed list then catches any stray file, and the result does not depend on directory
// order.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Returns the permission bits (st_mode masked with 07777), so a result compares directly with
// 0600. It returns -1 when stat fails, which matches no real mode, so a missing file fails the
// comparison.
int ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Returns the whole file as UTF-8, or an empty string when it cannot be opened. A log that a stub
// never wrote therefore compares equal to an empty expectation.
QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each test gets its own exchange folder and web server base, set before the window is made.
struct Environment {
    QTemporaryDir System;
    Environment() {
        qputenv("KIVO_SYSTEM_DIR", System.path().toUtf8());
        qputenv("KIVO_WEB_BASE", "http://127.0.0.1:9");
    }
};

// Bases are constructed in declaration order. Environment comes first, so KIVO_SYSTEM_DIR and
// KIVO_WEB_BASE are set before EditorFixture builds the window.
struct Fixture : Environment, kivo::test::EditorFixture {
    QString Registry(const QString& name) const {
        auto it = Fakes.Registry.Values.find(kivo::platform::MemoryRegistry::Path(
            kivo::platform::HKEY_CURRENT_USER, "Control Panel/Desktop", name));
        return it == Fakes.Registry.Values.end() ? "<none>" : it->second;
    }
};

// A shell script made executable.
void WriteProgram(const QString& path, const QString& body) {
    QFile f(path);
    // QVERIFY in this void helper returns only from the helper. The failure is recorded, but the
    // calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The shebang is added here, so the bodies need none. Since PATH holds only the stub folder,
    // the bodies call non-builtin tools by absolute path, as in /bin/mv and /bin/sleep.
    f.write(("#!/bin/sh\n" + body).toUtf8());
    f.close();
    // Owner read, write and execute, so the stub can be started when it is found on PATH.
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// PATH is only folder while it lives: the programs there, no others.
struct ScopedPath {
    QByteArray Old = qgetenv("PATH");
    // Replaces PATH instead of prepending to it. A real xdg-email, gsettings or feh on the machine
    // can never be found; only the stubs run, or nothing does. The destructor restores PATH even
    // when a check returns early.
    explicit ScopedPath(const QString& folder) { qputenv("PATH", folder.toUtf8()); }
    ~ScopedPath() { qputenv("PATH", Old); }
};

QString PrintToPdfPath;
// Reset by each print test before its click, so that it tells whether that click reached the
// dialog.
bool PrintDialogShown = false;
// Installed as PrintDialogRunner. Instead of showing a dialog, it switches the printer to PDF
// output at PrintToPdfPath and returns true, as if the user had accepted.
bool PrintToPdf(QWidget*, QPrinter& printer) {
    PrintDialogShown = true;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PrintToPdfPath);
    return true;
}

}  // namespace

class OutputCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Mail and phone share one "no picture" text, while print has its own.
    void noPictureMessages_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("mail") << "이메일 전송" << "전송할 이미지가 존재하지 않습니다.";
        QTest::newRow("phone") << "핸드폰 전송" << "전송할 이미지가 존재하지 않습니다.";
        QTest::newRow("print") << "인쇄하기" << "인쇄할 이미지가 존재하지 않습니다.";
    }
    // With no picture loaded, the command must give exactly one information message and hand
    // nothing to the desktop: no mail, no program started, no URL.
    void noPictureMessages() {
        QFETCH(QString, caption);
        QFETCH(QString, message);
        Fixture f;
        f.Click("menu", caption);
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text, message);
        QCOMPARE(f.Fakes.Messages.Asked[0].IconShown, kivo::platform::Icon::Information);
        QVERIFY(f.Fakes.Desktop.Mails.empty());
        QVERIFY(f.Fakes.Desktop.Programs.empty());
        QVERIFY(f.Fakes.Desktop.Urls.empty());
    }

    void mailAttachesTheJpegAndKeepsIt() {
        QString attached, system;
        {
            Fixture f;
            system = f.System.path();
            // An 8-bit picture is loaded. The attachment read back below is 24-bit, because it
            // goes out as a JPEG.
            f.Load(Solid(40, 30, 8, RGBColor(10, 200, 30)));
            f.Click("menu", "이메일 전송");
            QCOMPARE(f.Fakes.Desktop.Mails.size(), size_t(1));
            QCOMPARE(f.Fakes.Desktop.Mails[0].first, QString("Kivo Image Editor"));
            attached = f.Fakes.Desktop.Mails[0].second;
            // The attachment is placed in the KIVO_SYSTEM_DIR folder, under a name that depends on
            // the fake clock.
            QCOMPARE(attached, f.System.filePath("PIC2004210_95345.JPG"));
            BitmapHandle back;
            QCOMPARE(L_LoadBitmap(attached.toStdString(), &back), int(SUCCESS));
            QCOMPARE(back.BitsPerPixel, 24);
            QVERIFY(f.Fakes.Messages.Asked.empty());
            QCOMPARE(ModeOf(attached), 0600);  // the user's picture, for the user only

            // The mail program cannot take it (or the user cancelled): the message, no file left.
            f.Fakes.Desktop.Result = false;
            // The clock moves by one millisecond, so the failed attempt would use a new name. The
            // listing below still holds only the first name, so that file was not left behind.
            f.Fakes.Clock.Time = f.Fakes.Clock.Time.addMSecs(1);
            f.Click("menu", "이메일 전송");
            QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
            QCOMPARE(f.Fakes.Messages.Asked[0].Text, QString("메일을 보내는데 실패하였습니다."));
            QCOMPARE(f.Fakes.Messages.Asked[0].IconShown, kivo::platform::Icon::Error);
            QCOMPARE(FilesIn(system), QStringList({"PIC2004210_95345.JPG"}));
            // The one handed over stays when the editor closes: the mail program may still
            // attach it.
            f.Form.reset();
            // Only the window is destroyed, inside the fixture's scope. The exchange folder
            // therefore still exists, and this checks the editor's own clean-up on close.
            QVERIFY(QFileInfo::exists(attached));
        }
    }

    // The real mail hand-over with a stub xdg-email on PATH that records its arguments and then
    // keeps running, as a mail program does while its message window is open: the command
    // returns while it runs, and the attachment outlives the editor.
    void mailProgramRunsOnItsOwn() {
        QTemporaryDir bin;
        // The stub records its arguments, then writes its pid to pid.tmp and renames it to pid, so
        // the test never reads a half-written pid. exec replaces the shell with sleep, so the
        // recorded pid is the process that keeps running.
        WriteProgram(bin.filePath("xdg-email"),
                     "printf '%s\\n' \"$@\" > '" + bin.filePath("args") + "'\n"
                     "echo $$ > '" + bin.filePath("pid.tmp") + "'\n"
                     "/bin/mv '" + bin.filePath("pid.tmp") + "' '" + bin.filePath("pid") + "'\n"
                     "exec /bin/sleep 20\n");
        // Declared before the fixture, so PATH is in place when the real desktop service looks for
        // xdg-email, and it is restored only after the fixture is gone.
        const ScopedPath path(bin.path());
        QString attached;
        pid_t mailer = 0;
        {
            Fixture f;
            // Only Desktop is set on this Services object before it is installed, so the mail is
            // actually handed to xdg-email. Locals are destroyed in reverse order, so the services
            // are removed before the fixture goes.
            kivo::platform::Services real;
            real.Desktop = &kivo::platform::RealDesktop();
            const kivo::platform::ScopedServices installed(real);
            f.Load(Solid(40, 30, 24, RGBColor(10, 200, 30)));
            f.Click("menu", "이메일 전송");
            attached = f.System.filePath("PIC2004210_95345.JPG");
            // Polls for up to 10 s because the stub runs on its own. The pid file appears only
            // after the rename.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bin.filePath("pid")), 10000);
            mailer = pid_t(ReadText(bin.filePath("pid")).trimmed().toInt());
            // A positive pid also guards the kill calls that follow: kill with pid 0 would signal
            // the whole process group. kill with signal 0 only probes whether the process exists,
            // so it proves the command returned without waiting for the mailer. The final SIGKILL
            // ends the 20-second sleep.
            QVERIFY(mailer > 0);
            // Still running after the command has returned.
            QCOMPARE(::kill(mailer, 0), 0);
            // One argument per line, as printf wrote them: subject, then the attachment path.
            QCOMPARE(ReadText(bin.filePath("args")).split('\n', Qt::SkipEmptyParts),
                     QStringList({"--subject", "Kivo Image Editor", "--attach", attached}));
            QVERIFY(f.Fakes.Messages.Asked.empty());
            f.Form.reset();
            QVERIFY(QFileInfo::exists(attached));
        }
        ::kill(mailer, SIGKILL);
    }

    // The program path is read from the registry. While that file exists, both the menu and the
    // panel start the program with a fresh JPEG. Once the file is gone, the download page opens
    // instead.
    void phoneProgramOrItsDownloadPage() {
        Fixture f;
        f.Load(Solid(20, 20, 24, RGBColor(1, 2, 3)));
        QTemporaryDir programs;
        const QString program = programs.filePath("Mobilto.sh");
        QFile p(program);
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.close();
        // An empty file is enough, because the fake desktop records the launch instead of running
        // anything.
        f.Fakes.Registry.WriteString(kivo::platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\MORVANE",
                                     "Mobilto", program, nullptr);
        f.Click("menu", "핸드폰 전송");
        // Advancing the clock gives the panel's picture a different name from the menu's: 95345,
        // then 95346.
        f.Fakes.Clock.Time = f.Fakes.Clock.Time.addMSecs(1);
        f.Click("panel", "핸드폰전송");
        QCOMPARE(f.Fakes.Desktop.Programs.size(), size_t(2));
        QCOMPARE(f.Fakes.Desktop.Programs[0].first, program);
        QCOMPARE(f.Fakes.Desktop.Programs[0].second,
                 QStringList({f.System.filePath("PIC2004210_95345.JPG")}));
        // Each transfer leaves one more picture for the program.
        QCOMPARE(FilesIn(f.System.path()),
                 QStringList({"PIC2004210_95345.JPG", "PIC2004210_95346.JPG"}));
        for (const QString& name : FilesIn(f.System.path()))
            QCOMPARE(ModeOf(f.System.filePath(name)), 0600);
        QVERIFY(f.Fakes.Desktop.Urls.empty());

        // The registered path now points at nothing. The next click opens download.asp under
        // KIVO_WEB_BASE and starts no program, so Programs stays at two.
        QVERIFY(QFile::remove(program));
        f.Click("menu", "핸드폰 전송");
        QCOMPARE(f.Fakes.Desktop.Urls, QStringList({"http://127.0.0.1:9/download.asp"}));
        QCOMPARE(f.Fakes.Desktop.Programs.size(), size_t(2));
    }

    // The menu entry, the panel entry and the command name each open the same order page, three
    // URLs in all, and none of them asks the user anything.
    void webPrintOpensTheOrderPage() {
        Fixture f;  // no picture needed: nothing of it goes to the page
        f.Click("menu", "사진인화");
        f.Click("panel", "사 진 인 화");
        QVERIFY(f.Form->RunCommand("TBXItemResultWebPrint"));  // the menu-bar label's command
        QCOMPARE(f.Fakes.Desktop.Urls,
                 QStringList(3, "http://127.0.0.1:9/ActiveUP3.asp"));
        QVERIFY(f.Fakes.Messages.Asked.empty());
    }

    // The plug-in logs width, height, depth and whether a window was passed. "64 48 24 1" shows it
    // got the working picture and a non-null window.
    void printUsesThePluginWhenPresent() {
        Fixture f;
        f.Load(Solid(64, 48, 24, RGBColor(200, 0, 0)));
        const QString log = f.System.filePath("print.log");
        qputenv("KIVO_PRINT_TEST_LOG", log.toUtf8());
        PrintDialogShown = false;
        PrintDialogRunner = PrintToPdf;
        PrintLibraryName = "KivoPrintTest.so";  // beside the test program
        f.Click("menu", "인쇄하기");
        QCOMPARE(ReadText(log), QString("64 48 24 1\n"));
        QVERIFY(!PrintDialogShown);

        // A copy in the current folder only, with "." on the library path, is not loaded: the
        // print dialog comes instead.
        QTemporaryDir cwd;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/KivoPrintTest.so",
                            cwd.filePath("KivoPrintHere.so")));
        const QString before = QDir::currentPath();
        // From here, a lookup relative to the current folder would find the copy.
        QDir::setCurrent(cwd.path());
        PrintLibraryName = "KivoPrintHere.so";
        PrintToPdfPath = f.System.filePath("out.pdf");
        bool found = true;
        // Called directly with a null window, CallPrintPlugin returns 0 and clears found when no
        // library is loaded.
        QCOMPARE(CallPrintPlugin(nullptr, &f.Form->WorkBitmap, &found), 0);
        QVERIFY(!found);
        QDir::setCurrent(before);
        // The log still holds only the first line, so the copy's ExecPrintImage never ran.
        QCOMPARE(ReadText(log), QString("64 48 24 1\n"));
        qunsetenv("KIVO_PRINT_TEST_LOG");
    }

    void printWithoutPluginGoesThroughThePrintDialog() {
        Fixture f;
        f.Load(Solid(64, 48, 24, RGBColor(200, 0, 0)));
        PrintLibraryName = "KivoPrintMissing.so";
        PrintToPdfPath = f.System.filePath("out.pdf");
        PrintDialogShown = false;
        PrintDialogRunner = PrintToPdf;
        f.Click("menu", "인쇄하기");
        QVERIFY(PrintDialogShown);
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QProcess p;
        // Renders the PDF at 20 dpi to PNG files named with the "page" prefix. The glob below
        // accepts whatever page numbering pdftoppm uses, and exactly one file means one printed
        // page.
        p.start("pdftoppm", {"-r", "20", "-png", PrintToPdfPath, f.System.filePath("page")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList pages = QDir(f.System.path()).entryList({"page*.png"});
        QCOMPARE(pages.size(), 1);
        const QImage page(f.System.filePath(pages[0]));
        QVERIFY(!page.isNull());
        // The picture fills the page's width, centred: red in the middle, white at the corner.
        const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
        QVERIFY2(middle.red() > 180 && middle.green() < 40 && middle.blue() < 40,
                 qPrintable(middle.name()));
        QCOMPARE(page.pixelColor(1, 1), QColor(Qt::white));
        // The picture fills the page width W, so its printed height is W*48/64 and it reaches
        // W*48/64/2 above the centre. For W = 160 that is 60, so this sample lies 57 pixels above
        // the centre, just inside the top edge.
        const QColor nearEdge = page.pixelColor(page.width() / 2, page.height() / 2 - page.width() * 48 / 64 / 2 + 3);
        QVERIFY2(nearEdge.red() > 180 && nearEdge.green() < 60, qPrintable(nearEdge.name()));
        // The working picture is not changed by printing.
        QCOMPARE(L_GetPixelColor(&f.Form->WorkBitmap, 0, 0), RGBColor(200, 0, 0));
        // Printing must not mark the document as modified.
        QVERIFY(!f.Form->Modified);
    }

    // The three style columns are 0, 1 and 2. TileWallpaper is "1" only in the tiled row.
    void wallpaperValues_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("tile");
        QTest::newRow("가운데") << "가운데" << 0 << "0";
        QTest::newRow("바둑판") << "바둑판" << 1 << "1";
        QTest::newRow("늘이기") << "늘이기" << 2 << "0";
    }
    void wallpaperValues() {
        QFETCH(QString, caption);
        QFETCH(int, style);
        QFETCH(QString, tile);
        Fixture f;
        f.Load(Solid(30, 20, 8, RGBColor(128, 128, 128)));
        f.Click("menu", caption);
        // A fixed name in the exchange folder. Its space becomes %20 in the URI forms checked
        // later.
        const QString file = f.System.filePath("KivoImageEditor Wallpaper.BMP");
        QCOMPARE(f.Registry("Wallpaper"), file);
        QCOMPARE(f.Registry("TileWallpaper"), tile);
        QCOMPARE(f.Registry("WallpaperStyle"), QString::number(style));
        QCOMPARE(f.Registry("WallpaperOriginX"), QString("0"));
        QCOMPARE(f.Registry("WallpaperOriginY"), QString("0"));
        QCOMPARE(f.Fakes.Wallpaper.Applied.size(), size_t(1));
        QCOMPARE(f.Fakes.Wallpaper.Applied[0].first, file);
        QCOMPARE(f.Fakes.Wallpaper.Applied[0].second, style);
        // A BMP at the picture's own depth.
        BitmapHandle back;
        QCOMPARE(L_LoadBitmap(file.toStdString(), &back), int(SUCCESS));
        // Unlike the mail JPEG, the BMP keeps the 8-bit depth.
        QCOMPARE(back.BitsPerPixel, 8);
        QCOMPARE(back.Width, 30);
    }

    void wallpaperClear() {
        Fixture f;
        f.Click("menu", "지우기");  // no picture: nothing at all
        // Accepts either a registry with no values at all or one without a style value.
        QVERIFY(f.Fakes.Registry.Values.empty() ||
                f.Registry("WallpaperStyle") == "<none>");
        QVERIFY(f.Fakes.Wallpaper.Applied.empty());

        // After a stretch, clearing writes an empty Wallpaper and zero tile and style, and applies
        // an empty path with style 0.
        f.Load(Solid(10, 10, 24, RGBColor(1, 1, 1)));
        f.Click("menu", "늘이기");
        f.Click("menu", "지우기");
        QCOMPARE(f.Registry("Wallpaper"), QString());
        QCOMPARE(f.Registry("TileWallpaper"), QString("0"));
        QCOMPARE(f.Registry("WallpaperStyle"), QString("0"));
        QCOMPARE(f.Fakes.Wallpaper.Applied.back(), std::make_pair(QString(), 0));
    }

    void wallpaperSaveFailureWritesNothing() {
        Fixture f;
        f.Load(Solid(10, 10, 24, RGBColor(1, 1, 1)));
        // A path under /dev/null can never be a directory, so saving the BMP fails.
        // SetDesktopWallpaper must return false without touching the registry or the setter.
        qputenv("KIVO_SYSTEM_DIR", "/dev/null/kivo");
        QVERIFY(!SetDesktopWallpaper(f.Form->WorkBitmap, 1));
        // Restored right after the call, before any check can return early.
        qputenv("KIVO_SYSTEM_DIR", f.System.path().toUtf8());
        QCOMPARE(f.Registry("Wallpaper"), QString("<none>"));
        QVERIFY(f.Fakes.Wallpaper.Applied.empty());
    }

    // The real setters, found on PATH: none at all (the message says so), a stub that sets it
    // (no message; what it was given), and one that refuses.
    void wallpaperThatCannotBeSetIsTold_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("stub");  // the program put on PATH, "" for none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("calls");  // what the stub recorded, FILE for the picture
        const QString none = "바탕화면을 바꾸지 못했습니다.\r\n바탕화면을 설정하는 프로그램"
                             "(gsettings, xfconf-query, feh)을 찾을 수 없습니다.";
        // With no stub, an empty desktop falls to feh, GNOME to gsettings and XFCE to
        // xfconf-query. Each finds nothing on the empty PATH and gets the longer text naming all
        // three programs.
        QTest::newRow("no feh") << "" << "" << 0 << none << "";
        QTest::newRow("no gsettings") << "GNOME" << "" << 0 << none << "";
        QTest::newRow("no xfconf-query") << "XFCE" << "" << 0 << none << "";
        QTest::newRow("feh sets it") << "" << "feh" << 0 << "" << "feh --no-fehbg --bg-tile FILE";
        // A stub that exits with 1 gives only the first sentence, without the "cannot find" part.
        QTest::newRow("feh refuses") << "" << "feh" << 1 << "바탕화면을 바꾸지 못했습니다."
                                     << "feh --no-fehbg --bg-tile FILE";
        QTest::newRow("gsettings sets it") << "GNOME" << "gsettings" << 0 << ""
            << "gsettings set org.gnome.desktop.background picture-uri URI\n"
               "gsettings set org.gnome.desktop.background picture-uri-dark URI\n"
               "gsettings set org.gnome.desktop.background picture-options wallpaper";
    }
    void wallpaperThatCannotBeSetIsTold() {
        QFETCH(QString, desktop);
        QFETCH(QString, stub);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, calls);
        QTemporaryDir bin;
        const QString log = bin.filePath("calls");
        if (!stub.isEmpty())
            WriteProgram(bin.filePath(stub), "echo \"${0##*/} $*\" >> '" + log + "'\nexit " +
                                                 QString::number(exitCode) + "\n");
        const ScopedPath path(bin.path());
        const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        const QByteArray oldSession = qgetenv("XDG_SESSION_TYPE");
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        // The session type is fixed so the machine's own session does not matter. The per-desktop
        // rows below show that the Wayland flag can change the command chosen.
        qputenv("XDG_SESSION_TYPE", "x11");
        {
            Fixture f;
            kivo::platform::Services real;
            // Only the wallpaper service is real. Messages and the registry are still recorded by
            // the fakes.
            real.Wallpaper = &kivo::platform::RealWallpaper();
            const kivo::platform::ScopedServices installed(real);
            f.Load(Solid(16, 16, 24, RGBColor(40, 90, 160)));
            f.Click("menu", "바둑판");
            if (message.isEmpty()) {
                QVERIFY(f.Fakes.Messages.Asked.empty());
            } else {
                QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
                QCOMPARE(f.Fakes.Messages.Asked[0].Text, message);
                QCOMPARE(f.Fakes.Messages.Asked[0].IconShown, kivo::platform::Icon::Warning);
            }
            const QString file = f.System.filePath("KivoImageEditor Wallpaper.BMP");
            QString expected = calls;
            // FILE becomes the BMP path, and URI becomes its encoded file URL.
            expected.replace("FILE", file).replace(
                "URI", QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()));
            QCOMPARE(ReadText(log).trimmed(), expected);
        }
        qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
        qputenv("XDG_SESSION_TYPE", oldSession);
    }

    void wallpaperSetterPerDesktop_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("commands");
        // This path is never created, because WallpaperCommands only builds the commands.
        const QString w = "/s/KivoImageEditor Wallpaper.BMP";
        const QString uri = "file:///s/KivoImageEditor%20Wallpaper.BMP";
        // A colon-separated desktop list still matches GNOME, and Wayland does not change the
        // GNOME commands.
        QTest::newRow("GNOME tiled") << "ubuntu:GNOME" << true << w << 1 << QStringList{
            "gsettings set org.gnome.desktop.background picture-uri " + uri,
            "gsettings set org.gnome.desktop.background picture-uri-dark " + uri,
            "gsettings set org.gnome.desktop.background picture-options wallpaper"};
        // An empty file leaves a trailing space after picture-uri, and the options become "none".
        QTest::newRow("GNOME cleared") << "GNOME" << false << QString() << 0 << QStringList{
            "gsettings set org.gnome.desktop.background picture-uri ",
            "gsettings set org.gnome.desktop.background picture-uri-dark ",
            "gsettings set org.gnome.desktop.background picture-options none"};
        QTest::newRow("MATE stretched") << "MATE" << false << w << 2 << QStringList{
            "gsettings set org.mate.background picture-filename " + w,
            "gsettings set org.mate.background picture-options stretched"};
        QTest::newRow("Cinnamon centred") << "X-Cinnamon" << false << w << 0 << QStringList{
            "gsettings set org.cinnamon.desktop.background picture-uri " + uri,
            "gsettings set org.cinnamon.desktop.background picture-options centered"};
        // The last-image property from the given list receives the file. image-style is written in
        // the same workspace folder, with tiled style 1 mapped to 2.
        QTest::newRow("Xfce tiled") << "XFCE" << false << w << 1 << QStringList{
            "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorVGA-1/workspace0/last-image -s " + w,
            "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorVGA-1/workspace0/image-style -s 2"};
        // The double space comes from an empty argument joined with ' ', so the portal call is
        // given an empty value before the URI.
        QTest::newRow("KDE on Wayland") << "KDE" << true << w << 2 << QStringList{
            "gdbus call --session --dest org.freedesktop.portal.Desktop --object-path "
            "/org/freedesktop/portal/desktop --method org.freedesktop.portal.Wallpaper.SetWallpaperURI  " +
            uri + " {'show-preview': <false>, 'set-on': <'background'>}"};
        QTest::newRow("openbox") << "" << false << w << 1 << QStringList{
            "feh --no-fehbg --bg-tile " + w};
        // Style 2 maps to --bg-scale, where style 1 gave --bg-tile.
        QTest::newRow("openbox stretched") << "" << false << w << 2 << QStringList{
            "feh --no-fehbg --bg-scale " + w};
    }
    void wallpaperSetterPerDesktop() {
        QFETCH(QString, desktop);
        QFETCH(bool, wayland);
        QFETCH(QString, file);
        QFETCH(int, style);
        QFETCH(QStringList, commands);
        // The property list is passed in, so the test needs no running xfconf-query.
        const QStringList xfce = {"/backdrop/screen0/monitorVGA-1/workspace0/color-style",
                                  "/backdrop/screen0/monitorVGA-1/workspace0/last-image", ""};
        QStringList got;
        // Each command is flattened to its program plus its space-joined arguments.
        for (const WallpaperCommand& c : WallpaperCommands(desktop, wayland, file, style, xfce))
            got << (c.Program + " " + c.Arguments.join(' '));
        QCOMPARE(got, commands);
    }
};

// Creates the application object and then runs the private slots in declaration order, each _data
// slot feeding its test.
QTEST_MAIN(OutputCommandsTest)
#include "OutputCommandsTest.moc"
