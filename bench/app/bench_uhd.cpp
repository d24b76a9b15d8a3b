// Ultra HD in real time: the editor's loop at 3840x2160, 50 frames/s, with the 10 ms rest after
// each pass, and what each stage of a pass costs against the speed of memory.
//
// 1. The stages one by one, against floors measured in the same run and interleaved with them
//    (a memory copy, one read pass over the frame, a plain blend loop that the compiler
//    vectorises): the overlay of a whole frame with varying alpha (1080p and 2160p), the
//    safe-area guide's stage, the preview's hand-over (its 2x2 reduction) and the generator
//    drawing a lower third, a crawl and a clock on a 2160p frame.
// 2. For each file (2160p50 H.264 and ProRes): passes made on this thread as the playback
//    thread makes them (the reader's next frame, the generator, the guide, the hand-over to a
//    shown 960x540 preview, then the paints and the 10 ms rest), each stage timed; then the real
//    loop on its playback thread for the given seconds: frames shown per second, frames dropped
//    and late (as bench_app_playback counts them).
//
// Usage: bench_app_uhd [seconds of the loop (6)] [timed passes per file (150)] [media folder]
// The media are bench_app_playback's (made on the first run in the media folder, default
// $TMPDIR/marovane_bench_playback, and kept).
#include "PlaybackBench.h"
#include "app/VideoSources.h"
#include "app/untAuxiliarSafeArea.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <functional>

using namespace PlaybackBench;

