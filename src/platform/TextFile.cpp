/*
 * Turns file bytes into text and back. decode picks the encoding from a byte-order mark, then from
 * a UTF-8 validity scan, and otherwise falls back to Windows-1252; encode given that result writes
 * the same mark and encoding again. read wraps decode around a whole-file read. splitLines and
 * joinCrLf turn text into lines and back with CR LF endings. The writers encode lines in
 * Windows-1252 and pass the bytes to SafeFile, so a failed save leaves the old file as it was.
 */
#include "platform/TextFile.h"

#include "platform/Codec1252.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace TextFile {

namespace {

// True when the bytes hold a character beyond ASCII and are valid UTF-8 throughout: no cut,
// overlong or surrogate sequence and nothing beyond U+10FFFF (RFC 3629). Text in Windows-1252
// seldom is: its accented letters stand alone, where UTF-8 wants a lead byte followed by
// continuation bytes, so the scan of such a file ends at its first accent.
bool isUtf8BeyondAscii(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    bool beyond = false;
    while (p < end) {
        // ASCII eight bytes at a time.
        if (end - p >= 8) {
            // The eight bytes are copied rather than read through a cast, so p need not be
            // aligned. A word with no high bit set holds only ASCII whatever the byte order.
            quint64 word = 0;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // An all-ASCII input never reaches here and returns false. It is then decoded as
        // Windows-1252, which maps ASCII to the same characters.
        beyond = true;
        qsizetype n = 0;         // continuation bytes that follow
        unsigned char lo = 0x80; // the range of the first of them
        unsigned char hi = 0xBF;
        // Leads 0x80 to 0xC1 and 0xF5 and above fall to the final else. 0x80 to 0xBF are stray
        // continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and the rest lie
        // beyond U+10FFFF. For example, "é" as C3 A9 gives n = 1 and passes, while Windows-1252
        // "és" (E9 73) fails at 73.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong below
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong below
            else if (c == 0xF4)
                hi = 0x8F; // beyond U+10FFFF
        } else {
            return false;
        }
        // end - p <= n catches a sequence cut off by the end: a lead with n = 2 needs three bytes
        // left. Only the first continuation byte gets the narrowed lo..hi, so E0 80 80 (an
        // overlong U+0000) fails here. The later bytes need only the 10xxxxxx form.
        if (end - p <= n || p[1] < lo || p[1] > hi)
            return false;
        for (qsizetype i = 2; i <= n; ++i) {
            if (!continuation(p[i]))
                return false;
        }
        p += n + 1;
    }
    return beyond;
}

} // namespace

// The marks are tested before the scan, so marked text never depends on it. Empty bytes carry no
// mark and fail the scan, which gives Ansi and empty text.
QString decode(const QByteArray& bytes, Encoding* pEncoding)
{
    Encoding enc = Encoding::Ansi;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        enc = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        enc = Encoding::Utf16LeBom;
        QStringDecoder dec(QStringDecoder::Utf16LE);
        text = dec(QByteArrayView(bytes).sliced(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        enc = Encoding::Utf16BeBom;
        QStringDecoder dec(QStringDecoder::Utf16BE);
        text = dec(QByteArrayView(bytes).sliced(2));
    } else if (isUtf8BeyondAscii(bytes)) {
        enc = Encoding::Utf8;
        text = QString::fromUtf8(bytes);
    } else {
        text = Codec1252::decode(bytes);
    }
    if (pEncoding)
        *pEncoding = enc;
    return text;
}

// Ansi leaves the switch to share the final return with any value not listed.
QByteArray encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // The braces scope each encoder to its own case, since a later case label may not jump past an
    // initialized declaration.
    case Encoding::Utf16LeBom: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc(text));
    }
    case Encoding::Utf16BeBom: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc(text));
    }
    case Encoding::Ansi:
        break;
    }
    return Codec1252::encode(text);
}

// When the file cannot be opened, the result is empty text, Ansi and *pOk false. A read error
// after opening still decodes what readAll returned.
QString read(const QString& sPath, bool* pOk, Encoding* pEncoding)
{
    QFile f(sPath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (pOk)
            *pOk = false;
        if (pEncoding)
            *pEncoding = Encoding::Ansi;
        return QString();
    }
    const QByteArray bytes = f.readAll();
    if (pOk)
        *pOk = f.error() == QFileDevice::NoError;
    return decode(bytes, pEncoding);
}

// Example: "a\r\nb\rc\n" gives "a", "b", "c", and "a\n\nb" gives "a", "", "b". Empty text gives an
// empty list.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // A CR directly followed by LF makes one break; LF then CR makes two.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString joinCrLf(const QStringList& lines)
{
    // Each line is reserved with two more characters for its CR LF, so the appends never
    // reallocate. An empty list gives an empty string, and so an empty file.
    qsizetype total = 0;
    for (const QString& l : lines)
        total += l.size() + 2;
    QString out;
    out.reserve(total);
    for (const QString& l : lines) {
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

bool writeAtomically(const QString& sPath, const QByteArray& bytes)
{
    return SafeFile::writeFile(sPath, bytes);
}

bool writeLines(const QString& sPath, const QStringList& lines)
{
    return writeAtomically(sPath, Codec1252::encode(joinCrLf(lines)));
}

bool writeLinesIfChanged(const QString& sPath, const QStringList& lines)
{
    // The comparison is made on the exact bytes to be written, so a file in another encoding or
    // with other line endings is rewritten. The size check skips reading a file whose length
    // already differs. A file that cannot be opened is written.
    const QByteArray bytes = Codec1252::encode(joinCrLf(lines));
    QFile current(sPath);
    if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly) &&
        current.readAll() == bytes)
        return true;
    return writeAtomically(sPath, bytes);
}

} // namespace TextFile
