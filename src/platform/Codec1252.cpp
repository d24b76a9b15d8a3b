/*
 * Converts between QString and single-byte Windows-1252 text, one character per byte in each
 * direction. A 32-entry table covers the bytes 0x80 to 0x9F. decode accepts every byte, while
 * encode turns any character the code page lacks into "?".
 */
#include "platform/Codec1252.h"

#include <array>

namespace Codec1252 {

namespace {

// Unicode of the bytes 0x80 to 0x9F; the others equal their byte value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // Characters in 0x80–0x9F and above 0xFF are looked up in kHigh, and the entry at index i
    // becomes byte 0x80 + i. A lone surrogate finds no entry and becomes "?".
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString decode(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A valid pair is one character outside the code page, so both halves give a single "?",
        // and the output is never longer than the input.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            out.append('?');
            continue;
        }
        out.append(encodeChar(c));
    }
    return out;
}

QString roundTrip(const QString& text)
{
    return decode(encode(text));
}

} // namespace Codec1252