namespace {

// The floors: plain loops at the speed of memory (this file is built with -O3, so the compiler
// vectorises them for the baseline x86-64 instruction set).
void floorCopy(uchar* d, const uchar* s, size_t bytes)
{
    std::memcpy(d, s, bytes);
}

quint64 floorRead(const uchar* s, size_t bytes)
{
    const quint64* p = reinterpret_cast<const quint64*>(s);
    quint64 sum = 0;
    for (size_t i = 0; i < bytes / 8; ++i)
        sum += p[i];
    return sum;
}

// Straight-alpha source over an opaque destination, rounded as the frame's overlay rounds. The
// source's alpha is first spread over the three colour bytes of a block of pixels, so that the
// blend itself is one loop over bytes in 16-bit arithmetic.
void floorBlend(uchar* d, const uchar* s, size_t pixels)
{
    constexpr size_t Block = 64;
    alignas(16) quint32 spread[Block];
    for (size_t i0 = 0; i0 < pixels; i0 += Block) {
        const size_t m = std::min(Block, pixels - i0);
        const quint32* sp = reinterpret_cast<const quint32*>(s) + i0;
        for (size_t i = 0; i < m; ++i) {
            const quint32 a = sp[i] >> 24;
            spread[i] = a | a << 8 | a << 16; // the alpha byte blends with 0: it stays 255
        }
        uchar* __restrict db = d + i0 * 4;
        const uchar* __restrict sb = s + i0 * 4;
        const uchar* __restrict ab = reinterpret_cast<const uchar*>(spread);
        for (size_t j = 0; j < m * 4; ++j) {
            const quint16 x = quint16(sb[j] * ab[j] + db[j] * (255 - ab[j]) + 128);
            db[j] = uchar((x + (x >> 8)) >> 8);
        }
    }
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

struct Spread
{
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

QString ms(const Spread& s)
{
    return QStringLiteral("%1 (%2-%3)")
        .arg(s.median, 0, 'f', 2)
        .arg(s.low, 0, 'f', 2)
        .arg(s.high, 0, 'f', 2);
}

double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Ours and its floor in turn, `runs` times each.
std::pair<Spread, Spread> interleaved(int runs, const std::function<void()>& ours,
                                      const std::function<void()>& floor)
{
    std::vector<double> a, b;
    for (int r = 0; r < runs; ++r) {
        a.push_back(elapsedMs(ours));
        b.push_back(elapsedMs(floor));
    }
    return {spreadOf(a), spreadOf(b)};
}

std::shared_ptr<IVideoFrame> noiseFrame(int width, int height, bool opaque, quint32 seed)
{
    auto frame = IVideoFrame::createUninitialized(VideoProps::ofSize(width, height, 50.0));
    QRandomGenerator random(seed);
    quint32* p = reinterpret_cast<quint32*>(frame->buffer());
    const qsizetype n = qsizetype(width) * height;
    for (qsizetype i = 0; i < n; ++i)
        p[i] = random.generate() | (opaque ? 0xFF000000u : 0u);
    return frame;
}

// The guide's frame as the editor builds it: drawn on a transparent frame of the video size.
std::shared_ptr<IVideoFrame> editorGuide(int width, int height)
{
    return DrawSafeArea(Qt::white, *IVideoFrame::create(VideoProps::ofSize(width, height)));
}

// What the playback loop does for the guide before it hands the frame to the preview: nothing
// any more, the preview lays the guide while it reduces the frame.
std::shared_ptr<IVideoFrame> guideStage(const std::shared_ptr<IVideoFrame>& output,
                                        const std::shared_ptr<const FrameOverlay>&)
{
    return output;
}

void handOver(VideoPreview& preview, std::shared_ptr<IVideoFrame> shown,
              const std::shared_ptr<const FrameOverlay>& guide)
{
    preview.receiveFrame(std::move(shown), guide, 0);
}

// The preview's picture of the frame handed over (made at its first paint or inspection, on the
// UI thread).
void makePicture(VideoPreview& preview)
{
    preview.shownImage();
}

struct Row
{
    QString stage;
    Spread ours;
    QString floorName;
    Spread floor;
};

void printRows(const std::vector<Row>& rows)
{
    std::printf("| Stage | Ours ms | Floor | Floor ms | Ratio |\n|---|---|---|---|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %s | %s | %s | %.1fx |\n", qPrintable(r.stage), qPrintable(ms(r.ours)),
                    qPrintable(r.floorName), qPrintable(ms(r.floor)),
                    r.floor.median > 0 ? r.ours.median / r.floor.median : 0.0);
    std::fflush(stdout);
}

std::vector<Row> stageTable(VideoPreview& preview, const QString& composition, int runs)
{
    std::vector<Row> rows;
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        auto dst = noiseFrame(w, h, true, 1);
        auto src = noiseFrame(w, h, false, 2);
        auto floorDst = dst->clone();
        const auto [ours, floor] = interleaved(
            runs, [&] { dst->overlay(*src, 0, 0, 1.0); },
            [&] { floorBlend(floorDst->buffer(), src->constBuffer(), size_t(w) * size_t(h)); });
        rows.push_back(
            {QStringLiteral("IVideoFrame::overlay, whole frame, varying alpha, %1p").arg(h), ours,
             QStringLiteral("vectorised blend loop"), floor});
    }

    const int w = 3840, h = 2160;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    auto video = noiseFrame(w, h, true, 3);
    auto copy = video->clone();
    volatile quint64 sink = 0;
    const auto readPass = [&] { sink = sink + floorRead(video->constBuffer(), bytes); };

    const auto guide = FrameOverlay::of(editorGuide(w, h));
    {
        // Two frames in turn with different times: each hand-over makes a new picture. The
        // guide's stage is what the hand-over with the guide costs beyond the one without.
        auto other = video->clone();
        other->setTime({1, 0});
        int turn = 0;
        std::vector<double> plain, guided, read;
        for (int r = 0; r < runs; ++r) {
            plain.push_back(elapsedMs([&] {
                handOver(preview, (turn++ % 2) ? other : video, nullptr);
                makePicture(preview);
            }));
            read.push_back(elapsedMs(readPass));
            guided.push_back(elapsedMs([&] {
                auto shown = guideStage((turn++ % 2) ? other : video, guide);
                handOver(preview, shown, guide);
                makePicture(preview);
            }));
        }
        QCoreApplication::processEvents();
        const Spread p = spreadOf(plain), g = spreadOf(guided);
        rows.push_back({QStringLiteral("safe-area guide stage, 2160p (hand-over with the guide "
                                       "less without)"),
                        {g.median - p.median, g.low - p.low, g.high - p.high},
                        QStringLiteral("one read pass"),
                        spreadOf(read)});
        rows.push_back({QStringLiteral("preview hand-over and its picture (2x2 reduce), 2160p"), p,
                        QStringLiteral("one read pass"), spreadOf(read)});
        rows.push_back({QStringLiteral("preview hand-over and its picture with the guide, 2160p"),
                        g, QStringLiteral("one read pass"), spreadOf(read)});
    }
    {
        auto charGen = std::make_shared<CharGen>();
        CharGenMirror::LoadXMLInChargen(charGen.get(), composition, w, h);
        std::vector<double> generator, drawing, copyBlend;
        for (int r = 0; r < runs; ++r) {
            // A frame of its own each time, as the reader hands them out in play.
            auto input = video->clone();
            generator.push_back(elapsedMs([&] { charGen->processFrame(std::move(input)); }));
            QImage image = copy->image();
            drawing.push_back(elapsedMs([&] { charGen->drawOnto(image); }));
            copyBlend.push_back(elapsedMs([&] {
                floorCopy(copy->buffer(), video->constBuffer(), bytes);
                charGen->drawOnto(image);
            }));
        }
        rows.push_back(
            {QStringLiteral("generator processFrame, lower third + crawl + clock, 2160p"),
             spreadOf(generator), QStringLiteral("its drawing alone (in place)"),
             spreadOf(drawing)});
        rows.push_back({QStringLiteral("generator processFrame, 2160p"), spreadOf(generator),
                        QStringLiteral("memory copy + drawing"), spreadOf(copyBlend)});
    }
    {
        const auto [ours, floor] = interleaved(
            runs, [&] { floorCopy(copy->buffer(), video->constBuffer(), bytes); }, readPass);
        rows.push_back({QStringLiteral("memory copy of a 2160p frame"), ours,
                        QStringLiteral("one read pass"), floor});
    }
    return rows;
}

struct PassStages
{
    std::vector<double> reader, generator, guide, handOver, pass, picture;
};

// Passes as the playback thread makes them, each stage timed; the paints and the rest are not.
PassStages timedPasses(const Case& c, const QString& composition, VideoPreview& preview, int passes)
{
    auto reader = std::make_shared<VideoReader>();
    reader->open(c.file);
    auto charGen = std::make_shared<CharGen>();
    CharGenMirror::LoadXMLInChargen(charGen.get(), composition, c.width, c.height);
    const VideoProps props = VideoProps::ofSize(c.width, c.height, c.rate);
    const auto guide = FrameOverlay::of(editorGuide(c.width, c.height));
    PassStages s;
    const int settle = 25;
    for (int i = 0; i < passes + settle; ++i) {
        QElapsedTimer t;
        t.start();
        std::shared_ptr<IVideoFrame> frame = reader->frame(props, -1.0);
        if (!frame)
            break;
        const qint64 t1 = t.nsecsElapsed();
        std::shared_ptr<IVideoFrame> output = charGen->processFrame(std::move(frame));
        const qint64 t2 = t.nsecsElapsed();
        std::shared_ptr<IVideoFrame> shown = guideStage(output, guide);
        const qint64 t3 = t.nsecsElapsed();
        handOver(preview, std::move(shown), guide);
        const qint64 t4 = t.nsecsElapsed();
        const double pictureMs = elapsedMs([&] { makePicture(preview); });
        if (i >= settle) {
            s.reader.push_back(double(t1) / 1e6);
            s.generator.push_back(double(t2 - t1) / 1e6);
            s.guide.push_back(double(t3 - t2) / 1e6);
            s.handOver.push_back(double(t4 - t3) / 1e6);
            s.pass.push_back(double(t4) / 1e6);
            s.picture.push_back(pictureMs);
        }
        output.reset();
        QCoreApplication::processEvents(); // the paints, as the UI thread makes them meanwhile
        QThread::usleep(quint64(std::chrono::microseconds(PlaybackLoop::kRest).count()));
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double seconds = app.arguments().value(1, QStringLiteral("6")).toDouble();
    const int passes = std::max(10, app.arguments().value(2, QStringLiteral("150")).toInt());
    const QString folder =
        app.arguments().value(3, QDir::temp().filePath(QStringLiteral("marovane_bench_playback")));
    QDir().mkpath(folder);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());

    const std::vector<Case> cases = {
        {"h264", 3840, 2160, 50, QDir(folder).filePath(QStringLiteral("h264_2160p50.mp4"))},
        {"prores", 3840, 2160, 50, QDir(folder).filePath(QStringLiteral("prores_2160p50.mov"))}};
    if (!makeAllMedia(cases))
        return 1;

    VideoPreview preview;
    showPreview(preview);
    const QString composition = compositionXML();

    std::printf("load average at the start: %.2f\n\n", loadAverage());
    std::printf("Stages one by one, 30 runs each, ours and its floor in turn; median "
                "(lowest-highest)\n\n");
    printRows(stageTable(preview, composition, 30));

    std::printf("\nThe loop at 2160p50 with the %d ms rest: %d timed passes on this thread, then "
                "%.0f s of the playback thread; median (lowest-highest), ms\n\n",
                int(PlaybackLoop::kRest.count()), passes, seconds);
    std::printf(
        "| File | Reader | Generator | Guide | Hand-over | Whole pass | Preview picture "
        "(UI thread) | Loop fps | Dropped | Late |\n|---|---|---|---|---|---|---|---|---|---|"
        "\n");
    for (const Case& c : cases) {
        const PassStages s = timedPasses(c, composition, preview, passes);
        const Figures loop =
            runLoop(c, composition, preview, seconds, editorGuide(c.width, c.height));
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %.1f | %d | %d |\n",
                    qPrintable(QFileInfo(c.file).fileName()), qPrintable(ms(spreadOf(s.reader))),
                    qPrintable(ms(spreadOf(s.generator))), qPrintable(ms(spreadOf(s.guide))),
                    qPrintable(ms(spreadOf(s.handOver))), qPrintable(ms(spreadOf(s.pass))),
                    qPrintable(ms(spreadOf(s.picture))), loop.fps, loop.dropped, loop.late);
        std::fflush(stdout);
    }
    std::printf("\nload average at the end: %.2f\n", loadAverage());
    return 0;
}
