#include "LatestWorker.h"

TLatestWorker::TLatestWorker(int threads) {
    for (int i = 0; i < threads; ++i) Threads.emplace_back([this] { Loop(); });
}

TLatestWorker::~TLatestWorker() { Stop(); }

void TLatestWorker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(Mutex);
        if (Stopping) return;
        Waiting = std::move(job);
    }
    Wake.notify_one();
}

void TLatestWorker::Stop() {
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
        Waiting = nullptr;
    }
    Wake.notify_all();
    for (std::thread& t : Threads)
        if (t.joinable()) t.join();
}

void TLatestWorker::Loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(Mutex);
            Wake.wait(lock, [this] { return Stopping || Waiting; });
            if (Stopping) return;
            job = std::move(Waiting);
            Waiting = nullptr;
        }
        try {
            job();
        } catch (...) {
        }
    }
}
