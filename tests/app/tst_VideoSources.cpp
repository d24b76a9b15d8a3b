// The format list entry by entry, what applying a format writes into the video properties
// record, and opening sources in the background in a new reader handed to the playback loop.
#include "app/PlaybackLoop.h"
#include "app/VideoSources.h"
#include "video/VideoReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

namespace {

// Fills a picture of the given size with one colour and returns its path. QImage::save picks the
// file format from the name's suffix, so the ".png" names the tests pass decide it. A failed save
// ends the whole run with qFatal, so a later open cannot fail for an unrelated reason.
QString writePicture(const QTemporaryDir& dir, const char* pName, int iWidth, int iHeight)
{
    const QString sPath = dir.filePath(QString::fromLatin1(pName));
    QImage image(iWidth, iHeight, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    if (!image.save(sPath))
        qFatal("cannot write %s", qPrintable(sPath));
    return sPath;
}

// A reader factory whose open takes up to two seconds: it waits for the test to release it.
// Shared with the pool task, so it outlives a test that ends early.
struct Gate : std::enable_shared_from_this<Gate>
{
    // Holds no permit until the test calls release(); the factory's tryAcquire consumes that
    // single permit.
    QSemaphore semaphore;
    // Set as soon as the factory runs on the pool thread, so a test can wait until an open is
    // really under way before acting on it.
    std::atomic<bool> started{false};
    // True only when the test released the semaphore within the two seconds; false means the open
    // went on because the wait timed out.
    std::atomic<bool> releasedInTime{false};
    std::atomic<bool> done{false};
    std::weak_ptr<VideoReader> reader; // written by the task before done is set

    void release() { semaphore.release(); }
    // Polled by the test thread. Since done is stored after reader, a true result means reader
    // already holds the task's VideoReader.
    bool ended() const { return done.load(); }

    // The lambda keeps this Gate alive through a shared_ptr, so the Gate must already be owned by
    // one. Otherwise shared_from_this throws bad_weak_ptr. Every call blocks for up to 2000 ms and
    // then returns a fresh, unopened VideoReader, whether or not it was released.
    VideoSources::ReaderFactory slowFactory()
    {
        return [self = shared_from_this()] {
            self->started = true;
            self->releasedInTime = self->semaphore.tryAcquire(1, 2000);
            auto pReader = std::make_shared<VideoReader>();
            // Kept only as a weak pointer, so the Gate never keeps the reader alive; tests check
            // expired() to show that everyone else let go of it.
            self->reader = pReader;
            self->done = true;
            return pReader;
        };
    }
};

} // namespace

// Slots that need playback build their own PlaybackLoop and a VideoSources bound to it, so no
// record or reader carries from one slot to the next.
class TestVideoSources : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an index, the name expected there, and the value ApplyVideoFormat returns.
    // Only the custom entries 0, 1, 33 and 34 get a size and an aspect. Indices 15, 16 and 17 all
    // return 14, and every custom entry returns 0.
    void everyFormatAsListed_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QSize>("size"); // custom formats only
        QTest::addColumn<QSize>("aspect");
        // The default QSize() is invalid, so size.isValid() in the test tells custom rows from
        // named ones.
        const auto row = [](int i, const char* pName, int iValue, QSize size = {},
                            QSize aspect = {}) {
            // Rows are named "%d %s", for example "16 eMVF_HD1080_5994i", so a failing row shows
            // its index and name together.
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
        // The count is checked on every row, so an added or removed entry fails even where the
        // existing rows still match.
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
        // Custom row, for example index 0: width 640, height 360 and aspect 16:9 are written, the
        // frame rate becomes 30.0, and both reserved fields become 0, whatever they held.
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
        // Just below the list, just past its end (35 entries) and far beyond it.
        QTest::newRow("-1") << -1;
        QTest::newRow("35") << 35;
        QTest::newRow("huge") << (1 << 30);
    }

