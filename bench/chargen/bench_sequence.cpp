// Frames per second that a 1080p picture sequence sustains through our character generator, and
// the peak memory it takes. Writes 300 PNG pictures of 1920 x 1080, either a lower third with
// alpha (a box that slides in, a moving badge and a counter over a transparent background) or
// full opaque pictures (a moving gradient under a grid of shapes), plays them as a looped
// sequence item over 1080p frames with processFrame as fast as it goes, then paced at 50 frames
// per second, and counts the frames that had to repeat a picture because it was not read in time.
//
// Beside it, round by round (the machine is shared, so each figure of ours sits next to its
// comparison): the sequence reader alone taking the 300 pictures in order as fast as it goes, and
// the ffmpeg command decoding the same PNGs on 3 threads and on 4, the reader's own number
// (`-threads N -i lower%d.png -f null -`),
// timed as a whole process less a zero-frame run of it (`-frames:v 0`: start-up and probing), so
// that both sides count decoding only. The peak memory is read at the end.
//
// Usage: bench_sequence [frames] [folder] [full] [rounds]   (default 900 frames, lower third,
// 3 rounds; pictures written into a temporary folder unless the folder given already holds them)

#include "chargen/CgPictureFiles.h"
#include "chargen/CgPictureReader.h"
#include "chargen/CharGen.h"
#include "common/BenchTiming.h"
#include "platform/Codec1252.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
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

// Pictures per second of the sequence reader alone: every picture once, in order, at the item's
// size, with the reader's own threads and bound.
double readerFps(const QStringList& files)
{
    QElapsedTimer timer;
    timer.start();
    CgPictureReader reader(files, QSize(kWidth, kHeight), false);
    for (qsizetype i = 0; i < files.size(); ++i) {
        QImage picture;
        if (!reader.take(i, 10000, &picture) || picture.isNull())
            return 0;
    }
    return double(files.size()) / (double(timer.nsecsElapsed()) / 1e9);
}

// Wall time in seconds of the ffmpeg command decoding the pictures on `threads` threads (`frames`:
// how many it may write, -1 every one); -1 when it failed.
double ffmpegSeconds(const QString& folder, int frames, int threads)
{
    QStringList args{"-v",
                     "error",
                     "-nostdin",
                     "-threads",
                     QString::number(threads),
                     "-i",
                     QDir(folder).filePath(QStringLiteral("lower%d.png"))};
    if (frames >= 0)
        args << "-frames:v" << QString::number(frames);
    args << "-f"
         << "null"
         << "-";
    return BenchTiming::ffmpegSeconds(args);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

void show(const char* what, std::vector<double> values, const char* unit)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %.2f%s (%.2f .. %.2f)\n", what, values[values.size() / 2], unit,
                values.front(), values.back());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, atoi(argv[1])) : 900;
    g_bFull = argc > 3 && qstrcmp(argv[3], "full") == 0;
    const int rounds = argc > 4 ? std::max(1, atoi(argv[4])) : 3;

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

    const QStringList files =
        CgPictureFiles::list(QDir(folder).filePath(QStringLiteral("lower*.png")));
    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    std::vector<double> ours, alone;
    std::map<int, std::vector<double>> command, ratios; // by ffmpeg's thread count
    for (int round = 1; round <= rounds; ++round) {
        const Run fast = play(cg, input, frames, 0);
        std::printf("round %d: as fast as it goes, %d frames: %.1f frames/s; per frame median "
                    "%.2f ms, p95 %.2f ms, max %.2f ms; %d frames repeated a picture\n",
                    round, frames, frames / fast.seconds, percentile(fast.ms, 0.5),
                    percentile(fast.ms, 0.95), percentile(fast.ms, 1.0), fast.repeats);
        const double reader = readerFps(files);
        std::printf("round %d: reader alone %.1f pictures/s", round, reader);
        alone.push_back(reader);
        for (int threads : {3, 4}) {
            const double zero = ffmpegSeconds(folder, 0, threads);
            const double whole = ffmpegSeconds(folder, -1, threads);
            const double decoded = zero >= 0 && whole > zero ? files.size() / (whole - zero) : 0;
            std::printf("; ffmpeg on %d threads %.1f pictures/s (whole %.3f s, zero-frame run "
                        "%.3f s)",
                        threads, decoded, whole, zero);
            if (decoded > 0) {
                command[threads].push_back(decoded);
                ratios[threads].push_back(reader / decoded);
            }
        }
        std::printf("\n");
        ours.push_back(frames / fast.seconds);
    }
    show("processFrame as fast as it goes:", ours, " frames/s");
    show("sequence reader alone:", alone, " pictures/s");
    show("ffmpeg decoding the PNGs, 3 threads:", command[3], " pictures/s");
    show("ffmpeg decoding the PNGs, 4 threads:", command[4], " pictures/s");
    show("ratio reader alone / ffmpeg on 3 threads:", ratios[3], "");
    show("ratio reader alone / ffmpeg on 4 threads:", ratios[4], "");
    // The peak memory from here on is that of the sequence playing (writing 5 to clear_refs
    // resets the process's peak): the comparison rounds above held a second reader of their own.
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            std::printf("the peak memory could not be reset: it includes the rounds above\n");
    }
    const Run paced = play(cg, input, frames, 20.0);
    const auto worst = std::max_element(paced.ms.begin(), paced.ms.end()) - paced.ms.begin();
    std::printf("paced: slowest frame is frame %d\n", int(worst));
    const auto over20 =
        std::count_if(paced.ms.begin(), paced.ms.end(), [](double ms) { return ms > 20.0; });
    std::printf("paced at 50 frames/s, %d frames: per frame median %.2f ms, p95 %.2f ms, max "
                "%.2f ms, %d over 20 ms; %d frames repeated a picture\n",
                frames, percentile(paced.ms, 0.5), percentile(paced.ms, 0.95),
                percentile(paced.ms, 1.0), int(over20), paced.repeats);
    std::printf("resident memory before loading %.0f MiB; peak while paced %.0f MiB (VmHWM)\n",
                double(before) / 1024.0, double(residentKiB("VmHWM:")) / 1024.0);
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
