#pragma once

// What the FTP upload tests share: a real server (ftp_server.py) on 127.0.0.1 that reports the
// commands it gets, self-made certificates, and small file helpers.

#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "WebUpload.h"

namespace kivo::test {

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
    // What the server printed after its port since the last call, waiting up to a second.
    QByteArray Said() {
        Process.waitForReadyRead(1000);
        const QByteArray said = Process.readAll();
        Everything += said;
        return said;
    }
    // Everything the server printed after its port: one "tls USER" / "clear PASS" line per
    // command it got.
    QByteArray Heard() {
        Process.waitForReadyRead(200);
        Everything += Process.readAll();
        return Everything;
    }
    int Port = 0;

private:
    QProcess Process;
    QByteArray Everything;
};

// Whether the log shows any part of a login.
inline bool HeardLogin(const QByteArray& log) { return log.contains(" USER") || log.contains(" PASS"); }

inline QString WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
    return path;
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A self-signed certificate for 127.0.0.1, key and certificate in one file; the certificate alone
// is cert.pem in the same folder.
inline QString MakeCertificate(const QString& folder) {
    QDir().mkpath(folder);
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

// The certificate's SHA-256 fingerprint as OpenSSL prints it ("AB:CD:…").
inline QString OpensslFingerprint(const QString& certificate) {
    QProcess p;
    p.start("openssl", {"x509", "-in", certificate, "-noout", "-fingerprint", "-sha256"});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).section('=', 1).trimmed().toUpper();
}

// What the dialog tests start from: a server with a self-signed certificate, and an editor
// system folder (KIVO_SYSTEM_DIR while the object lives) whose upload settings name it, user
// "kivo", folder "temp", no certificate trusted yet.
struct SelfSignedServerSetup {
    QTemporaryDir System, Home, Local;
    QString Fingerprint, Key, Ini;
    std::unique_ptr<FtpServer> Server;
    explicit SelfSignedServerSetup(const QString& mode = "tls") {
        qputenv("KIVO_SYSTEM_DIR", System.path().toUtf8());
        QDir(Home.path()).mkpath("temp");
        const QString cert = MakeCertificate(Local.path());
        Fingerprint = OpensslFingerprint(Local.filePath("cert.pem"));
        Server = std::make_unique<FtpServer>(mode, Home.path(), cert);
        Key = "127.0.0.1:" + QString::number(Server->Port);
        Ini = System.filePath("KIVOWEBINFO.INI");
        SaveUploadSettings(Ini, {Key, "kivo", "secret", "temp", {}});
    }
    ~SelfSignedServerSetup() { qunsetenv("KIVO_SYSTEM_DIR"); }
};

}  // namespace kivo::test
