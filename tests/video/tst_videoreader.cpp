/*
 * Tests a video reader against generated clips, still pictures and live names, with Qt Test
 * running each private slot as a test and each _data slot supplying its rows. Most tests compare
 * frames by an MD5 of their pixel bytes against a per-file list that signatures() builds once by
 * forward play at a small 25 frames/s format and keeps in m_signatures. Every other test that
 * checks pictures depends on that list. Requests take a time in seconds, or a negative step count,
 * plus an option string such as " reverse=true" or " pause=true". within() bounds requests that
 * might hang, so a stuck reader stops the suite instead of blocking it.
 */
#include "video/FrameFactory.h"
#include "video/LiveSource.h"
#include "video/MediaSource.h"
#include "video/VideoReader.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>
#include <atomic>
#include <cmath>

namespace {

// Directory of the test clips, from the VIDEO_MEDIA_DIR build definition; initTestCase stops the
// run if a known clip is not in it.
const QString Media = QStringLiteral(VIDEO_MEDIA_DIR);

// Joins a clip name onto the media directory with a slash, e.g. media("still.png") gives Media +
// "/still.png".
QString media(const char* name)
{
    return Media + QLatin1Char('/') + QLatin1String(name);
}

// A small custom format used to compare pictures cheaply.
VideoProps small()
{
    VideoProps props;
    props.width = 320;
    props.height = 180;
    props.aspectX = 16;
    props.aspectY = 9;
    // Same rate as the clips, so forward play gives one file frame per request;
    // playsAtTheFormatsRate shows other rates repeating or skipping frames.
    props.frameRate = 25.0;
    return props;
}

// Sets only the format number and leaves the other fields at their defaults, so the reader must
// take size and rate from that number; scalesIntoEachFormat checks, for example, that 11 gives
// 1920x1080 at 25 frames/s.
VideoProps named(int value)
{
    VideoProps props;
    props.format = value;
    return props;
}

// Hashes rowBytes × height bytes, padding included, so equal signatures mean byte-identical
// pictures of the same layout; the product is formed in qsizetype before multiplying.
QByteArray signature(const std::shared_ptr<IVideoFrame>& frame)
{
    return QCryptographicHash::hash(
        QByteArrayView(frame->constBuffer(), qsizetype(frame->rowBytes()) * frame->height()),
        QCryptographicHash::Md5);
}

qint64 frameTicks(int index)
{
    return qint64(index) * 400'000; // 25 frames per second in 100 ns units
}

struct Rgb
{
    // Plain ints so that differences such as c.r - 0x30 may go negative inside qAbs.
    int r, g, b, a;
};

// Reads one 4-byte pixel stored blue, green, red, alpha, e.g. x = 10, y = 10 with 256 row bytes
// reads from offset 2600; there is no bounds check, so callers keep x and y inside the frame.
Rgb pixel(const IVideoFrame& frame, int x, int y)
{
    const uchar* p = frame.constBuffer() + y * frame.rowBytes() + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

bool isBlack(const Rgb& c)
{
    // Bars must be near-black in every channel and fully opaque; a transparent pixel fails even if
    // its colour is zero.
    return c.r < 8 && c.g < 8 && c.b < 8 && c.a == 255;
}

// The picture of colour 0x3060C0 (with coding error).
bool isColour(const Rgb& c)
{
    // Each channel may differ from the target by at most 15 either way, which absorbs compression
    // and scaling error.
    return qAbs(c.r - 0x30) < 16 && qAbs(c.g - 0x60) < 16 && qAbs(c.b - 0xC0) < 16;
}

// Runs `work` on a pool thread and waits for it at most 20 s: a reader that never answers would
// otherwise hang the whole suite. The reader answers these requests in well under a second, so
// the bound holds on a loaded machine and under ThreadSanitizer; past it the program stops with a
// failure (the request still runs and holds objects of the test, so it cannot go on).
template <typename Work> auto within(const QString& what, Work work)
{
    // Polls every 2 ms instead of blocking on the future so the deadline can be checked; the 20 s
    // count starts once the work has been handed to the pool.
    auto future = QtConcurrent::run(std::move(work));
    const QDeadlineTimer deadline(20'000);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            qFatal("%s did not return within 20 s", qPrintable(what));
        QThread::msleep(2);
    }
    // Only reached once the future has finished, so result() returns without waiting.
    return future.result();
}

// What a run of requests gave: each frame's time and end-of-stream flag, or a null frame.
struct Answer
{
    // False stands for a null frame; time and end only carry meaning when it is true, and Answer{}
    // is the null answer.
    bool frame = false;
    qint64 time = 0;
    bool end = false;
};

} // namespace

// Qt Test object: its private slots run as tests in declaration order, each paired with the _data
// slot of the same name when there is one.
class TestVideoReader : public QObject
{
    Q_OBJECT

