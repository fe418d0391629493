#include "WebUpload.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "kivo/imaging/ReplaceFile.h"
#include "kivo/imaging/Status.h"
#include "StatusTextKo.h"
#include "uFunctions.h"

namespace {

const char* const Section = "WEBUPINFO";
const char* const TrustSection = "WEBUPTRUST";

void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer {
    // Set before the attempt: the certificate the login may go to (empty: the system's trust).
    QString Pinned;
    // Seen in the TLS handshake: the server's certificate, and why it failed verification.
    QString Fingerprint;
    int VerifyError = X509_V_OK;
    bool PinRefused = false;  // the handshake presented another certificate than Pinned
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

QString Fingerprint(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!certificate || !X509_digest(certificate, EVP_sha256(), digest, &length)) return {};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex(':').toUpper());
}

// The server's certificate is judged inside the TLS handshake, which libcurl finishes before it
// sends any FTP command over the secured connection: a certificate refused here ends the
// connection with nothing of the login sent. These replace OpenSSL's chain check for the
// connection (SSL_CTX_set_cert_verify_callback), so they run for every certificate a server
// presents, and they are the only judge of it.

// The system's trust: the usual chain check, noting the certificate and the check's verdict.
int VerifyNoting(X509_STORE_CTX* store, void* userdata) {
    auto* t = static_cast<TTransfer*>(userdata);
    t->Fingerprint = Fingerprint(X509_STORE_CTX_get0_cert(store));
    const int ok = X509_verify_cert(store);
    t->VerifyError = ok == 1 ? X509_V_OK : X509_STORE_CTX_get_error(store);
    return ok;
}

// A pinned server: exactly the trusted certificate, whatever its chain or name.
int VerifyPinned(X509_STORE_CTX* store, void* userdata) {
    auto* t = static_cast<TTransfer*>(userdata);
    t->Fingerprint = Fingerprint(X509_STORE_CTX_get0_cert(store));
    const bool same = !t->Fingerprint.isEmpty() && t->Fingerprint == t->Pinned;
    t->PinRefused = !same;
    return same ? 1 : 0;
}

CURLcode OnSslContext(CURL*, void* sslContext, void* userdata) {
    auto* t = static_cast<TTransfer*>(userdata);
    auto* context = static_cast<SSL_CTX*>(sslContext);
    if (t->Pinned.isEmpty()) {
        SSL_CTX_set_cert_verify_callback(context, VerifyNoting, t);
    } else {
        // libcurl's own chain and name checks are off for a pinned server; a failed pin must
        // still fail the handshake, which OpenSSL does only in the peer-verifying mode.
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_cert_verify_callback(context, VerifyPinned, t);
    }
    return CURLE_OK;
}

QString VerifyReason(int error) {
    switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return QCoreApplication::translate("WebUpload", "스스로 서명한 인증서입니다");
    case X509_V_ERR_CERT_HAS_EXPIRED: return QCoreApplication::translate("WebUpload", "인증서의 유효 기간이 지났습니다");
    case X509_V_ERR_CERT_NOT_YET_VALID: return QCoreApplication::translate("WebUpload", "인증서의 유효 기간이 아직 시작되지 않았습니다");
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
    case X509_V_OK: return QCoreApplication::translate("WebUpload", "인증서가 이 서버의 이름과 맞지 않습니다");
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT: return QCoreApplication::translate("WebUpload", "인증서를 발급한 곳을 알 수 없습니다");
    default:
        return QString(QCoreApplication::translate("WebUpload", "인증서를 확인할 수 없습니다 (%1)"))
            .arg(QString::fromUtf8(X509_verify_cert_error_string(error)));
    }
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// TLS for everything; TLS for the login only (the picture in clear, for servers whose data
// connections cannot be secured); plain FTP, for a server that refused TLS.
enum class Security { Tls, ControlOnly, Plain };

QByteArray UrlHost(const QString& host) {
    if (host.contains(':')) return "[" + host.toUtf8().replace("%", "%25") + "]";
    return QUrl::toAce(host);
}

