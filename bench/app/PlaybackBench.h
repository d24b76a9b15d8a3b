/*
 * Builds each benchmark run from the same parts: test files made once with ffmpeg, a 1920 x 1080
 * composition turned into the generator's XML, a safe-area guide frame, and a shown preview.
 * makeAllMedia must succeed before ffmpegDecode or runLoop reads a file. runLoop wires a
 * VideoReader, a fixed play-forward TState and a CharGen into a PlaybackLoop. It then runs the
 * loop's passes on a TThreadComponent while this thread runs its event loop, and counts requested,
 * presented and late frames only inside the timed window. Each run gives one Figures, and spread
 * sums up a set of runs.
 */
#pragma once

// The pieces the playback benchmarks share: the media they play (made with ffmpeg on the first
// run), the composition drawn over it, the safe-area guide and the editor's loop run on a
// playback thread while this thread paints the preview.

#include "app/CharGenMirror.h"
#include "app/PlaybackLoop.h"
#include "app/State.h"
#include "app/ThreadComponent.h"
#include "app/VideoSources.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace PlaybackBench {

// Both the length of every made file and the frame count ffmpegDecode assumes, so changing it
// changes both.
inline constexpr int kMediaSeconds = 10;

struct Case
{
    const char* codec; // "h264" or "prores"
    int width;
    int height;
    int rate;
    QString file;
};

// Adds user and system time; with RUSAGE_CHILDREN it covers only children that were waited for,
// which is why callers wait for ffmpeg to finish first.
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // Seconds and microseconds are summed apart, so the microsecond sum may pass 1e6; 600000 +
    // 700000 µs still adds 1.3 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An existing file is kept as it is, whatever settings it was made with.
inline bool makeMedia(const Case& c)
{
    if (QFileInfo::exists(c.file))
        return true;
    const QString source = QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                               .arg(c.width)
                               .arg(c.height)
                               .arg(c.rate)
                               .arg(kMediaSeconds);
    QStringList args{"-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i", source, "-threads", "3"};
    // H.264 gets a key frame every two seconds (50 fps gives -g 100); any other codec gets ProRes
    // profile 0 in 10-bit 4:2:2.
    if (QLatin1String(c.codec) == QLatin1String("h264"))
        args << "-c:v"
             << "libx264"
             << "-preset"
             << "veryfast"
             << "-pix_fmt"
             << "yuv420p"
             << "-g" << QString::number(c.rate * 2);
    else
        args << "-c:v"
             << "prores_ks"
             << "-profile:v"
             << "0"
             << "-pix_fmt"
             << "yuv422p10le";
    // ffmpeg writes to a side name ("h264_1080p25.mp4" gives "h264_1080p25.mp4.partmp4") that is
    // renamed only on success, so a killed run never leaves a file the exists check would accept.
    const QString partial = c.file + QStringLiteral(".part") + QFileInfo(c.file).suffix();
    // The container is named with -f from the final name's extension, not the partial's.
    args << "-f" << (c.file.endsWith(".mov") ? "mov" : "mp4") << partial;
    std::printf("making %s ...\n", qPrintable(c.file));
    std::fflush(stdout);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // Waits with no time limit; a failed start or a nonzero exit returns false and leaves the
    // partial behind.
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        return false;
    return QFile::rename(partial, c.file);
}

// ffmpegDecode fills only fps and cpuMsPerFrame; dropped and late stay 0 there.
struct Figures
{
    double fps = 0;
    double cpuMsPerFrame = 0;
    int dropped = 0;
    int late = 0;
};

// ffmpeg decoding the whole file to nothing, on as many threads as it likes.
// Makes every case's file that is not there yet; false (said on stderr) when ffmpeg could not.
inline bool makeAllMedia(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        if (!makeMedia(c)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(c.file));
            return false;
        }
    }
    return true;
}

// The preview the loops hand their frames to, shown at 960 x 540 with the editor's settings.
inline void showPreview(VideoPreview& preview)
{
    preview.resize(960, 540);
    VideoSources::SetPreviewProperties(preview);
    preview.enableOutput(false, true);
    preview.show();
}

// Times one complete ffmpeg decode; on failure it returns all-zero Figures.
inline Figures ffmpegDecode(const Case& c)
{
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer wall;
    wall.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-nostdin", "-i", c.file, "-f", "null", "-"});
    Figures f;
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        return f;
    // The frame count is assumed rather than counted: 50 fps × 10 s = 500 frames, so 2 s of wall
    // time gives 250 fps.
    const double frames = double(c.rate * kMediaSeconds);
    f.fps = frames / (double(wall.nsecsElapsed()) / 1e9);
    f.cpuMsPerFrame = (cpuSeconds(RUSAGE_CHILDREN) - cpu0) * 1000.0 / frames;
    return f;
}

