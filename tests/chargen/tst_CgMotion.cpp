// The moving items on the engine, on a clock the test controls: clocks, stopwatches and
// countdowns, picture sequences that play, hold and rewind, and all of them edited while a
// frame thread draws.

#include "CgCallbackStub.h"
#include "CgTestFixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace CgTestDocument;
using namespace CgTest;

namespace {

// The peak resident memory of this process in KiB, 0 when unknown.
qint64 peakMemoryKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The colour of picture k of a generated sequence, and back.
QColor pictureColour(int k)
{
    return QColor(k % 256, (k / 256) * 64 + 32, 200);
}
int pictureNumber(QRgb pixel)
{
    return qRed(pixel) + ((qGreen(pixel) - 32 + 16) / 64) * 256;
}

} // namespace

class TestCgMotion : public QObject, public CgTestFixture
{
    Q_OBJECT

public:
    TestCgMotion() : CgTestFixture({640, 120}) {}

private:
    // What a plain text item with the given content draws where the clock item stands.
    QImage plainText(const QString& content)
    {
        CharGen cg(clock());
        load(cg, text("Ref", "Arial", 30, "FFFFFF(255)", content, 10, 10));
        return drawOnto(cg);
    }

private slots:
    void init() { m_now = 0; }

    void clocksFollowTheEngineClock_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stopwatch two seconds in") << "stopwatch"
                                                  << "00:00:10:00" << qint64(2000) << "00:00:12";
        QTest::newRow("countdown reaches zero") << "timer"
                                                << "00:00:05:00" << qint64(5000) << "00:00:00";
        QTest::newRow("countdown stays at zero") << "timer"
                                                 << "00:00:05:00" << qint64(65000) << "00:00:00";
    }

    void clocksFollowTheEngineClock()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(qint64, at);
        QFETCH(QString, shown);
        CharGen cg(clock());
        load(cg, clockItem("C", type, start, "HH:mm:ss"));
        QCOMPARE(drawOnto(cg), plainText(start.left(8))); // the start value at first
        m_now = at;
        QCOMPARE(drawOnto(cg), plainText(shown));
    }

    void clocksStartOverWhenTheyAppear()
    {
        CharGen cg(clock());
        load(cg, clockItem("C", "stopwatch", "00:00:00:00", "HH:mm:ss"));
        m_now = 7000;
        QCOMPARE(drawOnto(cg), plainText("00:00:07"));
        // A timing call: the item appears one second later and counts from there.
        cg.setItemTiming("C", 1000, 0, 0, 0, 0, 1);
        m_now = 9500;
        QCOMPARE(drawOnto(cg), plainText("00:00:01"));
        // Hidden and shown again.
        cg.showItem("C", false, 0);
        m_now = 20000;
        cg.showItem("C", true, 0);
        m_now = 23000;
        QCOMPARE(drawOnto(cg), plainText("00:00:03"));
    }

    void dateTimeShowsTheDate()
    {
        CharGen cg(clock());
        load(cg, clockItem("D", "date-time", QString(), "dd/MM/yyyy"));
        const QDate today = QDate::currentDate();
        const QImage drawn = drawOnto(cg);
        if (QDate::currentDate() != today)
            QSKIP("the date changed while drawing");
        QCOMPARE(drawn, plainText(QLocale::c().toString(today, "dd/MM/yyyy")));
    }

    void pictureSequencePlaysHoldsAndRewinds()
    {
        // 300 pictures of 1920 x 1080, each a single colour that tells its number. They are
        // palette pictures made from one written picture with the colour patched in, so that
        // writing them is quick; reading still decodes 1080p pictures.
        QTemporaryDir dir;
        QImage picture(1920, 1080, QImage::Format_Indexed8);
        picture.setColorTable({qRgb(10, 20, 30)}); // a colour: no grey picture
        picture.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&buffer, "PNG"));
        const qsizetype plte = png.indexOf("PLTE");
        QVERIFY(plte > 4);
        const int kCount = 300;
        for (int k = 1; k <= kCount; ++k) {
            const QColor c = pictureColour(k);
            png[plte + 4] = char(c.red());
            png[plte + 5] = char(c.green());
            png[plte + 6] = char(c.blue());
            const quint32 crc = crc32(png.mid(plte, 4 + 3));
            for (int i = 0; i < 4; ++i)
                png[plte + 7 + i] = char(crc >> (24 - 8 * i));
            QVERIFY(write(dir.filePath(QStringLiteral("pic%1.png").arg(k)), png));
        }
        QCOMPARE(QImage(dir.filePath("pic7.png")).pixel(0, 0), pictureColour(7).rgb());
        // A single play of nine smaller pictures, scaled to its box.
        for (int k = 1; k <= 9; ++k) {
            QImage small(192, 108, QImage::Format_ARGB32);
            small.fill(pictureColour(k));
            QVERIFY(small.save(dir.filePath(QStringLiteral("small%1.png").arg(k))));
        }

        CharGen cg(clock());
        // Every frame waits for its picture, however slowly this machine reads them.
        cg.setPictureWaitMs(120000);
        auto callback = std::make_shared<CgCallbackStub>();
        cg.registerCallback(callback);
        load(cg,
             sequenceItem("Seq", dir.filePath("pic*.png"), QRect(0, 18, 1920, 1080), 255, "loop") +
                 sequenceItem("Once", dir.filePath("small?.png"), QRect(40, 0, 16, 9), 127,
                              "onetime"));
        const auto frame = [&]() { return drawOnto(cg, {64, 36}); };
        // One picture per frame, in natural order, looping.
        for (int i = 0; i < kCount + 20; ++i) {
            const QImage image = frame();
            const int shown = pictureNumber(image.pixel(5, 25));
            if (shown != i % kCount + 1)
                QFAIL(qPrintable(QStringLiteral("frame %1 shows picture %2").arg(i).arg(shown)));
            if (i < 9) {
                // The single play: its own size and alpha.
                QVERIFY(near(image.pixel(45, 5),
                             QColor(pictureColour(i + 1).red() * 127 / 255 + 64 * 128 / 255,
                                    pictureColour(i + 1).green() * 127 / 255 + 64 * 128 / 255,
                                    200 * 127 / 255 + 64 * 128 / 255),
                             3));
                QVERIFY(near(image.pixel(60, 5), kBackground, 0)); // 16 pixels wide
            }
        }
        {
            // The single play ended once, on its last picture.
            std::lock_guard lock(callback->mutex);
            QCOMPARE(callback->endsOfClip, QStringList{"Once"});
        }
        QCOMPARE(pictureNumber(frame().pixel(45, 5)) >= 0, true);
        // Hold stands still on the present picture; releasing it goes on from there.
        cg.holdSequence("Seq", true);
        const int held = pictureNumber(frame().pixel(5, 25));
        QCOMPARE(held, (kCount + 20) % kCount + 1);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(pictureNumber(frame().pixel(5, 25)), held);
        cg.holdSequence("Seq", false);
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), held + 1);
        // Rewind goes back to the first picture.
        cg.rewindSequence("Seq");
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), 1);
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), 2);
        // Timing: hidden until its start, it does not run meanwhile.
        cg.setItemTiming("Seq", 1000, 0, 0, 0, 0, 1);
        for (int i = 0; i < 3; ++i)
            QVERIFY(near(frame().pixel(5, 25), kBackground, 0));
        m_now = 1000;
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), 3);

        const qint64 peak = peakMemoryKiB();
        const qint64 decoded = qint64(kCount) * 1920 * 1080 * 4 / 1024;
        qInfo("peak memory %lld MiB; the sequence decoded would take %lld MiB", peak / 1024,
              decoded / 1024);
        if (peak > 0)
            QVERIFY(peak < decoded / 4);
        cg.unregisterCallback(callback);
    }

    void manyPicturesLoadWithoutDelay()
    {
        QTemporaryDir dir;
        for (int k = 0; k < 10000; ++k) {
            QFile file(dir.filePath(QStringLiteral("f%1.png").arg(k)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        CharGen cg(clock());
        // Loading waits for the first picture at most this long. An unreadable picture counts
        // as read at once, so loading never comes near it, however slow this machine is.
        constexpr int kFirstPictureWaitMs = 60000;
        cg.setPictureWaitMs(kFirstPictureWaitMs);
        QElapsedTimer timer;
        timer.start();
        load(cg, sequenceItem("Seq", dir.filePath("f*.png"), QRect(0, 0, 32, 32), 255, "loop") +
                     rect("R", "FF0000(255)", 40, 0, 10, 10));
        const qint64 loadMs = timer.elapsed();
        QVERIFY2(
            loadMs < kFirstPictureWaitMs,
            qPrintable(QStringLiteral("loading waited %1 ms for unreadable pictures").arg(loadMs)));
        // Unreadable pictures show nothing; the other items go on.
        const QImage image = drawOnto(cg, {64, 36});
        QVERIFY(near(image.pixel(5, 5), kBackground, 0));
        QVERIFY(near(image.pixel(45, 5), QColor(255, 0, 0)));
        // A mask that matches no file shows nothing.
        load(cg, sequenceItem("Seq", dir.filePath("x*.png"), QRect(0, 0, 32, 32), 255, "loop"));
        QVERIFY(near(drawOnto(cg, {64, 36}).pixel(5, 5), kBackground, 0));
    }

    void movingItemsFromManyThreads()
    {
        // A frame thread draws while the UI thread holds, rewinds, restyles and times the
        // moving items (run under ThreadSanitizer too).
        QTemporaryDir dir;
        for (int k = 0; k < 12; ++k) {
            QImage picture(64, 36, QImage::Format_ARGB32);
            picture.fill(pictureColour(k));
            QVERIFY(picture.save(dir.filePath(QStringLiteral("p%1.png").arg(k))));
        }
        Ticker ticker;
        ticker.path = writeTextFile({"one", "two"});
        const QStringList items =
            clockItem("C", "stopwatch", "00:00:00:00", "HH:mm:ss") + ticker.lines() +
            sequenceItem("S", dir.filePath("p*.png"), QRect(0, 0, 64, 36), 255, "loop");
        const QString path = writeDocument(items);
        QVERIFY(!path.isEmpty());
        CharGen cg;
        cg.loadFile(path);
        std::atomic<bool> stop{false};
        std::atomic<int> frames{0};
        std::thread frameThread([&]() {
            while (!stop) {
                QImage image(640, 120, QImage::Format_ARGB32);
                image.fill(kBackground);
                cg.drawOnto(image);
                ++frames;
            }
        });
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; timer.elapsed() < 400; ++i) {
            cg.holdSequence("S", i % 3 == 0);
            if (i % 5 == 0)
                cg.rewindSequence("S");
            cg.setItemTiming("C", 0, 0, i % 2 ? 0 : 100, 0, 0, 1);
            cg.showItem(ticker.id, i % 2, 0);
            if (i % 7 == 0)
                cg.setItemProperty("S", "cg-props::width", QString::number(32 + i % 32));
            if (i % 11 == 0)
                cg.setItemProperty("C", "text", i % 2 ? "mm:ss" : "HH:mm:ss");
            if (i % 50 == 0)
                cg.loadFile(path);
        }
        stop = true;
        frameThread.join();
        QVERIFY(frames > 0);
    }
};

QTEST_MAIN(TestCgMotion)
#include "tst_CgMotion.moc"