CURLcode Attempt(const TFtpRequest& r, TTransfer& t, Security security, bool passive,
                 int64_t& uploaded, QString& error) {
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return CURLE_FAILED_INIT;
    CURL* c = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = "ftp://" + UrlHost(r.Host.trimmed()) + ":" +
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
    // A server that offers TLS gets it required: libcurl then never goes on in clear.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     long(security == Security::Tls           ? CURLUSESSL_ALL
                          : security == Security::ControlOnly ? CURLUSESSL_CONTROL
                                                              : CURLUSESSL_NONE));
    if (!r.CaFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (security != Security::Plain) {
        if (!t.Pinned.isEmpty()) {
            // The pin is checked in OnSslContext's handshake check instead.
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        }
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &t);
        if (curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, OnSslContext) != CURLE_OK &&
            !t.Pinned.isEmpty()) {
            // A TLS library that cannot take the pin: never log in unpinned.
            error = "The TLS library cannot check a pinned certificate";
            return CURLE_NOT_BUILT_IN;
        }
    }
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

// The TLS handshake of the login's connection failed (nothing was sent over it).
bool HandshakeFailed(CURLcode code) {
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return true;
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

// The inverse of Unquote for every value a line can hold.
QString Quote(const QString& value) {
    const bool quoted = value.size() >= 2 && value.startsWith('"') && value.endsWith('"');
    return quoted || value != value.trimmed() ? '"' + value + '"' : value;
}

// What failed, in the user's words, then the client's and the server's.
QString Describe(CURLcode code, const TTransfer& t, const TFtpRequest& r, const QString& detail) {
    const QString server = FtpServerKey(r.Host.trimmed(), r.Port);
    QString what;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST: what = QCoreApplication::translate("WebUpload", "서버를 찾을 수 없습니다: ") + r.Host.trimmed(); break;
    case CURLE_COULDNT_CONNECT:
        what = t.LoggedIn ? QCoreApplication::translate("WebUpload", "서버와 데이터 연결을 만들 수 없습니다.")
                          : QCoreApplication::translate("WebUpload", "서버에 연결할 수 없습니다 (연결이 거부되었습니다): ") + server;
        break;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT: what = QCoreApplication::translate("WebUpload", "서버가 응답하지 않습니다 (시간 초과): ") + server; break;
    case CURLE_LOGIN_DENIED:
        what = QCoreApplication::translate("WebUpload", "로그인이 거부되었습니다. 아이디(User ID)와 비밀번호(Password)를 확인하세요.");
        break;
    case CURLE_QUOTE_ERROR:
        what = QCoreApplication::translate("WebUpload", "서버에 대상 폴더가 없습니다 (또는 들어갈 권한이 없습니다): ") + r.Folder;
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED: what = QCoreApplication::translate("WebUpload", "서버가 파일 저장을 거부했습니다."); break;
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        what = t.Started ? QCoreApplication::translate("WebUpload", "전송 중에 연결이 끊어졌습니다.") : QCoreApplication::translate("WebUpload", "서버와의 연결이 끊어졌습니다.");
        break;
    case CURLE_URL_MALFORMAT: what = QCoreApplication::translate("WebUpload", "호스트(Host) 정보가 올바르지 않습니다: ") + r.Host; break;
    default:
        what = HandshakeFailed(code) ? QCoreApplication::translate("WebUpload", "서버와 암호화된 연결(TLS)을 만들 수 없습니다: ") + server
                                     : QString(QCoreApplication::translate("WebUpload", "화일을 올리지 못했습니다."));
    }
    return detail.isEmpty() ? what : what + "\n(" + detail.simplified() + ")";
}

}  // namespace

