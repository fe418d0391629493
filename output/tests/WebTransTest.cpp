// The web upload against a real FTP server (pyftpdlib) that each test starts on 127.0.0.1: a
// byte-identical upload, the ways an upload fails (wrong password, a refused folder, a server
// that hangs up in the middle, a server that never answers), the passive fallback, TLS with a
// self-made certificate and the fallback to plain FTP, cancelling; the settings file; and the
// dialog on the real main window.

#include <sys/stat.h>

#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "FrmWebTrans.h"
#include "WebUpload.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"

namespace {

// A server of ftp_server.py, killed when the object goes.
class FtpServer {
public:
    FtpServer(const QString& mode, const QString& home, const QString& cert = {}) {
        QStringList args = {QString(KIVO_TEST_DIR) + "/ftp_server.py", mode, home};
        if (!cert.isEmpty()) args << cert;
        Process.start("/usr/bin/python3", args);
        if (Process.waitForReadyRead(15000)) Port = Process.readLine().trimmed().toInt();
    }
    ~FtpServer() {
        Process.kill();
        Process.waitForFinished(5000);
    }
    // What the server printed after its port, waiting up to a second for more.
    QByteArray Said() {
        Process.waitForReadyRead(1000);
        return Process.readAll();
    }
    int Port = 0;

private:
    QProcess Process;
};

QByteArray RandomBytes(int size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(size);
    for (char& c : data) c = char(gen.bounded(256));
    return data;
}

QString WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TFtpRequest Request(int port, const QString& local, const QString& folder = "temp") {
    TFtpRequest r;
    r.Host = "127.0.0.1";
    r.Port = port;
    r.User = "kivo";
    r.Password = "secret";
    r.Folder = folder;
    r.LocalFile = local;
    r.RemoteName = "PIC2004210_95345.JPG";
    r.TimeoutSeconds = 10;
    return r;
}

// A self-signed certificate for 127.0.0.1, key and certificate in one file.
QString MakeCertificate(const QString& folder) {
    const QString key = folder + "/key.pem", cert = folder + "/cert.pem";
    QProcess p;
    p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                        key, "-out", cert});
    p.waitForFinished(60000);
    const QString both = folder + "/server.pem";
    WriteFile(both, ReadFile(key) + ReadFile(cert));
    return both;
}

int Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

}  // namespace

