// Backward play against forward play at the editor's pace, on files with short and long groups
// of pictures. Each play runs in a process of its own under `/usr/bin/time -v` (its peak memory
// is its own): the reader at the file's own size and rate, one request per frame period as the
// editor's playback loop makes them (a copy of each frame for the generator, then a wait for the
// next frame's moment; a late frame moves the later moments on, as the preview's pacing does).
// Figures per play: frames handed per second, the longest wait between two frames handed, and
// the peak resident memory. Forward and backward alternate file by file and round by round, so
// both see the same load of the shared machine; the table gives medians (lowest-highest).
// Usage: bench_reverse [rounds] [folder] [other-build's bench_reverse]
//   rounds: 3 by default; folder: where the media is made by the ffmpeg command on the first run
//   (/tmp/marovane_bench_reverse by default); the other build's binary, when given, plays each
//   file too (the "before" build), interleaved with this one.
//   bench_reverse --one <file> <forward|reverse> <width> <height> <rate> [seconds]: one play.
#include "video/VideoReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Media
{
    const char* name;
    int width;
    int height;
    int rate;
    int seconds;
    QStringList x264; // the encoder's settings
};

const std::vector<Media>& allMedia()
{
    static const std::vector<Media> media{
        {"1080p25_gop25.mp4", 1920, 1080, 25, 20, {"-g", "25", "-sc_threshold", "0"}},
        {"1080p25_gop250.mp4", 1920, 1080, 25, 20, {"-g", "250", "-sc_threshold", "0"}},
        {"1080p25_onekey.mp4", 1920, 1080, 25, 20, {"-x264-params", "keyint=infinite:scenecut=0"}},
        {"2160p50_gop50.mp4",
         3840,
         2160,
         50,
         6,
         {"-preset", "veryfast", "-g", "50", "-sc_threshold", "0"}},
    };
    return media;
}

bool makeMedia(const QString& file, const Media& m)
{
    if (QFileInfo::exists(file))
        return true;
    std::printf("making %s ...\n", qPrintable(file));
    std::fflush(stdout);
    const QString source = QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                               .arg(m.width)
                               .arg(m.height)
                               .arg(m.rate)
                               .arg(m.seconds);
    QStringList args{"-v",   "error", "-y",      "-nostdin", "-f",      "lavfi",    "-i",
                     source, "-c:v",  "libx264", "-pix_fmt", "yuv420p", "-threads", "4"};
    args << m.x264;
    const QString partial = file + QStringLiteral(".part.mp4");
    args << partial;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        return false;
    return QFile::rename(partial, file);
}

