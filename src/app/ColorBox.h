#pragma once

#include <QColor>
#include <QtGlobal>

class QComboBox;

// A colour box over a QComboBox: one entry per named colour with its swatch, the colour value
// ($00BBGGRR) as the entry's data. Colours outside the list are added as entries of their own.
// UI thread only.
namespace ColorBox {

// Fills the box with the platform's named colours (bExtended adds the four extra colours after
// the sixteen basic ones) and selects white.
void fill(QComboBox* pBox, bool bExtended);

// Selects the colour, adding an entry "$00BBGGRR" when the list lacks it.
void select(QComboBox* pBox, quint32 iColor);

// The selected colour; white when nothing is selected.
quint32 selected(const QComboBox* pBox);

// Conversions between a colour value ($00BBGGRR) and an opaque QColor.
QColor toQColor(quint32 iColor);
quint32 fromQColor(const QColor& color);

} // namespace ColorBox
