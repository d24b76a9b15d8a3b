#pragma once

#include <QLocale>
#include <QString>

// Numbers as the system's files write them. Thread-safe; no state.
namespace FloatFormat {

// The general format: at most 15 significant digits, no trailing zeros, the locale's decimal
// separator. Fixed notation when the magnitude is at least 0.00001 and the integer part has at most
// 15 digits, else a mantissa, "E" and the exponent without leading zeros ("5,78703703703704E-6").
QString formatGeneral(double dValue, const QLocale& locale = QLocale());

// Reads a number written with the locale's decimal separator and an optional exponent; blanks
// around it are allowed, group separators are not. *pOk is false when the text is no number.
double parse(const QString& sText, bool* pOk, const QLocale& locale = QLocale());

// Reads a whole decimal integer (optional sign; "$" or "0x" for hexadecimal). *pOk false on
// failure.
qint64 parseInteger(const QString& sText, bool* pOk);

// Round to nearest with halves to the even neighbour. Never undefined: NaN gives 0, and a value
// beyond the 64-bit range (an infinity too) gives the nearest limit (INT64_MIN or INT64_MAX).
qint64 roundEven(double dValue);

// The integer part (truncated toward zero), with the same rules as roundEven for NaN and for
// values beyond the 64-bit range.
qint64 truncate(double dValue);

} // namespace FloatFormat
