// Measures the reader against the ffmpeg command on the same file, the two interleaved run by run
// (the machine is shared, so each run of ours sits next to a run of the comparison):
//   forward: frames per second decoding the whole file to BGRA at its own size, with the same
//            decoder thread count as `ffmpeg -threads N -i f -pix_fmt bgra -f null -` (0: each
//            picks its own, one per processor). Both sides are timed from the first frame on:
//            the reader after its open, the command as a whole process less a zero-frame run of
//            it (`-frames:v 0`: start-up, probing and opening the decoder, nothing decoded), so
//            neither side's start-up or open is counted; the reader's open is reported apart;
//   reverse: frames per second playing the whole file backward, in a process of its own so
//            that its peak memory (VmHWM) is its own;
//   and the peak memory of a process that plays the file forward only.
// Usage: bench_videoreader [file] [threads] [runs]   (threads 0 = automatic, the default; 5 runs)
// Without a file, a 1080p H.264 clip of 20 s with a keyframe every 2 s is made with the ffmpeg
// command in the temporary folder; "uhd" instead of a file makes and uses a 2160p50 clip of 10 s
// with a keyframe every 2 s (a group of 100 pictures).
#include "common/BenchTiming.h"
#include "video/MediaSource.h"
#include "video/VideoReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

VideoProps ownSize()
{
    return VideoProps{}; // format 0, size 0: the file's own size
}

qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct Run
{
    int frames = 0;
    double seconds = 0;
    double fps() const { return seconds > 0 ? frames / seconds : 0; }
};

