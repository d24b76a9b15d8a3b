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
//   file too (the "before" build), interleaved with this one. BENCH_MEDIA=gop250,2160 plays
//   only the files whose names contain one of those parts.
//   bench_reverse --one <file> <forward|reverse> <width> <height> <rate> [seconds]: one play.
#include "PacedPlay.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace PacedPlay;

namespace {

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
    // The first frame: the end of the file backward (a seek), the start forward.
    auto first =
        reverse ? reader.frame(props, reader.duration(), options) : reader.frame(props, -1);
    const Pace pace = play(reader, std::move(first), props, options, rate, seconds);
    std::printf("handed %d fps %.2f longest_ms %.1f\n", pace.handed, pace.fps,
                double(pace.longestNs) / 1e6);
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
    if (!makeAllMedia(folder))
        return 1;
    // BENCH_MEDIA (names separated by commas, parts of them) plays only those files.
    const QStringList only = qEnvironmentVariable("BENCH_MEDIA").split(',', Qt::SkipEmptyParts);
    const auto chosen = [&](const Media& m) {
        return only.isEmpty() || std::any_of(only.begin(), only.end(), [&](const QString& part) {
                   return QLatin1String(m.name).contains(part);
               });
    };
    // results[build][media][direction]
    std::vector<std::vector<std::vector<std::vector<Figures>>>> results(
        builds.size(), std::vector<std::vector<std::vector<Figures>>>(
                           allMedia().size(), std::vector<std::vector<Figures>>(2)));
    std::printf("load average at the start: %.1f\n", loadAverage());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < allMedia().size(); ++i) {
            const Media& m = allMedia()[i];
            if (!chosen(m))
                continue;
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
        if (!chosen(allMedia()[i]))
            continue;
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