    void indexOutsideTheListWritesNothing()
    {
        QFETCH(int, index);
        VideoProps props;
        props.width = 5;
        // An index outside the list returns 0, the same value the custom entries return. The
        // untouched width of 5 shows nothing was written.
        QCOMPARE(VideoSources::ApplyVideoFormat(index, props), 0);
        QCOMPARE(props.width, 5);
    }

    void resetAndSelectWriteTheLoopsRecord()
    {
        PlaybackLoop loop({});
        VideoSources sources(loop);
        // Seeds a nonzero width and rowBytes. rowBytes is no format field, so reading 0 later
        // proves the reset cleared the whole record.
        loop.updateVideoProps([](VideoProps& props) {
            props.width = 1;
            props.rowBytes = 4;
        });
        // Start-up: zero-filled, then the custom 480p.
        sources.resetVideoProps(1);
        // props is a snapshot and is read again after every change below.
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

    // A change of the list writes only the format value; the custom fields stay as the last
    // custom format wrote them, and the three interlaced 1080-line entries send the same value.
    void formatChangesReachTheRecord_data()
    {
        // The list indices chosen in order. format is the value expected at the end. Size, aspect
        // and rate are those of the last custom choice, or invalid and 0.0 when none was custom.
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("aspect");
        QTest::addColumn<double>("rate");
        // Indices 16, 17 and 15 all give value 14 and write no geometry.
        QTest::newRow("eMVF_HD1080_5994i") << QList<int>{16} << 14 << QSize() << QSize() << 0.0;
        QTest::newRow("HD1080 60i") << QList<int>{17} << 14 << QSize() << QSize() << 0.0;
        QTest::newRow("HD1080_50i") << QList<int>{15} << 14 << QSize() << QSize() << 0.0;
        // 0 writes 640 x 360, 16:9 at 30.0, then index 5 (PAL) sets only the value 4, so that
        // geometry stays.
        QTest::newRow("360p then PAL")
            << QList<int>{0, 5} << 4 << QSize(640, 360) << QSize(16, 9) << 30.0;
        QTest::newRow("HD1080 INV then 25p")
            << QList<int>{34, 12} << 11 << QSize(1080, 1920) << QSize(9, 16) << 30.0;
        // Both choices are custom, so 33 overwrites 480p's 854 x 480 with 720 x 1280 9:16, and the
        // value stays 0.
        QTest::newRow("480p then HD720 INV")
            << QList<int>{1, 33} << 0 << QSize(720, 1280) << QSize(9, 16) << 30.0;
    }

    void formatChangesReachTheRecord()
    {
        QFETCH(QList<int>, choices);
        QFETCH(int, format);
        QFETCH(QSize, size);
        QFETCH(QSize, aspect);
        QFETCH(double, rate);
        PlaybackLoop loop({});
        VideoSources sources(loop);
        // Rows with no custom choice expect 0 x 0 and a rate of 0.0 afterwards. That holds only if
        // kDefaultFormatIndex names a non-custom entry.
        sources.resetVideoProps(VideoSources::kDefaultFormatIndex);
        for (int iChoice : choices)
            sources.selectVideoFormat(iChoice);
        const VideoProps props = loop.videoProps();
        QCOMPARE(props.format, format);
        // An invalid expected size stands for the zero-filled record, so the test compares against
        // QSize(0, 0).
        QCOMPARE(QSize(props.width, props.height), size.isValid() ? size : QSize(0, 0));
        QCOMPARE(QSize(props.aspectX, props.aspectY), aspect.isValid() ? aspect : QSize(0, 0));
        QCOMPARE(props.frameRate, rate);
    }

    // The playback thread copies the record while the list changes it: every copy is one whole
    // record, never the width of one format with the height of another.
    void aFormatChangeReachesTheReaderWhole()
    {
        PlaybackLoop loop({});
        VideoSources sources(loop);
        // Starts at 360p so the reader's first copy already matches one of the two accepted
        // geometries.
        sources.resetVideoProps(0);
        std::atomic<bool> bStop{false};
        std::atomic<int> iTorn{0};
        std::atomic<int> iReads{0};
        // Reads in a tight loop. Any copy that is neither 640 x 360 16:9 nor 720 x 1280 9:16
        // counts as torn. The locals it captures by reference outlive it because wait() joins the
        // thread before they go away.
        QThread* pReader = QThread::create([&] {
            while (!bStop.load()) {
                const VideoProps props = loop.videoProps();
                const bool bWide = props.width == 640 && props.height == 360 &&
                                   props.aspectX == 16 && props.aspectY == 9;
                const bool bTall = props.width == 720 && props.height == 1280 &&
                                   props.aspectX == 9 && props.aspectY == 16;
                if (!bWide && !bTall)
                    ++iTorn;
                ++iReads;
            }
        });
        pReader->start();
        // The loop stops only when both conditions hold: at least 20000 changes and at least 100
        // reads. A reader thread that starts late still overlaps many writes.
        for (int i = 0; i < 20000 || iReads.load() < 100; ++i)
            sources.selectVideoFormat(i % 2 == 0 ? 33 : 0);
        // The flag stops the reader; wait() then joins it before delete, and only after that are
        // the counters final.
        bStop = true;
        pReader->wait();
        delete pReader;
        QCOMPARE(iTorn.load(), 0);
    }

    void openingHandsANewReaderToTheLoop()
    {
        QTemporaryDir dir;
        const QString sPicture = writePicture(dir, "still.png", 48, 32);

        PlaybackLoop loop({});
        VideoSources sources(loop);
        // The spy exists before the open starts, so an emission that arrives through the event
        // loop is not missed.
        QSignalSpy opened(&sources, &VideoSources::opened);
        // Returns at once. opened carries the path, a duration in seconds and the kind passed
        // here; the test waits up to 20 s for it.
        sources.openInReader(sPicture, VideoSources::SourceKind::Program);
        QVERIFY(opened.wait(20000));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), sPicture);
        QCOMPARE(opened[0][1].toDouble(), 0.0); // a picture has no duration
        QCOMPARE(opened[0][2].value<VideoSources::SourceKind>(), VideoSources::SourceKind::Program);
        QVERIFY(!sources.isOpening());
        const std::shared_ptr<VideoReader> pFirst = loop.reader();
        QVERIFY(pFirst);
        // Frame at time 0.0 under the loop's current record. The picture's 48-pixel width shows up
        // in the frame's own properties.
        const std::shared_ptr<IVideoFrame> pFrame = pFirst->frame(loop.videoProps(), 0.0, {});
        QVERIFY(pFrame);
        QCOMPARE(pFrame->videoProps().width, 48);