std::optional<TFtpAddress> ParseFtpHost(const QString& text, int defaultPort) {
    QString rest = text.trimmed();
    for (const char* scheme : {"ftp://", "ftps://"})
        if (rest.startsWith(scheme, Qt::CaseInsensitive)) rest = rest.mid(int(strlen(scheme)));
    if (const qsizetype slash = rest.indexOf('/'); slash >= 0) rest.truncate(slash);
    TFtpAddress address;
    address.Port = defaultPort;
    QString port;
    if (rest.startsWith('[')) {
        const qsizetype close = rest.indexOf(']');
        if (close < 0) return std::nullopt;
        address.Host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(':')) return std::nullopt;
            port = after.mid(1);
            if (port.isEmpty()) return std::nullopt;
        }
    } else if (rest.count(':') == 1) {
        address.Host = rest.section(':', 0, 0);
        port = rest.section(':', 1);
        if (port.isEmpty()) return std::nullopt;
    } else {
        address.Host = rest;  // a name, or a bare IPv6 address, which has no room for a port
    }
    if (address.Host.isEmpty() || address.Host.contains(QRegularExpression("\\s")))
        return std::nullopt;
    if (address.Host.contains(':')) {
        in6_addr parsed{};
        if (inet_pton(AF_INET6, address.Host.section('%', 0, 0).toLatin1().constData(), &parsed) != 1)
            return std::nullopt;
    }
    if (!port.isEmpty()) {
        bool ok = false;
        address.Port = port.toInt(&ok);
        if (!ok || port.startsWith('+') || address.Port < 1 || address.Port > 65535)
            return std::nullopt;
    }
    return address;
}

QString FtpServerKey(const QString& host, int port) {
    const QString h = host.toLower();
    return (h.contains(':') ? "[" + h + "]" : h) + ":" + QString::number(port);
}


QString UploadSettingsPath() { return SystemFolderPath() + "KIVOWEBINFO.INI"; }

