#pragma once

// The banner fetched at start-up: the maker's GIF downloaded on a worker thread with a time-out,
// so the main window never waits for it. The file is written beside the banner under a
// temporary name and renamed over it only when the whole file has arrived, is a GIF and is no
// larger than 16 MB (counted as it arrives, whether or not the reply declares a length); any
// failure (no network, an error page, a missing content folder) leaves the banner of an
// earlier start as it was, without a word.

#include <atomic>
#include <memory>
#include <thread>

#include <QObject>
#include <QString>

class TMainForm;

// WebServerBase() + "/kivoeditor/kivomagic.gif".
QString BannerUrl();

class TBannerDownload {
public:
    // The folder of target must exist; it is never created here.
    TBannerDownload(const QString& url, const QString& target, int timeoutSeconds = 20);
    // Stops a download still running and waits for its thread (at once, not for the time-out).
    ~TBannerDownload();
    TBannerDownload(const TBannerDownload&) = delete;
    TBannerDownload& operator=(const TBannerDownload&) = delete;

    void Start();
    bool Finished() const { return Done.load(); }
    bool Succeeded() const { return Ok.load(); }
    // Waits up to ms milliseconds for the end; true when it has ended.
    bool Wait(int ms) const;

private:
    QByteArray Url;
    QByteArray Target;
    int TimeoutSeconds;
    void* Multi = nullptr;  // the libcurl multi handle, woken to cancel
    std::thread Worker;
    std::atomic<bool> Cancel{false};
    std::atomic<bool> Done{false};
    std::atomic<bool> Ok{false};
    void Run();
};

// Owned by the main window: the download of this start, stopped when the window goes.
class TBannerDownloader : public QObject {
    Q_OBJECT

public:
    explicit TBannerDownloader(TMainForm& form);
    TBannerDownload& Download() { return *Banner; }

private:
    std::unique_ptr<TBannerDownload> Banner;
};

// The last step of the main window's creation: starts the download and returns at once.
void DownloadBanner(TMainForm& form);
