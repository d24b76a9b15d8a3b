// Frames per second that a 1080p picture sequence sustains through our character generator, and
// the peak memory it takes. Writes 300 PNG pictures of 1920 x 1080, either a lower third with
// alpha (a box that slides in, a moving badge and a counter over a transparent background) or
// full opaque pictures (a moving gradient under a grid of shapes), plays them as a looped
// sequence item over 1080p frames with processFrame as fast as it goes, then paced at 50 frames
// per second, and counts the frames that had to repeat a picture because it was not read in time.
//
// Usage: bench_sequence [frames] [folder] [full]   (default 900 frames, lower third; pictures
// written into a temporary folder unless the folder given already holds them)

#include "chargen/CharGen.h"
#include "platform/Codec1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

const int kWidth = 1920;
const int kHeight = 1080;
const int kPictures = 300;

qint64 residentKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

bool g_bFull = false;

// Picture k; its number is also written into the first pixel's red and green channels.
QImage picture(int k)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double f = double(k) / kPictures;
    if (g_bFull) {
        QLinearGradient sky(0, 0, kWidth * (0.5 + f), kHeight);
        sky.setColorAt(0, QColor::fromHsvF(f, 0.6, 0.5));
        sky.setColorAt(1, QColor::fromHsvF(std::fmod(f + 0.5, 1.0), 0.7, 0.9));
        painter.fillRect(image.rect(), sky);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                painter.setBrush(QColor::fromHsv((x * 17 + y * 31 + k * 3) % 360, 160, 220, 160));
                painter.setPen(Qt::NoPen);
                painter.drawEllipse(QPointF(x * 100 + 50 + 40 * std::sin(f * 6 + y),
                                            y * 92 + 46 + 30 * std::cos(f * 5 + x)),
                                    30 + (x + y + k) % 20, 30);
            }
    }
    const int slide = int(std::min(1.0, f * 4) * 1720) - 1720;
    QLinearGradient gradient(0, 0, kWidth, 0);
    gradient.setColorAt(0, QColor(10, 40, 120, 230));
    gradient.setColorAt(1, QColor(40, 120, 200, 180));
    painter.fillRect(QRect(100 + slide, 820, 1720, 160), gradient);
    painter.setBrush(QColor(230, 60, 40, 220));
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(QPointF(200 + 1500 * f, 200 + 100 * std::sin(f * 12)), 90, 90);
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(72);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(160 + slide, 925), QStringLiteral("Marovane News %1").arg(k));
    painter.end();
    image.setPixel(0, 0, qRgba(k % 256, k / 256, 0, 255));
    return image;
}

void writePictures(const QString& folder)
{
    std::atomic<int> next{1};
    std::vector<std::thread> workers;
    const int threads = std::max(1, std::min(4, QThread::idealThreadCount()));
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&]() {
            for (int k = next++; k <= kPictures; k = next++)
                picture(k).save(QDir(folder).filePath(QStringLiteral("lower%1.png").arg(k)));
        });
    for (std::thread& worker : workers)
        worker.join();
}

QByteArray document(const QString& mask)
{
    QString text =
        QStringLiteral("<chargen>\r\n<video-props interlace='auto' extra-buffer='1' width='1920' "
                       "height='1080'/>\r\n<cg-items>\r\n");
    text += QStringLiteral("<cg-item id='Seq'>\r\n<img path='%1' in='0.0' out='0.0'/>\r\n"
                           "<cg-props pos-x='0' pos-y='0' width='1920' height='1080' show='yes' "
                           "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' "
                           "play-mode='loop' interlace='fit' scale='exact-fit' pause='no' "
                           "edges-smooth='0'>\r\n<indent left='0' right='0' top='0' bottom='0' "
                           "use-for-bg='no'/>\r\n<group-indent left='0' right='0' top='0' "
                           "bottom='0'/>\r\n</cg-props> <rate original='yes' speed='0.1'/>\r\n"
                           "</cg-item>\r\n")
                .arg(mask);
    text += QStringLiteral("</cg-items>\r\n</chargen>\r\n");
    return Codec1252::encode(text);
}

