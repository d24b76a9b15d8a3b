#pragma once

#include "video/IVideoFrame.h"

#include <QColor>
#include <QLine>
#include <QMutex>
#include <QRect>
#include <array>
#include <memory>

class PlaybackLoop;

// Where the safe-area guide goes on a picture of iWidth x iHeight pixels: two rectangles (left,
// top, width, height) and four ticks at the middles of the edges, drawn with a pen of penWidth
// pixels centred on those lines. The sizes come from the twentieth parts, so for a width not
// divisible by 20 the outer rectangle ends short of the right margin. Pure and thread-safe.
struct SafeAreaGeometry
{
    int penWidth = 0;
    QRect outer;
    QRect inner;
    std::array<QLine, 4> ticks; // top, bottom, left, right

    static SafeAreaGeometry of(int iWidth, int iHeight);
};

// A new frame: a copy of oFrame with the guide drawn over it in oColor, fully opaque. The lines
// are painted straight into the copy's pixels, without smoothing. Thread-safe (oFrame is only
// read). A failure while drawing is logged and the copy is returned with what was drawn.
std::shared_ptr<IVideoFrame> DrawSafeArea(const QColor& oColor, const IVideoFrame& oFrame);

// The safe-area frame laid over the preview: the guide drawn on the transparent base frame
// scaled to the video size, kept in the playback loop. Rebuilt for each new video size (on the
// playback thread) and for each new colour (on the UI thread); rebuilds never interleave, and each
// reads the latest size and colour, so the last one to run leaves the frame of the latest values.
// Thread-safe. The loop must outlive this object.
class SafeAreaFrame
{
public:
    explicit SafeAreaFrame(PlaybackLoop& loop);

    // The guide's colour for the following rebuilds (set on the UI thread, read on any).
    void setColor(const QColor& oColor);
    QColor color() const;

    // Builds the frame at the loop's video size in the colour and stores it in the loop. Without
    // a base frame or before the first frame (size 0) nothing is built and the loop keeps what it
    // has. True when a frame was stored. An error from the frame operations goes to the caller.
    bool RebuildSafeAreaFrame();

private:
    PlaybackLoop& m_loop;
    mutable QMutex m_colorLock;
    QColor m_oColor = Qt::white; // guarded by m_colorLock
    QMutex m_rebuildLock;        // one rebuild at a time
};
