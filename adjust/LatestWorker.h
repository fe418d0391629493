#pragma once

// Background work that follows a slider: jobs run on the worker's own threads, and a job posted
// while every thread is busy waits in the one waiting place, replacing the job that waited there
// (a slider position already passed). So the newest position always runs next and none piles up.
//
// A job gets a cancel flag of its own. Posting a job sets the flags of the cancellable jobs
// running then (they work for a position already passed), and Stop sets them all: a long job
// looks at its flag between batches of work and ends early, so the thread is free for the
// newest job at once. A job posted as not cancellable always runs to its end, and is not
// replaced while it waits.
//
// Jobs must not touch widgets: they hand their result back to the window's thread themselves
// (QMetaObject::invokeMethod on the window, queued). Stop before freeing what the jobs read.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

class TLatestWorker {
public:
    using Job = std::function<void(const std::atomic<bool>& cancelled)>;

    explicit TLatestWorker(int threads = 1);
    ~TLatestWorker();
    TLatestWorker(const TLatestWorker&) = delete;
    TLatestWorker& operator=(const TLatestWorker&) = delete;

    // Runs job on a free thread, or next when one frees, unless a newer job is posted first;
    // cancels the cancellable jobs running now. Does nothing after Stop.
    void Post(Job job, bool cancellable = true);
    // A job that never looks at its flag.
    template <class Fn>
        requires std::is_invocable_v<Fn&>
    void Post(Fn job, bool cancellable = true) {
        Post(Job([job = std::move(job)](const std::atomic<bool>&) mutable { job(); }),
             cancellable);
    }
    // Drops the waiting job, cancels the running ones and waits for them to end.
    void Stop();

private:
    struct Entry {
        Job Run;
        bool Cancellable = true;
        std::shared_ptr<std::atomic<bool>> Cancelled;
    };
    void Loop();

    std::mutex Mutex;
    std::condition_variable Wake;
    std::vector<Entry> Waiting;  // at most one cancellable entry, the last
    std::vector<std::shared_ptr<std::atomic<bool>>> Running;  // flags of cancellable running jobs
    std::vector<std::shared_ptr<std::atomic<bool>>> AllRunning;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};
