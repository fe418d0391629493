/*
 * Fetches the banner on a worker thread using libcurl's multi interface. The constructor makes the
 * multi handle and Start launches Run. Run streams the body through WriteData into a
 * ReplacingFile, which is committed only when every check passes. Done and Ok are atomics that
 * Finished, Succeeded and Wait read from other threads. The destructor sets Cancel and wakes the
 * multi handle's poll, so the worker stops before it is joined.
 */
#include "BannerDownload.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include <QFile>

#include "FrmMain.h"
#include "kivo/imaging/ReplaceFile.h"
#include "kivo/imaging/Status.h"
#include "uFunctions.h"

namespace {

// curl_global_init must run once per process before any handle is made. call_once runs it only
// once, even when downloads are constructed on several threads.
void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The largest banner taken. libcurl's own limit looks only at a declared length; a chunked
// reply declares none, so the sink counts what arrives.
constexpr int64_t MaxBannerBytes = 16 << 20;

// Shared by Run and the write callback on the worker thread; its flags tell Run why a transfer
// stopped.
struct TSink {
    kivo::ReplacingFile* File = nullptr;
    bool Failed = false;
    bool TooLarge = false;
    int64_t Received = 0;
    QByteArray Head;  // the first bytes, to see that a GIF came
};

// The byte count grows before anything is written, so a reply that crosses the cap is refused in
// the middle of a chunk. Any return value other than n makes libcurl abort the transfer.
size_t WriteData(char* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<TSink*>(userdata);
    const size_t n = size * count;
    sink->Received += int64_t(n);
    if (sink->Received > MaxBannerBytes) {
        sink->TooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    // Bytes are appended until Head holds at least 6. If the first chunk is 3 bytes and the next
    // is 10, Head ends with 9 bytes; only its start is checked.
    if (sink->Head.size() < 6) sink->Head.append(data, qsizetype(std::min<size_t>(n, 6)));
    if (!sink->File->Write(data, n)) {
        sink->Failed = true;
        return 0;
    }
    return n;
}

}  // namespace

QString BannerUrl() { return WebServerBase() + "/kivoeditor/kivomagic.gif"; }

TBannerDownload::TBannerDownload(const QString& url, const QString& target, int timeoutSeconds)
    : Url(url.toUtf8()), Target(QFile::encodeName(target)), TimeoutSeconds(timeoutSeconds) {
    EnsureCurl();
    Multi = curl_multi_init();
}

TBannerDownload::~TBannerDownload() {
    Cancel = true;
    // The wakeup breaks the worker's 1000 ms curl_multi_poll wait, so the worker sees Cancel at
    // once instead of at the time-out.
    if (Multi) curl_multi_wakeup(static_cast<CURLM*>(Multi));
    if (Worker.joinable()) Worker.join();
    if (Multi) curl_multi_cleanup(static_cast<CURLM*>(Multi));
}

void TBannerDownload::Start() {
    // Without a multi handle nothing can run: Done is set so that Wait returns, and Ok stays
    // false. A second Start call does nothing.
    if (Worker.joinable() || !Multi) {
        if (!Multi) Done = true;
        return;
    }
    Worker = std::thread([this] { Run(); });
}

// Checks Done every 10 ms. With ms = 0 it returns only the current state.
bool TBannerDownload::Wait(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Done.load()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void TBannerDownload::Run() {
    // The banner appears complete or not at all; a link to it is written through.
    kivo::ReplacingFile file(Target.toStdString());
    TSink sink;
    sink.File = &file;
    // If the temporary file cannot be opened, for example because the target's folder is missing,
    // no transfer starts and Ok ends false.
    CURL* easy = file.Open() == SUCCESS ? curl_easy_init() : nullptr;
    bool ok = false;
    if (easy) {
        CURLM* multi = static_cast<CURLM*>(Multi);
        curl_easy_setopt(easy, CURLOPT_URL, Url.constData());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A cancel must not wait for a name lookup still running in its own thread.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // The connect time-out is capped at 10 s: a timeout of 20 gives 10, and a timeout of 5
        // gives 5.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, long(std::min(TimeoutSeconds, 10)));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(TimeoutSeconds));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxBannerBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
        curl_multi_add_handle(multi, easy);
        int running = 1;
        CURLcode result = CURLE_OK;
        while (!Cancel.load()) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) result = m->data.result;
            if (!running) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                // Every condition must hold: libcurl succeeded, all writes succeeded, the size
                // stayed under the cap, the HTTP status was below 400, and the body starts with
                // "GIF8", which matches both GIF87a and GIF89a.
                ok = result == CURLE_OK && !sink.Failed && !sink.TooLarge && status < 400 &&
                     sink.Head.startsWith("GIF8");
                break;
            }
            // Waits up to one second for socket activity, or for the destructor's wakeup.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // libcurl requires the easy handle to be removed from the multi handle before it is
        // cleaned up.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    // A failed or cancelled download is dropped with `file`; the old banner stays.
    Ok = ok && file.Commit() == SUCCESS;
    Done = true;
}

TBannerDownloader::TBannerDownloader(TMainForm& form)
    : QObject(&form), Banner(std::make_unique<TBannerDownload>(BannerUrl(), BannerFile())) {
    setObjectName("BannerDownloader");
}

void DownloadBanner(TMainForm& form) {
    // The downloader's parent is the form, so the form owns it. When the form is destroyed, the
    // TBannerDownload destructor cancels any download still running.
    auto* downloader = new TBannerDownloader(form);
    downloader->Download().Start();
}
