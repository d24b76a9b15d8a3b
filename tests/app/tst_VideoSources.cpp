// The format list entry by entry, what applying a format writes into the video properties
// record, and opening sources in a new reader handed to the playback loop.
#include "app/PlaybackLoop.h"
#include "app/VideoSources.h"
#include "video/VideoReader.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestVideoSources : public QObject
{
    Q_OBJECT

private slots:
    void everyFormatAsListed_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("size"); // custom formats only
        QTest::addColumn<QSize>("aspect");
        const auto row = [](int i, const char* pName, int iValue, QSize size = {},
                            QSize aspect = {}) {
            QTest::addRow("%d %s", i, pName)
                << i << QString::fromLatin1(pName) << iValue << size << aspect;
        };
        row(0, "360p", 0, {640, 360}, {16, 9});
        row(1, "480p", 0, {854, 480}, {16, 9});
        row(2, "NTSC", 1);
        row(3, "NTSC 23.98", 2);
        row(4, "NTSC_16x9", 3);
        row(5, "PAL", 4);
        row(6, "PAL 16x9", 5);
        row(7, "HD720 50p", 6);
        row(8, "HD720 5994p", 7);
        row(9, "HD720 60p", 8);
        row(10, "HD1080 23.98p", 9);
        row(11, "HD1080 24p", 10);
        row(12, "HD1080 25p", 11);
        row(13, "HD1080 29.97p", 12);
        row(14, "HD1080 30p", 13);
        row(15, "HD1080_50i", 14);
        row(16, "eMVF_HD1080_5994i", 14);
        row(17, "HD1080 60i", 14);
        row(18, "HD1080_50p", 17);
        row(19, "eMVF_HD1080_5994p", 18);
        row(20, "HD1080 60p", 19);
        row(21, "2K 23.98p", 20);
        row(22, "2K 24p", 21);
        row(23, "2K 25p", 22);
        row(24, "4K DCI 2398p", 23);
        row(25, "4K DCI 24p", 24);
        row(26, "4K DCI 25p", 25);
        row(27, "4K UHD 50i", 26);
        row(28, "4K UHD 59.94i", 27);
        row(29, "4K UHD 60i", 28);
        row(30, "4K UHD 50p", 29);
        row(31, "4K UHD 59.94p", 30);
        row(32, "4K UHD 60p", 31);
        row(33, "HD720 INV", 0, {720, 1280}, {9, 16});
        row(34, "HD1080 INV", 0, {1080, 1920}, {9, 16});
    }

    void everyFormatAsListed()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(QSize, size);
        QFETCH(QSize, aspect);
        QCOMPARE(VideoSources::formats().size(), size_t(35));
        QCOMPARE(QString::fromLatin1(VideoSources::formats()[size_t(index)].name), name);

        // A record holding garbage: a custom format overwrites its geometry, rate and the two
        // reserved fields; a named one leaves everything but the value it returns.
        VideoProps props;
        props.width = 11;
        props.height = 22;
        props.aspectX = 3;
        props.aspectY = 4;
        props.frameRate = 12.5;
        props.reserved1 = 77;
        props.reserved2 = 88;
        props.format = 99;
        QCOMPARE(VideoSources::ApplyVideoFormat(index, props), value);
        QCOMPARE(props.format, 99); // the caller stores the value
        if (size.isValid()) {
            QCOMPARE(props.width, size.width());
            QCOMPARE(props.height, size.height());
            QCOMPARE(int(props.aspectX), aspect.width());
            QCOMPARE(int(props.aspectY), aspect.height());
            QCOMPARE(props.frameRate, 30.0);
            QCOMPARE(props.reserved1, 0);
            QCOMPARE(props.reserved2, 0);
        } else {
            QCOMPARE(props.width, 11);
            QCOMPARE(props.height, 22);
            QCOMPARE(int(props.aspectX), 3);
            QCOMPARE(int(props.aspectY), 4);
            QCOMPARE(props.frameRate, 12.5);
            QCOMPARE(props.reserved1, 77);
            QCOMPARE(props.reserved2, 88);
        }
    }

    void indexOutsideTheListWritesNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("35") << 35;
        QTest::newRow("huge") << (1 << 30);
    }

    void indexOutsideTheListWritesNothing()
    {
        QFETCH(int, index);
        VideoProps props;
        props.width = 5;
        QCOMPARE(VideoSources::ApplyVideoFormat(index, props), 0);
        QCOMPARE(props.width, 5);
    }

    void resetAndSelectWriteTheLoopsRecord()
    {
        PlaybackLoop loop({});
        VideoSources sources(loop);
        loop.updateVideoProps([](VideoProps& props) {
            props.width = 1;
            props.rowBytes = 4;
        });
        // Start-up: zero-filled, then the custom 480p.
        sources.resetVideoProps(1);
        VideoProps props = loop.videoProps();
        QCOMPARE(props.format, 0);
        QCOMPARE(props.width, 854);
        QCOMPARE(props.rowBytes, 0);
        // A named format afterwards keeps the custom geometry: only the value changes.
        sources.selectVideoFormat(12);
        props = loop.videoProps();
        QCOMPARE(props.format, 11);
        QCOMPARE(props.width, 854);
        QCOMPARE(props.height, 480);
        // Only a reset clears it.
        sources.resetVideoProps(12);
        props = loop.videoProps();
        QCOMPARE(props.format, 11);
        QCOMPARE(props.width, 0);
    }

    void openingHandsANewReaderToTheLoop()
    {
        QTemporaryDir dir;
        const QString sPicture = dir.filePath(QStringLiteral("still.png"));
        QImage image(48, 32, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 40));
        QVERIFY(image.save(sPicture));

        PlaybackLoop loop({});
        VideoSources sources(loop);
        QCOMPARE(sources.openInReader(sPicture), VideoSources::OpenResult::Done);
        const std::shared_ptr<VideoReader> pFirst = loop.reader();
        QVERIFY(pFirst);
        const std::shared_ptr<IVideoFrame> pFrame = pFirst->frame(loop.videoProps(), 0.0, {});
        QVERIFY(pFrame);
        QCOMPARE(pFrame->videoProps().width, 48);

        // A name that opens nothing still replaces the reader (its result is not examined);
        // the old one stays alive for whoever holds it.
        QCOMPARE(sources.openInReader(dir.filePath(QStringLiteral("missing.mp4"))),
                 VideoSources::OpenResult::Done);
        QVERIFY(loop.reader());
        QVERIFY(loop.reader() != pFirst);
        QVERIFY(!loop.reader()->frame(loop.videoProps(), 0.0, {}));
        QVERIFY(pFirst->frame(loop.videoProps(), 0.0, {}));
    }

    void picturesLoadOrGiveNull()
    {
        QTemporaryDir dir;
        const QString sPicture = dir.filePath(QStringLiteral("base.png"));
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QVERIFY(image.save(sPicture));
        const std::shared_ptr<IVideoFrame> pFrame = VideoSources::LoadImageFrame(sPicture);
        QVERIFY(pFrame);
        QCOMPARE(pFrame->videoProps().width, 20);
        QVERIFY(!VideoSources::LoadImageFrame(dir.filePath(QStringLiteral("none.png"))));
        // A file that is no picture.
        const QString sText = dir.filePath(QStringLiteral("text.png"));
        QFile file(sText);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        QVERIFY(!VideoSources::LoadImageFrame(sText));
    }
};

QTEST_GUILESS_MAIN(TestVideoSources)
#include "tst_VideoSources.moc"
