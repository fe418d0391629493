/*
 * Builds the upload dialog by hand at fixed positions, writes the working picture to the exchange
 * folder when it is constructed and removes it when it is destroyed, and runs one FTP upload at a
 * time on a worker thread. btnOKClick checks the boxes, builds a TFtpRequest and starts the
 * worker. The worker posts progress, trust questions and its result back through queued calls, so
 * ShareFTPWork, AskTrust and SendFinished run on the window's thread. Worker and Cancel are the
 * shared state: StopWorker raises Cancel and joins, and done and the destructor call it before
 * saving settings or removing the file.
 */
#include "FrmWebTrans.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ExchangePicture.h"
#include "FrmMain.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

namespace {

// Translated in the form's own context, so this caption shares the translations of the form's tr()
// strings.
QString SendingCaption() { return QCoreApplication::translate("TWebTransForm", "전송 중 입니다..."); }

// The label is owned by parent, so the dialog deletes it; an empty style leaves the default look
// instead of setting an empty sheet.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                  const QString& style = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name, QRect geometry) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

}  // namespace

// Parented to the main form, so the dialog is deleted with it at the latest.
TWebTransForm::TWebTransForm(TMainForm& form) : QDialog(&form) {
    setObjectName("WebTransForm");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(tr("웹으로 이미지 올리기"));
    // Every geometry below is absolute within this fixed 403 by 344 area.
    setFixedSize(403, 344);

    MakeLabel(this, "lblFTPInfo", tr("☞ FTP 정보 입력 "), {12, 8, 200, 18}, "font-weight:bold;");
    // Edits wide enough for a whole host name, their examples beside them within the dialog.
    const int labelX = 16, editX = 92, exampleX = 268;
    // Row i names the caption label, the edit and the example label of the i-th field; captions,
    // examples and edits line up with it by index.
    const char* names[4][3] = {{"lblHost", "edtHost", "lblexhost"},
                               {"lblUserID", "edtUserID", "lblexUserid"},
                               {"lblPassword", "edtUserPassword", "lblexPassword"},
                               {"lblFolder", "edtFolder", "lblexFolder"}};
    const QString captions[4] = {"Host : ", "User ID : ", "Password : ", "Folder : "};
    const QString examples[4] = {"ex) ftp.mysite.com", "ex) administrator   ", "ex) 12345",
                                 "ex) temp"};
    // Addresses of the member pointers, so the loop can store each new edit into its own field.
    QLineEdit** edits[4] = {&edtHost, &edtUserID, &edtUserPassword, &edtFolder};
    for (int i = 0; i < 4; ++i) {
        // Rows are 28 pixels apart from y 34: the fourth (i = 3) sits at 34 + 84 = 118 and ends at
        // 140, above the hint label at 146.
        const int y = 34 + i * 28;
        MakeLabel(this, names[i][0], captions[i], {labelX, y, 74, 22});
        *edits[i] = MakeEdit(this, names[i][1], {editX, y, 170, 22});
        // Only the host's example is coloured.
        MakeLabel(this, names[i][2], examples[i], {exampleX, y, 132, 22},
                  i == 0 ? "color:teal;" : QString());
    }
    edtUserPassword->setEchoMode(QLineEdit::Password);
    MakeLabel(this, "lblHintCaption", tr("대상 폴더가 없을때는 공백.....   "), {92, 146, 280, 18},
              "color:navy;");

    MakeLabel(this, "lblTransInfo", tr("☞ 전송 합니다.   "), {12, 176, 200, 18}, "font-weight:bold;");
    Gauge = new QProgressBar(this);
    Gauge->setObjectName("Gauge");
    Gauge->setGeometry(24, 200, 355, 20);
    Gauge->setTextVisible(false);
    Gauge->setStyleSheet("QProgressBar::chunk{background:green;}");
    // Fixed scale marks under the bar; they never change with the progress.
    MakeLabel(this, "lblGauge0", "0 % ", {24, 222, 40, 16});
    MakeLabel(this, "lblGauge50", "50% ", {186, 222, 40, 16});
    auto* full = MakeLabel(this, "lblGauge100", "100 % ", {330, 222, 49, 16});
    full->setAlignment(Qt::AlignRight);
    lblImageFileSize = MakeLabel(this, "lblImageFileSize", tr("화일 크기 : "), {24, 244, 180, 18},
                                 "color:blue;");
    lblProgressFileSize = MakeLabel(this, "lblProgressFileSize", tr("진행 크기 :  "),
                                    {210, 244, 170, 18}, "color:red;");

    btnOK = new QPushButton(tr("전  송"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(110, 290, 90, 30);
    btnOK->setStyleSheet("font-weight:bold;");
    btnCANCEL = new QPushButton(tr("닫 기"), this);
    btnCANCEL->setObjectName("btnCANCEL");
    btnCANCEL->setGeometry(210, 290, 90, 30);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCANCEL, &QPushButton::clicked, this, &QDialog::reject);

    // FormCreate.
    UploadFileName = MakePictureFileName();
    // Fills the edits from the file, so it has to come after the loop that created them.
    LoadUploadSettings();

    // The command's steps before the showing: the picture written, the gauge sized to it.
    SaveExchangePicture(form.WorkBitmap, UploadFileName);
    // The gauge's range is the file's size in bytes, clamped at zero so a negative result gives an
    // empty range; ShareFTPWork later moves the maximum to the total the upload reports.
    const int32_t size = GetFileSizeBytes(UploadFilePath());
    Gauge->setRange(0, std::max(size, 0));
    Gauge->setValue(0);
    lblImageFileSize->setText(tr("화일 크기 : ") + FormatFileSize(size));
}

// The worker is joined before the file goes, since the worker reads that file and posts calls back
// to this object.
TWebTransForm::~TWebTransForm() {
    StopWorker();
    QFile::remove(UploadFilePath());
}

QString TWebTransForm::UploadFilePath() const { return SystemFolderPath() + UploadFileName; }

// Replaces Settings wholesale, trusted certificates included; the loader returns its defaults when
// the file cannot be opened.
void TWebTransForm::LoadUploadSettings() {
    Settings = ::LoadUploadSettings(UploadSettingsPath());
    edtHost->setText(Settings.Host);
    edtUserID->setText(Settings.UserId);
    edtUserPassword->setText(Settings.Password);
    edtFolder->setText(Settings.Folder);
}

// Copies the four boxes into Settings, keeping the trusted certificates, and rewrites the whole
// file; a failed write is shown in a message box and the caller goes on.
void TWebTransForm::SaveUploadSettings() {
    Settings.Host = edtHost->text();
    Settings.UserId = edtUserID->text();
    Settings.Password = edtUserPassword->text();
    Settings.Folder = edtFolder->text();
    QString error;
    if (!::SaveUploadSettings(UploadSettingsPath(), Settings, &error))
        Current().Messages->Show(this, error, MessageCaption, Icon::Error, Buttons::Ok);
}

// Accept, reject and the window's close button all end here, so the settings are saved on every
// close, after the worker has stopped posting to the dialog.
void TWebTransForm::done(int result) {
    // "닫 기" during a transfer stops it first.
    StopWorker();
    SaveUploadSettings();  // FormClose
    QDialog::done(result);
}

// Cancel makes the progress callback abort libcurl and ends AskFromWorker's wait, so the join
// returns once the current attempt unwinds; it is cleared afterwards so the next send starts
// uncancelled.
void TWebTransForm::StopWorker() {
    if (!Worker) return;
    Cancel = true;
    if (Worker->joinable()) Worker->join();
    Worker.reset();
    Cancel = false;
}

void TWebTransForm::btnOKClick() {
    // A click while a worker exists is ignored.
    if (Sending()) return;
    if (edtHost->text().trimmed().isEmpty()) {
        Current().Messages->Show(this, tr("호스트(Host) 정보를 기입 하세요."), MessageCaption,
                                 Icon::Information, Buttons::Ok);
        edtHost->setFocus();
        return;
    }
    if (edtUserID->text().trimmed().isEmpty()) {
        Current().Messages->Show(this, tr("사용자 아이디(User ID) 정보를 기입 하세요."),
                                 MessageCaption, Icon::Information, Buttons::Ok);
        edtUserID->setFocus();
        return;
    }
    // Port applies only when the text names none: "ftp.mysite.com" gives 21, "ftp.mysite.com:2121"
    // gives 2121.
    const std::optional<TFtpAddress> address = ParseFtpHost(edtHost->text(), Port);
    if (!address) {
        Current().Messages->Show(this,
                                 tr("호스트(Host) 정보가 올바르지 않습니다.\n"
                                 "예: ftp.mysite.com, ftp.mysite.com:2121, [2001:db8::1]:21"),
                                 MessageCaption, Icon::Information, Buttons::Ok);
        edtHost->setFocus();
        return;
    }
    // The caption changes before the worker starts; SendFinished replaces it on success or a
    // failed transfer only.
    setWindowTitle(SendingCaption());
    TFtpRequest request;
    request.Host = address->Host;
    request.Port = address->Port;
    // Looked up by FtpServerKey, the same key AskTrust stores under (q.Server comes from
    // FtpServerKey in UploadFile), so a certificate trusted once is pinned on later sends to that
    // host and port.
    if (const auto pin = Settings.TrustedCertificates.find(FtpServerKey(address->Host, address->Port));
        pin != Settings.TrustedCertificates.end())
        request.PinnedCertificate = pin->second;
    // Called on the worker thread, not the window's.
    request.Ask = [this](const TFtpTrustQuestion& question) { return AskFromWorker(question); };
    request.User = edtUserID->text();
    request.Password = edtUserPassword->text();
    // The folder is trimmed; an empty folder sends no CWD, so the file goes to the login's folder.
    request.Folder = edtFolder->text().trimmed();
    request.LocalFile = UploadFilePath();
    request.RemoteName = UploadFileName;
    request.TimeoutSeconds = TimeoutSeconds;
    request.CaFile = CaFile;
    // Stays disabled until SendFinished, so only one worker exists at a time.
    btnOK->setEnabled(false);
    Gauge->setValue(0);
    // The request is copied into the lambda, so the worker never reads the edits while the user
    // types in them.
    Worker = std::make_unique<std::thread>([this, request] {
        const TFtpResult result = UploadFile(
            request,
            [this](int64_t sent, int64_t total) {
                // Progress reaches the widgets only through a queued call on the window's thread.
                QMetaObject::invokeMethod(this, [this, sent, total] { ShareFTPWork(sent, total); },
                                          Qt::QueuedConnection);
            },
            &Cancel);
        // The result is posted rather than applied here, and SendFinished, on the window's thread,
        // joins this thread.
        QMetaObject::invokeMethod(this, [this, result] { SendFinished(result); },
                                  Qt::QueuedConnection);
    });
}

bool TWebTransForm::AskFromWorker(const TFtpTrustQuestion& question) {
    // Not a blocking call into the window's thread: that thread may be joining this one.
    struct Pending {
        std::promise<bool> Answer;
        std::atomic<bool> Withdrawn{false};
    };
    auto pending = std::make_shared<Pending>();
    std::future<bool> answer = pending->Answer.get_future();
    QMetaObject::invokeMethod(
        this,
        [this, question, pending] {
            // A withdrawn or cancelled question answers no without showing a message box.
            pending->Answer.set_value(!pending->Withdrawn && !Cancel && AskTrust(question));
        },
        Qt::QueuedConnection);
    // Polls every 50 ms instead of waiting outright, so a cancel is noticed while the question is
    // still unanswered.
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (Cancel) {
            pending->Withdrawn = true;
            return false;
        }
    }
    return answer.get();
}

