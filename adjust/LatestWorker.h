#pragma once

// Background work that follows a slider: jobs run on the worker's own threads, and a job posted
// while every thread is busy waits in the one waiting place, replacing the job that waited there
// (a slider position already passed). So the newest position always runs next and none piles up.
//
// Jobs must not touch widgets: they hand their result back to the window's thread themselves
// (QMetaObject::invokeMethod on the window, queued). Stop before freeing what the jobs read.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TLatestWorker {
public:
    explicit TLatestWorker(int threads = 1);
    ~TLatestWorker();
    TLatestWorker(const TLatestWorker&) = delete;
    TLatestWorker& operator=(const TLatestWorker&) = delete;

    // Runs job on a free thread, or next when one frees, unless a newer job is posted first.
    // Does nothing after Stop.
    void Post(std::function<void()> job);
    // Drops the waiting job and waits for the running ones to end.
    void Stop();

private:
    void Loop();

    std::mutex Mutex;
    std::condition_variable Wake;
    std::function<void()> Waiting;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};
