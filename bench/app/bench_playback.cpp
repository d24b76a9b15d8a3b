// The editor's playback loop as it runs: the playback thread's passes (reader, generator with a
// lower third, a crawl and a clock, the safe-area guide laid by the preview, the preview with its
// pacing and its dropping of late frames) feeding a shown 960x540 preview whose paints run on this
// thread's event loop. For each file: frames shown per second, frames the preview dropped,
// frames that came more than half a period late, and the process's CPU time per frame (every
// thread: decoding, the pass, painting). Compared, in the same run and interleaved, with
// `ffmpeg -f null` decoding the same file.
//
// Usage: bench_app_playback [seconds per run (6)] [rounds (3)] [media folder] [only files whose
// name holds this]
// The media (H.264 in .mp4 and ProRes 422 Proxy in .mov, 1080p25/50 and 2160p25/50, 10 s of
// ffmpeg's testsrc2 pattern) is made on the first run in the media folder (default
// $TMPDIR/marovane_bench_playback) and kept.
#include "PlaybackBench.h"
#include "app/VideoSources.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <tuple>

using namespace PlaybackBench;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = app.arguments().value(1, QStringLiteral("6")).toDouble();
    const int rounds = std::max(1, app.arguments().value(2, QStringLiteral("3")).toInt());
    const QString folder =
        app.arguments().value(3, QDir::temp().filePath(QStringLiteral("marovane_bench_playback")));
    QDir().mkpath(folder);
    // The generator's working document goes to a data folder of this run.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());

    std::vector<Case> cases;
    for (const char* codec : {"h264", "prores"}) {
        for (const auto& [w, h, r] : {std::tuple{1920, 1080, 25}, std::tuple{1920, 1080, 50},
                                      std::tuple{3840, 2160, 25}, std::tuple{3840, 2160, 50}}) {
            const QString name =
                QStringLiteral("%1_%2p%3.%4")
                    .arg(QLatin1String(codec))
                    .arg(h)
                    .arg(r)
                    .arg(QLatin1String(codec) == QLatin1String("h264") ? QStringLiteral("mp4")
                                                                       : QStringLiteral("mov"));
            if (name.contains(app.arguments().value(4)))
                cases.push_back({codec, w, h, r, QDir(folder).filePath(name)});
        }
    }
    if (!makeAllMedia(cases))
        return 1;

    VideoPreview preview;
    showPreview(preview);
    const QString composition = compositionXML();

    struct Results
    {
        std::vector<double> fps, cpu, dropped, late, ffFps, ffCpu;
    };
    std::vector<Results> results(cases.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const Figures ff = ffmpegDecode(cases[i]);
            const Figures loop = runLoop(cases[i], composition, preview, seconds);
            results[i].ffFps.push_back(ff.fps);
            results[i].ffCpu.push_back(ff.cpuMsPerFrame);
            results[i].fps.push_back(loop.fps);
            results[i].cpu.push_back(loop.cpuMsPerFrame);
            results[i].dropped.push_back(loop.dropped);
            results[i].late.push_back(loop.late);
            std::printf("round %d %-20s loop %6.1f fps %6.1f ms CPU/frame dropped %3d late %3d | "
                        "ffmpeg %7.1f fps %6.1f ms CPU/frame\n",
                        round + 1, qPrintable(QFileInfo(cases[i].file).fileName()), loop.fps,
                        loop.cpuMsPerFrame, loop.dropped, loop.late, ff.fps, ff.cpuMsPerFrame);
            std::fflush(stdout);
        }
    }

    std::printf("\n%d s per run, %d rounds; median (lowest-highest)\n", int(seconds), rounds);
    std::printf(
        "| File | Target fps | Loop fps | Loop CPU ms/frame | Dropped per run | Late per run "
        "| ffmpeg -f null fps | ffmpeg CPU ms/frame |\n|---|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < cases.size(); ++i) {
        const Results& r = results[i];
        const Spread fps = spread(r.fps), cpu = spread(r.cpu), dropped = spread(r.dropped),
                     late = spread(r.late), ffFps = spread(r.ffFps), ffCpu = spread(r.ffCpu);
        std::printf("| %s | %d | %.1f (%.1f-%.1f) | %.1f (%.1f-%.1f) | %.0f (%.0f-%.0f) | %.0f "
                    "(%.0f-%.0f) | %.0f (%.0f-%.0f) | %.1f (%.1f-%.1f) |\n",
                    qPrintable(QFileInfo(cases[i].file).fileName()), cases[i].rate, fps.median,
                    fps.low, fps.high, cpu.median, cpu.low, cpu.high, dropped.median, dropped.low,
                    dropped.high, late.median, late.low, late.high, ffFps.median, ffFps.low,
                    ffFps.high, ffCpu.median, ffCpu.low, ffCpu.high);
    }
    return 0;
}
