// The start-up banner against HTTP servers this test starts on 127.0.0.1: fetched, refused
// (404), not a GIF, no server at all, a missing content folder, and a slow server, during which
// the main window is already up; a failed download keeps the banner of an earlier start and
// leaves no stray file; a chunked reply past the size cap. The banner shipped with the content
// in the dialogs until one is fetched, in the language installed. Also the About menu's entries that must never run anything.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "BannerDownload.h"
#include "BannerStrip.h"
#include "Language.h"
#include "ShippedContent.h"
#include "support/EditorFixture.h"

namespace {

// A 1 × 1 GIF.
const QByteArray Gif = QByteArray::fromHex(
    "4749463839610100010080000000000000ffffff21f90401000000002c00000000010001000002024401003b");

class HttpServer {
public:
    // python3 -m http.server serving folder.
    explicit HttpServer(const QString& folder) {
        Process.setProcessChannelMode(QProcess::MergedChannels);
        Process.start("/usr/bin/python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                           "--directory", folder});
        // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (Port == 0 && t.elapsed() < 15000 && Process.waitForReadyRead(1000)) {
            out += Process.readAll();
            const qsizetype at = out.indexOf(" port ");
            if (at >= 0) Port = out.mid(at + 6).split(' ').first().toInt();
        }
    }
    // The slow server: half the file, then the rest after delay seconds.
    HttpServer(const QString& file, double delay) : HttpServer(file, {QString::number(delay)}) {}
    // slow_http.py with its mode: {delay} or {"chunked", total bytes}.
    HttpServer(const QString& file, const QStringList& mode) {
        Process.start("/usr/bin/python3",
                      QStringList{QString(KIVO_TEST_DIR) + "/slow_http.py", file} + mode);
        if (Process.waitForReadyRead(15000)) Port = Process.readLine().trimmed().toInt();
    }
    ~HttpServer() {
        Process.kill();
        Process.waitForFinished(5000);
    }
    QString Base() const { return QString("http://127.0.0.1:%1").arg(Port); }
    int Port = 0;

private:
    QProcess Process;
};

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

// The banner the build draws into the shipped content.
QString ShippedBanner() { return ShippedContentFolder() + "/Banner/kivobanner.png"; }

// A port of 127.0.0.1 that nothing listens on: bound once, then closed again.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

class BannerDownloadTest : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data() {
        QTest::addColumn<QString>("served");  // "gif", "html", "none", "down"
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("fetched") << "gif" << false << true;
        QTest::newRow("fetched over an earlier one") << "gif" << true << true;
        QTest::newRow("404 keeps the earlier banner") << "none" << true << false;
        QTest::newRow("404 without an earlier banner") << "none" << false << false;
        QTest::newRow("an error page that is no GIF") << "html" << true << false;
        QTest::newRow("no server") << "down" << true << false;
    }
    void outcomes() {
        QFETCH(QString, served);
        QFETCH(bool, earlier);
        QFETCH(bool, replaced);
        QTemporaryDir site, content;
        if (served == "gif") WriteFile(site.filePath("kivoeditor/kivomagic.gif"), Gif);
        if (served == "html") WriteFile(site.filePath("kivoeditor/kivomagic.gif"), "<html>moved</html>");
        const QByteArray old = Gif + "old";
        const QString target = content.filePath("kivomagic.gif");
        if (earlier) WriteFile(target, old);
        HttpServer server(site.path());
        QVERIFY(server.Port > 0);
        const QString base = served == "down" ? QString("http://127.0.0.1:%1").arg(ClosedPort())
                                              : server.Base();
        TBannerDownload download(base + "/kivoeditor/kivomagic.gif", target, 10);
        download.Start();
        QVERIFY(download.Wait(15000));
        QCOMPARE(download.Succeeded(), replaced);
        if (replaced)
            QCOMPARE(ReadFile(target), Gif);
        else if (earlier)
            QCOMPARE(ReadFile(target), old);
        else
            QVERIFY(!QFileInfo::exists(target));
        const QStringList left = QDir(content.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (replaced || earlier) ? QStringList({"kivomagic.gif"}) : QStringList());
    }

