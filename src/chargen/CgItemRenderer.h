#pragma once

#include "chargen/CgItemData.h"
#include "chargen/CgLayer.h"

#include <QFont>
#include <QSize>
#include <QString>

// Draws one item into its layer: boxes (colour, gradients, rounded corners, outline), texts
// (font, size, colour, line breaks, wrapping), pictures (own size or stretched), the background
// colour and the drop shadow. A missing font falls back to the default sans-serif font, a
// missing picture or a layer beyond the size limits draws nothing and the layer says why. Pure
// functions of the item's properties; safe on any thread (QPainter on QImage), the caller
// serialises calls for one item.
namespace CgItemRenderer {

CgLayer render(const CgItemData& item);

// The box render() gives a plain or special text (a clock as it reads now), from the text's layout
// alone: nothing is drawn. An empty size for any other kind.
QSize textSize(const CgItemData& item);

// "Arial Bold Italic" → family "Arial", bold, italic; size in pixels.
QFont fontFor(const QString& fontText, int pixelSize);

// A picture file; tries the path with "\" as the folder separator too. Null when unreadable,
// and *why (when given) then says why.
QImage loadPicture(const QString& path, QString* why = nullptr);

// An integer attribute written as a whole or decimal number ("10", "1.0", "-3"); 0 when none.
int intValue(const QString& text);
// A decimal attribute; the fallback when it is no finite number.
double doubleValue(const QString& text, double fallback = 0.0);

// The box the document gives ("cg-props" width and height, pixels); a dimension that is absent
// or not positive is 0 (not given).
QSize givenSize(const CgItemData& item);

// Layers larger than this are not drawn: a mistaken size must not exhaust the memory.
constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = qint64(8192) * 4096;
// Whether a picture of the size stays within kMaxSide and kMaxPixels (an empty one does).
bool withinLimits(QSize size);
// Why an item beyond those limits is not drawn.
QString tooLargeText();

} // namespace CgItemRenderer
