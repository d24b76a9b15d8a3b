#pragma once

// PNG files for the tests of picture reading: pictures of each kind Qt writes, and files taken
// apart into their chunks and put together again, sound or damaged on purpose.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPair>
#include <QtEndian>
#include <array>

namespace PngFiles {

using Chunk = QPair<QByteArray, QByteArray>; // type, data

inline quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ uchar(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The file as Qt's writer makes it.
inline QByteArray encode(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return bytes;
}

inline QList<Chunk> chunks(const QByteArray& file)
{
    QList<Chunk> out;
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const quint32 length = qFromBigEndian<quint32>(file.constData() + at);
        out.append({file.mid(at + 4, 4), file.mid(at + 8, length)});
        at += 12 + length;
    }
    return out;
}

// `damageCrcOf`: the index of a chunk whose checksum is written wrong (-1: none).
inline QByteArray assemble(const QList<Chunk>& parts, int damageCrcOf = -1)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray body = parts[i].first + parts[i].second;
        out += bigEndian(quint32(parts[i].second.size())) + body +
               bigEndian(crc32(body) ^ (i == damageCrcOf ? 1u : 0u));
    }
    return out;
}

// The image data of a file (its IDAT chunks together: one zlib stream).
inline QByteArray imageData(const QList<Chunk>& parts)
{
    QByteArray out;
    for (const Chunk& c : parts)
        if (c.first == "IDAT")
            out += c.second;
    return out;
}

// The file with its image data replaced by `data` in one chunk.
inline QByteArray withImageData(const QList<Chunk>& parts, const QByteArray& data)
{
    QList<Chunk> out;
    bool placed = false;
    for (const Chunk& c : parts) {
        if (c.first != "IDAT") {
            out.append(c);
        } else if (!placed) {
            out.append({"IDAT", data});
            placed = true;
        }
    }
    return assemble(out);
}

// A zlib stream of `raw` (qCompress puts the length in front of it).
inline QByteArray zlibStream(const QByteArray& raw)
{
    return qCompress(raw).mid(4);
}

// The rows (each with its filter byte) of an 8-bit RGBA file of `width` x `height`.
inline QByteArray rows(const QList<Chunk>& parts, int width, int height)
{
    const qsizetype size = qsizetype(height) * (1 + 4 * qsizetype(width));
    return qUncompress(bigEndian(quint32(size)) + imageData(parts));
}

// A picture with every alpha value and varied colours, `width` x `height`, straight ARGB32.
inline QImage translucent(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba((x * 7 + seed * 31) & 0xFF, (y * 13 + seed) & 0xFF,
                                 (x * y + seed * 5) & 0xFF, (x + y * width + seed) & 0xFF));
    return image;
}

// An opaque picture (Qt writes it as RGB without alpha).
inline QImage opaque(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb((x * 3 + seed) & 0xFF, (y * 5 + seed * 7) & 0xFF, seed & 0xFF));
    return image;
}

// What Qt's reader gives for a file, premultiplied: null when it cannot read it.
inline QImage readByQt(const QByteArray& file)
{
    const QImage image = QImage::fromData(file, "PNG");
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace PngFiles
