// The web upload against a real FTP server (pyftpdlib) that each test starts on 127.0.0.1: a
// byte-identical upload, the ways an upload fails and how they are told (wrong password, a
// missing folder, a refused connection, a server that hangs up in the middle, a server that never
// answers), the passive fallback, TLS with a self-made certificate: asked before any login, pinned,
// a changed certificate caught, plain FTP only after a question, the picture in clear only after
// a question; cancelling; the host box's forms; the settings file; and the dialog on the real
// main window. The server prints every command it gets and whether it came over TLS, so the
// tests see where the login went.

#include <sys/stat.h>

#include <deque>
#include <optional>

#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "FrmWebTrans.h"
#include "FtpTestServer.h"
#include "WebUpload.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"

using kivo::platform::Answer;
using kivo::platform::Buttons;
using kivo::platform::Icon;
using namespace kivo::test;

namespace {

QByteArray RandomBytes(int size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(size);
    for (char& c : data) c = char(gen.bounded(256));
    return data;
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
    // Plain FTP agreed to for the servers without TLS; a certificate never trusted unasked.
    r.Ask = [](const TFtpTrustQuestion& q) { return q.Kind == TFtpQuestion::NoEncryption; };
    return r;
}

// The questions an upload asked, answered from a script (no once the script runs out), with
// what the server had heard of the login when each was asked.
struct Questions {
    explicit Questions(FtpServer* server = nullptr, std::deque<bool> answers = {})
        : Answers(std::move(answers)), Server(server) {}
    std::vector<TFtpTrustQuestion> Asked;
    std::deque<bool> Answers;
    FtpServer* Server = nullptr;
    bool LoginHeardBeforeAsking = false;
    TFtpAsk Ask() {
        return [this](const TFtpTrustQuestion& q) {
            Asked.push_back(q);
            if (Server && HeardLogin(Server->Heard())) LoginHeardBeforeAsking = true;
            if (Answers.empty()) return false;
            const bool yes = Answers.front();
            Answers.pop_front();
            return yes;
        };
    }
};

void LoadGreyPicture(kivo::test::EditorFixture& editor) {
    BitmapHandle grey;
    L_CreateBitmap(&grey, 1, 32, 32, 8);
    L_FillBitmap(&grey, RGBColor(90, 90, 90));
    editor.Load(std::move(grey));
}

// Opens the upload dialog on the editor's picture, sends once with the given answers to the
// message boxes, closes it; the caption the send left.
QString SendOnce(kivo::test::EditorFixture& editor, std::deque<Answer> answers) {
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TWebTransForm*>(QApplication::activeModalWidget());
        QVERIFY(d);
        d->TimeoutSeconds = 5;
        editor.Fakes.Messages.Answers = answers;
        d->btnOKClick();
        QTRY_VERIFY_WITH_TIMEOUT(!d->Sending(), 20000);
        caption = d->windowTitle();
        d->btnCANCEL->click();
    });
    editor.Click("menu", "웹 올리기");
    return caption;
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

    // Each failure says in Korean what went wrong; the password is never in the message.
    void failures_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("told");
        QTest::newRow("wrong password") << "normal" << "wrong" << "temp" << 1000
                                        << int(TFtpOutcome::NotConnected)
                                        << "로그인이 거부되었습니다";
        QTest::newRow("missing folder") << "normal" << "secret" << "nope" << 1000
                                        << int(TFtpOutcome::NotConnected)
                                        << "서버에 대상 폴더가 없습니다";
        QTest::newRow("connection refused") << "none" << "secret" << "temp" << 1000
                                            << int(TFtpOutcome::NotConnected)
                                            << "연결이 거부되었습니다";
        QTest::newRow("hangs up mid-transfer") << "cutoff" << "secret" << "temp" << 40000000
                                               << int(TFtpOutcome::TransferFailed)
                                               << "전송 중에 연결이 끊어졌습니다";
        QTest::newRow("never answers") << "silent" << "secret" << "temp" << 1000
                                       << int(TFtpOutcome::NotConnected) << "시간 초과";
    }
    void failures() {
        QFETCH(QString, mode);
        QFETCH(QString, password);
        QFETCH(QString, folder);
        QFETCH(int, size);
        QFETCH(int, outcome);
        QFETCH(QString, told);
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        // "none": nothing listens on the port (tcpmux, never served here).
        std::optional<FtpServer> server;
        if (mode != "none") server.emplace(mode, home.path());
        const int port = server ? server->Port : 1;
        QVERIFY(port > 0);
        TFtpRequest r = Request(port, WriteFile(local.filePath("up.jpg"), RandomBytes(size)),
                                folder);
        r.Password = password;
        // The server answers a wrong password after 3 s, as servers slow down guessing.
        r.TimeoutSeconds = mode == "silent" ? 2 : 6;
        QElapsedTimer clock;
        clock.start();
        const TFtpResult result = UploadFile(r);
        QCOMPARE(int(result.Outcome), outcome);
        QVERIFY2(result.Error.contains(told), qPrintable(result.Error));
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

    // A server whose certificate the system trusts: everything over TLS, nothing asked.
    void tlsWithATrustedCertificate() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        const QString cert = MakeCertificate(local.path());
        FtpServer server("tls", home.path(), cert);
        QVERIFY(server.Port > 0);
        const QByteArray data = RandomBytes(200000);
        TFtpRequest request = Request(server.Port, WriteFile(local.filePath("a"), data));
        request.CaFile = local.filePath("cert.pem");
        Questions questions;
        request.Ask = questions.Ask();
        const TFtpResult r = UploadFile(request);
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QVERIFY(r.Tls);
        QVERIFY(r.DataTls);
        QVERIFY(questions.Asked.empty());
        QVERIFY(r.NewlyTrusted.isEmpty());
        QCOMPARE(ReadFile(home.filePath("temp/PIC2004210_95345.JPG")), data);
        QVERIFY(server.Heard().contains("tls PASS"));
        QVERIFY(!server.Heard().contains("clear USER"));
    }

    // A self-signed server that would take a login in clear: the user is asked, with the
    // server and the certificate's fingerprint, before the server hears any of the login; no
    // (or nobody to ask) sends nothing; yes logs in over TLS and pins the certificate, and the
    // pinned certificate is then taken without a question.
    void selfSignedServerIsAskedBeforeTheLoginAndPinned() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        const QString cert = MakeCertificate(local.path());
        const QString fingerprint = OpensslFingerprint(local.filePath("cert.pem"));
        QCOMPARE(fingerprint.size(), 95);
        FtpServer server("tls", home.path(), cert);
        QVERIFY(server.Port > 0);
        const QByteArray data = RandomBytes(200000);
        TFtpRequest request = Request(server.Port, WriteFile(local.filePath("a"), data));
        const QString stored = home.filePath("temp/PIC2004210_95345.JPG");

        for (const bool withSomeoneToAsk : {true, false}) {
            Questions no(&server);
            request.Ask = withSomeoneToAsk ? no.Ask() : TFtpAsk();
            const TFtpResult r = UploadFile(request);
            QCOMPARE(int(r.Outcome), int(TFtpOutcome::Declined));
            QVERIFY(r.Error.contains("인증서를 신뢰할 수 없어"));
            QVERIFY(r.NewlyTrusted.isEmpty());
            QCOMPARE(no.Asked.size(), size_t(withSomeoneToAsk ? 1 : 0));
            QVERIFY(!HeardLogin(server.Heard()));
            QVERIFY(!QFileInfo::exists(stored));
        }
        QVERIFY(server.Heard().contains("clear AUTH"));  // it was reached, and heard only that

        Questions yes(&server, {true});
        request.Ask = yes.Ask();
        const TFtpResult trusted = UploadFile(request);
        QVERIFY2(trusted.Outcome == TFtpOutcome::Uploaded, qPrintable(trusted.Error));
        QCOMPARE(yes.Asked.size(), size_t(1));
        const TFtpTrustQuestion& q = yes.Asked[0];
        QCOMPARE(int(q.Kind), int(TFtpQuestion::UntrustedCertificate));
        QCOMPARE(q.Server, "127.0.0.1:" + QString::number(server.Port));
        QCOMPARE(q.Fingerprint, fingerprint);
        QCOMPARE(q.Reason, QString("스스로 서명한 인증서입니다"));
        QVERIFY(!yes.LoginHeardBeforeAsking);
        QCOMPARE(trusted.NewlyTrusted, fingerprint);
        QVERIFY(trusted.Tls && trusted.DataTls);
        QCOMPARE(ReadFile(stored), data);

        // Pinned: no question, TLS all the way.
        QVERIFY(QFile::remove(stored));
        Questions none;
        request.Ask = none.Ask();
        request.PinnedCertificate = fingerprint.toLower();
        const TFtpResult pinned = UploadFile(request);
        QVERIFY2(pinned.Outcome == TFtpOutcome::Uploaded, qPrintable(pinned.Error));
        QVERIFY(none.Asked.empty());
        QVERIFY(pinned.Tls && pinned.DataTls);
        QCOMPARE(ReadFile(stored), data);

        const QByteArray heard = server.Heard();
        QVERIFY(heard.contains("tls USER"));
        QVERIFY(heard.contains("tls PASS"));
        QVERIFY(!heard.contains("clear USER"));
        QVERIFY(!heard.contains("clear PASS"));
    }

    // A pinned server presenting another certificate, also one the system would trust: asked
    // again, loudly (both fingerprints), before any login; no sends nothing, yes pins the new one.
    void changedCertificateOfAPinnedServerIsCaught() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        MakeCertificate(local.filePath("old"));
        const QString cert = MakeCertificate(local.filePath("new"));
        const QString before = OpensslFingerprint(local.filePath("old/cert.pem"));
        const QString now = OpensslFingerprint(local.filePath("new/cert.pem"));
        QVERIFY(before != now);
        FtpServer server("tls", home.path(), cert);
        QVERIFY(server.Port > 0);
        TFtpRequest request = Request(server.Port, WriteFile(local.filePath("a"), RandomBytes(5000)));
        request.PinnedCertificate = before;
        for (const QString& ca : {QString(), local.filePath("new/cert.pem")}) {
            request.CaFile = ca;
            Questions no(&server);
            request.Ask = no.Ask();
            const TFtpResult r = UploadFile(request);
            QCOMPARE(int(r.Outcome), int(TFtpOutcome::Declined));
            QCOMPARE(no.Asked.size(), size_t(1));
            QCOMPARE(int(no.Asked[0].Kind), int(TFtpQuestion::ChangedCertificate));
            QCOMPARE(no.Asked[0].Pinned, before);
            QCOMPARE(no.Asked[0].Fingerprint, now);
            QVERIFY(!HeardLogin(server.Heard()));
        }
        Questions yes(&server, {true});
        request.Ask = yes.Ask();
        const TFtpResult r = UploadFile(request);
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QVERIFY(!yes.LoginHeardBeforeAsking);
        QCOMPARE(r.NewlyTrusted, now);
        QVERIFY(r.Tls);
        QVERIFY(!server.Heard().contains("clear USER"));
    }

    // A server without TLS: the question comes after its refusal of AUTH TLS and before the
    // login; no sends nothing more, yes goes on in plain FTP.
    void plainServerIsAskedBeforeTheLogin() {
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        FtpServer server("normal", home.path());
        QVERIFY(server.Port > 0);
        const QByteArray data = RandomBytes(3000);
        TFtpRequest request = Request(server.Port, WriteFile(local.filePath("a"), data));
        Questions no(&server);
        request.Ask = no.Ask();
        const TFtpResult refused = UploadFile(request);
        QCOMPARE(int(refused.Outcome), int(TFtpOutcome::Declined));
        QVERIFY(refused.Error.contains("암호화(TLS)를 지원하지 않아"));
        QCOMPARE(no.Asked.size(), size_t(1));
        QCOMPARE(int(no.Asked[0].Kind), int(TFtpQuestion::NoEncryption));
        QVERIFY(server.Heard().contains("clear AUTH"));
        QVERIFY(!HeardLogin(server.Heard()));

        Questions yes(&server, {true});
        request.Ask = yes.Ask();
        const TFtpResult r = UploadFile(request);
        QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
        QCOMPARE(yes.Asked.size(), size_t(1));
        QVERIFY(!yes.LoginHeardBeforeAsking);
        QVERIFY(!r.Tls);
        QVERIFY(server.Heard().contains("clear USER"));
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

        // Certificate not trusted and not agreed to: the upload stops with the reason and
        // nothing is stored.
        QVERIFY(QFile::remove(home.filePath("temp/PIC2004210_95345.JPG")));
        request.CaFile.clear();
        const TFtpResult refused = UploadFile(request);
        QCOMPARE(int(refused.Outcome), int(TFtpOutcome::Declined));
        QVERIFY(!refused.Error.isEmpty());
        QVERIFY(!QFileInfo::exists(home.filePath("temp/PIC2004210_95345.JPG")));
    }

    // A server that secures the login but not the picture's connection, because it refuses
    // PROT P or because the secured data connection cannot be made: the user is asked before
    // the picture goes out in clear; no stores nothing and says so, yes sends it with only the
    // login secured. The login never goes in clear.
    void clearDataConnectionIsAskedFirst_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("yes");
        for (const char* mode : {"cleardata", "nodatatls"}) {
            QTest::addRow("%s, no", mode) << QString(mode) << false;
            QTest::addRow("%s, yes", mode) << QString(mode) << true;
        }
    }
    void clearDataConnectionIsAskedFirst() {
        QFETCH(QString, mode);
        QFETCH(bool, yes);
        QTemporaryDir home, local;
        QDir(home.path()).mkpath("temp");
        const QString cert = MakeCertificate(local.path());
        FtpServer server(mode, home.path(), cert);
        QVERIFY(server.Port > 0);
        const QByteArray data = RandomBytes(300000);
        TFtpRequest request = Request(server.Port, WriteFile(local.filePath("a"), data));
        request.CaFile = local.filePath("cert.pem");
        Questions questions(&server, {yes});
        request.Ask = questions.Ask();
        const TFtpResult r = UploadFile(request);
        QCOMPARE(questions.Asked.size(), size_t(1));
        QCOMPARE(int(questions.Asked[0].Kind), int(TFtpQuestion::ClearData));
        QCOMPARE(questions.Asked[0].Server, "127.0.0.1:" + QString::number(server.Port));
        const QString stored = home.filePath("temp/PIC2004210_95345.JPG");
        if (yes) {
            QVERIFY2(r.Outcome == TFtpOutcome::Uploaded, qPrintable(r.Error));
            QVERIFY(r.Tls);
            QVERIFY(!r.DataTls);
            QCOMPARE(ReadFile(stored), data);
        } else {
            QCOMPARE(int(r.Outcome), int(TFtpOutcome::Declined));
            QVERIFY2(r.Error.contains("사진은 보내지 않았습니다"), qPrintable(r.Error));
            QVERIFY(!QFileInfo::exists(stored));
            QVERIFY(QDir(home.filePath("temp")).isEmpty());
        }
        const QByteArray heard = server.Heard();
        QVERIFY(heard.contains("tls PASS"));
        QVERIFY(!heard.contains("clear USER"));
        QVERIFY(!heard.contains("clear PASS"));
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

        // Ordinary values are written bare, as other programs reading the file expect; a
        // password keeps its commas, quotes and backslashes. The file is owner-only, also when
        // it was there before, and so are the trusted certificates kept in it.
        WriteFile(ini, "x");
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadOther);
        QVERIFY(SaveUploadSettings(ini, {"ftp.host.example", "me", "a,b\"c\\d", "", {}}));
        QCOMPARE(Mode(ini), 0600);
        QCOMPARE(QString::fromUtf8(ReadFile(ini)),
                 QString("[WEBUPINFO]\nFHOST=ftp.host.example\nFUSERID=me\n"
                         "FUSERPASSWORD=a,b\"c\\d\nFUPFOLDER=\n"));
        const TUploadSettings back = LoadUploadSettings(ini);
        QCOMPARE(back.Host, QString("ftp.host.example"));
        QCOMPARE(back.UserId, QString("me"));
        QCOMPARE(back.Password, QString("a,b\"c\\d"));
        QCOMPARE(back.Folder, QString());
        QVERIFY(back.TrustedCertificates.empty());

        // A file written by another program: other sections and key case do not matter, and
        // quotes around a value are taken off.
        WriteFile(ini, "[OTHER]\nFHOST=no\n[webupinfo]\r\nfhost = h.example\r\nFUPFOLDER=/pub\r\n"
                       "FUSERPASSWORD= \" pw \" \r\n");
        const TUploadSettings other = LoadUploadSettings(ini);
        QCOMPARE(other.Host, QString("h.example"));
        QCOMPARE(other.Folder, QString("/pub"));
        QCOMPARE(other.UserId, QString("administrator"));
        QCOMPARE(other.Password, QString(" pw "));

        QVERIFY(!SaveUploadSettings(dir.filePath("missing/KIVOWEBINFO.INI"), {}));

        // Reached through a link (a settings folder kept elsewhere): the file it names is
        // written, the link stays, and the file stays owner-only.
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath("KIVOWEBINFO.INI");
        WriteFile(real, "old");
        QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString linked = dir.filePath("linked.ini");
        QVERIFY(QFile::link(real, linked));
        QVERIFY(SaveUploadSettings(linked, {"h.example", "me", "pw", "/up", {}}));
        QVERIFY(QFileInfo(linked).isSymLink());
        QCOMPARE(QFileInfo(linked).symLinkTarget(), real);
        QCOMPARE(LoadUploadSettings(real).Host, QString("h.example"));
        QCOMPARE(Mode(real), 0600);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"KIVOWEBINFO.INI"});
    }

    // Every value the boxes can hold reads back exactly, through the file.
    // Settings that cannot be written: the reason is the system's, in Korean like the rest of
    // the editor, and reaches the message the dialog shows when it closes.
    void settingsThatCannotBeWrittenSayWhyInKorean() {
        QTemporaryDir system;
        qputenv("KIVO_SYSTEM_DIR", system.path().toUtf8());
        QString error;
        const QString missing = system.filePath("missing/KIVOWEBINFO.INI");
        QVERIFY(!SaveUploadSettings(missing, {}, &error));
        QCOMPARE(error, "설정 화일을 쓸 수 없습니다 (폴더가 없습니다): " + missing);

        const QString ini = UploadSettingsPath();
        WriteFile(ini, "[WEBUPINFO]\nFHOST=h.example\n");
        QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner));
        kivo::test::EditorFixture editor;
        auto& messages = editor.Fakes.Messages;
        LoadGreyPicture(editor);
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TWebTransForm*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->edtHost->setText("other.example");
            d->btnCANCEL->click();
        });
        editor.Click("menu", "웹 올리기");
        QCOMPARE(messages.Asked.size(), size_t(1));
        QCOMPARE(messages.Asked[0].Text, "설정 화일을 쓸 수 없습니다 (읽기 전용 파일입니다): " + ini);
        QCOMPARE(int(messages.Asked[0].IconShown), int(Icon::Error));
        QCOMPARE(LoadUploadSettings(ini).Host, QString("h.example"));
    }

    void settingsRoundTripExactly_data() {
        QTest::addColumn<QString>("value");
        for (const char* v : {"\"quoted\"", " spaced pw ", "\"", "\"\"", "\" x", "x \"", " ", "\t",
                              "a=b;c", "[x]", ";x", "비밀 번호 ", "\"\"two\"\""})
            QTest::newRow(v) << QString::fromUtf8(v);
    }
    void settingsRoundTripExactly() {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString ini = dir.filePath("KIVOWEBINFO.INI");
        QVERIFY(SaveUploadSettings(ini, {value, value, value, value, {}}));
        const TUploadSettings back = LoadUploadSettings(ini);
        QCOMPARE(back.Password, value);
        QCOMPARE(back.Host, value);
        QCOMPARE(back.UserId, value);
        QCOMPARE(back.Folder, value);
    }

    void trustedCertificatesRoundTrip() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("KIVOWEBINFO.INI");
        const QString a = QString("AB:").repeated(31) + "CD", b = QString("01:").repeated(31) + "EF";
        TUploadSettings s{"h", "u", "p", "/f", {}};
        s.TrustedCertificates[FtpServerKey("FTP.Example.com", 21)] = a;
        s.TrustedCertificates[FtpServerKey("::1", 2121)] = b;
        QVERIFY(SaveUploadSettings(ini, s));
        QCOMPARE(Mode(ini), 0600);
        const TUploadSettings back = LoadUploadSettings(ini);
        QCOMPARE(back.Password, QString("p"));
        QCOMPARE(back.Folder, QString("/f"));
        QCOMPARE(back.TrustedCertificates.size(), size_t(2));
        QCOMPARE(back.TrustedCertificates.at("ftp.example.com:21"), a);
        QCOMPARE(back.TrustedCertificates.at("[::1]:2121"), b);
    }

    // What the host box takes: a port after the name, an IPv6 address bare or in brackets.
    void hostBoxForms_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("host");  // empty: refused
        QTest::addColumn<int>("port");
        QTest::newRow("name") << " ftp.mysite.com " << "ftp.mysite.com" << 21;
        QTest::newRow("name:port") << "ftp.mysite.com:2121" << "ftp.mysite.com" << 2121;
        QTest::newRow("url") << "ftp://Ftp.MySite.com:990/pub/" << "Ftp.MySite.com" << 990;
        QTest::newRow("ipv4:port") << "127.0.0.1:65535" << "127.0.0.1" << 65535;
        QTest::newRow("bare ipv6") << "2001:db8::1" << "2001:db8::1" << 21;
        QTest::newRow("bare ipv6 with zone") << "fe80::1%eth0" << "fe80::1%eth0" << 21;
        QTest::newRow("[ipv6]") << "[::1]" << "::1" << 21;
        QTest::newRow("[ipv6]:port") << "[::1]:2121" << "::1" << 2121;
        QTest::newRow("empty port") << "ftp.mysite.com:" << "" << 0;
        QTest::newRow("port 0") << "ftp.mysite.com:0" << "" << 0;
        QTest::newRow("port too big") << "ftp.mysite.com:65536" << "" << 0;
        QTest::newRow("port not a number") << "ftp.mysite.com:ftp" << "" << 0;
        QTest::newRow("signed port") << "ftp.mysite.com:+21" << "" << 0;
        QTest::newRow("unclosed bracket") << "[::1:21" << "" << 0;
        QTest::newRow("junk after bracket") << "[::1]21" << "" << 0;
        QTest::newRow("not an address") << "a:b:c" << "" << 0;
        QTest::newRow("blank inside") << "ftp mysite.com" << "" << 0;
        QTest::newRow("port only") << ":21" << "" << 0;
    }
    void hostBoxForms() {
        QFETCH(QString, typed);
        QFETCH(QString, host);
        QFETCH(int, port);
        const std::optional<TFtpAddress> parsed = ParseFtpHost(typed, 21);
        QCOMPARE(parsed.has_value(), !host.isEmpty());
        if (!parsed) return;
        QCOMPARE(parsed->Host, host);
        QCOMPARE(parsed->Port, port);
    }

    // The command on the real main window: the picture goes up as a 24-bit JPEG under the
    // dialog's file name to the server named "host:port", after the question about the missing
    // encryption; failures are told in Korean; closing writes the settings (a password with
    // quotes and edge blanks kept, so the next opening logs in with it) and removes the exchange
    // file.
    void dialogOnTheMainWindow() {
        QTemporaryDir system, home;
        qputenv("KIVO_SYSTEM_DIR", system.path().toUtf8());
        QDir(home.path()).mkpath("temp");
        FtpServer server("normal", home.path());
        const QString hostBox = " 127.0.0.1:" + QString::number(server.Port) + " ";
        const QString quotedPassword = " \"quoted\" pw ";
        kivo::test::EditorFixture editor;
        auto& messages = editor.Fakes.Messages;

        // Without a picture: the message, no dialog.
        editor.Click("menu", "웹 올리기");
        QCOMPARE(messages.Asked.size(), size_t(1));
        QCOMPARE(messages.Asked[0].Text, QString("전송할 이미지가 존재하지 않습니다."));

        BitmapHandle grey;
        L_CreateBitmap(&grey, 1, 64, 48, 8);
        L_FillBitmap(&grey, RGBColor(90, 90, 90));
        editor.Load(std::move(grey));
        messages.Asked.clear();

        QString uploaded, exchange;
        QStringList captions;
        // One send: the question about plain FTP answered yes, then wait for the end.
        const auto send = [&](TWebTransForm* d) {
            messages.Answers = {Answer::Yes};
            d->btnOKClick();
            captions << d->windowTitle();
            QTRY_VERIFY_WITH_TIMEOUT(!d->Sending(), 20000);
            captions << d->windowTitle();
        };
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TWebTransForm*>(QApplication::activeModalWidget());
            QVERIFY(d);
            exchange = d->UploadFilePath();
            QVERIFY(QFileInfo::exists(exchange));
            QCOMPARE(d->lblImageFileSize->text(),
                     "화일 크기 : " + FormatFileSize(GetFileSizeBytes(exchange)));
            QCOMPARE(d->edtUserID->text(), QString("administrator"));
            QCOMPARE(d->edtUserPassword->echoMode(), QLineEdit::Password);
            d->TimeoutSeconds = 5;
            d->edtHost->setText("  ");
            d->btnOKClick();
            d->edtHost->setText("127.0.0.1:99999");
            d->btnOKClick();
            d->edtHost->setText(hostBox);
            d->edtUserID->setText("");
            d->btnOKClick();
            d->edtUserID->setText("kivo");
            d->edtUserPassword->setText("wrong");
            d->edtFolder->setText(" temp ");
            send(d);
            d->edtUserPassword->setText("secret");
            d->edtFolder->setText("nope");
            send(d);
            d->edtFolder->setText(" temp ");
            send(d);
            QCOMPARE(d->Gauge->value(), d->Gauge->maximum());
            uploaded = d->UploadFileName;
            d->edtUserID->setText("quoter");
            d->edtUserPassword->setText(quotedPassword);
            d->btnCANCEL->click();
        });
        editor.Click("menu", "웹 올리기");
        const auto& asked = messages.Asked;
        QCOMPARE(asked.size(), size_t(8));
        QCOMPARE(asked[0].Text, QString("호스트(Host) 정보를 기입 하세요."));
        QVERIFY(asked[1].Text.startsWith("호스트(Host) 정보가 올바르지 않습니다."));
        QCOMPARE(asked[2].Text, QString("사용자 아이디(User ID) 정보를 기입 하세요."));
        for (const size_t question : {3, 5, 7}) {
            QVERIFY(asked[question].Text.contains("암호화(TLS)를 지원하지 않습니다"));
            QCOMPARE(int(asked[question].ButtonsShown), int(Buttons::YesNo));
        }
        QVERIFY2(asked[4].Text.startsWith("로그인이 거부되었습니다."), qPrintable(asked[4].Text));
        QVERIFY2(asked[6].Text.startsWith("서버에 대상 폴더가 없습니다"), qPrintable(asked[6].Text));
        QVERIFY(asked[6].Text.contains("nope"));
        QCOMPARE(captions, QStringList({"전송 중 입니다...", "전송 중 입니다...",
                                        "전송 중 입니다...", "전송 중 입니다...",
                                        "전송 중 입니다...", "화일 업로드 성공... (암호화 없음)"}));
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
        QCOMPARE(saved.Host, hostBox);
        QCOMPARE(saved.Folder, QString(" temp "));
        QCOMPARE(saved.Password, quotedPassword);

        // Opened again: the boxes hold what was typed, and that password logs in.
        messages.Asked.clear();
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TWebTransForm*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->edtUserPassword->text(), quotedPassword);
            QCOMPARE(d->edtHost->text(), hostBox);
            captions.clear();
            send(d);
            uploaded = d->UploadFileName;
            d->btnCANCEL->click();
        });
        editor.Click("menu", "웹 올리기");
        QCOMPARE(messages.Asked.size(), size_t(1));  // the question only
        QCOMPARE(captions.last(), QString("화일 업로드 성공... (암호화 없음)"));
        QVERIFY(QFileInfo::exists(home.filePath("temp/" + uploaded)));
        qunsetenv("KIVO_SYSTEM_DIR");
    }

    // The dialog and a self-signed server: the certificate question through the message
    // boxes, the fingerprint pinned in the owner-only settings on yes, no question the next
    // time; a pin that no longer matches asks again as a warning, and no sends nothing.
    void dialogPinsATrustedCertificate() {
        SelfSignedServerSetup setup;
        FtpServer& server = *setup.Server;
        const QString &fingerprint = setup.Fingerprint, &key = setup.Key, &ini = setup.Ini;
        kivo::test::EditorFixture editor;
        auto& messages = editor.Fakes.Messages;
        LoadGreyPicture(editor);

        const auto sendOnce = [&](std::deque<Answer> answers) { return SendOnce(editor, answers); };

        QCOMPARE(sendOnce({Answer::Yes}), QString("화일 업로드 성공... (TLS)"));
        QCOMPARE(messages.Asked.size(), size_t(1));
        QVERIFY(messages.Asked[0].Text.contains(key));
        QVERIFY(messages.Asked[0].Text.contains(fingerprint.left(47)));
        QVERIFY(messages.Asked[0].Text.contains(fingerprint.mid(48)));
        QCOMPARE(int(messages.Asked[0].ButtonsShown), int(Buttons::YesNo));
        QCOMPARE(Mode(ini), 0600);
        QCOMPARE(LoadUploadSettings(ini).TrustedCertificates.at(key), fingerprint);

        messages.Asked.clear();
        QCOMPARE(sendOnce({}), QString("화일 업로드 성공... (TLS)"));
        QVERIFY(messages.Asked.empty());
        QVERIFY(!server.Heard().contains("clear USER"));

        // Another certificate pinned for this server than it presents.
        TUploadSettings s = LoadUploadSettings(ini);
        s.TrustedCertificates[key] = QString("00:").repeated(31) + "00";
        QVERIFY(SaveUploadSettings(ini, s));
        const int logins = int(server.Heard().count("tls USER"));
        messages.Asked.clear();
        QCOMPARE(sendOnce({Answer::No}), QString("전송 중 입니다..."));
        QCOMPARE(messages.Asked.size(), size_t(2));
        QVERIFY(messages.Asked[0].Text.startsWith("경고: 서버 " + key + " 의 인증서가 바뀌었습니다!"));
        QCOMPARE(int(messages.Asked[0].IconShown), int(Icon::Warning));
        QVERIFY(messages.Asked[1].Text.contains("인증서를 신뢰할 수 없어"));
        QCOMPARE(int(server.Heard().count("tls USER")), logins);
        QCOMPARE(LoadUploadSettings(ini).TrustedCertificates.at(key), s.TrustedCertificates[key]);
    }

    // The dialog and a pinned server that cannot secure the picture's connection: the
    // question says the login is encrypted and the picture would not be; no (or Esc) ends with
    // the message that the picture was not sent, yes sends it and the caption tells that only
    // the login was secured. The pinned certificate stays as it was.
    void dialogAsksBeforeSendingThePictureInClear() {
        SelfSignedServerSetup setup("cleardata");
        const QString &fingerprint = setup.Fingerprint, &key = setup.Key, &ini = setup.Ini;
        QVERIFY(SaveUploadSettings(ini, {key, "kivo", "secret", "temp", {{key, fingerprint}}}));
        kivo::test::EditorFixture editor;
        auto& messages = editor.Fakes.Messages;
        LoadGreyPicture(editor);

        for (const Answer no : {Answer::No, Answer::Cancel}) {
            messages.Asked.clear();
            QCOMPARE(SendOnce(editor, {no}), QString("전송 중 입니다..."));
            QCOMPARE(messages.Asked.size(), size_t(2));
            const QString& question = messages.Asked[0].Text;
            QVERIFY2(question.startsWith("서버 " + key +
                                         " 은(는) 사진을 보내는 연결을 "
                                         "암호화(TLS)할 수 없습니다."),
                     qPrintable(question));
            QVERIFY(question.contains("아이디와 비밀번호는 암호화되어 보내졌지만"));
            QCOMPARE(int(messages.Asked[0].ButtonsShown), int(Buttons::YesNo));
            QVERIFY2(messages.Asked[1].Text.endsWith("사진은 보내지 않았습니다."),
                     qPrintable(messages.Asked[1].Text));
            QVERIFY(QDir(setup.Home.filePath("temp")).isEmpty());
        }

        messages.Asked.clear();
        QCOMPARE(SendOnce(editor, {Answer::Yes}), QString("화일 업로드 성공... (TLS 로그인)"));
        QCOMPARE(messages.Asked.size(), size_t(1));
        QCOMPARE(QDir(setup.Home.filePath("temp")).entryList(QDir::Files).size(), 1);
        const TUploadSettings saved = LoadUploadSettings(ini);
        QCOMPARE(saved.TrustedCertificates.count(key), size_t(1));
        QCOMPARE(saved.TrustedCertificates.at(key), fingerprint);
        QVERIFY(!setup.Server->Heard().contains("clear USER"));
    }
};

QTEST_MAIN(WebTransTest)
#include "WebTransTest.moc"