TUploadSettings LoadUploadSettings(const QString& path) {
    TUploadSettings s{"ftp.myhomepage.example", "administrator", "12345", "/temp", {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return s;
    QString section;
    // A plain reader: values are taken as written (commas, quotes inside and backslashes are
    // part of a password, not list or escape syntax).
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf('=');
        // A trusted IPv6 server's key starts with "[" too, but has a value.
        if (line.startsWith('[') && line.endsWith(']') && eq < 0) {
            section = line.mid(1, line.size() - 2).toUpper();
            continue;
        }
        if (eq <= 0 || line.startsWith(';')) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = Unquote(line.mid(eq + 1));
        if (section == Section) {
            const QString name = key.toUpper();
            if (name == "FHOST") s.Host = value;
            else if (name == "FUSERID") s.UserId = value;
            else if (name == "FUSERPASSWORD") s.Password = value;
            else if (name == "FUPFOLDER") s.Folder = value;
        } else if (section == TrustSection && !value.isEmpty()) {
            s.TrustedCertificates[key.toLower()] = value.toUpper();
        }
    }
    return s;
}

bool SaveUploadSettings(const QString& path, const TUploadSettings& s, QString* error) {
    QString lines = QString("[%1]\nFHOST=%2\nFUSERID=%3\nFUSERPASSWORD=%4\nFUPFOLDER=%5\n")
                        .arg(Section, Quote(s.Host), Quote(s.UserId), Quote(s.Password),
                             Quote(s.Folder));
    if (!s.TrustedCertificates.empty()) {
        lines += QString("[%1]\n").arg(TrustSection);
        for (const auto& [server, fingerprint] : s.TrustedCertificates)
            lines += server + "=" + fingerprint + "\n";
    }
    const QByteArray text = lines.toUtf8();
    // Owner-only from its first byte; a link to the file is written through.
    kivo::ReplacingFile file(QFile::encodeName(path).toStdString(), kivo::REPLACE_OWNER_ONLY);
    if (file.Write(text.constData(), size_t(text.size())) && file.Commit() == SUCCESS)
        return true;
    if (error)
        *error = QString(QCoreApplication::translate("WebUpload", "설정 화일을 쓸 수 없습니다 (%1): %2"))
                     .arg(QString::fromUtf8(StatusTextKo(file.Status())), path);
    return false;
}

TFtpResult UploadFile(const TFtpRequest& request, const TFtpProgress& progress,
                      const std::atomic<bool>* cancel) {
    EnsureCurl();
    TFtpResult result;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(QFile::encodeName(request.LocalFile).constData(), "rb"), &std::fclose);
    if (!file) {
        result.Error = QCoreApplication::translate("WebUpload", "올릴 화일을 읽을 수 없습니다: ") + request.LocalFile;
        return result;
    }
    const int64_t size = QFileInfo(request.LocalFile).size();
    const QString server = FtpServerKey(request.Host.trimmed(), request.Port);
    const auto ask = [&](const TFtpTrustQuestion& question) {
        return request.Ask && request.Ask(question) && !(cancel && cancel->load());
    };
    // The user said no (or cancelled while asked): the upload ends with what was not sent.
    const auto refuse = [&](const QString& why) {
        result.Outcome = cancel && cancel->load() ? TFtpOutcome::Cancelled : TFtpOutcome::Declined;
        result.Error = why;
        return result;
    };

    Security security = Security::Tls;
    QString pinned = request.PinnedCertificate.toUpper();
    bool askedCertificate = false;
    bool passive = false;
    for (;;) {
        TTransfer t;
        t.Pinned = pinned;
        t.File = file.get();
        t.Size = size;
        t.Progress = &progress;
        t.Cancel = cancel;
        std::rewind(file.get());
        QString error;
        int64_t uploaded = 0;
        const CURLcode code = Attempt(request, t, security, passive, uploaded, error);
        result.Tls = t.Tls && t.LoggedIn && security != Security::Plain;
        result.DataTls = result.Tls && security == Security::Tls;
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
        if (security == Security::Tls && result.Tls &&
            (DataConnectionFailed(code) || code == CURLE_USE_SSL_FAILED)) {
            // The login went over TLS, but the picture's connection could not be secured: the
            // server refused PROT P after the login (libcurl reports that as a failed TLS
            // requirement too) or the secured data connection failed. Sending it again with
            // only the login secured puts the picture on the wire in clear: only when the user
            // agrees.
            if (!ask({TFtpQuestion::ClearData, server, {}, {}, {}}))
                return refuse(QCoreApplication::translate("WebUpload", "서버 ") + server +
                              QCoreApplication::translate("WebUpload", " 은(는) 사진을 보내는 연결을 암호화(TLS)할 수 없어 올리기를 "
                              "그만두었습니다.\n사진은 보내지 않았습니다."));
            security = Security::ControlOnly;
            continue;
        }
        if (security == Security::Tls && !t.Tls && code == CURLE_USE_SSL_FAILED) {
            // The server refused AUTH TLS; nothing but that was said. Plain FTP only when the
            // user agrees to send the login in clear.
            if (!ask({TFtpQuestion::NoEncryption, server, {}, {}, {}}))
                return refuse(QCoreApplication::translate("WebUpload", "서버 ") + server +
                              QCoreApplication::translate("WebUpload", " 은(는) 암호화(TLS)를 지원하지 않아 올리기를 그만두었습니다.\n"
                              "아이디와 비밀번호는 보내지 않았습니다."));
            security = Security::Plain;
            continue;
        }
        if (security != Security::Plain && !t.LoggedIn && HandshakeFailed(code) &&
            !t.Fingerprint.isEmpty() && (t.PinRefused || t.VerifyError != X509_V_OK ||
                                         code == CURLE_PEER_FAILED_VERIFICATION)) {
            // The certificate was refused inside the handshake: the server has heard nothing
            // of the login. Asked once; a server that changes its certificate again after the
            // user's answer is refused.
            TFtpTrustQuestion question{pinned.isEmpty() ? TFtpQuestion::UntrustedCertificate
                                                        : TFtpQuestion::ChangedCertificate,
                                       server, t.Fingerprint, pinned,
                                       t.PinRefused ? QString(QCoreApplication::translate("WebUpload", "인증서가 바뀌었습니다"))
                                                    : VerifyReason(t.VerifyError)};
            if (askedCertificate || !ask(question))
                return refuse(QCoreApplication::translate("WebUpload", "서버 ") + server +
                              QCoreApplication::translate("WebUpload", " 의 인증서를 신뢰할 수 없어 올리기를 그만두었습니다.\n"
                              "아이디와 비밀번호는 보내지 않았습니다."));
            askedCertificate = true;
            pinned = t.Fingerprint;
            result.NewlyTrusted = pinned;
            continue;
        }
        if (!passive && (ActiveModeFailed(code) || t.ActiveRefused)) {
            passive = true;
            continue;
        }
        result.Outcome = t.Started ? TFtpOutcome::TransferFailed : TFtpOutcome::NotConnected;
        result.Error = Describe(code, t, request, error);
        return result;
    }
}
