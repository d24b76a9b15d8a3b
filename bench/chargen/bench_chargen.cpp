// Milliseconds per 1920 x 1080 frame of a lower-third composition (two boxes, one with a
// gradient, a headline with a shadow, a picture, the selector hidden), drawn by our character
// generator on one core; and, when ffmpeg is installed, the same overlay drawn by its drawbox,
// drawtext and overlay filters on the same frames with one filter thread. The logo goes to ffmpeg
// once, not looped: its overlay filter repeats the last picture of an ended input, so every frame
// gets the logo as ours does, while a looped input would decode the PNG again for every frame
// (about half of ffmpeg's time), work our generator does once when it loads.
//
// Usage: bench_chargen [frames] [output picture] [rounds]   (default 500 frames, 3 rounds; the
// output picture is written only when a path is given)

#include "chargen/CharGen.h"
#include "common/LowerThirdPictures.h"
#include "platform/Codec1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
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
const char* kHeadline = "Marovane News: lower third at 1080p";

QString document(const QString& logoPath)
{
    const QStringList items{
        "<cg-item id='Back'>",
        "<graphics type='rect' round-corners='0.0' outline='0.0' "
        "color='1A3A6E(230)-0A1A3A(200)' outline-color='1A3A6E(0)'/>",
        "<cg-props pos-x='100' pos-y='820' width='1720' height='160' show='yes' "
        "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
        "interlace='auto' pause='no' edges-smooth='0'>",
        "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
        "<group-indent left='0' right='0' top='0' bottom='0'/>",
        "</cg-props><effects>",
        "<shadow enabled='no'/> ",
        "</effects>",
        "</cg-item>",
        "<cg-item id='Tag'>",
        "<graphics type='rect' round-corners='0.0' outline='0.0' color='E0A000(255)' "
        "outline-color='E0A000(0)'/>",
        "<cg-props pos-x='100' pos-y='770' width='500' height='50' show='yes' "
        "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
        "interlace='auto' pause='no' edges-smooth='0'>",
        "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
        "<group-indent left='0' right='0' top='0' bottom='0'/>",
        "</cg-props><effects>",
        "<shadow enabled='no'/> ",
        "</effects>",
        "</cg-item>",
        "<cg-item id='Headline'>",
        QStringLiteral("\t<text type='text' font='Arial Bold' font-size='64' outline='0'  "
                       "outline-color='#000000(255)' color='FFFFFF(255)'  word-break='yes'>%1"
                       "</text>")
            .arg(kHeadline),
        "<cg-props pos-x='140' pos-y='860'  show='yes' move-type='accel-both' alpha='255' "
        "bg-color='Black(0)' pixel-ar='0' play-mode='loop' interlace='auto' pause='no' "
        "edges-smooth='0'>",
        "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
        "<group-indent left='0' right='0' top='0' bottom='0'/>",
        "</cg-props><effects>",
        "<shadow enabled='yes' blur='6' alpha='200' color='Black' offset-x='4' offset-y='4'/> ",
        "</effects>",
        "</cg-item>",
        "<cg-item id='Logo'>",
        QStringLiteral("<img path='%1' in='0.0' out='0.0'/>").arg(logoPath),
        "<cg-props pos-x='1600' pos-y='840' width='200' height='120' show='yes' "
        "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
        "interlace='fit' scale='exact-fit' pause='no' edges-smooth='0'>",
        "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
        "<group-indent left='0' right='0' top='0' bottom='0'/>",
        "</cg-props>",
        "</cg-item>",
        "<cg-item id='seletor_editor_gc_pellandor'>",
        "<graphics type='rect' round-corners='0' outline='1.0' color='black(125)' "
        "outline-color='white(255)'/>",
        "<cg-props pos-x='0' pos-y='0' width='0' height='0'  show='no' move-type='accel-both' "
        "alpha='125' bg-color='Black(0)' pixel-ar='0' play-mode='loop' interlace='auto' "
        "pause='no' edges-smooth='0'>",
        "</cg-props> </cg-item>"};
    QString text = "<chargen>\r\n<video-props interlace='auto' extra-buffer='1' width='1920' "
                   "height='1080'/>\r\n<cg-items>\r\n";
    for (const QString& line : items)
        text += line + "\r\n\r\n";
    return text + "</cg-items>\r\n</chargen>\r\n";
}

struct Figures
{
    double median = 0;
    double mean = 0;
    double p95 = 0;
};

Figures summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.median = ms[ms.size() / 2];
    f.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    double sum = 0;
    for (double v : ms)
        sum += v;
    f.mean = sum / double(ms.size());
    return f;
}

