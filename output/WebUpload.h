#pragma once

// The FTP upload of the web-upload dialog, on libcurl, and its settings file.
//
// One upload logs in, changes to the server folder, stores the file in binary, and reports the
// bytes sent. It asks for TLS first (AUTH TLS) and goes on in plain FTP when the server does not
// offer it or the secure connection cannot be made; it opens the data connection in active mode
// first and falls back to passive when the server cannot connect back (under TLS the data
// connection is always passive). When a secured data connection fails it sends again with only
// the login secured. A store that carried fewer bytes than the file is reported as failed,
// whatever the server answered. It runs on whatever thread calls it (the dialog uses a worker
// thread) and stops when told to cancel.

#include <atomic>
#include <cstdint>
#include <functional>

#include <QString>

struct TUploadSettings {
    QString Host;
    QString UserId;
    QString Password;
    QString Folder;
};

// The settings file: SystemFolderPath() + "KIVOWEBINFO.INI".
QString UploadSettingsPath();
// Section "WEBUPINFO", keys "FHOST", "FUSERID", "FUSERPASSWORD", "FUPFOLDER"; a missing key
// gives its default (a placeholder host, "administrator", a placeholder password, "/temp").
TUploadSettings LoadUploadSettings(const QString& path);
// Writes the four values trimmed. The password is kept in plain text for the programs that read
// the same file, so the file is made readable by its owner only (0600), also when it was there
// before. False with the reason in error when it cannot be written.
bool SaveUploadSettings(const QString& path, const TUploadSettings& settings,
                        QString* error = nullptr);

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
};

enum class TFtpOutcome {
    Uploaded,
    TransferFailed,  // the store had begun and did not complete
    NotConnected,    // host, connection, login or folder refused; nothing was sent
    Cancelled,
};

struct TFtpResult {
    TFtpOutcome Outcome = TFtpOutcome::NotConnected;
    bool Tls = false;      // the login (the control connection) was secured
    bool DataTls = false;  // and the picture's data connection too
    bool Passive = false;  // the data connection had to be passive
    QString Error;         // the client's and the server's words, for the user
};

// Called with the bytes sent so far and the file's size.
using TFtpProgress = std::function<void(int64_t sent, int64_t total)>;

TFtpResult UploadFile(const TFtpRequest& request, const TFtpProgress& progress = {},
                      const std::atomic<bool>* cancel = nullptr);
