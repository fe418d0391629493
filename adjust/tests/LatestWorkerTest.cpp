#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <future>
#include <mutex>
#include <vector>

#include "LatestWorker.h"

// The worker behind the sliders: while its threads are busy only the newest job waits, so a
// slider dragged over many positions costs one more job, not one per position.
class LatestWorkerTest : public QObject {
    Q_OBJECT

private slots:
    void OnlyTheNewestWaitingJobRuns() {
        TLatestWorker worker(1);
        std::promise<void> started, release;
        std::shared_future<void> go = release.get_future().share();
        std::mutex m;
        std::vector<int> ran;
        auto record = [&](int n) {
            std::lock_guard lock(m);
            ran.push_back(n);
        };
        worker.Post([&] {
            started.set_value();
            go.wait();
            record(0);
        });
        started.get_future().wait();
        for (int n = 1; n <= 5; ++n) worker.Post([&, n] { record(n); });
        release.set_value();
        auto count = [&] {
            std::lock_guard lock(m);
            return ran.size();
        };
        QTRY_COMPARE(count(), size_t(2));
        QTest::qWait(50);  // time for a wrongly kept job to show
        worker.Stop();
        QCOMPARE(ran, (std::vector<int>{0, 5}));
    }

    void TwoThreadsRunTwoJobsAtOnce() {
        TLatestWorker worker(2);
        std::atomic<int> running{0}, most{0};
        std::promise<void> bothIn;
        std::atomic<int> arrived{0};
        std::promise<void> release;
        std::shared_future<void> go = release.get_future().share();
        for (int n = 0; n < 2; ++n) {
            worker.Post([&] {
                const int now = ++running;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                if (++arrived == 2) bothIn.set_value();
                go.wait();
                --running;
            });
            // The second job must not replace the first while it waits for a thread.
            QTRY_VERIFY(arrived.load() == n + 1 || n == 1);
        }
        bothIn.get_future().wait();
        release.set_value();
        worker.Stop();
        QCOMPARE(most.load(), 2);
    }

    // A job posted while another runs sets the running job's cancel flag; the newer job runs
    // when the cancelled one has given up.
    void ANewJobCancelsTheRunningOne() {
        TLatestWorker worker(1);
        std::promise<void> started;
        std::atomic<bool> sawCancel{false}, newerRan{false};
        worker.Post([&](const std::atomic<bool>& cancelled) {
            started.set_value();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!cancelled && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            sawCancel = cancelled.load();
        });
        started.get_future().wait();
        worker.Post([&](const std::atomic<bool>& cancelled) { newerRan = !cancelled; });
        QTRY_VERIFY(newerRan.load());
        QVERIFY(sawCancel.load());
        // Stop also cancels a running job, so it returns at once.
        std::promise<void> again;
        worker.Post([&](const std::atomic<bool>& cancelled) {
            again.set_value();
            while (!cancelled) std::this_thread::yield();
        });
        again.get_future().wait();
        worker.Stop();
    }

    // A job posted as not cancellable keeps running when newer jobs come, and is not replaced
    // while it waits: of the cancellable ones only the newest runs.
    void ANotCancellableJobRunsToItsEnd() {
        TLatestWorker worker(1);
        std::promise<void> started, release;
        std::shared_future<void> go = release.get_future().share();
        std::mutex m;
        std::vector<int> ran;
        auto record = [&](int n) {
            std::lock_guard lock(m);
            ran.push_back(n);
        };
        worker.Post(
            [&](const std::atomic<bool>& cancelled) {
                started.set_value();
                go.wait();
                if (!cancelled) record(0);
            },
            false);
        started.get_future().wait();
        worker.Post([&] { record(1); });
        worker.Post([&] { record(2); }, false);
        worker.Post([&] { record(3); });
        release.set_value();
        auto count = [&] {
            std::lock_guard lock(m);
            return ran.size();
        };
        QTRY_COMPARE(count(), size_t(3));
        QTest::qWait(50);  // time for a wrongly kept job to show
        worker.Stop();
        QCOMPARE(ran, (std::vector<int>{0, 2, 3}));
    }

    void NothingRunsAfterStop() {
        TLatestWorker worker(1);
        worker.Stop();
        bool ran = false;
        worker.Post([&] { ran = true; });
        QTest::qWait(20);
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(LatestWorkerTest)
#include "LatestWorkerTest.moc"
