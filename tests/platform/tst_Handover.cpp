// Work handed from another thread runs once on the receiver's thread and sees everything the
// other thread wrote before handing it over; work whose receiver has gone is released unrun.
#include "platform/Handover.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

class TestHandover : public QObject
{
    Q_OBJECT

private slots:
    void postedWorkSeesWhatThePosterWrote();
    void workForAGoneReceiverIsReleasedUnrun();
    void callRunsAtOnceOnTheReceiversThread();
};

void TestHandover::postedWorkSeesWhatThePosterWrote()
{
    // The values are made on the worker after it started and read here, ordered only by the
    // hand-over: this thread neither joins nor waits on the worker before it reads them. Under
    // ThreadSanitizer this fails when the hand-over is not published in a form the tool sees.
    QObject oReceiver;
    constexpr int kPosts = 20;
    int iRan = 0;
    long long iSum = 0;
    bool bOnOtherThread = false;
    QThread* pMain = QThread::currentThread();
    // The worker posts only once this thread spins; the flag is relaxed, so it orders nothing.
    std::atomic<bool> bSpinning = false;
    std::thread oWorker([&oReceiver, &iRan, &iSum, &bOnOtherThread, pMain, &bSpinning] {
        while (!bSpinning.load(std::memory_order_relaxed))
            std::this_thread::yield();
        for (int i = 0; i < kPosts; ++i) {
            auto pValues = std::make_shared<std::vector<int>>(64, i);
            Handover::post(&oReceiver, [pValues, &iRan, &iSum, &bOnOtherThread, pMain] {
                if (QThread::currentThread() != pMain)
                    bOnOtherThread = true;
                iSum += std::accumulate(pValues->begin(), pValues->end(), 0LL);
                ++iRan;
            });
        }
    });
    // This thread stays awake meanwhile, as the UI thread is while it handles input: it takes the
    // calls from its queue without sleeping in the event dispatcher.
    QElapsedTimer oClock;
    oClock.start();
    while (iRan < kPosts && !oClock.hasExpired(30000)) {
        bSpinning.store(true, std::memory_order_relaxed);
        QCoreApplication::processEvents();
    }
    QCOMPARE(iRan, kPosts);
    oWorker.join();
    QCOMPARE(iSum, 64LL * (kPosts - 1) * kPosts / 2);
    QVERIFY(!bOnOtherThread);
}

void TestHandover::workForAGoneReceiverIsReleasedUnrun()
{
    auto pReceiver = std::make_unique<QObject>();
    auto pCarried = std::make_shared<int>(7);
    std::weak_ptr<int> pWatch = pCarried;
    bool bRan = false;
    std::thread oWorker([&, pCarried = std::move(pCarried)]() mutable {
        Handover::post(pReceiver.get(), [pCarried, &bRan] { bRan = *pCarried == 7; });
        pCarried.reset();
    });
    oWorker.join();
    QVERIFY(!pWatch.expired()); // the posted work holds it
    pReceiver.reset();          // before the event loop ran
    QCoreApplication::processEvents();
    QVERIFY(!bRan);
    QVERIFY(pWatch.expired());
}

void TestHandover::callRunsAtOnceOnTheReceiversThread()
{
    QObject oReceiver;
    bool bRan = false;
    Handover::call(&oReceiver, [&bRan] { bRan = true; });
    QVERIFY(bRan);
    bRan = false;
    Handover::post(&oReceiver, [&bRan] { bRan = true; });
    QVERIFY(!bRan); // posted work never runs inside the call
    QTRY_VERIFY(bRan);
}

QTEST_GUILESS_MAIN(TestHandover)
#include "tst_Handover.moc"