namespace {

// A fingerprint on two lines of 16 bytes, easier to compare with what a server's owner shows.
QString TwoLines(const QString& fingerprint) {
    // A SHA-256 fingerprint in AA:BB form is 95 characters: left(47) holds bytes 1 to 16, index 47
    // is the colon between them, and mid(48) holds bytes 17 to 32.
    return fingerprint.size() > 48 ? fingerprint.left(47) + "\n" + fingerprint.mid(48) : fingerprint;
}

}  // namespace

// Only the two certificate answers are remembered; a yes to plain FTP or to a clear data
// connection holds for this send only.
bool TWebTransForm::AskTrust(const TFtpTrustQuestion& q) {
    QString text;
    Icon icon = Icon::Warning;
    switch (q.Kind) {
    case TFtpQuestion::UntrustedCertificate:
        // The unverifiable certificate is a question; the other three kinds keep the warning icon.
        icon = Icon::Question;
        text = QString(tr("서버 %1 의 인증서를 확인할 수 없습니다.\n(%2)\n\n"
                       "인증서의 SHA-256 지문:\n%3\n\n"
                       "서버 관리자가 알려 준 지문과 같을 때만 '예'를 누르세요. 이 인증서를 "
                       "기억하고 암호화된 연결로 로그인합니다.\n"
                       "'아니요'를 누르면 아이디와 비밀번호를 보내지 않고 그만둡니다."))
                   .arg(q.Server, q.Reason, TwoLines(q.Fingerprint));
        break;
    case TFtpQuestion::ChangedCertificate:
        text = QString(tr("경고: 서버 %1 의 인증서가 바뀌었습니다!\n\n"
                       "기억한 인증서의 SHA-256 지문:\n%2\n\n"
                       "지금 받은 인증서의 SHA-256 지문:\n%3\n\n"
                       "누군가 연결을 가로채고 있을 수 있습니다. 서버 관리자가 인증서를 바꾼 "
                       "것이 확실할 때만 '예'를 누르세요. 새 인증서를 기억하고 로그인합니다.\n"
                       "'아니요'를 누르면 아이디와 비밀번호를 보내지 않고 그만둡니다."))
                   .arg(q.Server, TwoLines(q.Pinned), TwoLines(q.Fingerprint));
        break;
    case TFtpQuestion::NoEncryption:
        text = QString(tr("서버 %1 은(는) 암호화(TLS)를 지원하지 않습니다.\n\n"
                       "계속하면 아이디와 비밀번호와 사진이 암호화되지 않은 채로 보내집니다.\n"
                       "암호화 없이 계속하시겠습니까?"))
                   .arg(q.Server);
        break;
    case TFtpQuestion::ClearData:
        text = QString(
                   tr("서버 %1 은(는) 사진을 보내는 연결을 암호화(TLS)할 수 없습니다.\n\n"
                   "아이디와 비밀번호는 암호화되어 보내졌지만, 계속하면 사진이 암호화되지 "
                   "않은 채로 보내집니다.\n"
                   "사진을 암호화 없이 보내시겠습니까?"))
                   .arg(q.Server);
        break;
    }
    const bool yes = Current().Messages->Show(this, text, MessageCaption, icon, Buttons::YesNo) ==
                     Answer::Yes;
    // The fingerprint is saved at once under the server's key; SaveUploadSettings also writes what
    // the boxes hold at that moment.
    if (yes && (q.Kind == TFtpQuestion::UntrustedCertificate ||
                q.Kind == TFtpQuestion::ChangedCertificate)) {
        Settings.TrustedCertificates[q.Server] = q.Fingerprint;
        SaveUploadSettings();
    }
    return yes;
}

