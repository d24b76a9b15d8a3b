#include "video/FrameFactory.h"
#include "video/VideoReader.h"

#include "VideoTestHelpers.h"

#include <QtTest>

using namespace VideoTest;

// Still pictures through the reader (fitted into the requested format) and the frame factory
// (the picture itself).
class TestStillSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(prepareMediaTest(), "test media was not generated"); }

    void stillPictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("alpha");
        QTest::newRow("png") << media("still.png") << 128;
        QTest::newRow("jpg") << media("still.jpg") << 255;
        QTest::newRow("bmp") << media("still.bmp") << 255;
        QTest::newRow("tga") << media("still.tga") << 255;
    }

    void stillPictures()
    {
        QFETCH(QString, file);
        QFETCH(int, alpha);
        VideoReader reader;
        QVERIFY(reader.open(file));
        QCOMPARE(reader.duration(), 0.0);
        // Every request gives the picture, fitted 4:3 into HD: bars at both sides.
        const QStringList options{"", " pause=true", " reverse=true", ""};
        const double times[] = {-1, -1, -1, 0.0};
        for (int i = 0; i < 4; ++i) {
            const auto frame = reader.frame(named(11), times[i], options[i]);
            QVERIFY(frame);
            QCOMPARE(frame->width(), 1920);
            QVERIFY(!frame->time().endOfStream());
            QVERIFY(isBlack(pixel(*frame, 100, 540)));
            const Rgb c = pixel(*frame, 960, 540);
            // 0xC06030, over black by the picture's alpha.
            QVERIFY2(qAbs(c.r - 0xC0 * alpha / 255) < 8, qPrintable(QString::number(c.r)));
            QVERIFY(qAbs(c.b - 0x30 * alpha / 255) < 8);
        }
        // The factory gives the picture itself, alpha kept, with its display aspect.
        const auto picture = FrameFactory::picture(file);
        QVERIFY(picture);
        QCOMPARE(picture->width(), 64);
        QCOMPARE(picture->height(), 48);
        QCOMPARE(picture->videoProps().aspectX, qint16(4));
        QCOMPARE(picture->videoProps().aspectY, qint16(3));
        QVERIFY(qAbs(pixel(*picture, 10, 10).a - alpha) <= 1);
        QVERIFY(qAbs(pixel(*picture, 10, 10).r - 0xC0) < 8);
    }
};

QTEST_MAIN(TestStillSource)
#include "tst_StillSource.moc"
