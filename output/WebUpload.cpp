#include "WebUpload.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "uFunctions.h"

namespace {

const char* const Section = "WEBUPINFO";

void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer {
    std::FILE* File = nullptr;
    int64_t Size = 0;
    bool Started = false;  // the server took the store and asked for data
    bool Tls = false;       // AUTH accepted
    bool LoggedIn = false;  // the login went through (over TLS when AUTH was accepted)
    bool Active = false;    // the data connection is to be active
    bool ActiveRefused = false;  // an active data connection was refused under TLS
    QString LastReply;
    const TFtpProgress* Progress = nullptr;
    const std::atomic<bool>* Cancel = nullptr;
};

size_t ReadData(char* buffer, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<TTransfer*>(userdata);
    t->Started = true;
    return std::fread(buffer, size, count, t->File);
}

int OnProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<TTransfer*>(userdata);
    if (t->Cancel && t->Cancel->load()) return 1;
    if (t->Progress && *t->Progress && t->Started) (*t->Progress)(int64_t(ulnow), t->Size);
    return 0;
}

// Only the server's replies are read here; what the client sends (the password among it) is
// never looked at or kept.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* userdata) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* t = static_cast<TTransfer*>(userdata);
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    if (line.startsWith("234")) t->Tls = true;  // AUTH TLS accepted
    if (line.startsWith("230")) t->LoggedIn = true;
    if (!line.isEmpty()) t->LastReply = line;
    return 0;
}

// Under a secured login the data connection is passive: libcurl 7.87 and 7.88 (Debian 12's) do
// not start TLS on an accepted (active) data connection and would send the picture in clear
// after PROT P, and routers cannot follow an encrypted PORT command anyway. The listening socket
// of an active data connection is refused once the login went through TLS, which fails the
// attempt before any data is sent; the upload then goes passive.
curl_socket_t OpenSocket(void* userdata, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<TTransfer*>(userdata);
    if (t->Active && t->Tls && t->LoggedIn) {
        t->ActiveRefused = true;
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// TLS for everything when the server offers it; TLS for the login only (the picture in clear,
// for servers whose data connections cannot be secured); plain FTP.
enum class Security { TryTls, ControlOnly, Plain };

CURLcode Attempt(const TFtpRequest& r, TTransfer& t, Security security, bool passive,
                 int64_t& uploaded, QString& error) {
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return CURLE_FAILED_INIT;
    CURL* c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = "ftp://" + QUrl::toAce(r.Host.trimmed()) + ":" +
                           QByteArray::number(r.Port) + "/" +
                           QUrl::toPercentEncoding(r.RemoteName);
    const QByteArray user = r.User.toUtf8(), password = r.Password.toUtf8();
    const QByteArray ca = QFile::encodeName(r.CaFile);
    std::unique_ptr<curl_slist, SlistFree> quote;
    if (!r.Folder.isEmpty())
        quote.reset(curl_slist_append(nullptr, ("CWD " + r.Folder.toUtf8()).constData()));

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadData);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.Size));
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    if (quote) curl_easy_setopt(c, CURLOPT_QUOTE, quote.get());
    curl_easy_setopt(c, CURLOPT_FTPPORT, passive ? nullptr : "-");
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(r.TimeoutSeconds) * 1000L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(r.TimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(r.TimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(r.TimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     long(security == Security::TryTls        ? CURLUSESSL_TRY
                          : security == Security::ControlOnly ? CURLUSESSL_CONTROL
                                                              : CURLUSESSL_NONE));
    if (!r.CaFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t);
    t.Active = !passive;
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    CURLcode code = curl_easy_perform(c);
    curl_off_t sent = 0;
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &sent);
    uploaded = int64_t(sent);
    // A store the server acknowledged although the data connection carried less than the file
    // (a data connection whose TLS handshake failed does that) is no success.
    if (code == CURLE_OK && uploaded != t.Size) {
        code = CURLE_PARTIAL_FILE;
        std::snprintf(errorBuffer, sizeof errorBuffer, "Uploaded %lld of %lld bytes",
                      static_cast<long long>(uploaded), static_cast<long long>(t.Size));
    }
    if (code != CURLE_OK) {
        error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        if (!t.LastReply.isEmpty()) error += "\r\n" + t.LastReply;
    }
    return code;
}

