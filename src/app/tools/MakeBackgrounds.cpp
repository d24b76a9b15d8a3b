// Writes the two pictures that the editor ships beside its executable:
//   checkerboard.png: a neutral grey checkerboard of 1920 x 1080 (squares of 40 pixels), shown
//                     behind an empty composition;
//   back_transp.png:  a fully transparent picture of 1920 x 1080, the base of the safe-area frame.
// Usage: MakeBackgrounds <output folder>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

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

    const bool bOk = checker.save(dir.filePath(QStringLiteral("checkerboard.png")), "PNG") &&
                     transparent.save(dir.filePath(QStringLiteral("back_transp.png")), "PNG");
    if (!bOk) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
