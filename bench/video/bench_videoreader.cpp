// Measures the reader against the ffmpeg command on the same file:
//   forward: frames per second decoding the whole file to BGRA at its own size, with the same
//            decoder thread count as `ffmpeg -threads N -i f -pix_fmt bgra -f null -`;
//   reverse: frames per second playing the whole file backward;
//   and the peak memory of a process that plays the file in one direction only.
// Usage: bench_videoreader [file] [threads] [runs]. Without a file, a 1080p H.264 clip of 20 s
// with a keyframe every 2 s is made with the ffmpeg command in the temporary folder.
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

Run forward(const QString& file, int threads)
{
    VideoReader reader;
    if (!reader.open(file, QStringLiteral(" threads=%1").arg(threads)))
        return {};
    QElapsedTimer timer;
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

// Forward play where the caller works `workMs` on each frame (drawing, the preview): the mean
// time a frame request keeps it waiting, with and without reading ahead.
double meanWaitMs(const QString& file, int threads, bool readAhead, int workMs)
{
    MediaSource::Settings settings;
    settings.threads = threads;
    settings.readAhead = readAhead;
    auto source = MediaSource::open(file, settings);
    if (!source)
        return 0;
    const FrameRequest request = FrameRequest::parse(ownSize(), -1, {});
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

Run ffmpegCommand(const QString& file, int threads, int frames)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-nostdin", "-threads", QString::number(threads), "-i", file,
                  "-pix_fmt", "bgra", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return {};
    return {frames, timer.nsecsElapsed() / 1e9};
}

QString makeClip()
{
    const QString path = QDir::temp().filePath(QStringLiteral("marovane_bench_1080p_gop2s.mp4"));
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
                                            "testsrc2=size=1920x1080:rate=25:duration=20",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=48000:duration=20",
                                            "-c:v",
                                            "libx264",
                                            "-preset",
                                            "veryfast",
                                            "-g",
                                            "50",
                                            "-keyint_min",
                                            "50",
                                            "-sc_threshold",
                                            "0",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-c:a",
                                            "aac",
                                            "-shortest",
                                            path});
    ffmpeg.waitForFinished(600000);
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool reverseOnly = args.removeAll(QStringLiteral("--reverse-only")) > 0;
    const bool forwardOnly = args.removeAll(QStringLiteral("--forward-only")) > 0;
    const QString file = args.value(0).isEmpty() ? makeClip() : args.value(0);
    const int threads = args.value(1, QString::number(QThread::idealThreadCount())).toInt();
    const int runs = qMax(1, args.value(2, QStringLiteral("3")).toInt());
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

    std::printf("file: %s, threads: %d, runs: %d (best of)\n", qPrintable(file), threads, runs);
    Run best, bestCommand;
    for (int i = 0; i < runs; ++i) {
        const Run run = forward(file, threads);
        if (run.fps() > best.fps())
            best = run;
        const Run command = ffmpegCommand(file, threads, run.frames);
        if (command.fps() > bestCommand.fps())
            bestCommand = command;
    }
    std::printf("forward, reader:         %d frames in %.3f s = %.1f frames/s\n", best.frames,
                best.seconds, best.fps());
    std::printf("forward, ffmpeg command: %d frames in %.3f s = %.1f frames/s\n",
                bestCommand.frames, bestCommand.seconds, bestCommand.fps());
    std::printf("forward ratio reader / command: %.2f\n",
                bestCommand.fps() > 0 ? best.fps() / bestCommand.fps() : 0.0);

    std::printf("random seek (frame-accurate): %.1f ms mean\n", meanSeekMs(file, threads));
    std::printf("caller waits per frame, 8 ms of work per frame: %.2f ms reading ahead, "
                "%.2f ms without\n",
                meanWaitMs(file, threads, true, 8), meanWaitMs(file, threads, false, 8));

    // Each direction once more in a process of its own, so that its peak memory is its own.
    for (const QString& mode :
         {QStringLiteral("--forward-only"), QStringLiteral("--reverse-only")}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {mode, file, QString::number(threads)});
        child.waitForFinished(600000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        const char* name = mode.startsWith(QLatin1String("--forward")) ? "forward" : "reverse";
        if (fields.size() != 4) {
            std::printf("%s run failed\n", name);
            continue;
        }
        const int frames = fields[0].toInt();
        const double seconds = fields[1].toDouble();
        std::printf("%s alone:  %d frames in %.3f s = %.1f frames/s; peak %.1f MiB resident, "
                    "%.1f MiB decoded-picture cache\n",
                    name, frames, seconds, seconds > 0 ? frames / seconds : 0.0,
                    fields[2].toDouble() / 1024.0, fields[3].toDouble() / 1024.0);
    }
    return 0;
}
