// A playback loop like the editor's: on a thread of its own, pass after pass, it asks the reader
// for the next frame in the chosen format, copies it and lays a safe-area guide over the copy,
// hands it to the preview with a wait of -1 and sleeps 10 ms. Reports frames shown and dropped
// and how evenly they came, for a 1080p file in each of a few formats.
// Usage: bench_playback [file] [seconds]
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    // Offscreen is set only when QT_QPA_PLATFORM is unset, so the bench can run without a display
    // while a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = app.arguments().value(
        1, QDir::temp().filePath(QStringLiteral("marovane_bench_1080p_gop2s.mp4")));
    const double seconds = app.arguments().value(2, QStringLiteral("4")).toDouble();
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "no file %s (bench_videoreader makes it)\n", qPrintable(file));
        return 1;
    }

    VideoPreview preview;
    preview.resize(960, 540);
    preview.setPreviewProperty("preview.downscale", "2");
    preview.setPreviewProperty("preview.drop_frames", "true");
    preview.show();

    std::printf("file: %s, preview 960x540, downscale 2, drop_frames on\n", qPrintable(file));
    // Each format gets a fresh reader, counters and guide, so no figures or cached frames carry
    // over from the format before.
    for (int format : {11, 17, 9, 29}) {
        VideoReader reader;
        reader.open(file);
        VideoProps props;
        props.format = format;
        std::shared_ptr<IVideoFrame> guide;
        int shown = 0, dropped = 0;
        double worstRead = 0, worstCopy = 0, worstSleep = 0;
        std::vector<double> gaps;
        double rate = 0;
        QElapsedTimer clock;
        // The lambda captures everything by reference; the counters, gaps and rate it writes are
        // read only after wait() returns, once the thread has ended.
        QThread* playback = QThread::create([&] {
            qint64 last = -1;
            clock.start();
            // With the default of 4 seconds the loop runs until 4000 ms have passed since the
            // clock started.
            while (clock.elapsed() < seconds * 1000) {
                QElapsedTimer step;
                step.start();
                auto frame = reader.frame(props, -1);
                worstRead = std::max(worstRead, step.nsecsElapsed() / 1e6);
                if (!frame)
                    break;
                // At end of stream, a request at time 0.0 rewinds the reader so the next -1
                // request continues from the start; the frame it returns is discarded.
                if (frame->time().endOfStream())
                    reader.frame(props, 0.0); // loop
                rate = frame->videoProps().frameRate;
                // The guide is built on the first pass and rebuilt only when the frame width
                // changes, so the drawing cost stays out of most passes.
                if (!guide || guide->width() != frame->width()) {
                    guide = IVideoFrame::create(frame->videoProps());
                    QImage view = guide->image();
                    QPainter p(&view);
                    p.setPen(QPen(Qt::white, 4));
                    // The inset is 96 pixels left and right and 54 top and bottom, which on a
                    // 1920x1080 frame is 5% of each side.
                    p.drawRect(view.rect().adjusted(96, 54, -96, -54));
                }
                // Restarting the step timer keeps the read and the guide drawing out of the copy
                // figure.
                step.start();
                auto copy = frame->clone(0x311);
                copy->overlay(*guide, 0, 0, 1.0);
                worstCopy = std::max(worstCopy, step.nsecsElapsed() / 1e6);
                // Gaps are taken only between two frames the preview accepted, so the first shown
                // frame adds no gap and a drop lengthens the next gap.
                if (preview.receiveFrame(copy, -1)) {
                    ++shown;
                    const qint64 now = clock.nsecsElapsed();
                    if (last >= 0)
                        gaps.push_back((now - last) / 1e6);
                    last = now;
                } else {
                    ++dropped;
                }
                step.start();
                QThread::msleep(10);
                worstSleep = std::max(worstSleep, step.nsecsElapsed() / 1e6);
            }
        });
        playback->start();
        // The main thread keeps handling events in slices of at most 5 ms while the playback
        // thread runs, so the preview's events are handled.
        while (!playback->isFinished())
            app.processEvents(QEventLoop::AllEvents, 5);
        playback->wait();
        delete playback;
        // The period comes from the last frame's rate, for example 25 frames/s gives 40 ms.
        const double period = 1000.0 / rate;
        double worst = 0, sum = 0;
        for (double g : gaps) {
            // The deviation is absolute, so a 30 ms gap against a 40 ms period counts as 10 ms.
            worst = std::max(worst, std::abs(g - period));
            sum += g;
        }
        std::vector<std::pair<double, int>> worstGaps;
        for (int i = 0; i < int(gaps.size()); ++i)
            worstGaps.push_back({gaps[i], i + 1});
        // Sorting through reverse iterators gives descending order, longest first; equal gaps put
        // the later frame first.
        std::sort(worstGaps.rbegin(), worstGaps.rend());
        QString longest;
        for (int i = 0; i < 3 && i < int(worstGaps.size()); ++i)
            longest += QString::asprintf(" %.1f ms before frame %d;", worstGaps[i].first,
                                         worstGaps[i].second);
        std::printf("format %2d (%.3f frames/s): %d shown, %d dropped in %.1f s; mean interval "
                    "%.2f ms (period %.2f), worst deviation %.2f ms\n",
                    format, rate, shown, dropped, seconds, gaps.empty() ? 0 : sum / gaps.size(),
                    period, worst);
        std::printf("  longest intervals:%s\n", qPrintable(longest));
        std::printf(
            "  longest reader request %.1f ms, copy and overlay %.1f ms, 10 ms sleep %.1f ms\n",
            worstRead, worstCopy, worstSleep);
    }
    return 0;
}
