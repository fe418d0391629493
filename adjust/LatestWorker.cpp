/*
 * Runs posted jobs on a fixed set of threads, each looping in Loop. Post, Stop and Loop share the
 * waiting list and the two lists of running jobs' cancel flags under one mutex. A flag enters the
 * lists when a thread takes its job and leaves when the job ends, so Post and Stop reach just the
 * jobs still running; the jobs themselves run outside the lock.
 */
#include "LatestWorker.h"

#include <algorithm>

TLatestWorker::TLatestWorker(int threads) {
    for (int i = 0; i < threads; ++i) Threads.emplace_back([this] { Loop(); });
}

TLatestWorker::~TLatestWorker() { Stop(); }

void TLatestWorker::Post(Job job, bool cancellable) {
    {
        std::lock_guard lock(Mutex);
        if (Stopping) return;
        for (const auto& flag : Running) flag->store(true, std::memory_order_relaxed);
        // Dropping every waiting cancellable entry keeps at most one, the one pushed next; waiting
        // non-cancellable entries stay, in order.
        std::erase_if(Waiting, [](const Entry& e) { return e.Cancellable; });
        Waiting.push_back(
            Entry{std::move(job), cancellable, std::make_shared<std::atomic<bool>>(false)});
    }
    Wake.notify_one();
}

void TLatestWorker::Stop() {
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
        Waiting.clear();
        for (const auto& flag : AllRunning) flag->store(true, std::memory_order_relaxed);
    }
    Wake.notify_all();
    for (std::thread& t : Threads)
        if (t.joinable()) t.join();
}

void TLatestWorker::Loop() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(Mutex);
            Wake.wait(lock, [this] { return Stopping || !Waiting.empty(); });
            if (Stopping) return;
            entry = std::move(Waiting.front());
            Waiting.erase(Waiting.begin());
            if (entry.Cancellable) Running.push_back(entry.Cancelled);
            AllRunning.push_back(entry.Cancelled);
        }
        try {
            // An exception from the job is swallowed, so the thread keeps serving and the job's
            // flag is still removed below.
            entry.Run(*entry.Cancelled);
        } catch (...) {
        }
        std::lock_guard lock(Mutex);
        for (auto* list : {&Running, &AllRunning})
            list->erase(std::remove(list->begin(), list->end(), entry.Cancelled), list->end());
    }
}