    // Signatures of every frame of a clip in playing order, at the small format.
    QHash<QString, QList<QByteArray>> m_signatures;

    // Builds the list lazily from a fresh reader by forward play: up to 1000 frames, stopping at a
    // null frame or the end-of-stream flag, and stopping the run if frame i does not sit at i × 40
    // ms. A later call for another file inserts into the hash and may rehash it, so a returned
    // reference should not be held across such a call.
    const QList<QByteArray>& signatures(const QString& file)
    {
        if (!m_signatures.contains(file)) {
            VideoReader reader;
            if (!reader.open(file))
                qFatal("cannot open %s", qPrintable(file));
            QList<QByteArray> list;
            for (int i = 0; i < 1000; ++i) {
                // Time -1 moves one frame on from the current position; on a fresh reader the
                // first such request gives frame 0, which the time check below confirms.
                const auto frame = reader.frame(small(), -1);
                if (!frame)
                    break;
                if (frame->time().time != frameTicks(i))
                    qFatal("frame %d of %s has time %lld", i, qPrintable(file), frame->time().time);
                list.append(signature(frame));
                if (frame->time().endOfStream())
                    break;
            }
            m_signatures.insert(file, list);
        }
        // Present by now, so operator[] finds the entry rather than adding an empty one.
        return m_signatures[file];
    }

private slots:
    void initTestCase()
    {
        // Fixes the default locale so locale-aware formatting does not vary between machines.
        QLocale::setDefault(QLocale::c());
        // A failed check in initTestCase skips every test, so a missing media set shows up once
        // rather than as dozens of failures.
        QVERIFY2(QFile::exists(media("h264_1080.mp4")), "test media was not generated");
    }

    void openGivesDuration_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("frames");
        // 7 s at 25 frames/s is 175 frames, 4 s is 100.
        QTest::newRow("h264 1080p") << media("h264_1080.mp4") << 7.0 << 175;
        QTest::newRow("mpeg4 720p") << media("mpeg4_720.mp4") << 4.0 << 100;
    }

    void openGivesDuration()
    {
        QFETCH(QString, file);
        QFETCH(double, duration);
        QFETCH(int, frames);
        VideoReader reader;
        QVERIFY(reader.open(file));
        // The 0.05 s tolerance allows for just over one frame (0.04 s) of difference in the
        // reported length.
        QVERIFY(qAbs(reader.duration() - duration) < 0.05);
        // Forward play runs through every frame, 40 ms apart, the last one flagged.
        QCOMPARE(signatures(file).size(), frames);
    }

