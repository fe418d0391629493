#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "LatestWorker.h"

namespace {

// The numbers of the jobs that ran, in the order they ran, recorded from any thread.
class RunLog {
public:
    void Record(int n) {
        std::lock_guard lock(M);
        Ran.push_back(n);
    }
    size_t Count() {
        std::lock_guard lock(M);
        return Ran.size();
    }
    std::vector<int> Ran;  // read once the worker has stopped

private:
    std::mutex M;
};

// Holds a job running: the job calls Enter, WaitUntilRunning returns once it has, and Release
// lets it go on.
struct HeldJob {
    void Enter() {
        Started.set_value();
        Go.wait();
    }
    void WaitUntilRunning() { Started.get_future().wait(); }
    void Release() { ReleasePromise.set_value(); }

    std::promise<void> Started, ReleasePromise;
    std::shared_future<void> Go = ReleasePromise.get_future().share();
};

}  // namespace

// The worker behind the sliders: while its threads are busy only the newest job waits, so a
// slider dragged over many positions costs one more job, not one per position.
class LatestWorkerTest : public QObject {
    Q_OBJECT

private slots:
    void OnlyTheNewestWaitingJobRuns() {
        TLatestWorker worker(1);
        HeldJob first;
        RunLog log;
        worker.Post([&] {
            first.Enter();
            log.Record(0);
        });
        first.WaitUntilRunning();
        for (int n = 1; n <= 5; ++n) worker.Post([&, n] { log.Record(n); });
        first.Release();
        QTRY_COMPARE(log.Count(), size_t(2));
        QTest::qWait(50);  // time for a wrongly kept job to show
        worker.Stop();
        QCOMPARE(log.Ran, (std::vector<int>{0, 5}));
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
        HeldJob first;
        RunLog log;
        worker.Post(
            [&](const std::atomic<bool>& cancelled) {
                first.Enter();
                if (!cancelled) log.Record(0);
            },
            false);
        first.WaitUntilRunning();
        worker.Post([&] { log.Record(1); });
        worker.Post([&] { log.Record(2); }, false);
        worker.Post([&] { log.Record(3); });
        first.Release();
        QTRY_COMPARE(log.Count(), size_t(3));
        QTest::qWait(50);  // time for a wrongly kept job to show
        worker.Stop();
        QCOMPARE(log.Ran, (std::vector<int>{0, 2, 3}));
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
