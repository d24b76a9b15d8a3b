#include "video/FrameFactory.h"
#include "video/MediaSource.h"
#include "video/VideoReader.h"

#include "VideoTestHelpers.h"

#include <QtTest>

using namespace VideoTest;

// Media files through the reader: opening, frame-accurate seeks, steps and play both ways, the
// end of the stream, the output rate, pause, sound, bad input and sources changed under play.
class TestVideoReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(prepareMediaTest(), "test media was not generated"); }

    void openGivesDuration_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("frames");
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
        QCOMPARE(frame->time().endOfStream(), index == expected.size() - 1);
    }

    void seekHandsTheFrameAskedForInEveryContainer_data()
    {
        // Containers that count time in whole frames (MXF, AVI), in finer units (MOV, MP4) and
        // from a start time (TS); times on a frame's start and between two frames (the frame
        // that started last), at the first frame, inside groups of pictures and at the last.
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("index");
        const struct
        {
            const char* name;
            const char* file;
            int last;
        } clips[] = {
            {"mpeg2 mxf", "mpeg2.mxf", 49},   {"mjpeg avi", "mjpeg.avi", 49},
            {"prores mov", "prores.mov", 49}, {"h264 mp4", "h264_gop40.mp4", 99},
            {"mpeg2 ts", "mpeg2.ts", 49},
        };
        for (const auto& clip : clips) {
            const QString file = media(clip.file);
            const auto row = [&](const char* where) -> QTestData& {
                return QTest::addRow("%s, %s", clip.name, where) << file;
            };
            row("first") << 0.0 << 0;
            row("in a group") << 0.68 << 17;
            row("between two frames") << 1.30 << 32;
            row("last") << clip.last * 0.04 << clip.last;
        }
    }

    void seekHandsTheFrameAskedForInEveryContainer()
    {
        QFETCH(QString, file);
        QFETCH(double, time);
        QFETCH(int, index);
        const auto& expected = signatures(file);
        QVERIFY(index < expected.size());
        VideoReader reader;
        QVERIFY(reader.open(file));
        // Decoded from a keyframe (coming from the last frame), then again from the pictures
        // kept (coming from the frame after it).
        reader.frame(small(), (expected.size() - 1) * 0.04);
        for (int pass = 0; pass < 2; ++pass) {
            const auto frame = reader.frame(small(), time);
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
            QCOMPARE(frame->time().endOfStream(), index == expected.size() - 1);
            reader.frame(small(), -1);
        }
    }

    void stepsBothWays()
    {
        const QString file = media("h264_1080.mp4");
        const auto& expected = signatures(file);
        VideoReader reader;
        QVERIFY(reader.open(file));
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
        for (const auto& step : steps) {
            const auto frame = reader.frame(small(), step.time, QString::fromLatin1(step.options));
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(step.index));
            QCOMPARE(signature(frame), expected[step.index]);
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
        auto frame = reader.frame(small(), reader.duration(), " reverse=true");
        int index = expected.size() - 1;
        for (;;) {
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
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
        auto frame = reader.frame(small(), 4.6, " reverse=true");
        for (int index = 115; index >= 30; --index) {
            QVERIFY(frame);
            QCOMPARE(frame->time().time, frameTicks(index));
            QCOMPARE(signature(frame), expected[index]);
            frame = reader.frame(small(), -1, " reverse=true");
        }
        // The cache stays bounded: at most its bound of decoded pictures.
        QVERIFY(reader.cachedBytes() <= MediaSource::MaxCacheBytes);
        QVERIFY(reader.cachedBytes() > 0);
    }

    void endOfStreamForward()
    {
        const QString file = media("mpeg4_720.mp4");
        VideoReader reader;
        QVERIFY(reader.open(file));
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
            QCOMPARE(frame->audio().size() / 4, step.samples);
            QCOMPARE(frame->videoProps().frameRate, step.props.frameRate);
        }
    }

    void pauseGivesTheSameFrame()
    {
        VideoReader reader;
        QVERIFY(reader.open(media("h264_1080.mp4")));
        const auto first = reader.frame(named(11), 3.0);
        QVERIFY(first);
        std::shared_ptr<IVideoFrame> previous;
        for (int i = 0; i < 3; ++i) {
            const auto again = reader.frame(named(11), -1, " pause=true");
            QVERIFY(again);
            QCOMPARE(again->time(), first->time());
            QCOMPARE(signature(again), signature(first));
            // A frame of its own without the sound, the very same one while the pause lasts.
            QVERIFY(again->constBuffer() != first->constBuffer());
            QVERIFY(again->audio().isEmpty());
            if (previous)
                QCOMPARE(again.get(), previous.get());
            previous = again;
        }
        // Play goes on from the paused frame.
        QCOMPARE(reader.frame(named(11), -1)->time().time, frameTicks(76));
    }

    void forwardPlayCarriesSound()
    {
        VideoReader reader;
        QVERIFY(reader.open(media("h264_1080.mp4")));
        qint64 samples = 0;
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
        QCOMPARE(reader.frame(small(), -1)->time().time, frameTicks(50));
        QCOMPARE(reader.frame(small(), -1, " pause=true")->time().time, frameTicks(50));
        QVERIFY(qAbs(samples - 96000) <= 4);
        // Seeks, steps of two and backward play carry none.
        QVERIFY(reader.frame(small(), 1.0)->audio().isEmpty());
        QVERIFY(reader.frame(small(), -2)->audio().isEmpty());
        QVERIFY(reader.frame(small(), -1, " reverse=true")->audio().isEmpty());
    }

    void badInputFailsCleanly_data()
    {
        QTest::addColumn<QString>("kind");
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
            write("cut.mp4", whole.read(whole.size() / 2));
        } else if (kind == "empty") {
            write("empty.png", {});
        } else if (kind == "broken png") {
            write("broken.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n garbage"));
        }
        VideoReader reader;
        QVERIFY(!reader.open(name));
        QVERIFY(!reader.isOpen());
        QCOMPARE(reader.duration(), 0.0);
        QVERIFY(!reader.frame(named(11), -1));
        QVERIFY(!reader.frame(named(11), 1.0));
        QVERIFY(!reader.frame(named(11), -1, " pause=true"));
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
        for (int i = 0; i < 12; ++i) {
            if (i % 5 == 4)
                reader.close();
            else
                QVERIFY(reader.open(media(sources[i % 4])));
            QThread::msleep(20);
        }
        // However slow the machine, the playback thread gets frames of what is open at last.
        QTRY_VERIFY_WITH_TIMEOUT(frames > 0, 60'000);
        stop = true;
        playback->wait();
        delete playback;
        QVERIFY(frames > 0);
    }

    void reopenAndClose()
    {
        VideoReader reader;
        QVERIFY(reader.open(media("mpeg4_720.mp4"), " threads=2"));
        QVERIFY(reader.frame(small(), 1.0));
        QVERIFY(reader.open(media("still.png")));
        QCOMPARE(reader.duration(), 0.0);
        QVERIFY(!reader.open(QStringLiteral("/no/such/file.mov")));
        QVERIFY(!reader.frame(small(), -1)); // the failed open left nothing open
        QVERIFY(reader.open(media("mpeg4_720.mp4")));
        reader.close();
        QVERIFY(!reader.frame(small(), -1));
        QCOMPARE(reader.duration(), 0.0);
    }
};

QTEST_MAIN(TestVideoReader)
#include "tst_VideoReader.moc"
