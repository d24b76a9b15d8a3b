// The sizes of the border panels that keep the preview at the video's aspect ratio.
#include "app/PreviewLayout.h"

#include <QTest>

class TestPreviewLayout : public QObject
{
    Q_OBJECT

private slots:
    void panelsFollowTheVideo_data()
    {
        QTest::addColumn<QSize>("central");
        QTest::addColumn<int>("inset");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<int>("topBottom");
        QTest::addColumn<int>("leftRight");
        QTest::addColumn<QSize>("preview");
        // 607 - 965 * 1080 / 1920 = 64.19: 32 above and below; 971 - 537 * 16 / 9 = 16.33: 8.
        QTest::newRow("1080 in 971 x 607")
            << QSize(971, 607) << 3 << QSize(1920, 1080) << 32 << 8 << QSize(949, 537);
        // A tall video: the height margin is negative, so the sides take the margin:
        // 971 - 601 * 720 / 1280 = 632.94, rounded 633, halved 316.
        QTest::newRow("tall 720 x 1280")
            << QSize(971, 607) << 3 << QSize(720, 1280) << 0 << 316 << QSize(333, 601);
        // Each margin is rounded, then halved with truncation: 41 - 54 * 9 / 16 = 10.63 -> 11
        // -> 5 (truncating first would give 10 -> 5 but then 60 - 25 * 16 / 9 = 15.56 -> 15 -> 7;
        // rounding the half would give 6); the sides use the height the first margin left.
        QTest::newRow("round, then halve")
            << QSize(60, 41) << 3 << QSize(1920, 1080) << 5 << 8 << QSize(38, 25);
        // The height margin is taken from the outer height, border included, so an inner area of
        // exactly the video's aspect still gets 3 above and below: 366 - 640 * 9 / 16 = 6.
        QTest::newRow("border counted")
            << QSize(646, 366) << 3 << QSize(1280, 720) << 3 << 8 << QSize(624, 354);
        // A panel too small for its own border gives no negative sizes.
        QTest::newRow("collapsed")
            << QSize(4, 4) << 3 << QSize(1920, 1080) << 2 << 2 << QSize(0, 0);
    }

    void panelsFollowTheVideo()
    {
        QFETCH(QSize, central);
        QFETCH(int, inset);
        QFETCH(QSize, video);
        QFETCH(int, topBottom);
        QFETCH(int, leftRight);
        QFETCH(QSize, preview);
        const std::optional<PreviewLayout> layout =
            PreviewLayout::compute(central, inset, video.width(), video.height());
        QVERIFY(layout);
        QCOMPARE(layout->topBottom, topBottom);
        QCOMPARE(layout->leftRight, leftRight);
        QCOMPARE(layout->preview, preview);
    }

    void nothingBeforeTheFirstFrame_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::newRow("no frame yet") << QSize(0, 0);
        QTest::newRow("no width") << QSize(0, 1080);
        QTest::newRow("no height") << QSize(1920, 0);
    }

    void nothingBeforeTheFirstFrame()
    {
        QFETCH(QSize, video);
        QVERIFY(!PreviewLayout::compute(QSize(971, 607), 3, video.width(), video.height()));
    }
};

QTEST_APPLESS_MAIN(TestPreviewLayout)
#include "tst_PreviewLayout.moc"