    void missingFolderIsNotCreated() {
        QTemporaryDir site, content;
        WriteFile(site.filePath("kivoeditor/kivomagic.gif"), Gif);
        HttpServer server(site.path());
        const QString folder = content.filePath("KIVO Image Editor");
        TBannerDownload download(server.Base() + "/kivoeditor/kivomagic.gif",
                                 folder + "/kivomagic.gif", 10);
        download.Start();
        QVERIFY(download.Wait(15000));
        QVERIFY(!download.Succeeded());
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A reply in chunked transfer encoding declares no length, so libcurl's own size limit never
    // applies: 200 MB that begin like a GIF are stopped at the cap and never become the banner.
    void chunkedReplyPastTheCapIsRefused() {
        QTemporaryDir content;
        WriteFile(content.filePath("source.gif"), Gif);
        const QByteArray old = Gif + "old";
        const QString target = content.filePath("kivomagic.gif");
        WriteFile(target, old);
        HttpServer server(content.filePath("source.gif"), QStringList{"chunked", "209715200"});
        QVERIFY(server.Port > 0);
        TBannerDownload download(server.Base() + "/kivoeditor/kivomagic.gif", target, 60);
        download.Start();
        QVERIFY(download.Wait(65000));
        QVERIFY(!download.Succeeded());
        QCOMPARE(ReadFile(target), old);
        QCOMPARE(QDir(content.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"kivomagic.gif", "source.gif"}));
    }

    // A small chunked reply is an ordinary banner.
    void smallChunkedReplyIsTaken() {
        QTemporaryDir content;
        WriteFile(content.filePath("source.gif"), Gif);
        const QString target = content.filePath("kivomagic.gif");
        HttpServer server(content.filePath("source.gif"), QStringList{"chunked", "300000"});
        QVERIFY(server.Port > 0);
        TBannerDownload download(server.Base() + "/kivoeditor/kivomagic.gif", target, 30);
        download.Start();
        QVERIFY(download.Wait(35000));
        QVERIFY(download.Succeeded());
        QCOMPARE(QFileInfo(target).size(), 300000);
        QVERIFY(ReadFile(target).startsWith(Gif));
    }

