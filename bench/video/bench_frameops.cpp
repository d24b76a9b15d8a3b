// Cost of the per-frame operations of the playback path at 1080p: the copy and the overlay of the
// safe-area frame, the preview's hand-over, and the occasional ones (scaling, saving).
#include "video/IVideoFrame.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Prints the mean of runs calls. The first call runs outside the timer.
void measure(const char* name, int runs, const std::function<void()>& operation)
{
    operation(); // warm up
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        operation();
    std::printf("%-52s %8.3f ms\n", name, timer.nsecsElapsed() / 1e6 / runs);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const VideoProps hd = VideoProps::ofSize(1920, 1080, 25.0);

    auto video = IVideoFrame::create(hd);
    video->image().fill(QColor(30, 90, 160));
    // A safe-area-like overlay: transparent with a few opaque lines.
    auto guide = IVideoFrame::create(hd);
    {
        // The painter lives only inside the braces, so painting has ended before any frame is
        // measured.
        QImage view = guide->image();
        QPainter p(&view);
        p.setPen(QPen(Qt::white, 4));
        // The outer rectangle is 90% of the frame: 1920 × 0.9 = 1728, centred with 96-pixel
        // margins. The inner one is 80%: 1536 by 864 at 192,108.
        p.drawRect(96, 54, 1728, 972);
        p.drawRect(192, 108, 1536, 864);
    }
    auto opaque = IVideoFrame::create(hd);
    opaque->image().fill(Qt::red);

    std::printf("1080p BGRA frame operations, mean of repeated runs\n");
    measure("create (cleared)", 50, [&] { IVideoFrame::create(hd); });
    measure("clone", 50, [&] { video->clone(0x311); });
    measure("overlay safe-area guide, alpha 1.0", 50, [&] { video->overlay(*guide, 0, 0, 1.0); });
    measure("overlay opaque frame, alpha 0.5", 20, [&] { video->overlay(*opaque, 0, 0, 0.5); });
    measure("scaled to 1280x720", 10, [&] { video->scaled(1280, 720); });
    QTemporaryDir dir;
    measure("saveToFile JPEG", 5, [&] { video->saveToFile(dir.filePath("shot.jpg")); });

    VideoPreview preview;
    // The widget is shown and pending events are processed before timing, so the first measured
    // frame does not meet an unshown widget.
    preview.resize(960, 540);
    preview.show();
    QCoreApplication::processEvents();
    // The property value is passed as the string "2". It is set to "1" below for the second
    // measurement.
    preview.setPreviewProperty("preview.downscale", "2");
    measure("preview receiveFrame, downscale 2 (960x540 widget)", 50,
            [&] { preview.receiveFrame(video, 0); });
    preview.setPreviewProperty("preview.downscale", "1");
    measure("preview receiveFrame, downscale 1", 50, [&] { preview.receiveFrame(video, 0); });
    // repaint paints at once instead of queueing an update, so the time covers the paint itself.
    measure("preview paint (960x540)", 20, [&] { preview.repaint(); });
    return 0;
}
