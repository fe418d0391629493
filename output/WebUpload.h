#pragma once

// The FTP upload of the web-upload dialog, on libcurl, and its settings file.
//
// One upload logs in, changes to the server folder, stores the file in binary, and reports the
// bytes sent. The login is never sent in clear to a server that offers TLS: it always asks for
// TLS first (AUTH TLS) and requires it once the server accepts. A certificate that cannot be
// verified (self-signed, wrong name, unknown issuer) stops the connection inside the TLS
// handshake, before any command is sent, and the caller is asked whether to trust it, shown its
// SHA-256 fingerprint; a trusted fingerprint is pinned per server, and a login to a pinned server
// goes only to a connection whose handshake presented exactly that certificate. Plain FTP is used
// only for a server that refuses AUTH TLS, and only after the caller agreed, before the login.
// The data connection is opened in active mode first and falls back to passive when the server
// cannot connect back (under TLS it is always passive). When the login was secured but the
// picture's connection cannot be (the server refuses PROT P, or the secured data connection
// fails), it sends again with only the login secured, and only after the caller agreed. A store
// that carried fewer bytes than the file is reported as failed, whatever the server answered. It
// runs on whatever thread calls it (the dialog uses a worker thread) and stops when told to cancel.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QString>

struct TUploadSettings {
    QString Host;
    QString UserId;
    QString Password;
    QString Folder;
    // Certificates the user chose to trust: server key (FtpServerKey) → SHA-256 fingerprint.
    std::map<QString, QString> TrustedCertificates;
};

// The settings file: SystemFolderPath() + "KIVOWEBINFO.INI".
QString UploadSettingsPath();
// Section "WEBUPINFO", keys "FHOST", "FUSERID", "FUSERPASSWORD", "FUPFOLDER"; a missing key
// gives its default (a placeholder host, "administrator", a placeholder password, "/temp").
// Section "WEBUPTRUST": one "server key=fingerprint" line per trusted certificate. A value read
// is trimmed, and one pair of double quotes around it is taken off.
TUploadSettings LoadUploadSettings(const QString& path);
// Writes every value as it is: a value with blanks at an edge or in double quotes is written
// inside one more pair of quotes, so it reads back exactly; other values are written bare, as
// the programs that read the same file expect. The password is kept in plain text for those
// programs, so the file is made readable by its owner only (0600), also when it was there
// before. False with the reason, in Korean, in error when it cannot be written.
bool SaveUploadSettings(const QString& path, const TUploadSettings& settings,
                        QString* error = nullptr);

// A server as typed in the host box: "name", "name:port", "[IPv6]", "[IPv6]:port" or a bare
// IPv6 address, optionally as "ftp://…/". Empty when it is none of these or the port is not
// 1 to 65535.
struct TFtpAddress {
    QString Host;  // without brackets
    int Port = 21;
};
std::optional<TFtpAddress> ParseFtpHost(const QString& text, int defaultPort = 21);
// "host:port" with the host in lower case and an IPv6 address in brackets: the key of a
// trusted certificate.
QString FtpServerKey(const QString& host, int port);

// What the upload asks before it goes on.
enum class TFtpQuestion {
    UntrustedCertificate,  // the server's certificate cannot be verified
    ChangedCertificate,    // the server presented another certificate than the pinned one
    NoEncryption,          // the server refused TLS: going on sends the login in clear
    ClearData,             // the login is secured, but going on sends the picture in clear
};

struct TFtpTrustQuestion {
    TFtpQuestion Kind = TFtpQuestion::UntrustedCertificate;
    QString Server;       // FtpServerKey
    QString Fingerprint;  // of the certificate presented now ("AB:CD:…", 32 bytes)
    QString Pinned;       // the fingerprint trusted before, for ChangedCertificate
    QString Reason;       // why the certificate could not be verified, in Korean
};

// Called on the uploading thread; true to go on. Without it every question is answered no.
using TFtpAsk = std::function<bool(const TFtpTrustQuestion&)>;

struct TFtpRequest {
    QString Host;
    int Port = 21;
    QString User;
    QString Password;
    QString Folder;  // empty: stay in the folder the login gives
    QString LocalFile;
    QString RemoteName;
    // How long the server may stay silent (connecting, answering, taking data) before the
    // upload gives up.
    int TimeoutSeconds = 30;
    // Certificates to trust besides the system's (tests use a self-made one).
    QString CaFile;
    // The fingerprint the user trusted for this server; when set, the login goes only to a
    // server presenting exactly this certificate.
    QString PinnedCertificate;
    TFtpAsk Ask;
};

enum class TFtpOutcome {
    Uploaded,
    TransferFailed,  // the store had begun and did not complete
    NotConnected,    // host, connection, login or folder refused; nothing was sent
    Cancelled,
    Declined,        // the user said no to a question; nothing was sent in clear
};

struct TFtpResult {
    TFtpOutcome Outcome = TFtpOutcome::NotConnected;
    bool Tls = false;      // the login (the control connection) was secured
    bool DataTls = false;  // and the picture's data connection too
    bool Passive = false;  // the data connection had to be passive
    // What went wrong, in Korean, with the client's and the server's words on a second line.
    QString Error;
    // The fingerprint the user agreed to trust during this upload, to be pinned.
    QString NewlyTrusted;
};

// Called with the bytes sent so far and the file's size.
using TFtpProgress = std::function<void(int64_t sent, int64_t total)>;

TFtpResult UploadFile(const TFtpRequest& request, const TFtpProgress& progress = {},
                      const std::atomic<bool>* cancel = nullptr);