Run forward(const QString& file, int threads, double* openSeconds = nullptr)
{
    VideoReader reader;
    QElapsedTimer timer;
    timer.start();
    if (!reader.open(file, QStringLiteral(" threads=%1").arg(threads)))
        return {};
    if (openSeconds)
        *openSeconds = timer.nsecsElapsed() / 1e9;
    timer.start();
    Run run;
    for (;;) {
        const auto frame = reader.frame(ownSize(), -1);
        if (!frame)
            break;
        ++run.frames;
        if (frame->time().endOfStream())
            break;
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

Run reverse(const QString& file, int threads, qsizetype* peakCache)
{
    VideoReader reader;
    if (!reader.open(file, QStringLiteral(" threads=%1").arg(threads)))
        return {};
    QElapsedTimer timer;
    timer.start();
    Run run;
    auto frame = reader.frame(ownSize(), reader.duration(), QStringLiteral(" reverse=true"));
    while (frame) {
        ++run.frames;
        *peakCache = std::max(*peakCache, reader.cachedBytes());
        if (frame->time().endOfStream())
            break;
        frame = reader.frame(ownSize(), -1, QStringLiteral(" reverse=true"));
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

// Play where the caller works `workMs` on each frame (drawing, the preview): the mean time a
// frame request keeps it waiting, with and without reading ahead; backward from the end when
// `reverse`.
double meanWaitMs(const QString& file, int threads, bool readAhead, int workMs,
                  bool reverse = false)
{
    MediaSource::Settings settings;
    settings.threads = threads;
    settings.readAhead = readAhead;
    auto source = MediaSource::open(file, settings);
    if (!source)
        return 0;
    const QString options = reverse ? QStringLiteral(" reverse=true") : QString();
    if (reverse)
        source->frame(FrameRequest::parse(ownSize(), source->duration(), options));
    const FrameRequest request = FrameRequest::parse(ownSize(), -1, options);
    qint64 waited = 0;
    int frames = 0;
    QElapsedTimer timer;
    for (; frames < 150; ++frames) {
        timer.start();
        const auto frame = source->frame(request);
        waited += timer.nsecsElapsed();
        if (!frame || frame->time().endOfStream())
            break;
        QThread::msleep(workMs);
    }
    return waited / 1e6 / qMax(1, frames);
}

// Mean time of a seek to a random time (fixed sequence), the frame converted.
double meanSeekMs(const QString& file, int threads)
{
    VideoReader reader;
    if (!reader.open(file, QStringLiteral(" threads=%1").arg(threads)))
        return 0;
    const double duration = reader.duration();
    quint32 state = 12345;
    QElapsedTimer timer;
    timer.start();
    const int seeks = 40;
    for (int i = 0; i < seeks; ++i) {
        state = state * 1664525u + 1013904223u;
        reader.frame(ownSize(), duration * (state >> 8) / double(1 << 24));
    }
    return timer.nsecsElapsed() / 1e6 / seeks;
}

// Wall time of the ffmpeg command decoding `file` to BGRA (`frames`: how many video frames it
// may write; -1 every one), as a whole process; -1 when it failed.
double ffmpegSeconds(const QString& file, int threads, int frames)
{
    QStringList args{"-v", "error", "-nostdin", "-threads", QString::number(threads),
                     "-i", file,    "-pix_fmt", "bgra"};
    if (frames >= 0)
        args << "-frames:v" << QString::number(frames);
    args << "-f"
         << "null"
         << "-";
    return BenchTiming::ffmpegSeconds(args);
}

QString makeClip(const QString& name, const QString& source, int keyframeEvery)
{
    const QString path = QDir::temp().filePath(name);
    if (QFileInfo::exists(path))
        return path;
    std::printf("making %s ...\n", qPrintable(path));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v",
                                            "error",
                                            "-y",
                                            "-nostdin",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            source,
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=48000",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "veryfast",
                                            "-g",
                                            QString::number(keyframeEvery),
                                            "-keyint_min",
                                            QString::number(keyframeEvery),
                                            "-sc_threshold",
                                            "0",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-c:a",
                                            "aac",
                                            "-shortest",
                                            path});
    ffmpeg.waitForFinished(1800000);
    return QFileInfo::exists(path) ? path : QString();
}

// Median and range of a series.
struct Spread
{
    double median = 0, low = 0, high = 0;
};

Spread spread(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    return {median, values.front(), values.back()};
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool reverseOnly = args.removeAll(QStringLiteral("--reverse-only")) > 0;
    const bool forwardOnly = args.removeAll(QStringLiteral("--forward-only")) > 0;
    QString file = args.value(0);
    if (file.isEmpty())
        file = makeClip(QStringLiteral("marovane_bench_1080p_gop2s.mp4"),
                        QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=20"), 50);
    else if (file == QLatin1String("uhd"))
        file = makeClip(QStringLiteral("marovane_bench_2160p50_gop2s.mp4"),
                        QStringLiteral("testsrc2=size=3840x2160:rate=50:duration=10"), 100);
    const int threads = args.value(1, QStringLiteral("0")).toInt();
    const int runs = qMax(1, args.value(2, QStringLiteral("5")).toInt());
    if (file.isEmpty()) {
        std::fprintf(stderr, "no input file\n");
        return 1;
    }

    if (reverseOnly) {
        qsizetype peakCache = 0;
        const Run run = reverse(file, threads, &peakCache);
        std::printf("%d %.4f %lld %lld\n", run.frames, run.seconds, peakRssKiB(),
                    qint64(peakCache / 1024));
        return 0;
    }

    if (forwardOnly) {
        const Run run = forward(file, threads);
        std::printf("%d %.4f %lld 0\n", run.frames, run.seconds, peakRssKiB());
        return 0;
    }

    // One direction in a process of its own, so that its peak memory is its own.
    struct Alone
    {
        Run run;
        double peakMiB = 0, cacheMiB = 0;
    };
    const auto alone = [&](const QString& mode) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {mode, file, QString::number(threads)});
        child.waitForFinished(1800000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        Alone result;
        if (fields.size() == 4) {
            result.run = {fields[0].toInt(), fields[1].toDouble()};
            result.peakMiB = fields[2].toDouble() / 1024.0;
            result.cacheMiB = fields[3].toDouble() / 1024.0;
        }
        return result;
    };

    std::printf("file: %s, threads: %d (0 = automatic), runs: %d, interleaved; load average "
                "before: %s\n",
                qPrintable(file), threads, runs, qPrintable(loadAverage()));
    std::vector<double> readerFps, commandFps, ratios, openMs, startMs, reverseFps, reversePeak,
        reverseCache;
    int frames = 0;
    for (int i = 0; i < runs; ++i) {
        double openSeconds = 0;
        const Run run = forward(file, threads, &openSeconds);
        frames = run.frames;
        const double zero = ffmpegSeconds(file, threads, 0);
        const double whole = ffmpegSeconds(file, threads, -1);
        const Alone back = alone(QStringLiteral("--reverse-only"));
        if (run.fps() <= 0 || zero < 0 || whole <= zero) {
            std::printf("run %d failed\n", i + 1);
            continue;
        }
        const double command = run.frames / (whole - zero);
        readerFps.push_back(run.fps());
        commandFps.push_back(command);
        ratios.push_back(run.fps() / command);
        openMs.push_back(openSeconds * 1000);
        startMs.push_back(zero * 1000);
        reverseFps.push_back(back.run.fps());
        reversePeak.push_back(back.peakMiB);
        reverseCache.push_back(back.cacheMiB);
        std::printf("run %d: reader %.1f fr/s, command %.1f fr/s (whole %.3f s, zero-frame run "
                    "%.3f s), ratio %.2f; reverse %.1f fr/s, peak %.0f MiB\n",
                    i + 1, run.fps(), command, whole, zero, run.fps() / command, back.run.fps(),
                    back.peakMiB);
    }
    const auto show = [](const char* what, const std::vector<double>& values, const char* unit) {
        const Spread s = spread(values);
        std::printf("%-34s median %.2f %s (%.2f .. %.2f)\n", what, s.median, unit, s.low, s.high);
    };
    std::printf("%d frames\n", frames);
    show("forward, reader:", readerFps, "fr/s");
    show("forward, ffmpeg command:", commandFps, "fr/s");
    show("forward ratio reader / command:", ratios, "");
    show("reader open:", openMs, "ms");
    show("command zero-frame run:", startMs, "ms");
    show("reverse, reader:", reverseFps, "fr/s");
    show("reverse peak resident:", reversePeak, "MiB");
    show("reverse decoded-picture cache:", reverseCache, "MiB");

    std::printf("random seek (frame-accurate): %.1f ms mean\n", meanSeekMs(file, threads));
    std::printf("caller waits per frame, 8 ms of work per frame: %.2f ms reading ahead, "
                "%.2f ms without\n",
                meanWaitMs(file, threads, true, 8), meanWaitMs(file, threads, false, 8));
    std::printf("backward, caller waits per frame, 8 ms of work per frame: %.2f ms reading "
                "ahead, %.2f ms without\n",
                meanWaitMs(file, threads, true, 8, true),
                meanWaitMs(file, threads, false, 8, true));
    const Alone ahead = alone(QStringLiteral("--forward-only"));
    std::printf("forward alone: %d frames in %.3f s = %.1f frames/s; peak %.1f MiB resident\n",
                ahead.run.frames, ahead.run.seconds, ahead.run.fps(), ahead.peakMiB);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