class WebTransTest : public QObject {
    Q_OBJECT

private slots:
    void uploadsByteIdenticalWithProgress() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        FtpServer server("normal", home.path());
        QVERIFY(server.Port > 0);
        const QByteArray data = RandomBytes(700000);
        const QString file = WriteFile(local.filePath("up.jpg"), data);
        std::vector<int64_t> seen;
        const TFtpResult r = UploadFile(Request(server.Port, file), [&](int64_t sent, int64_t total) {
            QCOMPARE(total, int64_t(data.size()));
            seen.push_back(sent);
        });
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QVERIFY(!r.Passive);  // active mode, as the client always opened it
        QVERIFY(!r.Tls);      // this server has no TLS
        QCOMPARE(ReadFile(home.filePath("temp/PIC2004210_95345.JPG")), data);
        QVERIFY(!seen.empty());
        QCOMPARE(seen.back(), int64_t(data.size()));
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));

        // A second send replaces the file; an empty folder stays where the login puts it.
        const QByteArray other = RandomBytes(1000);
        WriteFile(file, other);
        QVERIFY(UploadFile(Request(server.Port, file)).Outcome == TFtpOutcome::Uploaded);
        QCOMPARE(ReadFile(home.filePath("temp/PIC2004210_95345.JPG")), other);
        QVERIFY(UploadFile(Request(server.Port, file, "")).Outcome == TFtpOutcome::Uploaded);
        QCOMPARE(ReadFile(home.filePath("PIC2004210_95345.JPG")), other);
    }

    void failures_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("outcome");
        QTest::newRow("wrong password") << "normal" << "wrong" << "temp" << 1000
                                        << int(TFtpOutcome::NotConnected);
        QTest::newRow("refused folder") << "normal" << "secret" << "nope" << 1000
                                        << int(TFtpOutcome::NotConnected);
        QTest::newRow("hangs up mid-transfer") << "cutoff" << "secret" << "temp" << 40000000
                                               << int(TFtpOutcome::TransferFailed);
        QTest::newRow("never answers") << "silent" << "secret" << "temp" << 1000
                                       << int(TFtpOutcome::NotConnected);
    }
    void failures() {
        QFETCH(QString, mode);
        QFETCH(QString, password);
        QFETCH(QString, folder);
        QFETCH(int, size);
        QFETCH(int, outcome);
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        FtpServer server(mode, home.path());
        QVERIFY(server.Port > 0);
        TFtpRequest r = Request(server.Port, WriteFile(local.filePath("up.jpg"), RandomBytes(size)),
                                folder);
        r.Password = password;
        r.TimeoutSeconds = 2;
        QElapsedTimer clock;
        clock.start();
        const TFtpResult result = UploadFile(r);
        QCOMPARE(int(result.Outcome), outcome);
        QVERIFY(!result.Error.isEmpty());
        QVERIFY(!result.Error.contains("secret"));
        QVERIFY(clock.elapsed() < 20000);
        QVERIFY(!QFileInfo::exists(home.filePath("PIC2004210_95345.JPG")));
    }

    void activeRefusedFallsBackToPassive() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        FtpServer server("noactive", home.path());
        const QByteArray data = RandomBytes(50000);
        const TFtpResult r = UploadFile(Request(server.Port, WriteFile(local.filePath("a"), data)));
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QVERIFY(r.Passive);
        QCOMPARE(ReadFile(home.filePath("temp/PIC2004210_95345.JPG")), data);
    }

    void tlsWhenOfferedAndPlainWhenItCannotBeTrusted() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        const QString cert = MakeCertificate(local.path());
        FtpServer server("tls", home.path(), cert);
        QVERIFY(server.Port > 0);
        const QByteArray data = RandomBytes(200000);
        TFtpRequest request = Request(server.Port, WriteFile(local.filePath("a"), data));
        request.CaFile = local.filePath("cert.pem");
        TFtpResult r = UploadFile(request);
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QVERIFY(r.Tls);
        QVERIFY(r.DataTls);
        QCOMPARE(ReadFile(home.filePath("temp/PIC2004210_95345.JPG")), data);

        // Without the certificate among the trusted ones the secure connection fails; the
        // upload goes on in plain FTP and says so.
        QVERIFY(QFile::remove(home.filePath("temp/PIC2004210_95345.JPG")));
        request.CaFile.clear();
        r = UploadFile(request);
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QVERIFY(!r.Tls);
        QCOMPARE(ReadFile(home.filePath("temp/PIC2004210_95345.JPG")), data);
    }

    // A server that takes neither a login nor a data connection in clear: the upload goes
    // through, so both were secured, and the server saw the picture's connection finish its TLS
    // handshake. Plain FTP to a plain server is covered by the first test.
    void tlsOnlyServerGetsTheLoginAndThePictureEncrypted() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        const QString cert = MakeCertificate(local.path());
        FtpServer server("tlsonly", home.path(), cert);
        QVERIFY(server.Port > 0);
        const QByteArray data = RandomBytes(300000);
        TFtpRequest request = Request(server.Port, WriteFile(local.filePath("a"), data));
        request.CaFile = local.filePath("cert.pem");
        const TFtpResult r = UploadFile(request);
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QVERIFY(r.Tls);
        QVERIFY(r.DataTls);
        QVERIFY(r.Passive);  // under TLS the data connection is never active
        QCOMPARE(ReadFile(home.filePath("temp/PIC2004210_95345.JPG")), data);
        QVERIFY(server.Said().contains("data secured"));

        // Certificate not trusted: no fallback can reach this server, so the upload fails
        // with the reason and nothing is stored.
        QVERIFY(QFile::remove(home.filePath("temp/PIC2004210_95345.JPG")));
        request.CaFile.clear();
        const TFtpResult refused = UploadFile(request);
        QVERIFY(refused.Outcome != TFtpOutcome::Uploaded);
        QVERIFY(!refused.Error.isEmpty());
        QVERIFY(!QFileInfo::exists(home.filePath("temp/PIC2004210_95345.JPG")));
    }

    void cancelStopsTheTransfer() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        FtpServer server("normal", home.path());
        std::atomic<bool> cancel{false};
        const TFtpResult r = UploadFile(
            Request(server.Port, WriteFile(local.filePath("a"), RandomBytes(200000000))),
            [&](int64_t sent, int64_t) {
                if (sent > 0) cancel = true;
            },
            &cancel);
        QCOMPARE(int(r.Outcome), int(TFtpOutcome::Cancelled));
    }

    void settingsFile() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("KIVOWEBINFO.INI");
        const TUploadSettings defaults = LoadUploadSettings(ini);
        QCOMPARE(defaults.UserId, QString("administrator"));
        QCOMPARE(defaults.Folder, QString("/temp"));
        QVERIFY(!defaults.Host.isEmpty());
        QCOMPARE(defaults.Password.size(), 5);

        // Trimmed when written; a password keeps its commas, quotes and backslashes.
        WriteFile(ini, "x");
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadOther);
        QVERIFY(SaveUploadSettings(ini, {"  ftp.host.example ", " me ", " a,b\"c\\d ", "  "}));
        QCOMPARE(Mode(ini), 0600);
        QCOMPARE(QString::fromUtf8(ReadFile(ini)),
                 QString("[WEBUPINFO]\nFHOST=ftp.host.example\nFUSERID=me\n"
                         "FUSERPASSWORD=a,b\"c\\d\nFUPFOLDER=\n"));
        const TUploadSettings back = LoadUploadSettings(ini);
        QCOMPARE(back.Host, QString("ftp.host.example"));
        QCOMPARE(back.UserId, QString("me"));
        QCOMPARE(back.Password, QString("a,b\"c\\d"));
        QCOMPARE(back.Folder, QString());

        // A file written by another program: other sections and key case do not matter.
        WriteFile(ini, "[OTHER]\nFHOST=no\n[webupinfo]\r\nfhost = h.example\r\nFUPFOLDER=/pub\r\n");
        const TUploadSettings other = LoadUploadSettings(ini);
        QCOMPARE(other.Host, QString("h.example"));
        QCOMPARE(other.Folder, QString("/pub"));
        QCOMPARE(other.UserId, QString("administrator"));

        QVERIFY(!SaveUploadSettings(dir.filePath("missing/KIVOWEBINFO.INI"), {}));
    }

    // The command on the real main window: the picture goes up as a 24-bit JPEG under the
    // dialog's file name, the captions tell the outcome, and closing writes the settings and
    // removes the exchange file.
    void dialogOnTheMainWindow() {
        QTemporaryDir system, home;
        qputenv("KIVO_SYSTEM_DIR", system.path().toUtf8());
        QDir(home.path()).mkpath("temp");
        FtpServer server("normal", home.path());
        kivo::test::EditorFixture editor;

        // Without a picture: the message, no dialog.
        editor.Click("menu", "웹 올리기");
        QCOMPARE(editor.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(editor.Fakes.Messages.Asked[0].Text, QString("전송할 이미지가 존재하지 않습니다."));

        BitmapHandle grey;
        L_CreateBitmap(&grey, 1, 64, 48, 8);
        L_FillBitmap(&grey, RGBColor(90, 90, 90));
        editor.Load(std::move(grey));
        editor.Fakes.Messages.Asked.clear();

        QString uploaded, exchange;
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TWebTransForm*>(QApplication::activeModalWidget());
            QVERIFY(d);
            exchange = d->UploadFilePath();
            QVERIFY(QFileInfo::exists(exchange));
            QCOMPARE(d->lblImageFileSize->text(),
                     "화일 크기 : " + FormatFileSize(GetFileSizeBytes(exchange)));
            QCOMPARE(d->edtUserID->text(), QString("administrator"));
            d->Port = server.Port;
            d->TimeoutSeconds = 5;
            d->edtHost->setText("  ");
            d->btnOKClick();
            d->edtHost->setText(" 127.0.0.1 ");
            d->edtUserID->setText("");
            d->btnOKClick();
            d->edtUserID->setText("kivo");
            d->edtUserPassword->setText("wrong");
            d->edtFolder->setText(" temp ");
            d->btnOKClick();
            captions << d->windowTitle();
            QTRY_VERIFY_WITH_TIMEOUT(!d->Sending(), 20000);
            captions << d->windowTitle();
            d->edtUserPassword->setText("secret");
            d->btnOKClick();
            QTRY_VERIFY_WITH_TIMEOUT(!d->Sending(), 20000);
            captions << d->windowTitle();
            QCOMPARE(d->Gauge->value(), d->Gauge->maximum());
            uploaded = d->UploadFileName;
            d->btnCANCEL->click();
        });
        editor.Click("menu", "웹 올리기");
        const auto& asked = editor.Fakes.Messages.Asked;
        QCOMPARE(asked.size(), size_t(3));
        QCOMPARE(asked[0].Text, QString("호스트(Host) 정보를 기입 하세요."));
        QCOMPARE(asked[1].Text, QString("사용자 아이디(User ID) 정보를 기입 하세요."));
        QVERIFY(asked[2].Text.contains("530") || asked[2].Text.contains("Login"));
        QCOMPARE(captions, QStringList({"전송 중 입니다...", "전송 중 입니다...",
                                        "화일 업로드 성공... (암호화 없음)"}));
        QVERIFY(!uploaded.isEmpty());
        BitmapHandle back;
        QCOMPARE(L_LoadBitmap(QFile::encodeName(home.filePath("temp/" + uploaded)).toStdString(),
                              &back),
                 int(SUCCESS));
        QCOMPARE(back.BitsPerPixel, 24);
        QVERIFY(!QFileInfo::exists(exchange));
        const QString ini = system.filePath("KIVOWEBINFO.INI");
        QCOMPARE(Mode(ini), 0600);
        const TUploadSettings saved = LoadUploadSettings(ini);
        QCOMPARE(saved.Host, QString("127.0.0.1"));
        QCOMPARE(saved.Folder, QString("temp"));
        QCOMPARE(saved.Password, QString("secret"));
        qunsetenv("KIVO_SYSTEM_DIR");
    }
};

QTEST_MAIN(WebTransTest)
#include "WebTransTest.moc"