// The composition: a lower third (a box and a headline), a crawl and a clock.
inline QString compositionXML()
{
    // The store only builds the XML; item positions are in 1920 x 1080 coordinates.
    TGDICGRenderer store;
    store.AddToQueue(std::make_shared<TItemGCRectangle>(0, 860, 1920, 150, 0x603010, 0x301808, 0.85,
                                                        TItemGC::Ignore, false,
                                                        QStringLiteral("LowerThird")));
    store.AddToQueue(std::make_shared<TItemGCText>(
        QStringLiteral("Marovane: the evening news, live from the studio"), 48, 120, 880, 1600, 70,
        0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"), true, false, true,
        QStringLiteral("Headline")));
    auto crawl = std::make_shared<TItemGCScroll>(
        QStringLiteral("Markets close higher | Weather: sun across the region | Traffic is light "
                       "on every road into the city | Sport: the derby ends in a draw"),
        TItemGC::sHorizontal, 32, 0, 1020, 1920, 50, 0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"),
        false, false, QStringLiteral("Crawl"));
    crawl->SetSpeed(3.0);
    store.AddToQueue(crawl);
    store.AddToQueue(std::make_shared<TItemGCSpecialText>(
        TItemGC::hhmmss, 40, 1640, 60, 220, 60, 0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"), true,
        false, QStringLiteral("Clock")));
    return store.GenerateXMLChargen(true, false);
}

// Draws two outlines inset by 5% and 10% of each side. For 1920 x 1080 the insets are 96/54 and
// 192/108 pixels, and the pen is 1920/500 + 2 = 5 pixels wide.
inline std::shared_ptr<IVideoFrame> safeAreaGuide(int width, int height)
{
    auto guide = IVideoFrame::create(VideoProps::ofSize(width, height));
    QImage view = guide->image();
    QPainter painter(&view);
    painter.setPen(QPen(Qt::white, width / 500 + 2));
    painter.drawRect(view.rect().adjusted(width / 20, height / 20, -width / 20, -height / 20));
    painter.drawRect(view.rect().adjusted(width / 10, height / 10, -width / 10, -height / 10));
    return guide;
}

// This thread paints the preview meanwhile, as the editor's UI thread does.
inline void runEventLoop(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Without a guide, one is drawn at the case's size.
inline Figures runLoop(const Case& c, const QString& composition, VideoPreview& preview,
                       double seconds, std::shared_ptr<IVideoFrame> guide = {})
{
    auto reader = std::make_shared<VideoReader>();
    reader->open(c.file);
    // The same state is returned on every call: forward play from 0 to the file's duration at
    // speed 1.0.
    auto state = std::make_shared<TState>(eST_PlayFwd, 0.0, reader->duration(), 1.0, c.file, true);
    PlaybackLoop loop([state] { return state; });
    auto charGen = std::make_shared<CharGen>();
    CharGenMirror::LoadXMLInChargen(charGen.get(), composition, c.width, c.height);
    loop.setReader(reader);
    loop.setCharGen(charGen);
    loop.setPreview(&preview);
    loop.updateVideoProps(
        [&](VideoProps& props) { props = VideoProps::ofSize(c.width, c.height, c.rate); });
    loop.setSafeAreaFrame(guide ? std::move(guide) : safeAreaGuide(c.width, c.height));
    loop.setUseSafeArea(true);

    // The observer and the directly connected slot run in whichever thread emits, while this
    // thread reads the counters, so they are atomic.
    std::atomic<int> requests{0}, shown{0}, late{0};
    std::atomic<bool> counting{false};
    std::atomic<qint64> lastShownNs{-1};
    QElapsedTimer clock;
    clock.start();
    // At 25 fps the period is 40,000,000 ns, and a gap over 60 ms counts as late.
    const qint64 periodNs = 1'000'000'000 / c.rate;
    loop.setRequestObserver([&](double, const QString&) {
        if (counting)
            ++requests;
    });
    QObject::connect(
        &loop, &PlaybackLoop::framePresented, &loop,
        [&] {
            const qint64 now = clock.nsecsElapsed();
            // The time is swapped in even before counting starts, so the first counted frame is
            // measured against the last warm-up frame.
            const qint64 last = lastShownNs.exchange(now);
            if (!counting)
                return;
            ++shown;
            if (last >= 0 && now - last > periodNs * 3 / 2)
                ++late;
        },
        Qt::DirectConnection);

    TThreadComponent thread;
    thread.SetOnExecute([&loop] { loop.runPass(); });
    thread.SetEnabled(true);
    // One second to settle (decoder threads, the first key frame, the generator's layers).
    runEventLoop(1000);
    counting = true;
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    runEventLoop(qint64(seconds * 1000));
    counting = false;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    // Passes stop before the preview is detached; the preview outlives this loop, which is
    // destroyed on return.
    thread.SetEnabled(false);
    loop.setPreview(nullptr);

    Figures f;
    // Dropped is requests minus shown, floored at 0: 300 requested and 290 shown gives 10. CPU
    // covers every thread of the process, spread over requested frames, and is 0 when none were
    // requested.
    f.fps = shown / elapsed;
    f.dropped = std::max(0, requests - shown);
    f.late = late;
    f.cpuMsPerFrame = requests > 0 ? cpu * 1000.0 / requests : 0.0;
    return f;
}

struct Spread
{
    double median, low, high;
};

// Needs at least one value. With an even count the median is the upper middle: {1,2,3,4} gives 3.
inline Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

} // namespace PlaybackBench
