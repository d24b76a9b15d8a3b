#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of the system's text files: Windows-1252. Thread-safe; no state.
namespace Codec1252 {

// Each byte becomes one character. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same value.
QString decode(const QByteArray& bytes);

// Each character becomes one byte; a character the code page lacks becomes "?" (a surrogate
// pair, one character, becomes one "?").
QByteArray encode(const QString& text);

// The text as the code page can hold it: encode, then decode.
QString roundTrip(const QString& text);

} // namespace Codec1252