// Wall time of one ffmpeg run in milliseconds; -1 when it failed.
double runFfmpeg(const QString& ffmpeg, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(ffmpeg, args);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::printf("ffmpeg failed: %s\n", process.readAll().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 500;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    pinToOneCore();

    QTemporaryDir dir;
    const QString logoPath = dir.filePath("logo.png");
    logoPicture().save(logoPath);
    const QString docPath = dir.filePath("zoltgc.xml");
    {
        QFile file(docPath);
        file.open(QIODevice::WriteOnly);
        file.write(Codec1252::encode(document(logoPath)));
    }
    const QImage background = backgroundPicture();

    CharGen cg;
    cg.loadFile(docPath);
    std::printf("headline box: %s x %s px\n",
                qPrintable(cg.itemProperty("Headline", "cg-props::width")),
                qPrintable(cg.itemProperty("Headline", "cg-props::height")));

    // A few frames that vary, as a video would; each processed frame is a new frame.
    std::vector<std::shared_ptr<IVideoFrame>> inputs;
    for (int i = 0; i < 4; ++i) {
        auto frame = IVideoFrame::fromImage(background);
        frame->image().setPixel(i, 0, qRgb(i, i, i));
        inputs.push_back(frame);
    }
    // Warm-up: the first frame draws the layers into their caches.
    QElapsedTimer first;
    first.start();
    auto out = cg.processFrame(inputs[0]);
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    out->saveToFile(dir.filePath("out.png"));
    if (argc > 2)
        out->saveToFile(QString::fromLocal8Bit(argv[2]));

    std::vector<double> drawMs;
    for (int i = 0; i < frames; ++i) {
        QImage picture = inputs[size_t(i) % inputs.size()]->image();
        QElapsedTimer timer;
        timer.start();
        cg.drawOnto(picture);
        drawMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const Figures draw = summarise(drawMs);
    std::printf("first frame (layers drawn): %.3f ms\n", firstMs);
    std::printf(
        "drawing only (in place),    %d frames: median %.3f ms, mean %.3f ms, p95 %.3f ms\n",
        frames, draw.median, draw.mean, draw.p95);

    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        std::printf("ffmpeg not found: no comparison\n");
    const QString raw = dir.filePath("background.bgra");
    {
        QFile file(raw);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(background.constBits()), background.sizeInBytes());
    }
    const QString font = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
    const QStringList input{"-v",
                            "error",
                            "-threads",
                            "1",
                            "-filter_threads",
                            "1",
                            "-filter_complex_threads",
                            "1",
                            "-stream_loop",
                            "-1",
                            "-f",
                            "rawvideo",
                            "-pix_fmt",
                            "bgra",
                            "-s",
                            "1920x1080",
                            "-framerate",
                            "25",
                            "-i",
                            raw};
    const QStringList output{"-frames:v", QString::number(frames), "-f", "null", "-"};
    const QString chain =
        QStringLiteral("[0:v]drawbox=x=100:y=820:w=1720:h=160:color=0x1A3A6E@0.9:t=fill,"
                       "drawbox=x=100:y=770:w=500:h=50:color=0xE0A000@1.0:t=fill,"
                       "drawtext=fontfile=%1:text='%2':fontsize=64:fontcolor=white:x=140:y=860:"
                       "shadowx=4:shadowy=4:shadowcolor=black@0.78[b];"
                       "[1:v]format=bgra[l];[b][l]overlay=x=1600:y=840:format=rgb,format=bgra[out]")
            .arg(font, QString::fromLatin1(kHeadline).replace(":", "\\:"));

    // Ours and the filter chain take turns, so that both see the same load of the shared machine:
    // both are timed per frame from the first frame on (the chain as the difference of a run with
    // it and one that only reads and passes the same frames, which takes out ffmpeg's start-up).
    std::vector<double> oursMedian, chainMs, ratios;
    for (int round = 1; round <= rounds; ++round) {
        std::vector<double> processMs;
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer timer;
            timer.start();
            auto drawn = cg.processFrame(inputs[size_t(i) % inputs.size()]);
            processMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const Figures process = summarise(processMs);
        oursMedian.push_back(process.median);
        std::printf("round %d: processFrame (copy + draw), %d frames: median %.3f ms, mean %.3f "
                    "ms, p95 %.3f ms",
                    round, frames, process.median, process.mean, process.p95);
        if (ffmpeg.isEmpty()) {
            std::printf("\n");
            continue;
        }
        const double baseline =
            runFfmpeg(ffmpeg, input + QStringList{"-vf", "format=bgra"} + output);
        const double filtered = runFfmpeg(
            ffmpeg, input + QStringList{"-i", logoPath, "-filter_complex", chain, "-map", "[out]"} +
                        output);
        if (baseline < 0 || filtered < 0) {
            std::printf("\n");
            continue;
        }
        const double perFrame = (filtered - baseline) / frames;
        chainMs.push_back(perFrame);
        ratios.push_back(perFrame / process.median);
        std::printf("; ffmpeg reading and passing %.3f ms/frame, with the chain %.3f ms/frame, "
                    "the chain alone %.3f ms/frame; ratio %.1fx\n",
                    baseline / frames, filtered / frames, perFrame, perFrame / process.median);
    }
    const auto show = [](const char* what, std::vector<double> values, const char* unit) {
        if (values.empty())
            return;
        std::sort(values.begin(), values.end());
        std::printf("%-40s median %.3f%s (%.3f .. %.3f)\n", what, values[values.size() / 2], unit,
                    values.front(), values.back());
    };
    show("processFrame median per round:", oursMedian, " ms");
    show("ffmpeg chain alone:", chainMs, " ms");
    show("ratio ffmpeg chain / our processFrame:", ratios, "x");
    std::sort(chainMs.begin(), chainMs.end());
    std::printf("ratio ffmpeg chain / our drawing: %.1fx\n",
                chainMs.empty() ? 0.0 : chainMs[chainMs.size() / 2] / draw.median);
    return 0;
}
