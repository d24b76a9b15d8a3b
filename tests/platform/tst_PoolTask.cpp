// Pool tasks run once each, on a pool thread, and see what the caller wrote before starting them,
// also when they queue behind a busy pool thread.
#include "platform/PoolTask.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <numeric>
#include <vector>

class TestPoolTask : public QObject
{
    Q_OBJECT

private slots:
    void queuedTasksSeeTheirValues();
};

void TestPoolTask::queuedTasksSeeTheirValues()
{
    QThreadPool oPool;
    oPool.setMaxThreadCount(1);
    // The first task keeps the only pool thread busy, so the others wait in the queue and the
    // thread takes them one after another without sleeping. It waits by the clock: a flag set by
    // this thread would itself order the tasks after everything written here.
    PoolTask::start([] { QThread::msleep(200); }, &oPool);
    constexpr int kTasks = 20;
    std::atomic<int> iRan = 0;
    std::atomic<long long> iSum = 0;
    std::atomic<bool> bOnMainThread = false;
    QThread* pMain = QThread::currentThread();
    for (int i = 0; i < kTasks; ++i) {
        std::vector<int> oValues(64, i); // written here, read by the task
        PoolTask::start(
            [oValues, &iRan, &iSum, &bOnMainThread, pMain] {
                if (QThread::currentThread() == pMain)
                    bOnMainThread = true;
                iSum += std::accumulate(oValues.begin(), oValues.end(), 0LL);
                ++iRan;
            },
            &oPool);
    }
    QVERIFY(oPool.waitForDone(30000));
    QCOMPARE(iRan.load(), kTasks);
    QCOMPARE(iSum.load(), 64LL * (kTasks - 1) * kTasks / 2);
    QVERIFY(!bOnMainThread);
}

QTEST_GUILESS_MAIN(TestPoolTask)
#include "tst_PoolTask.moc"