    void stoppingASlowDownloadIsQuick() {
        QTemporaryDir content;
        WriteFile(content.filePath("source.gif"), Gif);
        HttpServer server(content.filePath("source.gif"), 30);
        QVERIFY(server.Port > 0);
        QElapsedTimer clock;
        clock.start();
        {
            TBannerDownload download(server.Base() + "/kivoeditor/kivomagic.gif",
                                     content.filePath("kivomagic.gif"), 60);
            download.Start();
            QTest::qWait(300);
            QVERIFY(!download.Finished());
        }
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(QDir(content.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"source.gif"}));
    }

    // A banner reached through a link (a content folder kept elsewhere) is written in the file
    // the link names; the link stays.
    void bannerBehindALinkIsWrittenThrough() {
        QTemporaryDir site, content, elsewhere;
        WriteFile(site.filePath("kivoeditor/kivomagic.gif"), Gif);
        const QString real = elsewhere.filePath("kivomagic.gif");
        WriteFile(real, Gif + "old");
        const QString target = content.filePath("kivomagic.gif");
        QVERIFY(QFile::link(real, target));
        HttpServer server(site.path());
        QVERIFY(server.Port > 0);
        TBannerDownload download(server.Base() + "/kivoeditor/kivomagic.gif", target, 10);
        download.Start();
        QVERIFY(download.Wait(15000));
        QVERIFY(download.Succeeded());
        QVERIFY(QFileInfo(target).isSymLink());
        QCOMPARE(ReadFile(real), Gif);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"kivomagic.gif"}));
    }

    // A program killed in the middle of a download leaves the earlier banner and nothing else.
    void killedDownloadLeavesNothing() {
        QTemporaryDir content;
        WriteFile(content.filePath("source.gif"), Gif + QByteArray(100000, 'x'));
        const QString target = content.filePath("kivomagic.gif");
        WriteFile(target, Gif + "old");
        HttpServer server(content.filePath("source.gif"), 30);
        QVERIFY(server.Port > 0);
        const QString url = server.Base() + "/kivoeditor/kivomagic.gif";
        const pid_t child = fork();
        if (child == 0) {
            TBannerDownload download(url, target, 60);
            download.Start();
            download.Wait(60000);
            _exit(0);
        }
        QVERIFY(child > 0);
        QTest::qWait(1500);  // half of the file has arrived by now
        kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(ReadFile(target), Gif + "old");
        QCOMPARE(QDir(content.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"kivomagic.gif", "source.gif"}));
    }

    // The window is made and shown while a slow download runs; the dialogs' strip shows the
    // banner once it has arrived.
    void windowDoesNotWaitForTheBanner() {
        QTemporaryDir programFiles, site;
        QDir(programFiles.path()).mkpath("KIVO Image Editor");
        WriteFile(site.filePath("banner.gif"), Gif);
        HttpServer server(site.filePath("banner.gif"), 3);
        QVERIFY(server.Port > 0);
        qputenv("KIVO_PROGRAM_FILES", (programFiles.path() + "/").toUtf8());
        qputenv("KIVO_WEB_BASE", server.Base().toUtf8());
        {
            kivo::test::EditorFixture editor;
            auto* downloader = editor.Form->findChild<TBannerDownloader*>();
            QVERIFY(downloader);
            QVERIFY(editor.Form->isVisible());
            QVERIFY(!downloader->Download().Finished());
            QCOMPARE(TBannerStrip().Source(), QString(ShippedBanner()));
            QVERIFY(downloader->Download().Wait(20000));
            QVERIFY(downloader->Download().Succeeded());
            QCOMPARE(ReadFile(BannerFile()), Gif);
            TBannerStrip strip;
            QCOMPARE(strip.Source(), BannerFile());
            // A click opens the home page.
            QTest::mouseClick(&strip, Qt::LeftButton);
            QCOMPARE(editor.Fakes.Desktop.Urls, QStringList({server.Base() + "/"}));
        }
        qunsetenv("KIVO_PROGRAM_FILES");
        qunsetenv("KIVO_WEB_BASE");
    }

    // Until a banner has been fetched (never, offline) the dialogs show the one shipped with the
    // content: the user's copy once the content is installed, the installed one before that;
    // a fetched banner replaces it. No dialog shows an empty band or a "광고판" caption.
    void shippedBannerUntilOneIsFetched() {
        QVERIFY(QFileInfo(ShippedBanner()).isFile());
        const QImage shipped(ShippedBanner());
        QCOMPARE(shipped.size(), QSize(610, 100));
        QTemporaryDir programFiles;
        qputenv("KIVO_PROGRAM_FILES", (programFiles.path() + "/").toUtf8());
        qputenv("KIVO_WEB_BASE", "http://127.0.0.1:9");
        QDir().mkpath(ContentFolderPath());
        {
            kivo::test::EditorFixture editor;
            editor.Load(kivo::test::TestPhoto(80, 60));
            // The content not yet copied: the installed banner, in every dialog with the strip.
            for (const QString caption : {"뽀샤시", "적목제거", "사진 액자 삽입", "보더(테두리) 삽입",
                                          "워터마크", "레이어 삽입"}) {
                auto ran = kivo::test::WhenModal<QDialog>([caption](QDialog* d) {
                    auto* strip = d->findChild<TBannerStrip*>();
                    QVERIFY2(strip, qPrintable(caption));
                    QVERIFY2(strip->isVisible(), qPrintable(caption));
                    QCOMPARE(strip->Source(), ShippedBanner());
                    // The strip as painted is a picture, not an empty band.
                    const QImage shown = strip->grab().toImage();
                    QSet<QRgb> colours;
                    for (int y = 0; y < shown.height(); y += 2)
                        for (int x = 0; x < shown.width(); x += 2) colours.insert(shown.pixel(x, y));
                    QVERIFY2(colours.size() > 500, qPrintable(caption));
                    for (QGroupBox* box : d->findChildren<QGroupBox*>())
                        QVERIFY2(!box->title().contains("광고판"), qPrintable(caption));
                    for (QLabel* label : d->findChildren<QLabel*>())
                        QVERIFY2(!label->text().contains("광고판"), qPrintable(caption));
                    d->reject();
                });
                editor.Click("menu", caption);
                QVERIFY2(*ran, qPrintable(caption));
            }
        }
        // Installed: the user's copy.
        QVERIFY(InstallShippedContent().contains("Banner"));
        QVERIFY(QFileInfo(DefaultBannerFile()).isFile());
        QCOMPARE(TBannerStrip().Source(), DefaultBannerFile());
        // A fetched banner wins.
        WriteFile(BannerFile(), Gif);
        QCOMPARE(TBannerStrip().Source(), BannerFile());
        qunsetenv("KIVO_PROGRAM_FILES");
        qunsetenv("KIVO_WEB_BASE");
    }

    // The shipped banner speaks the language installed: the English picture is the Korean one
    // with only the line under the name changed; an open strip changes with the language; a
    // user's copy of the content made before there was an English banner leaves the installed
    // one to show.
    void shippedBannerFollowsTheLanguage() {
        const QString english = ShippedContentFolder() + "/Banner/kivobanner_en.png";
        const QImage ko = QImage(ShippedBanner()).convertToFormat(QImage::Format_RGB32);
        const QImage en = QImage(english).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(en.size(), ko.size());
        QList<int> rows;
        for (int y = 0; y < ko.height(); ++y)
            if (std::memcmp(ko.constScanLine(y), en.constScanLine(y), size_t(ko.bytesPerLine())))
                rows << y;
        QVERIFY(!rows.isEmpty());
        QVERIFY2(rows.first() >= 56 && rows.last() <= 82,
                 qPrintable(QString("rows %1..%2").arg(rows.first()).arg(rows.last())));

        QTemporaryDir programFiles;
        qputenv("KIVO_PROGRAM_FILES", (programFiles.path() + "/").toUtf8());
        QDir().mkpath(ContentFolderPath());
        auto shown = [](TBannerStrip& strip) {
            strip.resize(610, 100);
            return strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        {
            TBannerStrip strip;
            QCOMPARE(strip.Source(), ShippedBanner());
            QCOMPARE(shown(strip), ko);
            QVERIFY(InstallLanguage("en"));
            QTRY_COMPARE(strip.Source(), english);
            QCOMPARE(shown(strip), en);
            QCOMPARE(TBannerStrip().Source(), english);
            QVERIFY(InstallLanguage("ko"));
            QTRY_COMPARE(strip.Source(), ShippedBanner());
        }
        // The user's copy from before: the Korean banner only.
        QDir().mkpath(ContentFolderPath() + "Banner");
        QVERIFY(QFile::copy(ShippedBanner(), DefaultBannerFile("ko")));
        QCOMPARE(DefaultBannerFile(), DefaultBannerFile("ko"));
        QCOMPARE(TBannerStrip().Source(), DefaultBannerFile("ko"));
        QVERIFY(InstallLanguage("en"));
        QCOMPARE(TBannerStrip().Source(), english);
        // Copied with the English one.
        QVERIFY(QFile::copy(english, DefaultBannerFile("en")));
        QCOMPARE(DefaultBannerFile(), ContentFolderPath() + "Banner/kivobanner_en.png");
        QCOMPARE(TBannerStrip().Source(), DefaultBannerFile("en"));
        QVERIFY(InstallLanguage("ko"));
        qunsetenv("KIVO_PROGRAM_FILES");
    }

    // A strip too narrow for the shipped banner's name (the colour dialogs') shows the narrow
    // banner, the same in either language; widened, the language's wide one again.
    void narrowStripsShowTheNarrowBanner() {
        const QString narrow = ShippedContentFolder() + "/Banner/kivobanner_narrow.png";
        QCOMPARE(QImage(narrow).size(), QSize(220, 60));
        QTemporaryDir programFiles;
        qputenv("KIVO_PROGRAM_FILES", (programFiles.path() + "/").toUtf8());
        qputenv("KIVO_WEB_BASE", "http://127.0.0.1:9");
        QDir().mkpath(ContentFolderPath());
        for (const QString lang : {"ko", "en"}) {
            QVERIFY(InstallLanguage(lang));
            {
                kivo::test::EditorFixture editor;
                editor.Load(kivo::test::TestPhoto(80, 60));
                for (const QString caption : {"명도/대조/감마", "빨강(R)/초록(G)/파랑(B)"}) {
                    QString shown;
                    auto ran = kivo::test::WhenModal<QDialog>([&](QDialog* d) {
                        if (auto* strip = d->findChild<TBannerStrip*>()) shown = strip->Source();
                        d->reject();
                    });
                    editor.Click("menu", caption);
                    QVERIFY2(*ran, qPrintable(caption));
                    QCOMPARE(shown, narrow);
                }
            }
            TBannerStrip strip;
            strip.resize(220, 50);
            strip.show();
            QVERIFY(QTest::qWaitForWindowExposed(&strip));
            QCOMPARE(strip.Source(), narrow);
            strip.resize(610, 100);
            QTRY_COMPARE(strip.Source(),
                         lang == "ko" ? ShippedBanner()
                                      : ShippedContentFolder() + "/Banner/kivobanner_en.png");
        }
        QVERIFY(InstallLanguage("ko"));
        qunsetenv("KIVO_PROGRAM_FILES");
        qunsetenv("KIVO_WEB_BASE");
    }

    void aboutMenuLinks() {
        qputenv("KIVO_WEB_BASE", "http://127.0.0.1:9");
        kivo::test::EditorFixture editor;
        editor.Click("menu", "키보앨범 홈페이지");
        editor.Click("menu", "제휴문의");
        editor.Click("menu", "Kivo Image Editor Q&&A");
        editor.Click("menu", "최신버전 다운받기");
        QCOMPARE(editor.Fakes.Desktop.Urls,
                 QStringList({"http://127.0.0.1:9/", "http://127.0.0.1:9/",
                              "http://127.0.0.1:9/Userboard.asp?tbname=kivoboard4",
                              "http://127.0.0.1:9/download.asp"}));
        // "업데이트" is disabled, "도움말 (F1)" disabled and hidden; running them does nothing.
        QAction* update = editor.Entry("menu", "업데이트");
        QAction* help = editor.Entry("menu", "도움말 (F1)");
        QVERIFY(update && help);
        QVERIFY(!update->isEnabled());
        QVERIFY(!help->isEnabled());
        QVERIFY(!help->isVisible());
        editor.Form->RunCommand("TBXItemImageUpdate");
        editor.Form->RunCommand("TBXItemImageHelp");
        QCOMPARE(editor.Fakes.Desktop.Urls.size(), 4);
        QVERIFY(editor.Fakes.Desktop.Programs.empty());
        qunsetenv("KIVO_WEB_BASE");
    }
};

QTEST_MAIN(BannerDownloadTest)
#include "BannerDownloadTest.moc"
