#pragma once

// TWebTransForm: the web-upload dialog. It holds the working picture as a JPEG in the exchange
// folder while it is open (removed when it goes), asks for the FTP server, and sends the file
// with UploadFile (WebUpload.h) on a worker thread, so the window keeps painting and "닫 기"
// can stop a transfer. The settings are read when it opens and written when it closes, and
// when the user trusts a server's certificate. The upload's questions (an unverifiable or
// changed certificate, a server without encryption, a picture's connection that cannot be
// encrypted) come to the window's thread and are asked through the platform's message boxes
// before anything is sent in clear.

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include <QDialog>

#include "WebUpload.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TMainForm;

class TWebTransForm : public QDialog {
    Q_OBJECT

public:
    explicit TWebTransForm(TMainForm& form);
    ~TWebTransForm() override;

    QString UploadFileName;
    QLineEdit* edtHost = nullptr;
    QLineEdit* edtUserID = nullptr;
    QLineEdit* edtUserPassword = nullptr;
    QLineEdit* edtFolder = nullptr;
    QProgressBar* Gauge = nullptr;
    QLabel* lblImageFileSize = nullptr;
    QLabel* lblProgressFileSize = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCANCEL = nullptr;

    // Where the upload file is: SystemFolderPath() + UploadFileName.
    QString UploadFilePath() const;
    bool Sending() const { return Worker != nullptr; }
    // The last send's result, for tests.
    TFtpResult LastResult;
    // Server time-out and extra certificates for the sends (tests shorten and add them).
    int TimeoutSeconds = 30;
    QString CaFile;
    // The port when the host box names none.
    int Port = 21;
    // The settings as read, with the certificates trusted since.
    TUploadSettings Settings;

    void btnOKClick();
    void LoadUploadSettings();
    void SaveUploadSettings();

    void done(int result) override;

private:
    std::unique_ptr<std::thread> Worker;
    std::atomic<bool> Cancel{false};
    void ShareFTPWork(int64_t sent, int64_t total);
    void SendFinished(const TFtpResult& result);
    // On the worker: asks on the window's thread and waits, giving up (no) when cancelled.
    bool AskFromWorker(const TFtpTrustQuestion& question);
    bool AskTrust(const TFtpTrustQuestion& question);
    void StopWorker();
};