bool SecureConnectionFailed(CURLcode code) {
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_USE_SSL_FAILED: return true;
    default: return false;
    }
}

// Failures of the data connection, after the login.
bool DataConnectionFailed(CURLcode code) {
    switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_COULDNT_CONNECT: return true;
    default: return false;
    }
}

bool ActiveModeFailed(CURLcode code) {
    return code == CURLE_FTP_PORT_FAILED || code == CURLE_FTP_ACCEPT_FAILED ||
           code == CURLE_FTP_ACCEPT_TIMEOUT;
}

QString Unquote(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

QString UploadSettingsPath() { return SystemFolderPath() + "KIVOWEBINFO.INI"; }

TUploadSettings LoadUploadSettings(const QString& path) {
    TUploadSettings s{"ftp.myhomepage.example", "administrator", "12345", "/temp"};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return s;
    bool inSection = false;
    // A plain reader: values are taken as written (commas, quotes inside and backslashes are
    // part of a password, not list or escape syntax).
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[')) {
            inSection = line.compare(QString("[%1]").arg(Section), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inSection || eq <= 0 || line.startsWith(';')) continue;
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = Unquote(line.mid(eq + 1));
        if (key == "FHOST") s.Host = value;
        else if (key == "FUSERID") s.UserId = value;
        else if (key == "FUSERPASSWORD") s.Password = value;
        else if (key == "FUPFOLDER") s.Folder = value;
    }
    return s;
}

bool SaveUploadSettings(const QString& path, const TUploadSettings& s, QString* error) {
    const QByteArray text = QString("[%1]\nFHOST=%2\nFUSERID=%3\nFUSERPASSWORD=%4\nFUPFOLDER=%5\n")
                                .arg(Section, s.Host.trimmed(), s.UserId.trimmed(),
                                     s.Password.trimmed(), s.Folder.trimmed())
                                .toUtf8();
    // Written beside the target and renamed over it, owner-only from its first byte.
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp" + QByteArray::number(getpid());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && fchmod(fd, 0600) == 0;
    if (ok) ok = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        if (error) *error = QString("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        ::unlink(temporary.constData());
    }
    return ok;
}

TFtpResult UploadFile(const TFtpRequest& request, const TFtpProgress& progress,
                      const std::atomic<bool>* cancel) {
    EnsureCurl();
    TFtpResult result;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(QFile::encodeName(request.LocalFile).constData(), "rb"), &std::fclose);
    if (!file) {
        result.Error = "Cannot read " + request.LocalFile;
        return result;
    }
    const int64_t size = QFileInfo(request.LocalFile).size();

    Security security = Security::TryTls;
    bool passive = false;
    for (;;) {
        TTransfer t;
        t.File = file.get();
        t.Size = size;
        t.Progress = &progress;
        t.Cancel = cancel;
        std::rewind(file.get());
        QString error;
        int64_t uploaded = 0;
        const CURLcode code = Attempt(request, t, security, passive, uploaded, error);
        result.Tls = t.Tls && t.LoggedIn && security != Security::Plain;
        result.DataTls = result.Tls && security == Security::TryTls;
        result.Passive = passive;
        if (code == CURLE_OK) {
            if (progress) progress(size, size);
            result.Outcome = TFtpOutcome::Uploaded;
            result.Error.clear();
            return result;
        }
        if (code == CURLE_ABORTED_BY_CALLBACK && cancel && cancel->load()) {
            result.Outcome = TFtpOutcome::Cancelled;
            result.Error = error;
            return result;
        }
        if (security == Security::TryTls && result.Tls && DataConnectionFailed(code)) {
            // The login was secured but the data connection failed: once more with the
            // picture's connection in clear.
            security = Security::ControlOnly;
            continue;
        }
        if (security != Security::Plain && !t.LoggedIn && SecureConnectionFailed(code)) {
            security = Security::Plain;  // the Part's plain FTP
            continue;
        }
        if (!passive && (ActiveModeFailed(code) || t.ActiveRefused)) {
            passive = true;
            continue;
        }
        result.Outcome = t.Started ? TFtpOutcome::TransferFailed : TFtpOutcome::NotConnected;
        result.Error = error;
        return result;
    }
}
