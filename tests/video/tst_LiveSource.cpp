/*
 * Tests the generated live signals through VideoReader. Each named live source opens with zero
 * duration and gives 720×576 colour-bar frames. Their time moves on with waiting, and the lower
 * picture changes as it does. LiveSource::timeCode turns seconds and a frame rate into an
 * hours:minutes:seconds:frames string.
 */
#include "video/LiveSource.h"
#include "video/VideoReader.h"

#include "VideoTestHelpers.h"

#include <QtTest>

using namespace VideoTest;

// The generated live signals: colour bars with a running time code.
class TestLiveSource : public QObject
{
    Q_OBJECT

private slots:
    // Sets the default locale to C, so text formatted with the default locale does not vary with
    // the machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void liveSignal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("input") << "live://TavrixInput3";
        QTest::newRow("programme out") << "live://TavrixPGMOut";
    }

    void liveSignal()
    {
        QFETCH(QString, name);
        VideoReader reader;
        QVERIFY(reader.open(name));
        QCOMPARE(reader.duration(), 0.0);
        // A time of -1 asks for the next frame rather than a seek.
        const auto first = reader.frame(named(4), -1);
        QVERIFY(first);
        QCOMPARE(first->width(), 720);
        QCOMPARE(first->height(), 576);
        // Bars: 75 % white first, blue last.
        const Rgb white = pixel(*first, 20, 100);
        QVERIFY(white.r == 191 && white.g == 191 && white.b == 191);
        const Rgb blue = pixel(*first, 700, 100);
        QVERIFY(blue.r == 0 && blue.g == 0 && blue.b == 191);
        QThread::msleep(120);
        const auto later = reader.frame(named(4), -1);
        // After the 120 ms wait, with no request in between, the next frame must be at least
        // 1'000'000 ticks later.
        QVERIFY(later->time().time >= first->time().time + 1'000'000);
        QVERIFY(!later->time().endOfStream());
        // The time code moved: the lower part of the picture differs.
        QVERIFY(signature(first) != signature(later));
    }

    void timeCode_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start") << 0.0 << 25.0 << "00:00:00:00";
        // 1.48 s at 25 frames/s is 1 s plus 0.48 × 25 = 12 frames.
        QTest::newRow("frames") << 1.48 << 25.0 << "00:00:01:12";
        QTest::newRow("hour") << 3723.5 << 30.0 << "01:02:03:15";
        // 10 s at about 29.97 frames/s is 299.7 frames, cut down to 299. Counted as 30 frames to
        // the second, that is 9 s and 29 frames.
        QTest::newRow("29.97") << 10.0 << 30000.0 / 1001.0 << "00:00:09:29";
    }

    void timeCode()
    {
        QFETCH(double, seconds);
        QFETCH(double, rate);
        QFETCH(QString, expected);
        QCOMPARE(LiveSource::timeCode(seconds, rate), expected);
    }
};

QTEST_MAIN(TestLiveSource)
#include "tst_LiveSource.moc"
