/*
 * Makes drop shadows. withShadow() copies the body's alpha into an 8-bit mask padded by
 * blurMargin() on each side. It blurs the mask in place with blurAlpha(): three rounds of
 * horizontal and vertical box passes. The blurred mask is tinted with the shadow colour, and the
 * body is painted on top. The result covers both shapes, and *origin reports where its corner lies
 * relative to the body.
 */
#include "chargen/CgShadow.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

// One box pass along a run of n values spaced `step` apart.
void boxPass(uchar* data, int n, int step, int r, std::vector<int>& line)
{
    // The run is copied first because results are written back into the same bytes the window
    // still reads.
    line.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        line[size_t(i)] = data[i * step];
    const int width = 2 * r + 1;
    int sum = 0;
    // Values beyond the ends count as 0 (the picture has a margin of transparent pixels).
    for (int i = 0; i <= r && i < n; ++i)
        sum += line[size_t(i)];
    for (int i = 0; i < n; ++i) {
        // The rounded mean of the window: with r = 1, the values 0, 255, 0 give a centre of (255 +
        // 1) / 3 = 85.
        data[i * step] = uchar((sum + width / 2) / width);
        const int add = i + r + 1;
        const int sub = i - r;
        if (add < n)
            sum += line[size_t(add)];
        if (sub >= 0)
            sum -= line[size_t(sub)];
    }
}

} // namespace

int CgShadow::blurMargin(int radius)
{
    // Each of the three passes spreads alpha by r pixels, so the margin is 3r: radius 5 gives r =
    // 3 and a margin of 9.
    return radius <= 0 ? 0 : 3 * ((radius + 1) / 2);
}

void CgShadow::blurAlpha(QImage& alpha8, int radius)
{
    if (radius <= 0 || alpha8.isNull())
        return;
    const int r = (radius + 1) / 2;
    const int w = alpha8.width();
    const int h = alpha8.height();
    const int stride = int(alpha8.bytesPerLine());
    uchar* bits = alpha8.bits();
    std::vector<int> line;
    // Three box passes approximate a Gaussian blur; rows and columns are both blurred in each
    // pass.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxPass(bits + qsizetype(y) * stride, w, 1, r, line);
        for (int x = 0; x < w; ++x)
            boxPass(bits + x, h, stride, r, line);
    }
}

QImage CgShadow::withShadow(const QImage& body, const QColor& color, int radius, QPoint offset,
                            QPoint* origin)
{
    const int margin = blurMargin(radius);
    // The shadow's mask, with room for the blur around it.
    QImage mask(body.width() + 2 * margin, body.height() + 2 * margin, QImage::Format_Alpha8);
    mask.fill(0);
    // The mask takes its alpha from a premultiplied copy; the same copy is drawn over the shadow
    // later.
    const QImage bodyPm = body.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < body.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(bodyPm.constScanLine(y));
        uchar* dst = mask.scanLine(y + margin) + margin;
        for (int x = 0; x < body.width(); ++x)
            dst[x] = uchar(qAlpha(src[x]));
    }
    blurAlpha(mask, radius);

    // The shadow in its colour: colour premultiplied by mask x strength.
    const QPoint shadowAt = offset - QPoint(margin, margin);
    const QRect bodyRect(QPoint(0, 0), body.size());
    const QRect shadowRect(shadowAt, mask.size());
    // The output spans body and shadow together; its top-left may be negative, and pixels are
    // placed relative to it.
    const QRect all = bodyRect.united(shadowRect);
    QImage out(all.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const int strength = color.alpha();
    const int red = color.red(), green = color.green(), blue = color.blue();
    const QPoint at = shadowAt - all.topLeft();
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* src = mask.constScanLine(y);
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y + at.y())) + at.x();
        for (int x = 0; x < mask.width(); ++x) {
            // The mask is scaled by the colour's alpha with rounding; zero results are left
            // transparent.
            const int a = (src[x] * strength + 127) / 255;
            if (a)
                dst[x] = qRgba((red * a + 127) / 255, (green * a + 127) / 255,
                               (blue * a + 127) / 255, a);
        }
    }
    QPainter painter(&out);
    // Drawn last, the body covers the shadow where they overlap.
    painter.drawImage(-all.topLeft(), bodyPm);
    painter.end();
    *origin = all.topLeft();
    return out;
}
