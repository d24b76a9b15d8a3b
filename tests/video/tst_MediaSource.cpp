#include "common/LogCatcher.h"
#include "video/FrameFactory.h"
#include "video/MediaSource.h"
#include "video/VideoReader.h"

#include "VideoTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

using namespace VideoTest;

namespace {

// What a run of requests gave: each frame's time and end-of-stream flag, or a null frame.
struct Answer
{
    bool frame = false;
    qint64 time = 0;
    bool end = false;
};

} // namespace

// Media files as the reader's source: the cache bound, damaged and cut files (each request
// answers in bounded time), and failures logged with FFmpeg's own text.
class TestMediaSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(prepareMediaTest(), "test media was not generated"); }

    void cacheSmallerThanAFrame()
    {
        // Bounds below one decoded picture: the frame shown and the next one still stay, so
        // forward play needs no seek and every way of moving still gives the right frames.
        const QString file = media("h264_1080.mp4");
        const auto& expected = signatures(file);
        MediaSource::Settings settings;
        settings.cacheLimitBytes = 1;
        settings.forwardKeepBytes = 1;
        auto source = MediaSource::open(file, settings);
        QVERIFY(source);
        const auto ask = [&](double time, const char* options) {
            return source->frame(FrameRequest::parse(small(), time, QString::fromLatin1(options)));
        };
        for (int index = 0; index < 60; ++index) {
            const auto frame = ask(-1, "");
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
        }
        QCOMPARE(source->keyframeSeeks(), 0);
        for (int index = 58; index >= 45; --index) {
            const auto frame = ask(-1, " reverse=true");
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
        }
        QCOMPARE(signature(ask(3.0, "")), expected[75]);
        QCOMPARE(signature(ask(-1, "")), expected[76]);
        QCOMPARE(signature(ask(-1, " pause=true")), expected[76]);
    }

    // A frame of play is the caller's alone (the generator draws on it in place): what the
    // caller writes on it does not reach the pause, which gives the played picture again,
    // without its sound, as a frame the source keeps (and so never drawn on by its callers).
    void aPlayedFrameIsTheCallersAndThePauseKeepsItsPicture_data()
    {
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("reading ahead") << true;
        QTest::newRow("not reading ahead") << false;
    }

    void aPlayedFrameIsTheCallersAndThePauseKeepsItsPicture()
    {
        QFETCH(bool, readAhead);
        MediaSource::Settings settings;
        settings.readAhead = readAhead;
        auto source = MediaSource::open(media("h264_1080.mp4"), settings);
        QVERIFY(source);
        const auto ask = [&](const char* options) {
            return source->frame(FrameRequest::parse(small(), -1, QString::fromLatin1(options)));
        };
        QVERIFY(ask(""));
        auto played = ask("");
        QVERIFY(played);
        QVERIFY(!played->audio().isEmpty());
        QCOMPARE(played.use_count(), 1);
        const auto pristine = played->clone();
        const size_t bytes = size_t(played->rowBytes()) * size_t(played->height());
        std::memset(played->buffer(), 0x5A, bytes);

        auto paused = ask(" pause=true");
        QVERIFY(paused);
        QCOMPARE(paused->time(), pristine->time());
        QCOMPARE(paused->videoProps(), pristine->videoProps());
        QVERIFY(paused->audio().isEmpty());
        QVERIFY(std::memcmp(paused->constBuffer(), pristine->constBuffer(), bytes) == 0);
        QCOMPARE(ask(" pause=true").get(), paused.get());
        QVERIFY(paused.use_count() > 1);
        // Play goes on after the paused frame.
        QCOMPARE(ask("")->time().time, frameTicks(2));
    }

    void automaticCacheBound_data()
    {
        QTest::addColumn<qint64>("pictureBytes");
        QTest::addColumn<double>("frameRate");
        QTest::addColumn<int>("atLeastPictures"); // 0: only the bounds are checked

        const qint64 hd = qint64(1920) * 1088 * 3 / 2;
        const qint64 uhd = qint64(3840) * 2160 * 3 / 2;
        const qint64 sd = qint64(720) * 576 * 3 / 2;
        QTest::newRow("1080p25 holds x264's default group of 250") << hd << 25.0 << 250;
        QTest::newRow("576p25 holds x264's default group of 250") << sd << 25.0 << 250;
        QTest::newRow("2160p50 holds 1.5 s") << uhd << 50.0 << 75;
        QTest::newRow("2160p25 holds 1.5 s") << uhd << 25.0 << 37;
        QTest::newRow("no picture bytes") << qint64(0) << 25.0 << 0;
        QTest::newRow("negative picture bytes") << qint64(-5) << 25.0 << 0;
        QTest::newRow("huge pictures") << (qint64(1) << 40) << 50.0 << 0;
        QTest::newRow("no frame rate") << uhd << 0.0 << 0;
        QTest::newRow("absurd frame rate") << uhd << 1e12 << 0;
        QTest::newRow("frame rate not a number") << uhd << std::nan("") << 0;
    }

    void automaticCacheBound()
    {
        QFETCH(qint64, pictureBytes);
        QFETCH(double, frameRate);
        QFETCH(int, atLeastPictures);
        const qsizetype bytes = MediaSource::automaticCacheBytes(pictureBytes, frameRate);
        QVERIFY(bytes >= MediaSource::MinCacheBytes);
        QVERIFY(bytes <= MediaSource::MaxCacheBytes);
        QVERIFY(bytes >= qsizetype(atLeastPictures) * pictureBytes);
    }

    void backwardPlayKeepsAGroupOfLargePictures()
    {
        // Ultra HD pictures (12 MB each decoded): the automatic cache grows with the picture, so
        // backward play through a group of pictures of one second decodes it once (decoding on
        // from the open to its end, no keyframe seek), never holds more than its bound, and gives
        // the frames of forward play. A bound of 128 MiB would hold 10 of its 25 pictures and
        // decode the group again twice, from its keyframe.
        const QString file = media("h264_2160.mp4");
        const auto& expected = signatures(file);
        QCOMPARE(expected.size(), 25);
        auto source = MediaSource::open(file, MediaSource::Settings());
        QVERIFY(source);
        const qsizetype limit = source->cacheLimitBytes();
        auto frame =
            source->frame(FrameRequest::parse(small(), 0.96, QStringLiteral(" reverse=true")));
        qsizetype peak = 0;
        for (int index = 24;; --index) {
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
            QCOMPARE(frame->time().endOfStream(), index == 0);
            peak = qMax(peak, source->cachedBytes());
            QVERIFY(peak <= limit);
            if (index == 0)
                break;
            frame =
                source->frame(FrameRequest::parse(small(), -1, QStringLiteral(" reverse=true")));
        }
        QCOMPARE(source->keyframeSeeks(), 0);
        QVERIFY(peak > MediaSource::MinCacheBytes); // the whole group, over the old bound
    }

    void backwardPlayHandsEveryFrameOnceInOrder_data()
    {
        QTest::addColumn<int>("boundPictures"); // 0: the automatic bound; -1: one byte
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("automatic bound, reading ahead") << 0 << true;
        QTest::newRow("automatic bound, not reading ahead") << 0 << false;
        QTest::newRow("groups longer than the bound, reading ahead") << 12 << true;
        QTest::newRow("groups longer than the bound, not reading ahead") << 12 << false;
        QTest::newRow("bound under one picture, reading ahead") << -1 << true;
    }

    void backwardPlayHandsEveryFrameOnceInOrder()
    {
        // Backward from the end of a file in groups of 40 pictures (40, 40, 20, with B-frames):
        // every frame once, in order, each the frame of forward play, across the groups'
        // boundaries; the decoded pictures held (the stretch decoded ahead included) stay within
        // the bound, and a group larger than the bound is said once in the log.
        QFETCH(int, boundPictures);
        QFETCH(bool, readAhead);
        const QString file = media("h264_gop40.mp4");
        const auto& expected = signatures(file);
        QCOMPARE(expected.size(), 100);
        MediaSource::Settings settings;
        settings.readAhead = readAhead;
        if (boundPictures != 0) {
            // One decoded picture's bytes: what the cache holds right after the open.
            const qsizetype picture = MediaSource::open(file, settings)->cachedBytes();
            QVERIFY(picture > 0);
            settings.cacheLimitBytes = boundPictures > 0 ? boundPictures * picture : 1;
        }
        LogCatcher log("marovane.video");
        auto source = MediaSource::open(file, settings);
        QVERIFY(source);
        const qsizetype limit = source->cacheLimitBytes();
        const FrameRequest back = FrameRequest::parse(small(), -1, QStringLiteral(" reverse=true"));
        QList<int> seeks(expected.size());
        auto frame = source->frame(back); // nothing shown yet: the last frame comes first
        for (int index = int(expected.size()) - 1;; --index) {
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
            QCOMPARE(frame->time().endOfStream(), index == 0);
            if (boundPictures >= 0)
                QVERIFY2(source->cachedBytes() <= limit, qPrintable(QString::number(index)));
            seeks[index] = source->keyframeSeeks();
            if (index == 0)
                break;
            frame = source->frame(back);
        }
        const QStringList parts =
            log.warnings().filter(QStringLiteral("is larger than the picture cache's bound"));
        QCOMPARE(parts.size(), boundPictures != 0 ? 1 : 0);
        if (boundPictures != 0)
            QVERIFY2(parts.first().contains(file), qPrintable(parts.first()));
        if (readAhead && boundPictures == 0) {
            // The first group was decoded while the later ones were shown: from the last frame of
            // the middle group on, backward play needs no keyframe seek.
            QCOMPARE(seeks[0], seeks[79]);
        }
    }

    void directionChangesAfterFramesMadeAhead_data()
    {
        QTest::addColumn<qsizetype>("cacheLimit");
        QTest::newRow("automatic cache") << qsizetype(0);
        QTest::newRow("cache under one picture") << qsizetype(1);
    }

    void directionChangesAfterFramesMadeAhead()
    {
        // Both directions make the next frame ahead, backward across the keyframe at 2 s too
        // (where the frame made ahead decodes the group before); whatever comes next, each
        // request gives the frame it asks for, as if nothing had been made ahead.
        QFETCH(qsizetype, cacheLimit);
        const QString file = media("h264_1080.mp4");
        const auto& expected = signatures(file);
        MediaSource::Settings settings;
        settings.cacheLimitBytes = cacheLimit;
        settings.forwardKeepBytes = qMax<qsizetype>(1, cacheLimit);
        auto source = MediaSource::open(file, settings);
        QVERIFY(source);
        const struct
        {
            double time;
            const char* options;
            int index;
        } steps[] = {
            {2.04, "", 51},
            {-1, " reverse=true", 50},
            {-1, "", 51},
            {-1, " reverse=true", 50},
            {-1, " reverse=true", 49},
            {-1, " reverse=true", 48},
            {-1, "", 49},
            {-1, "", 50},
            {-1, "", 51},
            {-2, " reverse=true", 49},
            {-1, " pause=true", 49},
            {-1, " reverse=true", 48},
            {1.0, " reverse=true", 25},
            {-1, " reverse=true", 24},
            {-3, "", 27},
        };
        for (const auto& step : steps) {
            const auto frame = source->frame(
                FrameRequest::parse(small(), step.time, QString::fromLatin1(step.options)));
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(step.index));
            QCOMPARE(signature(frame), expected[step.index]);
        }
    }

    void forwardPlayLetsGoOfWhatASeekOrBackwardPlayHeld_data()
    {
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("pause");
        QTest::newRow("a seek deep into a group") << false << false;
        QTest::newRow("backward play across a group's start") << true << false;
        QTest::newRow("backward play, then a pause") << true << true;
    }

    void forwardPlayLetsGoOfWhatASeekOrBackwardPlayHeld()
    {
        // Groups of 40 pictures (keyframes at 0, 1.6 and 3.2 s) with a bound of 60 pictures:
        // a seek that is not for backward play keeps at most its own bound; once forward play
        // goes on (or a pause has lasted), what a seek or backward play held beyond forward
        // play's keep is let go, and every frame is still the one of forward play.
        QFETCH(bool, backward);
        QFETCH(bool, pause);
        const QString file = media("h264_gop40.mp4");
        const auto& expected = signatures(file);
        MediaSource::Settings settings;
        const qsizetype picture = MediaSource::open(file, settings)->cachedBytes();
        QVERIFY(picture > 0);
        settings.cacheLimitBytes = 60 * picture;
        settings.forwardKeepBytes = 2 * picture;
        settings.seekKeepBytes = 6 * picture;
        settings.giveBackAfterPauseMs = 100;
        auto source = MediaSource::open(file, settings);
        QVERIFY(source);
        const auto ask = [&](double time, const char* options, int index) {
            const auto frame =
                source->frame(FrameRequest::parse(small(), time, QString::fromLatin1(options)));
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
        };
        int index = 74; // 34 pictures into the group from 1.6 s
        if (backward) {
            index = 95;
            ask(index * 0.04, " reverse=true", index);
            while (index > 70)
                ask(-1, " reverse=true", --index);
            QVERIFY(source->cachedBytes() > 6 * picture);
        } else {
            ask(-1, "", 0);
            ask(index * 0.04, "", index);
            QVERIFY(source->cachedBytes() <= 7 * picture);
        }
        if (pause) {
            QDeadlineTimer paused(300);
            while (!paused.hasExpired())
                ask(-1, " pause=true", index);
            QVERIFY(source->cachedBytes() <= 4 * picture);
            ask(-1, " reverse=true", --index); // a step back is still at hand
        }
        // Forward play: at most a seek's bound while it decodes up to where it stands again,
        // and soon no more than its keep, the frame shown and the one after it.
        for (int step = 0; step < 20; ++step) {
            ask(-1, "", ++index);
            QVERIFY2(source->cachedBytes() <= 7 * picture, qPrintable(QString::number(index)));
        }
        QVERIFY(source->cachedBytes() <= 4 * picture);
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
        QVERIFY(frames > 10 && frames < 100);
        const qint64 last = frameTicks(frames - 1);
        for (double past : {3.9, 3.0, 10.0}) {
            frame = reader.frame(small(), past);
            QVERIFY(frame);
            QCOMPARE(frame->time().time, last);
            QVERIFY(frame->time().endOfStream());
        }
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
        auto reader = std::make_shared<VideoReader>();
        if (!within(QStringLiteral("open"), [=] { return reader->open(file, " threads=1"); }))
            return; // refusing a damaged file is an answer too
        const VideoProps props = VideoProps::ofSize(32, 18, 25.0);
        int frames = 0;
        auto ask = [&](double time, const QString& options) {
            if (within(QStringLiteral("a frame request"),
                       [=] { return reader->frame(props, time, options) != nullptr; }))
                ++frames;
        };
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
        const auto ask = [reader, own](double time, const QString& options) {
            const auto frame = reader->frame(own, time, options);
            return frame ? Answer{true, frame->time().time, frame->time().endOfStream()} : Answer{};
        };
        const auto run = [&](const QString& what, double start, const QString& options) {
            return within(what, [=] {
                QList<Answer> answers{ask(start, options)};
                while (answers.size() < 3 * pictures && answers.back().frame && !answers.back().end)
                    answers.append(ask(-1, options));
                return answers;
            });
        };

        const QList<Answer> forward = run(QStringLiteral("forward play"), 0.0, {});
        QCOMPARE(forward.size(), pictures);
        for (int i = 0; i < forward.size(); ++i) {
            QVERIFY2(forward[i].frame, qPrintable(QString::number(i)));
            QCOMPARE(forward[i].end, i == pictures - 1);
            if (i > 0)
                QVERIFY2(forward[i].time > forward[i - 1].time, qPrintable(QString::number(i)));
        }

        const QList<Answer> backward =
            run(QStringLiteral("backward play"), 60.0, QStringLiteral(" reverse=true"));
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
            QVERIFY(step.time > seek.time || step.end);
        }
        // The same in a format of another rate (frames of the file shown again or skipped).
        const auto [seek, step] = within(QStringLiteral("seek at 25 frames/s"), [=] {
            const auto first = reader->frame(small(), 0.0);
            const auto next = reader->frame(small(), -1);
            return std::pair{first != nullptr, next ? next->time().time : -1};
        });
        QVERIFY(seek);
        QVERIFY(step >= 0);
    }

    void failedOpenLogsFfmpegError_data()
    {
        QTest::addColumn<QString>("kind");
        // What the reader's warning says: the step, the file and FFmpeg's own text.
        QTest::addColumn<QString>("readerWarning");
        // The same for the picture loader; empty where it refuses before FFmpeg reads anything.
        QTest::addColumn<QString>("pictureWarning");
        QTest::newRow("missing file")
            << "missing"
            << "avformat_open_input.*nothing\\.mp4.*No such file or directory"
            << "";
        QTest::newRow("no media")
            << "text"
            << "avformat_open_input.*notes\\.mp4.*Invalid data found when processing input"
            << "avformat_open_input.*notes\\.mp4.*Invalid data found when processing input";
        QTest::newRow("video without decoder")
            << "no decoder"
            << "no decodable video stream.*no_decoder\\.avi.*Decoder not found"
            << "no decodable video stream.*no_decoder\\.avi.*Decoder not found";
    }

    void failedOpenLogsFfmpegError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, readerWarning);
        QFETCH(QString, pictureWarning);
        QTemporaryDir dir;
        QString name;
        if (kind == "missing") {
            name = dir.filePath("nothing.mp4");
        } else if (kind == "text") {
            name = dir.filePath("notes.mp4");
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("just some words, no video at all\n").repeated(50));
        } else {
            name = media("no_decoder.avi");
            QVERIFY(QFile::exists(name));
        }
        LogCatcher log("marovane.video");
        VideoReader reader;
        QVERIFY(!reader.open(name));
        const auto matches = [&](const QString& pattern) {
            const QRegularExpression expression(pattern);
            const QStringList warnings = log.warnings();
            for (const QString& warning : warnings) {
                if (expression.match(warning).hasMatch())
                    return true;
            }
            qWarning() << "no warning matches" << pattern << "among" << warnings;
            return false;
        };
        QVERIFY(matches(readerWarning));
        log.clear();
        QVERIFY(!FrameFactory::picture(name));
        if (!pictureWarning.isEmpty())
            QVERIFY(matches(pictureWarning));
    }
};

QTEST_MAIN(TestMediaSource)
#include "tst_MediaSource.moc"
