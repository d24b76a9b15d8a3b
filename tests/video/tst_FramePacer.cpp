/*
 * Tests the FramePacer, which decides for each arriving frame whether to show it and when, or to
 * drop it. Each call to next() depends on the calls before it. The tests feed arrival times on the
 * pacer's clock and check both the decision and the show time, so no real waiting is needed.
 */
#include "video/ui/FramePacer.h"

#include <QtTest>

using namespace std::chrono;

// Arrivals (ms from the start) of frames at 25 frames/s and what the pacer makes of them: the
// moment each is shown (ms) or -1 for a dropped one.
class TestFramePacer : public QObject
{
    Q_OBJECT

private slots:
    // Show times follow the 40 ms period of 25 frames/s. For example, a fast source arriving at 5,
    // 10 and 15 ms is held back to 40, 80 and 120 ms.
    void paces_data()
    {
        QTest::addColumn<bool>("dropLate");
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<QList<int>>("shownAt");
        QTest::newRow("fast source waits for each period")
            << true << QList<int>{0, 5, 10, 15} << QList<int>{0, 40, 80, 120};
        QTest::newRow("slightly late is shown at once")
            << true << QList<int>{0, 50, 90} << QList<int>{0, 50, 90};
        QTest::newRow("more than a period late is dropped")
            << true << QList<int>{0, 85, 95, 100} << QList<int>{0, -1, 95, 120};
        QTest::newRow("never two drops in a row")
            << true << QList<int>{0, 100, 180, 260, 270} << QList<int>{0, -1, 180, -1, 270};
        QTest::newRow("far behind starts afresh")
            << true << QList<int>{0, 400, 405, 410} << QList<int>{0, 400, 440, 480};
        QTest::newRow("without dropping, late frames restart the timing")
            << false << QList<int>{0, 100, 105, 110} << QList<int>{0, 100, 140, 180};
    }

    void paces()
    {
        QFETCH(bool, dropLate);
        QFETCH(QList<int>, arrivals);
        QFETCH(QList<int>, shownAt);
        FramePacer pacer;
        // A default time_point is the clock's epoch, so each arrival is only an offset from it.
        const FramePacer::Clock::time_point start{};
        for (int i = 0; i < arrivals.size(); ++i) {
            const auto now = start + milliseconds(arrivals[i]);
            FramePacer::Clock::time_point until;
            const auto decision = pacer.next(25.0, dropLate, now, &until);
            // A negative entry marks a frame expected to be dropped. The failure message names the
            // frame's index.
            if (shownAt[i] < 0) {
                QVERIFY2(decision == FramePacer::Decision::Drop, qPrintable(QString::number(i)));
            } else {
                QVERIFY2(decision == FramePacer::Decision::Show, qPrintable(QString::number(i)));
                // The show time is checked only for frames that are shown.
                QCOMPARE(duration_cast<milliseconds>(until - start).count(), qint64(shownAt[i]));
            }
        }
    }

    void newRateStartsAfresh()
    {
        FramePacer pacer;
        const FramePacer::Clock::time_point start{};
        FramePacer::Clock::time_point until;
        pacer.next(25.0, true, start, &until);
        // When the rate changes, the pacer starts afresh: the frame at 1 ms is shown at once. The
        // next frame is then due one 20 ms period later, at 21 ms.
        pacer.next(50.0, true, start + milliseconds(1), &until);
        QCOMPARE(duration_cast<milliseconds>(until - start).count(), 1); // at once
        pacer.next(50.0, true, start + milliseconds(2), &until);
        QCOMPARE(duration_cast<milliseconds>(until - start).count(), 21);
    }
};

QTEST_GUILESS_MAIN(TestFramePacer)
#include "tst_FramePacer.moc"