// One play at the editor's pace; prints "handed <n> fps <f> longest_ms <w>".
int playOnce(const QString& file, bool reverse, int width, int height, int rate, double seconds)
{
    VideoReader reader;
    if (!reader.open(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    const VideoProps props = VideoProps::ofSize(width, height, rate);
    const QString options = reverse ? QStringLiteral(" reverse=true") : QString();
    const qint64 period = 1'000'000'000 / rate;
    QElapsedTimer clock;
    clock.start();
    // The first frame: the end of the file backward (a seek), the start forward.
    auto frame =
        reverse ? reader.frame(props, reader.duration(), options) : reader.frame(props, -1);
    qint64 anchor = clock.nsecsElapsed(); // the moment of frame 0 of the paced run
    qint64 first = -1, last = -1, longest = 0;
    int handed = 0;
    for (qint64 k = 1; frame; ++k) {
        const qint64 now = clock.nsecsElapsed();
        if (first < 0)
            first = now;
        else
            longest = std::max(longest, now - last);
        last = now;
        ++handed;
        if (frame->time().endOfStream() || double(now - first) / 1e9 >= seconds)
            break;
        // The generator's copy of the frame (it draws on a copy the size of the output).
        const auto copy = frame->clone(IVideoFrame::CloneOutput);
        frame.reset();
        // The next frame's moment; a late frame moves the later ones on.
        const qint64 due = anchor + k * period;
        const qint64 after = clock.nsecsElapsed();
        if (after < due)
            QThread::usleep(quint64((due - after) / 1000));
        else
            anchor = after - k * period;
        frame = reader.frame(props, -1, options);
    }
    const double span = double(last - first) / 1e9;
    std::printf("handed %d fps %.2f longest_ms %.1f\n", handed,
                span > 0 ? (handed - 1) / span : 0.0, double(longest) / 1e6);
    return 0;
}

struct Figures
{
    double fps = 0;
    double longestMs = 0;
    double peakMiB = 0;
    int handed = 0;
};

bool measure(const QString& binary, const QString& file, const Media& m, bool reverse, Figures* out)
{
    QProcess play;
    play.start(QStringLiteral("/usr/bin/time"),
               {"-v", binary, "--one", file, reverse ? "reverse" : "forward",
                QString::number(m.width), QString::number(m.height), QString::number(m.rate),
                QString::number(m.seconds + 1)});
    if (!play.waitForFinished(-1) || play.exitCode() != 0) {
        std::fprintf(stderr, "%s", play.readAllStandardError().constData());
        return false;
    }
    const QString text = QString::fromLocal8Bit(play.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(play.readAllStandardError());
    const auto figures =
        QRegularExpression(QStringLiteral("handed (\\d+) fps ([\\d.]+) longest_ms ([\\d.]+)"))
            .match(text);
    const auto rss =
        QRegularExpression(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)"))
            .match(err);
    if (!figures.hasMatch() || !rss.hasMatch())
        return false;
    out->handed = figures.captured(1).toInt();
    out->fps = figures.captured(2).toDouble();
    out->longestMs = figures.captured(3).toDouble();
    out->peakMiB = rss.captured(1).toDouble() / 1024.0;
    return true;
}

QString spread(std::vector<double> values, int decimals)
{
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(values[values.size() / 2], 0, 'f', decimals)
        .arg(values.front(), 0, 'f', decimals)
        .arg(values.back(), 0, 'f', decimals);
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 7 && args[1] == QLatin1String("--one")) {
        return playOnce(args[2], args[3] == QLatin1String("reverse"), args[4].toInt(),
                        args[5].toInt(), args[6].toInt(),
                        args.size() > 7 ? args[7].toDouble() : 1e9);
    }
    const int rounds = args.size() > 1 ? qMax(1, args[1].toInt()) : 3;
    const QString folder =
        args.size() > 2 ? args[2] : QDir::tempPath() + QStringLiteral("/marovane_bench_reverse");
    struct Build
    {
        QString label;
        QString binary;
    };
    std::vector<Build> builds{{QStringLiteral("this"), app.applicationFilePath()}};
    if (args.size() > 3)
        builds.insert(builds.begin(), {QStringLiteral("other"), args[3]});
    QDir().mkpath(folder);
    for (const Media& m : allMedia()) {
        if (!makeMedia(folder + QLatin1Char('/') + QLatin1String(m.name), m)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", m.name);
            return 1;
        }
    }
    // results[build][media][direction]
    std::vector<std::vector<std::vector<std::vector<Figures>>>> results(
        builds.size(), std::vector<std::vector<std::vector<Figures>>>(
                           allMedia().size(), std::vector<std::vector<Figures>>(2)));
    std::printf("load average at the start: %.1f\n", loadAverage());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < allMedia().size(); ++i) {
            const Media& m = allMedia()[i];
            const QString file = folder + QLatin1Char('/') + QLatin1String(m.name);
            for (size_t b = 0; b < builds.size(); ++b) {
                for (int direction = 0; direction < 2; ++direction) {
                    Figures f;
                    if (!measure(builds[b].binary, file, m, direction == 1, &f)) {
                        std::fprintf(stderr, "play failed: %s\n", m.name);
                        return 1;
                    }
                    std::printf("round %d %s %s %s: %d frames, %.2f fr/s, longest %.1f ms, "
                                "peak %.0f MiB (load %.1f)\n",
                                round + 1, qPrintable(builds[b].label), m.name,
                                direction == 1 ? "reverse" : "forward", f.handed, f.fps,
                                f.longestMs, f.peakMiB, loadAverage());
                    std::fflush(stdout);
                    results[b][i][size_t(direction)].push_back(f);
                }
            }
        }
    }
    std::printf("load average at the end: %.1f\n\n", loadAverage());
    std::printf(
        "| File | Build | Direction | Frames handed/s | Longest wait ms | Peak RSS MiB |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < allMedia().size(); ++i) {
        for (size_t b = 0; b < builds.size(); ++b) {
            for (int direction = 0; direction < 2; ++direction) {
                std::vector<double> fps, wait, peak;
                for (const Figures& f : results[b][i][size_t(direction)]) {
                    fps.push_back(f.fps);
                    wait.push_back(f.longestMs);
                    peak.push_back(f.peakMiB);
                }
                std::printf("| %s | %s | %s | %s | %s | %s |\n", allMedia()[i].name,
                            qPrintable(builds[b].label), direction == 1 ? "reverse" : "forward",
                            qPrintable(spread(fps, 2)), qPrintable(spread(wait, 0)),
                            qPrintable(spread(peak, 0)));
            }
        }
    }
    return 0;
}
