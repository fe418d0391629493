#include <QtTest>
#include <atomic>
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
