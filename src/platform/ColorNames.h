#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Colour texts as the original platform reads and writes them. A colour value is $00BBGGRR
// (red in the lowest byte). Thread-safe; no state.
namespace ColorNames {

// The named colours, in the platform's order: clBlack, clMaroon, ..., clMedGray.
const QStringList& names();

// A colour name ("clSilver", any letter case), "$" and hexadecimal digits, "0x" and hexadecimal
// digits, or a decimal number. False when the text is none of these.
bool stringToColor(const QString& sColor, quint32* pColor);

// The colour's name for a named colour, else "$" and eight upper-case hexadecimal digits.
QString colorToString(quint32 iColor);

} // namespace ColorNames