int shownNumber(const std::shared_ptr<IVideoFrame>& frame)
{
    const QRgb p = frame->constImage().pixel(0, 0);
    return qRed(p) + qGreen(p) * 256;
}

struct Run
{
    double seconds = 0;
    int repeats = 0;
    std::vector<double> ms;
};

// Plays frames; pacedMs 0: as fast as it goes.
Run play(CharGen& cg, const std::shared_ptr<IVideoFrame>& input, int frames, double pacedMs)
{
    Run run;
    int previous = -1;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < frames; ++i) {
        if (pacedMs > 0) {
            const qint64 due = qint64(i * pacedMs * 1e6);
            while (total.nsecsElapsed() < due)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        QElapsedTimer timer;
        timer.start();
        const auto out = cg.processFrame(input);
        run.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        const int shown = shownNumber(out);
        if (shown == previous)
            ++run.repeats;
        previous = shown;
    }
    run.seconds = double(total.nsecsElapsed()) / 1e9;
    return run;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(p * double(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 900;
    g_bFull = argc > 3 && qstrcmp(argv[3], "full") == 0;

    QTemporaryDir temporary;
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    if (QDir(folder).entryList({QStringLiteral("lower*.png")}).size() < kPictures) {
        QElapsedTimer writing;
        writing.start();
        QDir().mkpath(folder);
        writePictures(folder);
        std::printf("wrote %d pictures of %dx%d in %.1f s\n", kPictures, kWidth, kHeight,
                    double(writing.elapsed()) / 1000.0);
    }
    qint64 bytes = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("lower*.png")}))
        bytes += info.size();
    std::printf("sequence: %d PNG files, %.1f MiB on disk, %.0f MiB decoded\n", kPictures,
                double(bytes) / 1048576.0, double(kPictures) * kWidth * kHeight * 4 / 1048576.0);

    QImage background(kWidth, kHeight, QImage::Format_ARGB32);
    background.fill(QColor(30, 90, 40));
    const auto input = IVideoFrame::fromImage(background);
    const qint64 before = residentKiB("VmRSS:");

    const QString docPath = QDir(temporary.path()).filePath(QStringLiteral("zoltgc.xml"));
    {
        QFile file(docPath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(document(QDir(folder).filePath(QStringLiteral("lower*.png"))));
    }
    CharGen cg;
    QElapsedTimer loading;
    loading.start();
    cg.loadFile(docPath);
    std::printf("load (folder listed, reading ahead started): %.1f ms\n",
                double(loading.nsecsElapsed()) / 1e6);

    const Run fast = play(cg, input, frames, 0);
    std::printf("as fast as it goes, %d frames: %.1f frames/s; per frame median %.2f ms, p95 "
                "%.2f ms, max %.2f ms; %d frames repeated a picture\n",
                frames, frames / fast.seconds, percentile(fast.ms, 0.5), percentile(fast.ms, 0.95),
                percentile(fast.ms, 1.0), fast.repeats);
    const Run paced = play(cg, input, frames, 20.0);
    const auto worst = std::max_element(paced.ms.begin(), paced.ms.end()) - paced.ms.begin();
    std::printf("paced: slowest frame is frame %d\n", int(worst));
    const auto over20 =
        std::count_if(paced.ms.begin(), paced.ms.end(), [](double ms) { return ms > 20.0; });
    std::printf("paced at 50 frames/s, %d frames: per frame median %.2f ms, p95 %.2f ms, max "
                "%.2f ms, %d over 20 ms; %d frames repeated a picture\n",
                frames, percentile(paced.ms, 0.5), percentile(paced.ms, 0.95),
                percentile(paced.ms, 1.0), int(over20), paced.repeats);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("resident memory before loading %.0f MiB; peak %.0f MiB (VmHWM; getrusage %.0f "
                "MiB)\n",
                double(before) / 1024.0, double(residentKiB("VmHWM:")) / 1024.0,
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}