    void seekIsFrameAccurate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("index");
        const QString h264 = media("h264_1080.mp4");
        const QString mpeg4 = media("mpeg4_720.mp4");
        // Each time t maps to the frame whose 40 ms span holds it, clamped to the last frame. For
        // example, 1.23 × 25 = 30.75 gives 30, 3.96 gives 99, and 7.0 gives 175, which is clamped
        // to 174, as is 60 s.
        QTest::newRow("h264 start") << h264 << 0.0 << 0;
        QTest::newRow("h264 5.0") << h264 << 5.0 << 125;
        QTest::newRow("h264 shortly ahead") << h264 << 0.6 << 15;
        QTest::newRow("h264 keyframe 2.0") << h264 << 2.0 << 50;
        QTest::newRow("h264 before keyframe") << h264 << 3.96 << 99;
        QTest::newRow("h264 between frames") << h264 << 1.23 << 30;
        QTest::newRow("h264 last frame") << h264 << 6.96 << 174;
        QTest::newRow("h264 duration") << h264 << 7.0 << 174;
        QTest::newRow("h264 past the end") << h264 << 60.0 << 174;
        QTest::newRow("mpeg4 2.52") << mpeg4 << 2.52 << 63;
        QTest::newRow("mpeg4 keyframe 3.0") << mpeg4 << 3.0 << 75;
    }

    void seekIsFrameAccurate()
    {
        QFETCH(QString, file);
        QFETCH(double, time);
        QFETCH(int, index);
        const auto& expected = signatures(file);
        VideoReader reader;
        QVERIFY(reader.open(file));
        reader.frame(small(), -1); // somewhere else first
        const auto frame = reader.frame(small(), time);
        QVERIFY(frame);
        QCOMPARE(frame->time().time, frameTicks(index));
        QCOMPARE(signature(frame), expected[index]);
        // Only the last frame of the clip carries the end-of-stream flag, so a seek to any other
        // frame must clear it.
        QCOMPARE(frame->time().endOfStream(), index == expected.size() - 1);
    }

    void stepsBothWays()
    {
        const QString file = media("h264_1080.mp4");
        const auto& expected = signatures(file);
        VideoReader reader;
        QVERIFY(reader.open(file));
        // Frame 51 lies just after the keyframe at 2 s, so the first reverse step has to cross it.
        QCOMPARE(reader.frame(small(), 2.04)->time().time, frameTicks(51));
        // (time, options, expected index) in sequence: steps of 1, 2 and 5 frames, across the
        // keyframe at 2 s in both directions.
        const struct
        {
            double time;
            const char* options;
            int index;
        } steps[] = {
            {-1, " reverse=true", 50},
            {-1, " reverse=true", 49},
            {-1, "", 50},
            {-2, "", 52},
            {-5, " reverse=true", 47},
            {-1, " pause=true", 47},
            {-1, "", 48},
            {-1, "", 49},
            {-1, "", 50},
        };
        // A negative time -n steps n frames in the direction the options give, and pause repeats
        // the current frame. Traced: 51 → 50 → 49 back, then 50, then -2 to 52, then -5 in reverse
        // to 47. Pause stays at 47, and forward play resumes at 48.
        for (const auto& step : steps) {
            const auto frame = reader.frame(small(), step.time, QString::fromLatin1(step.options));
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(step.index));
            QCOMPARE(signature(frame), expected[step.index]);
            // None of these frames is the first or the last, so none may carry the flag, including
            // in reverse.
            QVERIFY(!frame->time().endOfStream());
        }
    }

    void reversePlayFallsToTheStart()
    {
        // The whole clip backward from its end: every frame once, times falling, the picture
        // the same as in forward play, the end-of-stream flag only on the first frame.
        const QString file = media("mpeg4_720.mp4");
        const auto& expected = signatures(file);
        VideoReader reader;
        QVERIFY(reader.open(file));
        // Asking at the clip's length in reverse gives the last frame, index 99 of this 100-frame
        // clip.
        auto frame = reader.frame(small(), reader.duration(), " reverse=true");
        int index = expected.size() - 1;
        for (;;) {
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
            // Backward play carries no sound.
            QVERIFY(frame->audio().isEmpty());
            QCOMPARE(frame->time().endOfStream(), index == 0);
            if (index == 0)
                break;
            frame = reader.frame(small(), -1, " reverse=true");
            --index;
        }
        // Past the start: the first frame again, still flagged.
        frame = reader.frame(small(), -1, " reverse=true");
        QCOMPARE(frame->time().time, 0);
        QVERIFY(frame->time().endOfStream());
    }

    void reverseAcrossGroupsOfPictures()
    {
        const QString file = media("h264_1080.mp4");
        const auto& expected = signatures(file);
        VideoReader reader;
        QVERIFY(reader.open(file));
        // 4.6 × 25 = 115; the walk back to frame 30 runs through 86 frames and crosses the
        // keyframe at 2 s, so earlier groups of pictures must be decoded again.
        auto frame = reader.frame(small(), 4.6, " reverse=true");
        for (int index = 115; index >= 30; --index) {
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
            frame = reader.frame(small(), -1, " reverse=true");
        }
        // The cache stays bounded: at most its bound of decoded pictures.
        QVERIFY(reader.cachedBytes() <= 128 * 1024 * 1024);
        // Reverse play must have kept some decoded pictures, or the bound above would hold
        // trivially.
        QVERIFY(reader.cachedBytes() > 0);
    }

    void cacheSmallerThanAFrame()
    {
        // Bounds below one decoded picture: the frame shown and the next one still stay, so
        // forward play needs no seek and every way of moving still gives the right frames.
        const QString file = media("h264_1080.mp4");
        const auto& expected = signatures(file);
        MediaSource::Settings settings;
        // One-byte limits are smaller than any decoded picture, forcing the cache to its minimum.
        settings.cacheLimitBytes = 1;
        settings.forwardKeepBytes = 1;
        auto source = MediaSource::open(file, settings);
        QVERIFY(source);
        // Builds the same request that VideoReader::frame takes, from format, time and option
        // string, and sends it straight to the source.
        const auto ask = [&](double time, const char* options) {
            return source->frame(FrameRequest::parse(small(), time, QString::fromLatin1(options)));
        };
        for (int index = 0; index < 60; ++index) {
            const auto frame = ask(-1, "");
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
        }
        // Sixty forward frames without a single keyframe seek show that the next frame is kept
        // even when the cache limit is tiny.
        QCOMPARE(source->keyframeSeeks(), 0);
        // The last forward frame was 59, so reverse starts at 58 and crosses the keyframe at 2 s
        // (frame 50) on the way to 45.
        for (int index = 58; index >= 45; --index) {
            const auto frame = ask(-1, " reverse=true");
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
        }
        // 3.0 s is frame 75; the following step gives 76, and a pause repeats 76.
        QCOMPARE(signature(ask(3.0, "")), expected[75]);
        QCOMPARE(signature(ask(-1, "")), expected[76]);
        QCOMPARE(signature(ask(-1, " pause=true")), expected[76]);
    }

    void endOfStreamForward()
    {
        const QString file = media("mpeg4_720.mp4");
        VideoReader reader;
        QVERIFY(reader.open(file));
        // 3.88 × 25 = 97, two frames before the last one (99) of this clip.
        auto frame = reader.frame(small(), 3.88);
        QVERIFY(!frame->time().endOfStream());
        frame = reader.frame(small(), -1);
        QCOMPARE(frame->time().time, frameTicks(98));
        QVERIFY(!frame->time().endOfStream());
        frame = reader.frame(small(), -1);
        QCOMPARE(frame->time().time, frameTicks(99));
        QVERIFY(frame->time().endOfStream());
        // Asking on past the end gives the last frame again, flagged.
        frame = reader.frame(small(), -2);
        QCOMPARE(frame->time().time, frameTicks(99));
        QVERIFY(frame->time().endOfStream());
        // A seek to the start plays again (what looping does).
        frame = reader.frame(small(), 0.0);
        QCOMPARE(frame->time().time, 0);
        QVERIFY(!frame->time().endOfStream());
        QCOMPARE(reader.frame(small(), -1)->time().time, frameTicks(1));
    }

    void playsAtTheFormatsRate()
    {
        // A 25 frames/s file in a 50 frames/s format shows each frame twice, in a 12.5 frames/s
        // format every other frame: it plays at its real speed either way.
        const QString file = media("mpeg4_720.mp4");
        const auto& expected = signatures(file);
        VideoReader reader;
        QVERIFY(reader.open(file));
        VideoProps fast = small();
        fast.frameRate = 50.0;
        VideoProps slow = small();
        slow.frameRate = 12.5;
        // Traced at 50 frames/s: the seek to 1.0 s gives 25, then 25, 26, 26, each carrying 960
        // samples (48000 / 50). At 12.5 frames/s it goes 28, 30 with 3840 samples each. A
        // half-frame reverse step stays on 30. Near the end, 99 repeats flagged. In reverse, frame
        // 0 is first shown unflagged and then flagged. Seeks and reverse steps carry no sound.
        const struct
        {
            const VideoProps& props;
            double time;
            const char* options;
            int index;
            bool end;
            int samples;
        } steps[] = {
            {fast, 1.0, "", 25, false, 0},
            {fast, -1, "", 25, false, 960},
            {fast, -1, "", 26, false, 960},
            {fast, -1, "", 26, false, 960},
            {slow, -1, "", 28, false, 3840},
            {slow, -1, "", 30, false, 3840},
            {fast, -1, " reverse=true", 30, false, 0},
            {fast, 3.96, "", 99, false, 0},
            {fast, -1, "", 99, true, 960},
            {fast, -1, "", 99, true, 960},
            {fast, 0.04, "", 1, false, 0},
            {fast, -1, " reverse=true", 0, false, 0},
            {fast, -1, " reverse=true", 0, true, 0},
        };
        for (const auto& step : steps) {
            const auto frame =
                reader.frame(step.props, step.time, QString::fromLatin1(step.options));
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(step.index));
            QCOMPARE(signature(frame), expected[step.index]);
            QCOMPARE(frame->time().endOfStream(), step.end);
            // Four bytes per sample frame: two channels of 16-bit PCM, as forwardPlayCarriesSound
            // checks.
            QCOMPARE(frame->audio().size() / 4, step.samples);
            // The frame reports the rate of the requested format, not the file's 25 frames/s.
            QCOMPARE(frame->videoProps().frameRate, step.props.frameRate);
        }
    }

    void pauseGivesTheSameFrame()
    {
        VideoReader reader;
        QVERIFY(reader.open(media("h264_1080.mp4")));
        // 3.0 s is frame 75 at this format's 25 frames/s.
        const auto first = reader.frame(named(11), 3.0);
        QVERIFY(first);
        for (int i = 0; i < 3; ++i) {
            const auto again = reader.frame(named(11), -1, " pause=true");
            QVERIFY(again);
            QCOMPARE(again->time(), first->time());
            QCOMPARE(signature(again), signature(first));
            // Each pause answer gets a buffer of its own, with equal pixels, rather than sharing
            // the earlier frame's memory.
            QVERIFY(again->constBuffer() != first->constBuffer()); // a frame of its own
        }
        // Play goes on from the paused frame.
        QCOMPARE(reader.frame(named(11), -1)->time().time, frameTicks(76));
    }

    void forwardPlayCarriesSound()
    {
        VideoReader reader;
        QVERIFY(reader.open(media("h264_1080.mp4")));
        qint64 samples = 0;
        // Fifty forward frames at 25 frames/s are two seconds; each frame's sound is added to the
        // total.
        for (int i = 0; i < 50; ++i) {
            const auto frame = reader.frame(small(), -1);
            QCOMPARE(frame->audioSampleRate(), 48000);
            QCOMPARE(frame->audioChannels(), 2);
            const QByteArray pcm = frame->audio();
            QCOMPARE(pcm.size() % 4, 0);
            samples += pcm.size() / 4;
            if (i == 20) {
                // A 440 Hz tone: loud, not silence.
                const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
                double sum = 0;
                for (qsizetype k = 0; k < pcm.size() / 2; ++k)
                    sum += double(s[k]) * s[k];
                QVERIFY(std::sqrt(sum / double(pcm.size() / 2)) > 1000);
            }
        }
        // Two seconds of frames carry two seconds of sound.
        QVERIFY(reader.cachedBytes() > 0); // looking in between changes nothing
        // After frames 0 to 49, the next request gives 50 and a pause repeats 50; these frames'
        // sound is not counted.
        QCOMPARE(reader.frame(small(), -1)->time().time, frameTicks(50));
        QCOMPARE(reader.frame(small(), -1, " pause=true")->time().time, frameTicks(50));
        // Two seconds at 48 kHz is 96000 sample frames, with up to 4 allowed either way.
        QVERIFY(qAbs(samples - 96000) <= 4);
        // Seeks, steps of two and backward play carry none.
        QVERIFY(reader.frame(small(), 1.0)->audio().isEmpty());
        QVERIFY(reader.frame(small(), -2)->audio().isEmpty());
        QVERIFY(reader.frame(small(), -1, " reverse=true")->audio().isEmpty());
    }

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
        // The NTSC-family rates 23.976, 29.97 and 59.94 as exact ratios; the test compares rates
        // within 1e-9.
        const double r2398 = 24000.0 / 1001.0, r2997 = 30000.0 / 1001.0, r5994 = 60000.0 / 1001.0;
        struct Row
        {
            int format, width, height;
            double rate;
            int barTop, barLeft;
        };
        // Bars follow from fitting 16:9 into each frame. At 2048x1080 the picture is 1920 wide,
        // leaving (2048 − 1920) / 2 = 64 columns each side; 4096x2160 leaves 128. In 720x480, 60
        // rows top and bottom leave 360 picture rows; in 720x576, 72 leave 432.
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
        // 4:3 at 1080 rows is 1440 wide, so (1920 − 1440) / 2 = 240 and, in 2K, (2048 − 1440) / 2
        // = 304; in PAL it fills the frame.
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
        // 0.4 s is frame 10 of the 25 frames/s clip.
        const auto frame = reader.frame(named(format), 0.4);
        QVERIFY(frame);
        const VideoProps props = frame->videoProps();
        QCOMPARE(props.format, format);
        QCOMPARE(props.width, width);
        QCOMPARE(props.height, height);
        // Rows have no padding: exactly four bytes per pixel.
        QCOMPARE(props.rowBytes, width * 4);
        QVERIFY(qAbs(props.frameRate - rate) < 1e-9);
        QCOMPARE(frame->time().time, frameTicks(10));
        const int cx = width / 2, cy = height / 2;
        QVERIFY(isColour(pixel(*frame, cx, cy)));
        // Just inside the picture's edges: the picture; just outside: black bars.
        QVERIFY(isColour(pixel(*frame, cx, barTop + 2)));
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
        // The clip is 640x480 at 4:3. A zero size gives that own size, and a negative height is
        // read as its magnitude. With zero aspect, pixels are square: 480 rows of 4:3 are 640
        // wide, so 800 leaves (800 − 640) / 2 = 80 columns of bar each side.
        QTest::newRow("360p") << 640 << 360 << 16 << 9 << 640 << 360 << 0;
        QTest::newRow("portrait 720x1280") << 720 << 1280 << 9 << 16 << 720 << 1280 << 0;
        QTest::newRow("bottom-up height") << 854 << -480 << 16 << 9 << 854 << 480 << 0;
        QTest::newRow("own size") << 0 << 0 << 0 << 0 << 640 << 480 << 0;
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
        // The first request on a fresh reader with time -1 gives the clip's first frame.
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
        // A still picture reports zero length.
        QCOMPARE(reader.duration(), 0.0);
        // Every request gives the picture, fitted 4:3 into HD: bars at both sides.
        const QStringList options{"", " pause=true", " reverse=true", ""};
        const double times[] = {-1, -1, -1, 0.0};
        for (int i = 0; i < 4; ++i) {
            const auto frame = reader.frame(named(11), times[i], options[i]);
            QVERIFY(frame);
            QCOMPARE(frame->width(), 1920);
            QVERIFY(!frame->time().endOfStream());
            // Column 100 lies in the left bar of a 4:3 picture fitted into 1920x1080, which is 240
            // columns wide.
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
        // Unlike the frames above, the factory picture keeps alpha unblended, so red stays near
        // 0xC0 whatever the alpha.
        QVERIFY(qAbs(pixel(*picture, 10, 10).a - alpha) <= 1);
        QVERIFY(qAbs(pixel(*picture, 10, 10).r - 0xC0) < 8);
    }

    void liveSignal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("input") << "live://TavrixInput3";
        QTest::newRow("programme out") << "live://TavrixPGMOut";
    }

    // Live names give endless signals: zero length, a fresh frame on each request and no end flag.
    void liveSignal()
    {
        QFETCH(QString, name);
        VideoReader reader;
        QVERIFY(reader.open(name));
        QCOMPARE(reader.duration(), 0.0);
        // Format 4 is 720x576 at 25 frames/s, as scalesIntoEachFormat shows.
        const auto first = reader.frame(named(4), -1);
        QVERIFY(first);
        QCOMPARE(first->width(), 720);
        QCOMPARE(first->height(), 576);
        // Bars: 75 % white first, blue last.
        const Rgb white = pixel(*first, 20, 100);
        // 191 is 75 % of 255, the level of these bars; column 20 lies in the first bar and column
        // 700 in the last.
        QVERIFY(white.r == 191 && white.g == 191 && white.b == 191);
        const Rgb blue = pixel(*first, 700, 100);
        QVERIFY(blue.r == 0 && blue.g == 0 && blue.b == 191);
        QThread::msleep(120);
        const auto later = reader.frame(named(4), -1);
        // 1,000,000 ticks is 100 ms, less than the 120 ms slept, so the live time must follow the
        // clock.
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
        // Whole frames count within each second, e.g. 1.48 × 25 = 37 frames, which is 1 s and 12
        // frames. 3723.5 s at 30 is 1 h 2 min 3 s plus 15 frames. 10 s at 29.97 is 299.7 frames,
        // whole 299, shown as 9 s and 29 frames of 30.
        QTest::newRow("start") << 0.0 << 25.0 << "00:00:00:00";
        QTest::newRow("frames") << 1.48 << 25.0 << "00:00:01:12";
        QTest::newRow("hour") << 3723.5 << 30.0 << "01:02:03:15";
        QTest::newRow("29.97") << 10.0 << 30000.0 / 1001.0 << "00:00:09:29";
    }

    void timeCode()
    {
        QFETCH(double, seconds);
        QFETCH(double, rate);
        QFETCH(QString, expected);
        QCOMPARE(LiveSource::timeCode(seconds, rate), expected);
    }

    void badInputFailsCleanly_data()
    {
        QTest::addColumn<QString>("kind");
        // Each kind either names a path directly (live names and the empty name) or is replaced
        // below by a file written into the temporary directory.
        QTest::newRow("missing file") << "missing";
        QTest::newRow("no media") << "text";
        QTest::newRow("truncated video") << "truncated";
        QTest::newRow("empty picture") << "empty";
        QTest::newRow("broken picture") << "broken png";
        QTest::newRow("other live name") << "live://Camera1";
        QTest::newRow("input without number") << "live://TavrixInput";
        QTest::newRow("input with letters") << "live://TavrixInputX";
        QTest::newRow("empty name") << "";
    }

    void badInputFailsCleanly()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString name = kind;
        // Writes the bytes and points name at the written file, so the reader is given its full
        // path.
        auto write = [&](const QString& file, const QByteArray& bytes) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            name = f.fileName();
        };
        if (kind == "missing") {
            name = dir.filePath("nothing.mp4");
        } else if (kind == "text") {
            write("notes.mp4", QByteArray("just some words, no video at all\n").repeated(50));
        } else if (kind == "truncated") {
            QFile whole(media("h264_1080.mp4"));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            // The first half of an indexed clip; fileCutShortPlaysWhatItHolds covers the case
            // where the index survives.
            write("cut.mp4", whole.read(whole.size() / 2));
        } else if (kind == "empty") {
            write("empty.png", {});
        } else if (kind == "broken png") {
            write("broken.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n garbage"));
        }
        VideoReader reader;
        // A failed open must leave the reader closed, with zero length, and make every kind of
        // request return null.
        QVERIFY(!reader.open(name));
        QVERIFY(!reader.isOpen());
        QCOMPARE(reader.duration(), 0.0);
        QVERIFY(!reader.frame(named(11), -1));
        QVERIFY(!reader.frame(named(11), 1.0));
        QVERIFY(!reader.frame(named(11), -1, " pause=true"));
        // The picture factory refuses the same input.
        QVERIFY(!FrameFactory::picture(name));
    }

    void requestsWhileAnotherThreadReopens()
    {
        // A playback thread keeps asking while the UI thread opens other sources and closes:
        // each request sees one whole source or none.
        VideoReader reader;
        QVERIFY(reader.open(media("mpeg4_720.mp4")));
        std::atomic<bool> stop{false};
        std::atomic<int> frames{0};
        // Counts only frames at the small format, so a frame of a half-replaced source with
        // another size would not count.
        QThread* playback = QThread::create([&] {
            while (!stop) {
                if (const auto frame = reader.frame(small(), -1)) {
                    if (frame->width() == 320 && frame->height() == 180)
                        ++frames;
                }
            }
        });
        playback->start();
        const char* sources[] = {"still.png", "mpeg4_720.mp4", "h264_1080.mp4", "still.tga"};
        // Runs i = 0 to 11: closes at 4 and 9 and otherwise opens sources[i % 4], so the last one
        // opened is still.tga at i = 11, with the last close at i = 9 leaving the final opens in
        // place.
        for (int i = 0; i < 12; ++i) {
            if (i % 5 == 4)
                reader.close();
            else
                QVERIFY(reader.open(media(sources[i % 4])));
            QThread::msleep(20);
        }
        // However slow the machine, the playback thread gets frames of what is open at last.
        QTRY_VERIFY_WITH_TIMEOUT(frames > 0, 60'000);
        // The thread reads stop on each pass, so it ends after its current request; wait() makes
        // deleting it safe to do next.
        stop = true;
        playback->wait();
        delete playback;
        QVERIFY(frames > 0);
    }

    void fileCutShortPlaysWhatItHolds()
    {
        // A file whose index survives but whose data ends early: it plays up to the cut, the
        // last frame there is flagged, seeks past the cut give that frame, and backward play
        // from there reaches the start.
        QTemporaryDir dir;
        QFile whole(media("mpeg4_faststart.mp4"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile cut(dir.filePath("cut.mp4"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Keeps the first 60 % of a clip whose index lies at its start, so the index is whole but
        // later frame data is gone.
        cut.write(whole.read(whole.size() * 6 / 10));
        cut.close();
        VideoReader reader;
        QVERIFY(reader.open(cut.fileName()));
        int frames = 0;
        std::shared_ptr<IVideoFrame> frame;
        do {
            frame = reader.frame(small(), -1);
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(frames));
            ++frames;
        } while (!frame->time().endOfStream() && frames < 200);
        // Some frames survive the cut, but not the whole clip.
        QVERIFY(frames > 10 && frames < 100);
        const qint64 last = frameTicks(frames - 1);
        // 3.0 s is still past the cut, since fewer than 100 frames survive.
        for (double past : {3.9, 3.0, 10.0}) {
            frame = reader.frame(small(), past);
            QVERIFY(frame);
            QCOMPARE(frame->time().time, last);
            QVERIFY(frame->time().endOfStream());
        }
        // Reverse from the cut counts every frame back to the flagged start; back == frames means
        // none was skipped or repeated.
        frame = reader.frame(small(), 3.9, " reverse=true");
        int back = 1;
        while (!frame->time().endOfStream() && back < 200) {
            frame = reader.frame(small(), -1, " reverse=true");
            QVERIFY(frame);
            ++back;
        }
        QCOMPARE(back, frames);
        QCOMPARE(frame->time().time, 0);
    }

    void keptFuzzInputsAnswer_data()
    {
        QTest::addColumn<QString>("file");
        // Directory of kept damaged inputs, built from the MAROVANE_TEST_DATA definition; each
        // file there becomes one row.
        const QDir kept(QStringLiteral(MAROVANE_TEST_DATA "/../../fuzz/regressions/media"));
        const QStringList names = kept.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << kept.filePath(name);
    }

    void keptFuzzInputsAnswer()
    {
        // Damaged files once found to crash or hang the reader: each request the transport makes
        // returns in bounded time, whatever it gives.
        QFETCH(QString, file);
        // Held by shared pointer and captured by value, so a request still running on the pool
        // keeps the reader alive.
        auto reader = std::make_shared<VideoReader>();
        if (!within(QStringLiteral("open"), [=] { return reader->open(file, " threads=1"); }))
            return; // refusing a damaged file is an answer too
        // A tiny 32x18 format keeps scaling cost low on damaged input.
        const VideoProps props = VideoProps::ofSize(32, 18, 25.0);
        int frames = 0;
        auto ask = [&](double time, const QString& options) {
            if (within(QStringLiteral("a frame request"),
                       [=] { return reader->frame(props, time, options) != nullptr; }))
                ++frames;
        };
        // A seek, three forward steps, one reverse step and a pause, each bounded by within(); a
        // null answer counts as an answer, but at least one frame must come back.
        ask(0.0, QString());
        for (int i = 0; i < 3; ++i)
            ask(-1, QString());
        ask(-1, QStringLiteral(" reverse=true"));
        ask(-1, QStringLiteral(" pause=true"));
        QVERIFY(frames > 0);
        reader->close();
    }

    void damagedTimestampsStayBounded_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<int>("pictures");
        QTest::newRow("first two share a time") << QStringList{"ts_shared_first.mkv"} << 10;
        QTest::newRow("all share one time") << QStringList{"ts_all_same.mkv"} << 10;
        QTest::newRow("time jumps back") << QStringList{"ts_part.ts", "ts_part.ts"} << 20;
        QTest::newRow("no timestamps") << QStringList{"ts_missing.h264"} << 10;
    }

    void damagedTimestampsStayBounded()
    {
        // Files whose pictures carry equal, falling or no times: every request returns, forward
        // play moves on with each step through every picture to a flagged last frame, backward
        // play falls to a flagged first frame, and seeks anywhere give a frame.
        QFETCH(QStringList, parts);
        QFETCH(int, pictures);
        QTemporaryDir dir;
        // The joined file keeps the first part's suffix so the reader sees its container type; the
        // jumping case joins one stream twice, giving 20 pictures.
        QFile file(dir.filePath(QStringLiteral("damaged.") + QFileInfo(parts[0]).suffix()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QString& part : parts) {
            QFile in(media(qPrintable(part)));
            QVERIFY(in.open(QIODevice::ReadOnly));
            file.write(in.readAll());
        }
        file.close();
        const QString name = file.fileName();
        const auto reader = std::make_shared<VideoReader>();
        QVERIFY(within(QStringLiteral("open"), [=] { return reader->open(name); }));
        VideoProps own; // the file's own size and rate
        // Reduces each frame to an Answer so results can leave the pool thread without keeping
        // frames.
        const auto ask = [reader, own](double time, const QString& options) {
            const auto frame = reader->frame(own, time, options);
            return frame ? Answer{true, frame->time().time, frame->time().endOfStream()} : Answer{};
        };
        // One seek, then single steps until a null frame, an end flag or three times the picture
        // count, all inside one bounded call.
        const auto run = [&](const QString& what, double start, const QString& options) {
            return within(what, [=] {
                QList<Answer> answers{ask(start, options)};
                while (answers.size() < 3 * pictures && answers.back().frame && !answers.back().end)
                    answers.append(ask(-1, options));
                return answers;
            });
        };

        const QList<Answer> forward = run(QStringLiteral("forward play"), 0.0, {});
        // Forward play must reach exactly every picture once, with strictly rising times and only
        // the last one flagged.
        QCOMPARE(forward.size(), pictures);
        for (int i = 0; i < forward.size(); ++i) {
            QVERIFY2(forward[i].frame, qPrintable(QString::number(i)));
            QCOMPARE(forward[i].end, i == pictures - 1);
            if (i > 0)
                QVERIFY2(forward[i].time > forward[i - 1].time, qPrintable(QString::number(i)));
        }

        const QList<Answer> backward =
            run(QStringLiteral("backward play"), 60.0, QStringLiteral(" reverse=true"));
        // Backward play from past the end must fall to a flagged first frame, with strictly
        // falling times; merged or dropped pictures may shorten it, but it cannot be longer than
        // the picture count.
        QVERIFY(backward.size() >= 2 && backward.size() <= pictures);
        for (int i = 0; i < backward.size(); ++i) {
            QVERIFY2(backward[i].frame, qPrintable(QString::number(i)));
            QCOMPARE(backward[i].end, i == backward.size() - 1);
            if (i > 0)
                QVERIFY2(backward[i].time < backward[i - 1].time, qPrintable(QString::number(i)));
        }

        for (double time : {0.5, 1.9, 0.0, 30.0, 1.0}) {
            const auto [seek, step] = within(QStringLiteral("seek to %1").arg(time), [=] {
                const Answer seek = ask(time, {});
                return std::pair{seek, ask(-1, {})};
            });
            QVERIFY2(seek.frame && step.frame, qPrintable(QString::number(time)));
            // A step after a seek must move on in time unless the seek already landed on the
            // flagged last frame.
            QVERIFY(step.time > seek.time || step.end);
        }
        // The same in a format of another rate (frames of the file shown again or skipped).
        const auto [seek, step] = within(QStringLiteral("seek at 25 frames/s"), [=] {
            const auto first = reader->frame(small(), 0.0);
            const auto next = reader->frame(small(), -1);
            // -1 in place of a time marks a null next frame.
            return std::pair{first != nullptr, next ? next->time().time : -1};
        });
        QVERIFY(seek);
        QVERIFY(step >= 0);
    }

    void reopenAndClose()
    {
        VideoReader reader;
        // Reopening while a file is open replaces it with the new source.
        QVERIFY(reader.open(media("mpeg4_720.mp4"), " threads=2"));
        QVERIFY(reader.frame(small(), 1.0));
        QVERIFY(reader.open(media("still.png")));
        QCOMPARE(reader.duration(), 0.0);
        QVERIFY(!reader.open(QStringLiteral("/no/such/file.mov")));
        // After a failed open, nothing remains open, not even the picture opened before.
        QVERIFY(!reader.frame(small(), -1)); // the failed open left nothing open
        QVERIFY(reader.open(media("mpeg4_720.mp4")));
        reader.close();
        QVERIFY(!reader.frame(small(), -1));
        QCOMPARE(reader.duration(), 0.0);
    }
};

// Builds the test application and runs every private slot. The moc output is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestVideoReader)
#include "tst_videoreader.moc"
