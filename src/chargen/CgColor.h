#pragma once

#include <QColor>
#include <QString>

// Colour texts of the generator document. A colour is "RRGGBB(A)", "#RRGGBB(A)" or a colour
// name with an optional alpha ("Black(0)", "white(255)", "Black"); the alpha is 0..255 and is
// 255 when absent. A fill is one colour, or two joined by "-" (horizontal gradient), "/"
// (vertical), "+" (diagonal) or "*" (radial). Pure functions; thread-safe.
struct CgFill
{
    enum class Type
    {
        Solid,
        Horizontal,
        Vertical,
        Diagonal,
        Radial
    };
    Type type = Type::Solid;
    QColor first; // invalid when the text is no colour
    QColor second;

    bool isValid() const { return first.isValid(); }
};

namespace CgColor {

// An invalid QColor when the text is no colour.
QColor parse(const QString& text);

// An invalid fill when the text is no fill.
CgFill parseFill(const QString& text);

} // namespace CgColor
