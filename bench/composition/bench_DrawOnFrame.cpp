// Milliseconds per 1920 x 1080 frame of the lower third of the generator's benchmark (a box with
// a vertical gradient, a tag box, a bold headline, a picture), drawn by the composition store's
// own renderer (DrawOnFrame, normal and economy mode, and normal mode with the headline
// see-through at alpha 128) and by our character generator (processFrame) on the same
// composition, interleaved frame by frame on one core.
// The generator draws the headline's shadow, which the store's renderer does not draw.
//
// Usage: bench_DrawOnFrame [frames] [output folder for the two pictures]   (default 300)

#include "chargen/CharGen.h"
#include "common/LowerThirdPictures.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Codec1252.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using LowerThird::backgroundPicture;
using LowerThird::kHeight;
using LowerThird::kWidth;
using LowerThird::logoPicture;
using LowerThird::pinToOneCore;

// The lower third as store items, the headline at that alpha. Colours are 0xBBGGRR.
void fillStore(TGDICGRenderer& store, const QString& logoPath, double dHeadlineAlfa = 1.0)
{
    // The back box is given at 100,820, 1720 by 160. Alphas are fractions of 255, so 230 / 255.0
    // is about 0.902. Under the 0xBBGGRR rule, 0x6E3A1A is red 26, green 58 and blue 110.
    auto back = std::make_shared<TItemGCRectangle>(100, 820, 1720, 160, 0x6E3A1A, 0x3A1A0A,
                                                   230 / 255.0, TItemGC::Vertical, false, "Back");
    // The back's second alpha is set after construction: 200 / 255.0 is about 0.784.
    back->SetAlfaEnd(200 / 255.0);
    store.AddToQueue(back);
    // Both colours of the tag are 0x00A0E0, which is red 224, green 160 and blue 0, so it has no
    // gradient to draw.
    store.AddToQueue(std::make_shared<TItemGCRectangle>(100, 770, 500, 50, 0x00A0E0, 0x00A0E0, 1.0,
                                                        TItemGC::Ignore, false, "Tag"));
    // The headline's alpha comes from the caller. It is 1.0 for the normal store and 128 / 255.0,
    // about 0.502, for the see-through one. 0xFFFFFF is white in either byte order.
    store.AddToQueue(std::make_shared<TItemGCText>("Marovane News: lower third at 1080p", 64, 140,
                                                   860, 1600, 80, 0xFFFFFF, dHeadlineAlfa, "Arial",
                                                   true, false, true, "Headline"));
    // The logo is read from logoPath, so main saves the picture there before it calls fillStore.
    store.AddToQueue(std::make_shared<TItemGCFile>(1600, 840, 200, 120, logoPath, 1.0, "Logo"));
}

// The per-frame times of one path: the median and the 10th and 90th percentiles, in milliseconds.
struct Figures
{
    double median = 0;
    double p10 = 0;
    double p90 = 0;
};

// Takes the vector by value and sorts that copy. With 300 frames the indices are 150 for the
// median, 30 for p10 and 270 for p90. An empty vector must not reach it, and main's minimum of 10
// frames ensures that.
Figures summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.median = ms[ms.size() / 2];
    f.p10 = ms[ms.size() / 10];
    f.p90 = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    return f;
}

// Reads the first field of /proc/loadavg, the one-minute load average. It gives -1 when the file
// cannot be opened.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

