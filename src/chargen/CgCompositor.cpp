#include "chargen/CgCompositor.h"

#include "video/PixelLoops.h"

#include <QPainter>
#include <QRegion>

namespace {

// Straight-alpha pixels that are not opaque are premultiplied before drawing and turned back
// after; opaque pixels (all of a video picture) are the same in both forms and stay untouched.
bool premultiplyRect(QImage& image, const QRect& rect)
{
    bool any = false;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Rows of opaque video are told apart in one vectorised pass.
        if (PixelLoops::allOpaque(reinterpret_cast<const uchar*>(line + rect.left()), rect.width()))
            continue;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) != 255) {
                line[x] = qPremultiply(p);
                any = true;
            }
        }
    }
    return any;
}

void unpremultiplyRect(QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) != 255)
                line[x] = qUnpremultiply(p);
        }
    }
}

} // namespace

void CgCompositor::draw(QImage& target, const std::vector<Placed>& layers)
{
    if (layers.empty() || target.isNull())
        return;
    const QImage::Format original = target.format();
    const bool straight = original == QImage::Format_ARGB32;
    if (!straight && original != QImage::Format_ARGB32_Premultiplied &&
        original != QImage::Format_RGB32) {
        QImage converted = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        draw(converted, layers);
        target = converted.convertToFormat(original);
        return;
    }

    // Paint on a premultiplied view of the same pixels (no copy).
    QImage view(target.bits(), target.width(), target.height(), target.bytesPerLine(),
                original == QImage::Format_RGB32 ? QImage::Format_RGB32
                                                 : QImage::Format_ARGB32_Premultiplied);
    QRegion straightArea;
    if (straight) {
        QRegion covered;
        for (const Placed& placed : layers)
            covered += QRect(placed.position + placed.layer->origin, placed.layer->image.size());
        covered &= view.rect();
        for (const QRect& rect : covered)
            if (premultiplyRect(view, rect))
                straightArea += rect;
    }
    {
        QPainter painter(&view);
        for (const Placed& placed : layers) {
            painter.setOpacity(placed.opacity);
            painter.drawImage(placed.position + placed.layer->origin, placed.layer->image);
        }
    }
    for (const QRect& rect : straightArea)
        unpremultiplyRect(view, rect);
}
