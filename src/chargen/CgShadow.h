#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

// Drop shadows: the shape of a premultiplied picture, in one colour, blurred and offset.
// Pure functions; thread-safe.
namespace CgShadow {

// Blurs an 8-bit alpha picture in place: three box passes each way, which together approach a
// Gaussian of about radius / 2 standard deviation. radius 0 leaves it as it is.
void blurAlpha(QImage& alpha8, int radius);

// The margin a blur of the radius adds on each side.
int blurMargin(int radius);

// Lays the shadow of `body` (offset by `offset`, blurred by `radius`, in `color`, whose alpha is
// the shadow's strength) under it. *origin receives where the result's top-left corner lies
// relative to the body's.
QImage withShadow(const QImage& body, const QColor& color, int radius, QPoint offset,
                  QPoint* origin);

} // namespace CgShadow
