#include "common/PngFiles.h"
#include "video/PngDecoder.h"

#include <QtTest>

using namespace PngFiles;

Q_DECLARE_METATYPE(QImage)

namespace {

// The colour type written in a file's header (2 RGB, 6 RGBA, 3 palette, 0 grey...).
int colourType(const QByteArray& file)
{
    const QByteArray header = chunks(file).value(0).second;
    return header.size() == 13 ? uchar(header.at(9)) : -1;
}

} // namespace

// The faster PNG decoder: the very pixels Qt's reader gives, premultiplied, for the files it
// takes, one decoder for many pictures; every other file, and every damaged one, left to Qt's
// reader (a null picture).
class TestPngDecoder : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsQt_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("type");
        QTest::newRow("every alpha value") << translucent(256, 40, 1) << 6;
        QTest::newRow("width not a multiple of four") << translucent(37, 9, 2) << 6;
        QTest::newRow("one pixel") << translucent(1, 1, 3) << 6;
        QTest::newRow("opaque, with alpha channel")
            << opaque(64, 16, 4).convertToFormat(QImage::Format_ARGB32) << 6;
        QTest::newRow("opaque, without alpha channel") << opaque(33, 7, 5) << 2;
    }

    void samePixelsAsQt()
    {
        QFETCH(QImage, image);
        QFETCH(int, type);
        const QByteArray file = encode(image);
        QCOMPARE(colourType(file), type); // the fixture is the kind it claims
        QVERIFY(PngDecoder::takes(file));
        PngDecoder decoder;
        const QImage decoded = decoder.decode(file);
        QCOMPARE(decoded.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(decoded, readByQt(file));
    }

    void onePictureAfterAnother()
    {
        // One decoder, many pictures (as a reading thread has): each is its own picture, not
        // mixed with the one before.
        PngDecoder decoder;
        for (int seed = 0; seed < 6; ++seed) {
            const QByteArray file =
                encode(seed % 2 ? translucent(48, 20, seed) : opaque(48, 20, seed));
            QCOMPARE(decoder.decode(file), readByQt(file));
        }
        // A damaged one between them changes nothing for the next.
        const QByteArray sound = encode(translucent(48, 20, 9));
        QByteArray damaged = sound;
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
        QVERIFY(decoder.decode(damaged).isNull());
        QCOMPARE(decoder.decode(sound), readByQt(sound));
    }

    void leftToQt_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("qtReadsIt"); // what the caller then gets from Qt's reader

        const QImage picture = translucent(40, 12, 7);
        const QList<Chunk> parts = chunks(encode(picture));
        const QByteArray raw = rows(parts, 40, 12);
        QVERIFY(raw.size() == 12 * (1 + 40 * 4));
        const QByteArray data = imageData(parts);

        QTest::newRow("palette") << encode(picture.convertToFormat(QImage::Format_Indexed8))
                                 << true;
        QTest::newRow("grey") << encode(picture.convertToFormat(QImage::Format_Grayscale8)) << true;
        QTest::newRow("16 bits") << encode(picture.convertToFormat(QImage::Format_RGBA64)) << true;
        QList<Chunk> keyed = chunks(encode(opaque(8, 8, 1)));
        keyed.insert(1, {"tRNS", QByteArray("\0\x01\0\x02\0\x03", 6)});
        QTest::newRow("transparent colour") << assemble(keyed) << true;
        QTest::newRow("rows missing")
            << withImageData(parts, zlibStream(raw.left(raw.size() / 2))) << false;
        QTest::newRow("image data cut")
            << withImageData(parts, data.left(data.size() / 2)) << false;
        QByteArray flipped = data;
        flipped[flipped.size() - 1] = char(flipped[flipped.size() - 1] ^ 1);
        QTest::newRow("image data checksum") << withImageData(parts, flipped) << false;
        int idat = 0;
        while (parts[idat].first != "IDAT")
            ++idat;
        QTest::newRow("chunk checksum") << assemble(parts, idat) << false;
        QTest::newRow("no end chunk") << assemble(parts.mid(0, parts.size() - 1)) << false;
        QTest::newRow("cut inside a chunk") << encode(picture).chopped(20) << false;
        QTest::newRow("not a PNG") << QByteArray("GIF89a and more") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void leftToQt()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, qtReadsIt);
        PngDecoder decoder;
        QVERIFY(decoder.decode(file).isNull());
        QCOMPARE(!readByQt(file).isNull(), qtReadsIt);
    }
};

QTEST_MAIN(TestPngDecoder)
#include "tst_PngDecoder.moc"
