// Writes the two pictures that the editor ships beside its executable:
//   checkerboard.png: a neutral grey checkerboard of 1920 x 1080 (squares of 40 pixels), shown
//                     behind an empty composition;
//   back_transp.png:  a fully transparent picture of 1920 x 1080, the base of the safe-area frame.
// Usage: MakeBackgrounds <output folder>
// A picture that cannot be written whole (a full disk, a missing folder) fails the build.
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

// Encodes the picture as PNG and writes it, every write and the flush checked. False, with the
// reason on the standard error, when the file could not be written whole.
static bool savePng(const QImage& picture, const QString& sPath)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        std::fprintf(stderr, "cannot encode %s\n", qPrintable(sPath));
        return false;
    }
    QString error;
    if (!SafeFile::writeFile(sPath, encoded, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    constexpr int kSquare = 40;

    QImage checker(kWidth, kHeight, QImage::Format_RGB32);
    checker.fill(QColor(0x99, 0x99, 0x99));
    {
        QPainter painter(&checker);
        for (int y = 0; y < kHeight; y += kSquare) {
            for (int x = 0; x < kWidth; x += kSquare) {
                if (((x / kSquare) + (y / kSquare)) % 2 == 1)
                    painter.fillRect(x, y, kSquare, kSquare, QColor(0x66, 0x66, 0x66));
            }
        }
    }
    QImage transparent(kWidth, kHeight, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);

    const bool bOk = savePng(checker, dir.filePath(QStringLiteral("checkerboard.png"))) &&
                     savePng(transparent, dir.filePath(QStringLiteral("back_transp.png")));
    return bOk ? 0 : 1;
}
