#include "platform/TextFile.h"

#include "platform/Codec1252.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <optional>

namespace TextFile {

namespace {

// The text when the bytes hold a character beyond ASCII and are valid UTF-8 throughout (no cut,
// overlong or surrogate sequence); nothing otherwise. Text in Windows-1252 seldom is: its
// accented letters stand alone, where UTF-8 wants a lead byte followed by continuation bytes.
std::optional<QString> utf8BeyondAscii(const QByteArray& bytes)
{
    const bool beyond = std::any_of(bytes.cbegin(), bytes.cend(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!beyond)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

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
    } else if (std::optional<QString> utf8 = utf8BeyondAscii(bytes)) {
        enc = Encoding::Utf8;
        text = std::move(*utf8);
    } else {
        text = Codec1252::decode(bytes);
    }
    if (pEncoding)
        *pEncoding = enc;
    return text;
}

QByteArray encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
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

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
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
    const QByteArray bytes = Codec1252::encode(joinCrLf(lines));
    QFile current(sPath);
    if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly) &&
        current.readAll() == bytes)
        return true;
    return writeAtomically(sPath, bytes);
}

} // namespace TextFile