        // A second request at the same time still gives a frame, so the first read does not use up
        // a still picture.
        QVERIFY(pFirst->frame(loop.videoProps(), 0.0, {}));
    }

    // A source that does not open never reaches the loop: the one that plays goes on, and
    // notOpened() names the file, whatever the reason.
    void aSourceThatDoesNotOpenLeavesThePlayingOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // written under the name; none: no file
        QTest::newRow("text named .mp4") << "noticias.mp4" << QByteArray("not a video\n");
        QTest::newRow("text named .png") << "logo.png" << QByteArray("not a picture\n");
        // QByteArray("") is empty but not null, so this row writes a zero-byte file. The next two
        // rows use a null QByteArray() and write nothing.
        QTest::newRow("empty file") << "vazio.mov" << QByteArray("");
        QTest::newRow("missing file") << "missing.mp4" << QByteArray();
        QTest::newRow("unknown live input") << "live://Nowhere" << QByteArray();
    }

    void aSourceThatDoesNotOpenLeavesThePlayingOne()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString sPicture = writePicture(dir, "playing.png", 48, 32);
        // Names starting with "live:" are passed through as they stand; every other name becomes a
        // path inside the temporary directory.
        QString sBad = name.startsWith(QLatin1String("live:")) ? name : dir.filePath(name);
        if (!content.isNull()) {
            QFile file(sBad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
        }
        PlaybackLoop loop({});
        VideoSources sources(loop);
        QSignalSpy opened(&sources, &VideoSources::opened);
        QSignalSpy notOpened(&sources, &VideoSources::notOpened);
        // A working picture is opened first, so the failed open below has a playing reader to
        // leave in place.
        sources.openInReader(sPicture);
        QVERIFY(opened.wait(20000));
        const std::shared_ptr<VideoReader> pPlaying = loop.reader();
        QVERIFY(pPlaying);

        // Opened with no kind given; the check below expects SourceKind::User for such a call.
        sources.openInReader(sBad);
        QVERIFY(notOpened.wait(20000));
        QCOMPARE(notOpened[0][0].toString(), sBad);
        QCOMPARE(notOpened[0][1].value<VideoSources::SourceKind>(), VideoSources::SourceKind::User);
        QCOMPARE(opened.size(), 1);
        QVERIFY(!sources.isOpening());
        // The same shared_ptr as before: the failed open installed no reader and replaced nothing.
        QCOMPARE(loop.reader(), pPlaying);
        QVERIFY(pPlaying->isOpen());
        QCOMPARE(pPlaying->frame(loop.videoProps(), 0.0, {})->videoProps().width, 48);
        // The operator's warning names the file and why.
        const QString sWarning = VideoSources::notOpenedWarning(sBad, true);
        QVERIFY2(sWarning.contains(QDir::toNativeSeparators(sBad)), qPrintable(sWarning));
        QVERIFY2(sWarning.contains(VideoSources::whyNotOpened(sBad)), qPrintable(sWarning));
    }

    void whyNotOpenedInTheOperatorsWords()
    {
        QTemporaryDir dir;
        const QString sText = dir.filePath(QStringLiteral("noticias.mp4"));
        QFile file(sText);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a video");
        file.close();
        const QString sEmpty = dir.filePath(QStringLiteral("vazio.mp4"));
        QFile empty(sEmpty);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // x.mp4 is never created. The next check passes the temporary directory itself, and the
        // one after that a file of zero bytes.
        QCOMPARE(VideoSources::whyNotOpened(dir.filePath(QStringLiteral("x.mp4"))),
                 QStringLiteral("o arquivo não existe"));
        QCOMPARE(VideoSources::whyNotOpened(dir.path()),
                 QStringLiteral("o caminho é uma pasta, não um arquivo"));
        QCOMPARE(VideoSources::whyNotOpened(sEmpty), QStringLiteral("o arquivo está vazio"));
        // Only the start of this reason is fixed, so it may go on with more detail.
        QVERIFY(VideoSources::whyNotOpened(sText).startsWith(
            QStringLiteral("o arquivo não contém vídeo nem imagem")));
        QCOMPARE(VideoSources::whyNotOpened(QStringLiteral("live://Nowhere")),
                 QStringLiteral("a entrada ao vivo não existe"));
        // With false as the second argument, the warning must end with this fixed closing
        // sentence.
        QVERIFY(VideoSources::notOpenedWarning(sText, false)
                    .endsWith(QStringLiteral("A composição continua sobre o fundo preto.")));
    }

    // An earlier open that opened waits in reserve while the last one runs: when the last does
    // not open, the earlier one plays (the start-up's checkerboard under a remembered file that
    // has gone bad); when the last opens, the reserve is released.
    void anEarlierOpenPlaysWhenTheLastDoesNot_data()
    {
        QTest::addColumn<bool>("lastOpens");
        QTest::newRow("the last does not open") << false;
        QTest::newRow("the last opens") << true;
    }

    void anEarlierOpenPlaysWhenTheLastDoesNot()
    {
        QFETCH(bool, lastOpens);
        QTemporaryDir dir;
        const QString sFirst = writePicture(dir, "checkerboard.png", 30, 20);
        const QString sLast =
            lastOpens ? writePicture(dir, "last.png", 60, 20) : dir.filePath("gone.mp4");
        PlaybackLoop loop({});
        VideoSources sources(loop);
        QSignalSpy opened(&sources, &VideoSources::opened);
        QSignalSpy notOpened(&sources, &VideoSources::notOpened);
        const auto pGate = std::make_shared<Gate>();
        // The first open uses the default factory and the Program kind. The factory set next
        // affects only later opens, so this one is expected to end quickly.
        sources.openInReader(sFirst, VideoSources::SourceKind::Program);
        sources.setReaderFactory(pGate->slowFactory());
        // This later open waits on the gate until the test releases it.
        sources.openInReader(sLast);
        // The first ends while the last still waits: nothing plays yet.
        QTest::qWait(300);
        QCOMPARE(opened.size(), 0);
        QVERIFY(!loop.reader());
        pGate->release();
        QVERIFY(QTest::qWaitFor([&] { return !sources.isOpening(); }, 20000));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(notOpened.size(), lastOpens ? 0 : 1);
        // If the last open fails, the held first picture (30 wide) plays and is reported. If it
        // succeeds, only the last one (60 wide) is reported.
        QCOMPARE(opened[0][0].toString(), lastOpens ? sLast : sFirst);
        QCOMPARE(loop.reader()->frame(loop.videoProps(), 0.0, {})->videoProps().width,
                 lastOpens ? 60 : 30);
    }

    // A source that takes two seconds to open does not hold the caller: the call returns at
    // once, the caller's thread goes on handling its events, and the reader arrives later.
    void aSlowOpenLeavesTheCallerFree()
    {
        QTemporaryDir dir;
        const QString sPicture = writePicture(dir, "slow.png", 40, 20);
        PlaybackLoop loop({});
        VideoSources sources(loop);
        const auto pGate = std::make_shared<Gate>();
        sources.setReaderFactory(pGate->slowFactory());
        QSignalSpy opened(&sources, &VideoSources::opened);

        // Must return while the factory is still blocked on the gate.
        sources.openInReader(sPicture);
        // Back before the open ended: nothing reached the loop yet.
        QVERIFY(sources.isOpening());
        QVERIFY(!loop.reader());
        bool bAnswered = false;
        // A zero-delay timer on sources runs only when this thread's event loop turns. QTRY_VERIFY
        // spins that loop, so bAnswered turning true shows the open is not holding the thread.
        QTimer::singleShot(0, &sources, [&bAnswered] { bAnswered = true; });
        QTRY_VERIFY(bAnswered);
        QVERIFY(!loop.reader());
        QCOMPARE(opened.size(), 0);

        pGate->release();
        QVERIFY(opened.wait(20000));
        QVERIFY(pGate->releasedInTime.load()); // the open ended because the test let it
        QVERIFY(loop.reader());
        QVERIFY(!sources.isOpening());
    }

    // Two opens under way: the one asked for last plays, whichever ends first.
    void theLastOpenAskedForWins_data()
    {
        QTest::addColumn<bool>("firstIsSlow");
        QTest::newRow("the later open ends first") << true;
        QTest::newRow("the earlier open ends first") << false;
    }

    void theLastOpenAskedForWins()
    {
        QFETCH(bool, firstIsSlow);
        QTemporaryDir dir;
        const QString sFirst = writePicture(dir, "first.png", 30, 20);
        const QString sSecond = writePicture(dir, "second.png", 60, 20);
        PlaybackLoop loop({});
        VideoSources sources(loop);
        QSignalSpy opened(&sources, &VideoSources::opened);
        const auto pFirstGate = std::make_shared<Gate>();
        const auto pSecondGate = std::make_shared<Gate>();

        // Each open uses the factory set just before it: the first waits on pFirstGate, the second
        // on pSecondGate.
        sources.setReaderFactory(pFirstGate->slowFactory());
        sources.openInReader(sFirst);
        sources.setReaderFactory(pSecondGate->slowFactory());
        sources.openInReader(sSecond);
        (firstIsSlow ? pSecondGate : pFirstGate)->release();
        // The test waits until that open has fully ended before releasing the other, so the order
        // of completion is fixed rather than a race.
        QVERIFY(QTest::qWaitFor([&] { return (firstIsSlow ? pSecondGate : pFirstGate)->ended(); },
                                20000));
        (firstIsSlow ? pFirstGate : pSecondGate)->release();
        QVERIFY(
            QTest::qWaitFor([&] { return pFirstGate->ended() && pSecondGate->ended(); }, 20000));
        // The earlier open's result is dropped: its reader is released, not kept anywhere.
        QTRY_VERIFY_WITH_TIMEOUT(pFirstGate->reader.expired(), 20000);
        // A retrying compare, because results reach the test through the event loop. Exactly one
        // opened, for sSecond, is expected in both orders.
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 20000);
        QVERIFY(!sources.isOpening());
        QCOMPARE(opened[0][0].toString(), sSecond);
        const std::shared_ptr<VideoReader> pReader = loop.reader();
        QVERIFY(pReader);
        QCOMPARE(pReader->frame(loop.videoProps(), 0.0, {})->videoProps().width, 60);
    }

    // Closing while an open runs: the open ends on its own, reaches nothing and leaves nothing.
    void closingWhileAnOpenRuns()
    {
        QTemporaryDir dir;
        const QString sPicture = writePicture(dir, "late.png", 30, 20);
        PlaybackLoop loop({});
        // Held by unique_ptr so it can be destroyed mid-test while the loop lives on.
        auto pSources = std::make_unique<VideoSources>(loop);
        const auto pGate = std::make_shared<Gate>();
        pSources->setReaderFactory(pGate->slowFactory());
        pSources->openInReader(sPicture);
        // The test waits until the factory is actually running, so the destruction falls inside
        // the open and not before it starts.
        QVERIFY(QTest::qWaitFor([&] { return pGate->started.load(); }, 20000));
        pSources.reset();
        pGate->release();
        QVERIFY(QTest::qWaitFor([&] { return pGate->ended(); }, 20000));
        // The reader made after destruction must be let go by everything that held it, so the weak
        // pointer expires.
        QVERIFY(QTest::qWaitFor([&] { return pGate->reader.expired(); }, 20000));
        QVERIFY(!loop.reader());
    }

    // Shutdown drops the opens under way even while this object lives on.
    void cancelledOpensReachNothing()
    {
        QTemporaryDir dir;
        const QString sPicture = writePicture(dir, "cancelled.png", 30, 20);
        PlaybackLoop loop({});
        VideoSources sources(loop);
        QSignalSpy opened(&sources, &VideoSources::opened);
        const auto pGate = std::make_shared<Gate>();
        sources.setReaderFactory(pGate->slowFactory());
        sources.openInReader(sPicture);
        // Returns with isOpening false even though the factory is still blocked on the gate.
        sources.cancelOpens();
        QVERIFY(!sources.isOpening());
        pGate->release();
        QVERIFY(QTest::qWaitFor([&] { return pGate->ended(); }, 20000));
        QVERIFY(QTest::qWaitFor([&] { return pGate->reader.expired(); }, 20000));
        QCOMPARE(opened.size(), 0);
        QVERIFY(!loop.reader());
    }

    void aReaderThatCannotBeMadeIsReported()
    {
        PlaybackLoop loop({});
        VideoSources sources(loop);
        // This factory always throws. The exception's what() text must arrive as
        // readerNotCreated's first argument instead of escaping the pool task.
        sources.setReaderFactory(
            []() -> std::shared_ptr<VideoReader> { throw std::runtime_error("no decoder"); });
        QSignalSpy opened(&sources, &VideoSources::opened);
        QSignalSpy failed(&sources, &VideoSources::readerNotCreated);
        // The path does not exist, but the factory throws before anything could look at it.
        sources.openInReader(QStringLiteral("/nowhere/clip.mp4"));
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed[0][0].toString(), QStringLiteral("no decoder"));
        QCOMPARE(opened.size(), 0);
        QVERIFY(!loop.reader());
        QVERIFY(!sources.isOpening());
    }

    void picturesLoadOrGiveNull()
    {
        QTemporaryDir dir;
        const QString sPicture = dir.filePath(QStringLiteral("base.png"));
        QImage image(20, 10, QImage::Format_ARGB32);
        // Fully transparent pixels still give a frame; only the missing file and the non-picture
        // below give null.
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

// Runs the slots under a QCoreApplication without a GUI. The moc include below is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestVideoSources)
#include "tst_VideoSources.moc"
