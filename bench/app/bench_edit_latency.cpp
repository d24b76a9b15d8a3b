// The time from a mouse move on the preview to the first frame the preview shows with the item at
// its new place, on the real main window while a 1080p50 file plays behind the composition. The
// item (a red box) is dragged back and forth between two places with real mouse events through
// the application; the playback thread's frames are watched as they reach the preview. Prints
// the median, the spread and the worst of many moves, in milliseconds and in frame periods.
//
// Usage: bench_edit_latency [moves (200)] [media folder]
// The media (10 s of ffmpeg's testsrc2 pattern, H.264, 1920x1080 at 50 frames a second) is made
// on the first run in the media folder (default $TMPDIR/marovane_bench_edit) and kept.
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFramePeriodMs = 20.0; // 50 frames a second

bool makeMedia(const QString& sFile)
{
    if (QFileInfo::exists(sFile))
        return true;
    std::printf("making %s ...\n", qPrintable(sFile));
    std::fflush(stdout);
    const QString sPartial = sFile + QStringLiteral(".part.mp4");
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v",       "error",    "-y",       "-nostdin",
                  "-f",       "lavfi",    "-i",       "testsrc2=size=1920x1080:rate=50:duration=10",
                  "-threads", "2",        "-c:v",     "libx264",
                  "-preset",  "veryfast", "-pix_fmt", "yuv420p",
                  "-g",       "100",      "-f",       "mp4",
                  sPartial});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        return false;
    return QFile::rename(sPartial, sFile);
}

bool waitFor(const std::function<bool()>& condition, int iMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > iMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void sendMouse(QWidget* pTarget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, pTarget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &event);
}

// A red pixel of the drawn box (the selection frame darkens it; the test pattern has no pure
// red of that kind behind it at the two sampled places).
bool isBox(QRgb c)
{
    return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[i];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int iMoves = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const QString sMediaDir = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                       : QDir::tempPath() + QStringLiteral("/marovane_bench_edit");
    QDir().mkpath(sMediaDir);
    const QString sMedia = sMediaDir + QStringLiteral("/testsrc2_1080p50.mp4");
    if (!makeMedia(sMedia)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(sMedia));
        return 1;
    }
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());

    TfrmMarovane window(QStringList{});
    window.resize(1300, 800);
    window.show();
    Ui::TfrmMarovane& form = *window.form();
    const int iFormat = form.comboBoxVidFormat->findText(QStringLiteral("HD1080_50p"));
    form.comboBoxVidFormat->setCurrentIndex(iFormat);
    window.comboBoxVidFormatChange();
    form.checkBoxLoop->setChecked(true);
    window.OpenInReader(sMedia);
    if (!waitFor([&] { return window.VideoWidth() == 1920; }, 30000)) {
        std::fprintf(stderr, "the file did not play\n");
        return 1;
    }
    waitFor([] { return false; }, 1000); // the layout that follows the first frame

    // A red box, 240 x 240, selected; it is dragged between two places 600 pixels apart.
    {
        TGDICGRenderer composition;
        auto pBox =
            std::make_shared<TItemGCRectangle>(300, 420, 240, 240, 0x0000FF, 0x0000FF, 1.0,
                                               TItemGC::Ignore, false, QStringLiteral("Box"));
        pBox->SetVideoFormat(iFormat);
        composition.AddToQueue(pBox);
        const QString sFile = data.path() + QStringLiteral("/composition.xml");
        composition.SalvarComposicao(sFile);
        window.LoadComposition(sFile);
        window.SelectItemByName(QStringLiteral("Box"));
    }
    VideoPreview* pPreview = window.Preview();
    QWidget* pPanel = form.panelPreview;
    const QSize panel = pPanel->size();
    const auto toPanel = [&](QPoint video) {
        return QPoint(video.x() * panel.width() / 1920, video.y() * panel.height() / 1080);
    };
    const QPoint placeA = toPanel(QPoint(420, 540));
    const QPoint placeB = toPanel(QPoint(1020, 540));

    // The watcher on the playback thread: the first shown frame with the box at the new place
    // and no longer at the old one.
    std::atomic<bool> bWaiting{false};
    std::atomic<qint64> iSentNs{0}, iSeenNs{0};
    std::atomic<int> iNewX{0}, iOldX{0};
    const int iSampleY = 540;
    QObject::connect(
        window.Playback(), &PlaybackLoop::framePresented, pPreview,
        [&] {
            if (!bWaiting.load())
                return;
            const QImage shown = pPreview->shownImage();
            if (shown.isNull())
                return;
            const auto at = [&](int x) {
                return shown.pixel(x * shown.width() / 1920, iSampleY * shown.height() / 1080);
            };
            if (isBox(at(iNewX.load())) && !isBox(at(iOldX.load()))) {
                iSeenNs = Clock::now().time_since_epoch().count();
                bWaiting = false;
            }
        },
        Qt::DirectConnection);

    sendMouse(pPreview, QEvent::MouseButtonPress, placeA, Qt::LeftButton, Qt::LeftButton);
    sendMouse(pPreview, QEvent::MouseMove, placeA, Qt::NoButton, Qt::LeftButton); // the grab
    waitFor([] { return false; }, 300);

    std::vector<double> latencies;
    int iMissed = 0;
    for (int i = 0; i < iMoves; ++i) {
        const bool bToB = i % 2 == 0;
        iNewX = bToB ? 1020 : 420;
        iOldX = bToB ? 420 : 1020;
        bWaiting = true;
        iSentNs = Clock::now().time_since_epoch().count();
        sendMouse(pPreview, QEvent::MouseMove, bToB ? placeB : placeA, Qt::NoButton,
                  Qt::LeftButton);
        if (!waitFor([&] { return !bWaiting.load(); }, 2000)) {
            ++iMissed;
            bWaiting = false;
        } else {
            latencies.push_back(double(iSeenNs.load() - iSentNs.load()) / 1e6);
        }
        // A pause of 40 to 100 ms, so that the moves fall on every phase of the frame period.
        waitFor([] { return false; }, 40 + int(QRandomGenerator::global()->bounded(60)));
    }
    sendMouse(pPreview, QEvent::MouseButtonRelease, placeA, Qt::LeftButton, Qt::NoButton);

    if (latencies.empty()) {
        std::fprintf(stderr, "no move was seen\n");
        return 1;
    }
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : "";
    const double median = percentile(latencies, 0.5);
    std::printf("moves %d seen %zu missed %d (preview %dx%d, shown picture %dx%d)\n", iMoves,
                latencies.size(), iMissed, panel.width(), panel.height(),
                pPreview->shownImage().width(), pPreview->shownImage().height());
    std::printf("latency ms: median %.1f  p10 %.1f  p90 %.1f  p99 %.1f  max %.1f\n", median,
                percentile(latencies, 0.1), percentile(latencies, 0.9), percentile(latencies, 0.99),
                percentile(latencies, 1.0));
    std::printf("in frame periods (20 ms): median %.2f  p90 %.2f  max %.2f\n",
                median / kFramePeriodMs, percentile(latencies, 0.9) / kFramePeriodMs,
                percentile(latencies, 1.0) / kFramePeriodMs);
    std::printf("load average: %s\n", load.constData());
    return 0;
}
