#include "shared/untUtilitario.h"

#include "platform/Clock.h"
#include "shared/SharedLog.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

void Delay(int iMilliseconds)
{
    const quint32 start = Clock::tickCount();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (static_cast<qint64>(static_cast<quint32>(Clock::tickCount() - start)) <
             static_cast<qint64>(iMilliseconds));
}

// ---------------------------------------------------------------------------------------------
// Image-size probe

namespace {

quint16 littleEndianWord(const QByteArray& bytes, int at)
{
    return quint16(quint8(bytes[at]) | (quint16(quint8(bytes[at + 1])) << 8));
}

bool openForReading(QFile& file, const QString& sFileName)
{
    if (sFileName.isEmpty())
        return false;
    file.setFileName(sFileName);
    return file.open(QIODevice::ReadOnly);
}

// Runs one format's reader on the opened file: the size starts as 0 by 0, a file that cannot be
// opened or that ends early (EReadError) leaves it so, and the reader writes it only when found.
template <typename Reader>
void probe(const QString& sFileName, quint16& wWidth, quint16& wHeight, Reader read)
{
    wWidth = 0;
    wHeight = 0;
    QFile file;
    if (!openForReading(file, sFileName))
        return;
    try {
        read(file, wWidth, wHeight);
    } catch (const EReadError&) {
        // A file cut short: its size is unknown (0 x 0).
        qCWarning(lcShared).noquote() << swallowedText("Reading a picture's size");
    }
}

} // namespace

quint16 ReadBigEndianWord(QIODevice& oStream)
{
    char bytes[2];
    if (oStream.read(bytes, 2) != 2)
        throw EReadError();
    return quint16((quint16(quint8(bytes[0])) << 8) | quint8(bytes[1]));
}

void GetPNGSize(const QString& sFileName, quint16& wWidth, quint16& wHeight)
{
    probe(sFileName, wWidth, wHeight, [](QFile& file, quint16& wWidth, quint16& wHeight) {
        if (file.read(8) != QByteArray("\x89PNG\r\n\x1A\n", 8))
            return;
        // The low halves of the IHDR chunk's 32-bit width (offset 16) and height (offset 20).
        if (!file.seek(18))
            return;
        const quint16 width = ReadBigEndianWord(file);
        if (!file.seek(22))
            return;
        const quint16 height = ReadBigEndianWord(file);
        wWidth = width;
        wHeight = height;
    });
}

void GetJPEGSize(const QString& sFileName, quint16& wWidth, quint16& wHeight)
{
    probe(sFileName, wWidth, wHeight, [](QFile& file, quint16& wWidth, quint16& wHeight) {
        if (file.read(2) != QByteArray("\xFF\xD8", 2))
            return;
        char c = 0;
        bool got = file.getChar(&c);
        while (got && quint8(c) == 0xFF) {
            got = file.getChar(&c); // the marker code
            if (!got)
                break;
            const quint8 marker = quint8(c);
            if (marker == 0xFF)
                continue; // a fill byte: the next byte is the marker code
            if (marker == 0xC0 || marker == 0xC1) {
                // Baseline or extended sequential frame header: length, precision, height, width.
                if (file.read(3).size() != 3)
                    return;
                const quint16 height = ReadBigEndianWord(file);
                const quint16 width = ReadBigEndianWord(file);
                wWidth = width;
                wHeight = height;
                return;
            }
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                c = char(0xFF); // a marker without a segment
                continue;
            }
            const quint16 length = ReadBigEndianWord(file);
            if (length < 2)
                return; // a length that does not even cover itself
            if (!file.seek(file.pos() + length - 2))
                return;
            got = file.getChar(&c); // the FF of the next marker
        }
    });
}

void GetGIFSize(const QString& sFileName, quint16& wWidth, quint16& wHeight)
{
    probe(sFileName, wWidth, wHeight, [](QFile& file, quint16& wWidth, quint16& wHeight) {
        const QByteArray header = file.read(13);
        if (header.size() < 13 || !header.startsWith("GIF"))
            return;
        const quint8 flags = quint8(header[10]);
        qint64 pos = 13;
        if (flags & 0x80)
            pos += 3 * (qint64(1) << ((flags & 0x07) + 1)); // the global colour table
        if (!file.seek(pos))
            return;
        // The blocks in file order. Extensions (21, a label, then data sub-blocks, each led by
        // its length, up to a length of 0) are skipped whole, so that no byte of their data is
        // taken for the image separator. Every step moves forward: a file that ends early, a
        // trailer (3B) or any other byte stops the search with 0 by 0.
        char c = 0;
        while (file.getChar(&c)) {
            const quint8 introducer = quint8(c);
            if (introducer == 0x2C) {
                // The image descriptor: left, top, width, height, flags, then the first byte
                // of the image data.
                const QByteArray descriptor = file.read(10);
                if (descriptor.size() < 10)
                    return;
                wWidth = littleEndianWord(descriptor, 4);
                wHeight = littleEndianWord(descriptor, 6);
                return;
            }
            if (introducer != 0x21 || !file.getChar(&c)) // c: the extension's label
                return;
            for (;;) {
                if (!file.getChar(&c))
                    return;
                const quint8 length = quint8(c);
                if (length == 0)
                    break;
                const qint64 next = file.pos() + length;
                if (next > file.size() || !file.seek(next))
                    return;
            }
        }
    });
}

void GetTGASize(const QString& sFileName, quint16& wWidth, quint16& wHeight)
{
    probe(sFileName, wWidth, wHeight, [](QFile& file, quint16& wWidth, quint16& wHeight) {
        const QByteArray header = file.read(18);
        if (header.size() < 18)
            return;
        if (header[0] == 0 && header[1] == 0 && header[2] == 2) {
            wWidth = littleEndianWord(header, 12);
            wHeight = littleEndianWord(header, 14);
        }
    });
}

void GetImageSize(const QString& sFileName, quint16& wWidth, quint16& wHeight)
{
    wWidth = 0;
    wHeight = 0;
    try {
        const QString name = sFileName.mid(sFileName.lastIndexOf(QLatin1Char('/')) + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot).toUpper();
        if (extension == QLatin1String(".PNG")) {
            GetPNGSize(sFileName, wWidth, wHeight);
        } else if (extension == QLatin1String(".JPG") || extension == QLatin1String(".JPEG")) {
            GetJPEGSize(sFileName, wWidth, wHeight);
        } else if (extension == QLatin1String(".GIF")) {
            GetGIFSize(sFileName, wWidth, wHeight);
        } else if (extension == QLatin1String(".TGA")) {
            GetTGASize(sFileName, wWidth, wHeight);
        } else {
            // A Windows bitmap: its header gives the size; any other file is refused.
            QFile file;
            if (!openForReading(file, sFileName))
                return;
            QImageReader reader(&file, QByteArrayLiteral("bmp"));
            reader.setAutoDetectImageFormat(false);
            if (!reader.canRead())
                return;
            const QSize size = reader.size();
            if (!size.isValid())
                return;
            wWidth = quint16(size.width());
            wHeight = quint16(size.height());
        }
    } catch (...) {
        qCWarning(lcShared).noquote() << swallowedText("Reading a picture's size");
        wWidth = 0;
        wHeight = 0;
    }
}
