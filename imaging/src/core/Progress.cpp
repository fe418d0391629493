#include "core/Progress.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "kivo/imaging/Bitmap.h"

namespace kivo {
namespace {
// The callback belongs to the thread that installed it (the interface thread, whose callback
// runs the event loop): operations started on other threads (thumbnails, batch workers) report
// to nobody.
std::atomic<StatusCallback> CurrentCallback = nullptr;
std::atomic<void*> CurrentUserData = nullptr;
std::atomic<std::thread::id> CallbackThread{};
}  // namespace

Progress::Progress(int64_t total, const std::atomic<bool>* cancel)
    : Total(std::max<int64_t>(total, 1)), Cancel(cancel) {}

bool Progress::Report(int64_t done) {
    if (Abort) return false;
    if (Cancel && Cancel->load(std::memory_order_relaxed)) {
        Abort = true;
        return false;
    }
    StatusCallback cb = CurrentCallback;
    if (!cb || CallbackThread.load() != std::this_thread::get_id()) return true;
    int percent = int(std::clamp<int64_t>(done * 100 / Total, 0, 100));
    if (percent == LastPercent) return true;
    LastPercent = percent;
    if (cb(percent, CurrentUserData) == 0) Abort = true;
    return !Abort;
}

bool Progress::Finish() { return Report(Total); }

}  // namespace kivo

StatusCallback L_SetStatusCallBack(StatusCallback callback, void* userData) {
    StatusCallback previous = kivo::CurrentCallback;
    kivo::CurrentUserData = userData;
    kivo::CallbackThread = std::this_thread::get_id();
    kivo::CurrentCallback = callback;
    return previous;
}

StatusCallback L_GetStatusCallBack() { return kivo::CurrentCallback; }