void TWebTransForm::ShareFTPWork(int64_t sent, int64_t total) {
    // The maximum follows the reported total, and the value is capped at it, so a sent count past
    // the total fills the bar.
    if (Gauge->maximum() != int(total)) Gauge->setMaximum(int(total));
    Gauge->setValue(int(std::min(sent, total)));
    // Capped at INT32_MAX because FormatFileSize takes a 32-bit size.
    lblProgressFileSize->setText(tr("진행 크기 : ") + FormatFileSize(int32_t(std::min<int64_t>(sent, INT32_MAX))));
}

void TWebTransForm::SendFinished(const TFtpResult& result) {
    // StopWorker may already have joined and reset the worker before this queued call runs; the
    // check then skips the join.
    if (Worker && Worker->joinable()) Worker->join();
    Worker.reset();
    btnOK->setEnabled(true);
    LastResult = result;
    // UploadFile sets DataTls only together with Tls, so the three texts are: all encrypted, only
    // the login encrypted, or nothing encrypted.
    const QString secured = result.DataTls ? " (TLS)" : result.Tls ? tr(" (TLS 로그인)") : tr(" (암호화 없음)");
    switch (result.Outcome) {
    case TFtpOutcome::Uploaded:
        // Filled on success even if the last progress event fell short of the maximum.
        Gauge->setValue(Gauge->maximum());
        setWindowTitle(tr("화일 업로드 성공...") + secured);
        break;
    case TFtpOutcome::TransferFailed: setWindowTitle(tr("화일 업로드 실패...") + secured); break;
    // Cancelled comes only from Cancel, which StopWorker raises while the dialog closes, so
    // nothing is shown.
    case TFtpOutcome::Cancelled: break;
    case TFtpOutcome::NotConnected:
    case TFtpOutcome::Declined:
        // The caption stays at "전송 중 입니다..." and what failed is shown.
        Current().Messages->Show(this, result.Error, MessageCaption, Icon::Error, Buttons::Ok);
        break;
    }
}
