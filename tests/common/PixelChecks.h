#pragma once

// Checks of a picture's colours at given points, each channel within a tolerance (0..255), for
// pictures that went through lossy encoding (JPEG thumbnails).

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace PixelChecks {

// The points whose colour is not within the tolerance of the expected one, described with the
// colour found ("x,y #rrggbb"); "" when every point has it.
inline QString notNear(const QImage& picture, const QList<QPoint>& points, QRgb expected,
                       int iTolerance = 24)
{
    QStringList wrong;
    for (const QPoint p : points) {
        const QRgb got = picture.pixel(p);
        if (qAbs(qRed(got) - qRed(expected)) > iTolerance ||
            qAbs(qGreen(got) - qGreen(expected)) > iTolerance ||
            qAbs(qBlue(got) - qBlue(expected)) > iTolerance)
            wrong << QStringLiteral("%1,%2 #%3")
                         .arg(p.x())
                         .arg(p.y())
                         .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
    return wrong.join(QStringLiteral("; "));
}

} // namespace PixelChecks
