// Resident memory the reader keeps once forward play goes on after a seek deep into a long group
// of pictures, or after backward play, against forward play alone: the files of bench_reverse
// (PacedPlay.h) at their own size and rate, played at the editor's pace. Each play runs in a
// process of its own, which prints its resident memory (VmRSS) at the end, its peak (VmHWM) and
// the bytes of decoded pictures the reader holds. Plays:
//   forward: forward play alone for F seconds from the start;
//   seek: one second of forward play, a seek to S (deep into a group), then F seconds forward;
//   reverse: backward play from R for B seconds, then F seconds forward.
// This build and another (the "before" build) alternate play by play, round by round; the
// table gives medians (lowest-highest).
// Usage: bench_memory [rounds] [folder] [other build's bench_memory]
//   rounds: 3 by default; folder: as bench_reverse's (the files are made there when missing).
//   bench_memory --one <file> <forward|seek|reverse> <width> <height> <rate> <F> <S> <R> <B>
#include "PacedPlay.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace PacedPlay;

namespace {

struct Plan
{
    const char* media;
    double forward;     // F
    double seekTo;      // S
    double reverseFrom; // R
    double reverseFor;  // B
};

const std::vector<Plan>& plans()
{
    // 1080p25 with groups of 250 (keyframes every 10 s): the seek lands 240 pictures into the
    // first group. 2160p50 with groups of 50: 48 pictures into the third group.
    static const std::vector<Plan> all{
        {"1080p25_gop250.mp4", 10.0, 9.6, 12.0, 4.0},
        {"2160p50_gop50.mp4", 3.0, 2.96, 4.0, 1.5},
    };
    return all;
}

const char* const Kinds[] = {"forward", "seek", "reverse"};

int playOnce(const QStringList& args)
{
    const QString file = args[2];
    const QString kind = args[3];
    const int width = args[4].toInt(), height = args[5].toInt(), rate = args[6].toInt();
    const double forward = args[7].toDouble(), seekTo = args[8].toDouble();
    const double reverseFrom = args[9].toDouble(), reverseFor = args[10].toDouble();
    VideoReader reader;
    if (!reader.open(file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    const VideoProps props = VideoProps::ofSize(width, height, rate);
    std::shared_ptr<IVideoFrame> first;
    if (kind == QLatin1String("seek")) {
        play(reader, reader.frame(props, -1), props, QString(), rate, 1.0);
        first = reader.frame(props, seekTo);
    } else if (kind == QLatin1String("reverse")) {
        const QString reverse = QStringLiteral(" reverse=true");
        play(reader, reader.frame(props, reverseFrom, reverse), props, reverse, rate, reverseFor);
        first = reader.frame(props, -1);
    } else {
        first = reader.frame(props, -1);
    }
    const Pace pace = play(reader, std::move(first), props, QString(), rate, forward);
    std::printf("handed %d rss_mib %d hwm_mib %d cached_mib %.0f\n", pace.handed,
                statusMiB("VmRSS:"), statusMiB("VmHWM:"),
                double(reader.cachedBytes()) / (1024.0 * 1024.0));
    return 0;
}

struct Figures
{
    double rss = 0;
    double hwm = 0;
    double cached = 0;
};

bool measure(const QString& binary, const QString& file, const Media& m, const Plan& plan,
             const char* kind, Figures* out)
{
    QProcess run;
    run.start(binary,
              {"--one", file, kind, QString::number(m.width), QString::number(m.height),
               QString::number(m.rate), QString::number(plan.forward), QString::number(plan.seekTo),
               QString::number(plan.reverseFrom), QString::number(plan.reverseFor)});
    if (!run.waitForFinished(-1) || run.exitCode() != 0) {
        std::fprintf(stderr, "%s", run.readAllStandardError().constData());
        return false;
    }
    const auto figures =
        QRegularExpression(QStringLiteral("rss_mib (\\d+) hwm_mib (\\d+) cached_mib (\\d+)"))
            .match(QString::fromLocal8Bit(run.readAllStandardOutput()));
    if (!figures.hasMatch())
        return false;
    out->rss = figures.captured(1).toDouble();
    out->hwm = figures.captured(2).toDouble();
    out->cached = figures.captured(3).toDouble();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 11 && args[1] == QLatin1String("--one"))
        return playOnce(args);
    const int rounds = args.size() > 1 ? qMax(1, args[1].toInt()) : 3;
    const QString folder =
        args.size() > 2 ? args[2] : QDir::tempPath() + QStringLiteral("/marovane_bench_reverse");
    std::vector<std::pair<QString, QString>> builds{
        {QStringLiteral("this"), app.applicationFilePath()}};
    if (args.size() > 3)
        builds.insert(builds.begin(), {QStringLiteral("other"), args[3]});
    if (!makeAllMedia(folder))
        return 1;
    // results[plan][kind][build]
    std::vector<std::vector<std::vector<std::vector<Figures>>>> results(
        plans().size(), std::vector<std::vector<std::vector<Figures>>>(
                            3, std::vector<std::vector<Figures>>(builds.size())));
    std::printf("load average at the start: %.1f\n", loadAverage());
    for (int round = 0; round < rounds; ++round) {
        for (size_t p = 0; p < plans().size(); ++p) {
            const Plan& plan = plans()[p];
            const auto media =
                std::find_if(allMedia().begin(), allMedia().end(),
                             [&](const Media& m) { return qstrcmp(m.name, plan.media) == 0; });
            const QString file = folder + QLatin1Char('/') + QLatin1String(plan.media);
            for (size_t k = 0; k < 3; ++k) {
                for (size_t b = 0; b < builds.size(); ++b) {
                    Figures f;
                    if (!measure(builds[b].second, file, *media, plan, Kinds[k], &f)) {
                        std::fprintf(stderr, "play failed: %s %s\n", plan.media, Kinds[k]);
                        return 1;
                    }
                    std::printf("round %d %s %s %s: rss %.0f MiB, peak %.0f MiB, pictures held "
                                "%.0f MiB (load %.1f)\n",
                                round + 1, qPrintable(builds[b].first), plan.media, Kinds[k], f.rss,
                                f.hwm, f.cached, loadAverage());
                    std::fflush(stdout);
                    results[p][k][b].push_back(f);
                }
            }
        }
    }
    std::printf("load average at the end: %.1f\n\n", loadAverage());
    std::printf(
        "| File | Play | Build | RSS at the end MiB | Peak RSS MiB | Pictures held MiB |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (size_t p = 0; p < plans().size(); ++p) {
        for (size_t k = 0; k < 3; ++k) {
            for (size_t b = 0; b < builds.size(); ++b) {
                std::vector<double> rss, hwm, cached;
                for (const Figures& f : results[p][k][b]) {
                    rss.push_back(f.rss);
                    hwm.push_back(f.hwm);
                    cached.push_back(f.cached);
                }
                std::printf("| %s | %s | %s | %s | %s | %s |\n", plans()[p].media, Kinds[k],
                            qPrintable(builds[b].first), qPrintable(spread(rss, 0)),
                            qPrintable(spread(hwm, 0)), qPrintable(spread(cached, 0)));
            }
        }
    }
    return 0;
}
