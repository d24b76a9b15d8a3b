#pragma once

#include "chargen/CgItemData.h"
#include "chargen/CgLayer.h"

#include <QFont>
#include <QString>

// Draws one item into its layer: boxes (colour, gradients, rounded corners, outline), texts
// (font, size, colour, line breaks, wrapping), pictures (own size or stretched), the background
// colour and the drop shadow. A missing font falls back to the default sans-serif font, a
// missing picture draws nothing. Pure functions of the item's properties; safe on any thread
// (QPainter on QImage), the caller serialises calls for one item.
namespace CgItemRenderer {

CgLayer render(const CgItemData& item);

// "Arial Bold Italic" → family "Arial", bold, italic; size in pixels.
QFont fontFor(const QString& fontText, int pixelSize);

// A picture file; tries the path with "\" as the folder separator too. Null when unreadable.
QImage loadPicture(const QString& path);

// An integer attribute written as a whole or decimal number ("10", "1.0", "-3"); 0 when none.
int intValue(const QString& text);

} // namespace CgItemRenderer
