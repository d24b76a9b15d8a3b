#include "app/untAuxiliarSafeArea.h"

#include "app/EditorCommand.h"
#include "app/PlaybackLoop.h"

#include <QPainter>

SafeAreaGeometry SafeAreaGeometry::of(int iWidth, int iHeight)
{
    SafeAreaGeometry g;
    const int w = iWidth;
    const int h = iHeight;
    g.penWidth = w < 1280 ? 2 : (w <= 1920 ? 4 : 5);
    const int q = w / 20;
    const int r = h / 20;
    g.outer = QRect(q, r, q * 18, r * 18);
    g.inner = QRect(w / 10, h / 10, q * 16, r * 16);
    g.ticks = {QLine(w / 2, 0, w / 2, h / 10), QLine(w / 2, h - h / 10, w / 2, h),
               QLine(0, h / 2, w / 10, h / 2), QLine(w - w / 10, h / 2, w, h / 2)};
    return g;
}

std::shared_ptr<IVideoFrame> DrawSafeArea(const QColor& oColor, const IVideoFrame& oFrame)
{
    const std::shared_ptr<IVideoFrame> pWork = oFrame.clone(IVideoFrame::CloneDrawing);
    EditorCommand::swallow("Drawing the safe-area guide", [&] {
        const SafeAreaGeometry g = SafeAreaGeometry::of(pWork->width(), pWork->height());
        // The painter works on the frame's own pixels.
        QImage pixels = pWork->image();
        QPainter painter(&pixels);
        QColor penColor = oColor.toRgb();
        penColor.setAlpha(255);
        // Flat ends: a tick stops at its end point; the rectangles' corners are mitred.
        painter.setPen(QPen(penColor, g.penWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        // The rectangles and lines lie on the integer coordinates themselves (not on the pixel
        // grid's centres), so a pen of width p covers p pixels around each line.
        for (const QRect& rect : {g.outer, g.inner})
            painter.drawRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
        for (const QLine& line : g.ticks)
            painter.drawLine(QLineF(line));
    });
    return pWork->clone(IVideoFrame::CloneDetached);
}

SafeAreaFrame::SafeAreaFrame(PlaybackLoop& loop) : m_loop(loop) {}

void SafeAreaFrame::setColor(const QColor& oColor)
{
    QMutexLocker lock(&m_colorLock);
    m_oColor = oColor;
}

QColor SafeAreaFrame::color() const
{
    QMutexLocker lock(&m_colorLock);
    return m_oColor;
}

bool SafeAreaFrame::RebuildSafeAreaFrame()
{
    QMutexLocker lock(&m_rebuildLock);
    const int iWidth = m_loop.videoWidth();
    const int iHeight = m_loop.videoHeight();
    const std::shared_ptr<IVideoFrame> pBase = m_loop.transpFrame();
    if (!pBase || iWidth == 0 || iHeight == 0)
        return false;
    // Scaling and drawing each give a frame of their own: the base is never written to.
    const std::shared_ptr<IVideoFrame> pScaled = pBase->scaled(iWidth, iHeight);
    if (!pScaled)
        return false;
    m_loop.setSafeAreaFrame(DrawSafeArea(color(), *pScaled));
    return true;
}
