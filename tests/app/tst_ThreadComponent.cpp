// The worker thread component: passes run while enabled, disabling waits for the pass in progress,
// an escaping exception goes to the handler, and the component can be destroyed at any moment.
#include "app/ThreadComponent.h"
#include "platform/Errors.h"

#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TestThreadComponent : public QObject
{
    Q_OBJECT

private slots:
    void disablingWaitsForThePassInProgress();
    void exceptionGoesToTheHandlerAndPassesGoOn();
    void destroyedRightAfterItsPasses();
};

void TestThreadComponent::disablingWaitsForThePassInProgress()
{
    TThreadComponent oThread;
    std::atomic<bool> bInside = false;
    std::atomic<int> iEnded = 0;
    oThread.SetOnExecute([&] {
        bInside = true;
        QThread::msleep(20);
        bInside = false;
        ++iEnded;
    });
    oThread.SetEnabled(true);
    QTRY_VERIFY(iEnded >= 2);
    oThread.SetEnabled(false);
    QVERIFY(!bInside);
    const int iAfterDisable = iEnded;
    QCOMPARE(oThread.passCount(), quint64(iAfterDisable));
    QThread::msleep(60);
    QCOMPARE(iEnded.load(), iAfterDisable); // no pass starts while disabled
    QVERIFY(!oThread.Enabled());
}

void TestThreadComponent::exceptionGoesToTheHandlerAndPassesGoOn()
{
    TThreadComponent oThread;
    std::atomic<int> iPass = 0;
    QStringList oMessages;
    std::mutex oLock;
    oThread.SetOnExecute([&] {
        if (++iPass == 1)
            throw EMarovaneError(QStringLiteral("first pass fails"));
    });
    oThread.SetOnException([&](const QString& sMessage) {
        std::lock_guard lock(oLock);
        oMessages << sMessage;
    });
    oThread.SetEnabled(true);
    QTRY_VERIFY(iPass >= 3);
    oThread.SetEnabled(false);
    std::lock_guard lock(oLock);
    QCOMPARE(oMessages, QStringList{QStringLiteral("first pass fails")});
}

// Destroying the component ends its worker and releases its members. The worker often ends before
// the destructor waits for it; built with ThreadSanitizer, that order must be visible to the tool,
// or every such destruction is reported as freeing what the worker still reads.
void TestThreadComponent::destroyedRightAfterItsPasses()
{
    // Busy threads make it likely that the worker ends before the destructor reaches its wait.
    std::atomic<bool> bStop = false;
    std::vector<std::thread> oBusy;
    for (unsigned i = 0; i < qMin(4u, std::thread::hardware_concurrency()); ++i)
        oBusy.emplace_back([&] {
            while (!bStop.load(std::memory_order_relaxed)) {
            }
        });
    auto stopBusy = qScopeGuard([&] {
        bStop = true;
        for (std::thread& t : oBusy)
            t.join();
    });
    for (int i = 0; i < 40; ++i) {
        auto pThread = std::make_unique<TThreadComponent>();
        std::atomic<int> iPasses = 0;
        pThread->SetOnExecute([&] { ++iPasses; });
        pThread->SetEnabled(true);
        QTRY_VERIFY(iPasses > 0);
        if (i % 2)
            pThread->SetEnabled(false);
        pThread.reset();
        const int iEnded = iPasses;
        QThread::msleep(1);
        QCOMPARE(iPasses.load(), iEnded); // nothing runs once destroyed
    }
}

QTEST_GUILESS_MAIN(TestThreadComponent)
#include "tst_ThreadComponent.moc"