// The wall-clock time of one call of work, from nanoseconds converted to milliseconds.
template <typename F> double timeMs(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is built, because the platform is chosen when it is constructed.
    // With it no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Anything placed under XDG_DATA_HOME goes into the temporary folder, which QTemporaryDir
    // removes when main returns.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    // A count below 10, or text atoi cannot read (which gives 0), becomes 10. So "5" still runs 10
    // frames.
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    const QString outFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Pinned before any timing, so that every path measured runs on the same core.
    pinToOneCore();
    std::printf("load average at start: %.2f\n", loadAverage());

    const QString logoPath = home.filePath("logo.png");
    logoPicture().save(logoPath);
    TGDICGRenderer store;
    fillStore(store, logoPath);
    // A second store, because the headline alpha is fixed when fillStore builds the items.
    TGDICGRenderer seeThroughStore;
    fillStore(seeThroughStore, logoPath, 128 / 255.0);

    // The generator reads a file wrapping the store's own XML in chargen and cg-items elements,
    // with the frame size in video-props. Both paths therefore draw the same composition. If the
    // file cannot be written, main exits with 1.
    const QString docPath = home.filePath("zoltgc.xml");
    {
        QFile file(docPath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QString document =
            QStringLiteral("<chargen>\r\n<video-props interlace='auto' extra-buffer='1' "
                           "width='%1' height='%2'/>\r\n<cg-items>\r\n")
                .arg(kWidth)
                .arg(kHeight) +
            store.GenerateXMLChargen(true, false) + QStringLiteral("</cg-items>\r\n</chargen>\r\n");
        file.write(Codec1252::encode(document));
    }
    CharGen cg;
    cg.loadFile(docPath);

    // A few frames that vary, as a video would.
    const QImage background = backgroundPicture();
    // Input i has pixel (i, 0) set to grey i, for i from 0 to 3, so consecutive inputs differ.
    std::vector<std::shared_ptr<IVideoFrame>> inputs;
    for (int i = 0; i < 4; ++i) {
        auto frame = IVideoFrame::fromImage(background);
        frame->image().setPixel(i, 0, qRgb(i, i, i));
        inputs.push_back(frame);
    }

    // Warm-up: fonts, glyph and picture caches, the generator's layers.
    VideoFramePtr ours, economy, seeThrough, theirs;
    // The first calls are timed on their own, because they include the warm-up. They pass true as
    // DrawOnFrame's third argument, while the timed loop passes false.
    const double firstOurs = timeMs([&] { ours = store.DrawOnFrame(inputs[0], false, true); });
    const double firstTheirs = timeMs([&] { theirs = cg.processFrame(inputs[0]); });
    economy = store.DrawOnFrame(inputs[1], true, false);
    seeThrough = seeThroughStore.DrawOnFrame(inputs[2], false, true);
    // A store path that gives back null, or its own input frame, counts as not drawn. For the
    // generator only null is checked.
    if (!ours || ours == inputs[0] || !economy || economy == inputs[1] || !seeThrough ||
        seeThrough == inputs[2] || !theirs) {
        std::printf("a path did not draw\n");
        return 1;
    }
    // The pictures are written only when a folder was given as the second argument.
    if (!outFolder.isEmpty()) {
        ours->saveToFile(outFolder + QStringLiteral("/draw-on-frame.png"));
        economy->saveToFile(outFolder + QStringLiteral("/draw-on-frame-economy.png"));
        seeThrough->saveToFile(outFolder + QStringLiteral("/draw-on-frame-see-through.png"));
        theirs->saveToFile(outFolder + QStringLiteral("/chargen.png"));
    }

    std::vector<double> normalMs, economyMs, seeThroughMs, chargenMs;
    // Each frame runs all four paths in turn, so a change in machine load during the run falls on
    // all of them alike.
    for (int i = 0; i < frames; ++i) {
        // The inputs are cycled: frame i uses inputs[i % 4].
        const auto& in = inputs[size_t(i) % inputs.size()];
        normalMs.push_back(timeMs([&] { ours = store.DrawOnFrame(in, false, false); }));
        economyMs.push_back(timeMs([&] { economy = store.DrawOnFrame(in, true, false); }));
        seeThroughMs.push_back(
            timeMs([&] { seeThrough = seeThroughStore.DrawOnFrame(in, false, false); }));
        chargenMs.push_back(timeMs([&] { theirs = cg.processFrame(in); }));
    }
    const Figures normal = summarise(normalMs), cheap = summarise(economyMs),
                  translucent = summarise(seeThroughMs), generator = summarise(chargenMs);
    std::printf("first frame: DrawOnFrame %.3f ms, processFrame %.3f ms\n", firstOurs, firstTheirs);
    std::printf("%d frames each, interleaved; median [p10 .. p90] ms\n", frames);
    // The ratio is median over median. For example, 6 ms against 3 ms prints 2.00x.
    std::printf("DrawOnFrame normal:   %.3f [%.3f .. %.3f]  %.2fx the generator\n", normal.median,
                normal.p10, normal.p90, normal.median / generator.median);
    std::printf("DrawOnFrame economy:  %.3f [%.3f .. %.3f]  %.2fx the generator\n", cheap.median,
                cheap.p10, cheap.p90, cheap.median / generator.median);
    // Unlike the lines above it, the see-through line is compared with normal mode, not with the
    // generator.
    std::printf("DrawOnFrame see-through headline: %.3f [%.3f .. %.3f]  %.2fx normal\n",
                translucent.median, translucent.p10, translucent.p90,
                translucent.median / normal.median);
    std::printf("CharGen processFrame: %.3f [%.3f .. %.3f]\n", generator.median, generator.p10,
                generator.p90);
    std::printf("load average at end: %.2f\n", loadAverage());
    return 0;
}
