/*
 * Checks that VideoReader scales a 16:9 clip and a 4:3 clip into each numbered output format and
 * into VideoProps records built by hand. Each data row pairs a format number with the expected
 * frame size, rate and widths of the black bars. The test slot reads one frame and probes pixels
 * with the helper's isColour and isBlack: at the centre, just inside the picture's edges and just
 * outside them. The custom cases check the size the reader settles on, including zero sizes, zero
 * aspect and a negative height.
 */
#include "video/VideoReader.h"

#include "VideoTestHelpers.h"

#include <QtTest>

using namespace VideoTest;

// Frames of every named format and of custom formats: size, rate, and where the picture lands
// with black bars around it.
class TestVideoFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(prepareMediaTest(), "test media was not generated"); }

    void scalesIntoEachFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("barTop");  // black rows above the picture
        QTest::addColumn<int>("barLeft"); // black columns left of it
        const QString wide = media("colour_720.mp4");
        const QString square = media("colour_4x3.mp4");
        const double r2398 = 24000.0 / 1001.0, r2997 = 30000.0 / 1001.0, r5994 = 60000.0 / 1001.0;
        struct Row
        {
            int format, width, height;
            double rate;
            int barTop, barLeft;
        };
        // barTop 60 in a 720x480 frame leaves 360 picture rows, rows 60 to 419. barLeft 64 in a
        // 2048-wide frame centres a 1920-wide picture, and 128 in a 4096-wide frame centres one
        // 3840 wide.
        const Row rows[] = {
            {1, 720, 480, r2997, 60, 0},     {2, 720, 480, r2398, 60, 0},
            {3, 720, 480, r2997, 0, 0},      {4, 720, 576, 25, 72, 0},
            {5, 720, 576, 25, 0, 0},         {6, 1280, 720, 50, 0, 0},
            {7, 1280, 720, r5994, 0, 0},     {8, 1280, 720, 60, 0, 0},
            {9, 1920, 1080, r2398, 0, 0},    {10, 1920, 1080, 24, 0, 0},
            {11, 1920, 1080, 25, 0, 0},      {12, 1920, 1080, r2997, 0, 0},
            {13, 1920, 1080, 30, 0, 0},      {14, 1920, 1080, 25, 0, 0},
            {15, 1920, 1080, r2997, 0, 0},   {16, 1920, 1080, 30, 0, 0},
            {17, 1920, 1080, 50, 0, 0},      {18, 1920, 1080, r5994, 0, 0},
            {19, 1920, 1080, 60, 0, 0},      {20, 2048, 1080, r2398, 0, 64},
            {21, 2048, 1080, 24, 0, 64},     {22, 2048, 1080, 25, 0, 64},
            {23, 4096, 2160, r2398, 0, 128}, {24, 4096, 2160, 24, 0, 128},
            {25, 4096, 2160, 25, 0, 128},    {26, 3840, 2160, 25, 0, 0},
            {27, 3840, 2160, r2997, 0, 0},   {28, 3840, 2160, 30, 0, 0},
            {29, 3840, 2160, 50, 0, 0},      {30, 3840, 2160, r5994, 0, 0},
            {31, 3840, 2160, 60, 0, 0},
        };
        for (const Row& row : rows)
            QTest::addRow("16:9 into %d", row.format)
                << wide << row.format << row.width << row.height << row.rate << row.barTop
                << row.barLeft;
        // A 4:3 picture 1080 rows high is 1440 wide, so HD1080 leaves (1920 − 1440) / 2 = 240
        // columns each side and 2K leaves (2048 − 1440) / 2 = 304. In PAL the picture fills the
        // frame.
        QTest::newRow("4:3 into HD1080") << square << 11 << 1920 << 1080 << 25.0 << 0 << 240;
        QTest::newRow("4:3 into PAL") << square << 4 << 720 << 576 << 25.0 << 0 << 0;
        QTest::newRow("4:3 into 2K") << square << 22 << 2048 << 1080 << 25.0 << 0 << 304;
    }

    void scalesIntoEachFormat()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, rate);
        QFETCH(int, barTop);
        QFETCH(int, barLeft);
        VideoReader reader;
        QVERIFY(reader.open(file));
        // Every row asks for 0.4 s and expects the same frameTicks(10) time, so the frame's time
        // does not follow the output format's rate.
        const auto frame = reader.frame(named(format), 0.4);
        QVERIFY(frame);
        const VideoProps props = frame->videoProps();
        QCOMPARE(props.format, format);
        QCOMPARE(props.width, width);
        QCOMPARE(props.height, height);
        // Four bytes per pixel, with no padding at the row ends.
        QCOMPARE(props.rowBytes, width * 4);
        // Rates such as 30000/1001 are compared within a tolerance rather than exactly.
        QVERIFY(qAbs(props.frameRate - rate) < 1e-9);
        QCOMPARE(frame->time().time, frameTicks(10));
        const int cx = width / 2, cy = height / 2;
        QVERIFY(isColour(pixel(*frame, cx, cy)));
        // Just inside the picture's edges: the picture; just outside: black bars.
        QVERIFY(isColour(pixel(*frame, cx, barTop + 2)));
        // The last picture row is height − barTop − 1, so − 3 stays two rows inside it, as barTop
        // + 2 does at the top. The bar checks likewise stay two pixels off the edge, clear of any
        // blending where picture meets bar.
        QVERIFY(isColour(pixel(*frame, cx, height - barTop - 3)));
        QVERIFY(isColour(pixel(*frame, barLeft + 2, cy)));
        QVERIFY(isColour(pixel(*frame, width - barLeft - 3, cy)));
        if (barTop > 0) {
            QVERIFY(isBlack(pixel(*frame, cx, barTop - 2)));
            QVERIFY(isBlack(pixel(*frame, cx, height - barTop + 1)));
        }
        if (barLeft > 0) {
            QVERIFY(isBlack(pixel(*frame, barLeft - 2, cy)));
            QVERIFY(isBlack(pixel(*frame, width - barLeft + 1, cy)));
        }
    }

    void customFormats_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("aspectX");
        QTest::addColumn<int>("aspectY");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("expectedHeight");
        QTest::addColumn<int>("barLeft");
        QTest::newRow("360p") << 640 << 360 << 16 << 9 << 640 << 360 << 0;
        QTest::newRow("portrait 720x1280") << 720 << 1280 << 9 << 16 << 720 << 1280 << 0;
        // A negative height gives a frame with the positive height, in its record as well.
        QTest::newRow("bottom-up height") << 854 << -480 << 16 << 9 << 854 << 480 << 0;
        // Zero size and aspect keep the source's own size, expected to be 640x480.
        QTest::newRow("own size") << 0 << 0 << 0 << 0 << 640 << 480 << 0;
        // Aspect 0:0 means square pixels, so the 800x480 frame shows the 4:3 picture 480 high and
        // 640 wide, centred with (800 − 640) / 2 = 80 black columns on each side.
        QTest::newRow("square pixels") << 800 << 480 << 0 << 0 << 800 << 480 << 80;
    }

    void customFormats()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, aspectX);
        QFETCH(int, aspectY);
        QFETCH(int, expectedWidth);
        QFETCH(int, expectedHeight);
        QFETCH(int, barLeft);
        VideoReader reader;
        QVERIFY(reader.open(media("colour_4x3.mp4")));
        VideoProps props;
        props.width = width;
        props.height = height;
        props.aspectX = qint16(aspectX);
        props.aspectY = qint16(aspectY);
        props.frameRate = 30.0;
        const auto frame = reader.frame(props, -1);
        QVERIFY(frame);
        QCOMPARE(frame->width(), expectedWidth);
        QCOMPARE(frame->height(), expectedHeight);
        QCOMPARE(frame->videoProps().height, expectedHeight);
        QVERIFY(isColour(pixel(*frame, expectedWidth / 2, expectedHeight / 2)));
        if (barLeft > 0) {
            QVERIFY(isBlack(pixel(*frame, barLeft - 2, expectedHeight / 2)));
            QVERIFY(isColour(pixel(*frame, barLeft + 2, expectedHeight / 2)));
        }
    }
};

QTEST_MAIN(TestVideoFormats)
#include "tst_VideoFormats.moc"
