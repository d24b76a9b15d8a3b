/*
 * Checks GetImageSize, which reports an image's width and height from the headers of PNG, JPEG,
 * GIF, TGA or bitmap files, and ReadBigEndianWord. The helpers in the unnamed namespace build test
 * files in memory. Qt encodes real PNG, JPEG and BMP images. JPEG segments, GIF blocks and TGA
 * headers are put together byte by byte, often laced with FF, C0 and 2C bytes that a scanning
 * reader could take for markers. Each row writes its bytes under a temporary folder with a given
 * name, whose extension picks the format, and compares the reported size; unreadable rows expect 0
 * x 0.
 */
#include "common/DataRows.h"
#include "platform/Errors.h"
#include "shared/untUtilitario.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Encodes the image with Qt in the given format, optionally progressive; a failed write stops the
// run through qFatal instead of leaving a row with empty data.
QByteArray encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (progressive)
        writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

// Only the dimensions are checked, so one flat colour is enough.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    return image;
}

// High byte first: word16be(0x1234) gives 12 34.
QByteArray word16be(int v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + QByteArray(1, char(v & 0xFF));
}

// Low byte first, as GIF and TGA store their sizes: word16le(500) gives F4 01.
QByteArray word16le(int v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

// A JPEG segment: FF, the marker, the length (counting itself) and the payload.
QByteArray segment(quint8 marker, const QByteArray& payload)
{
    // A 214-byte payload gets the length 216.
    return QByteArray(1, char(0xFF)) + QByteArray(1, char(marker)) +
           word16be(int(payload.size()) + 2) + payload;
}

// Bytes that a careless reader could take for a frame header ("FF C0") or an image separator.
QByteArray decoys(int n)
{
    // The pattern FF C0 2C repeats, so decoys(6) gives FF C0 2C FF C0 2C.
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(i % 3 == 0 ? char(0xFF) : (i % 3 == 1 ? char(0xC0) : char(0x2C)));
    return b;
}

// A baseline JPEG with EXIF and ICC segments (full of decoy bytes) before its frame header.
QByteArray jpegWithExif(int w, int h)
{
    const QByteArray plain = encoded(picture(w, h), "jpeg");
    // 14 fixed bytes plus 200 decoys give a 214-byte payload.
    const QByteArray exif = segment(0xE1, QByteArray("Exif\0\0MM\0*\0\0\0\x08", 14) + decoys(200));
    const QByteArray icc = segment(0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + decoys(300));
    // The new segments go right after the start marker (the first two bytes), so a reader must
    // skip both by their lengths to reach the frame header.
    return plain.left(2) + exif + icc + plain.mid(2);
}

// The frame header's marker changed from baseline (C0) to extended sequential (C1).
QByteArray jpegExtended(int w, int h)
{
    QByteArray bytes = encoded(picture(w, h), "jpeg");
    // The assert after the change confirms the altered file still decodes to the same size.
    const qsizetype at = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    Q_ASSERT(at > 0);
    bytes[at + 1] = char(0xC1);
    Q_ASSERT(QImage::fromData(bytes).size() == QSize(w, h));
    return bytes;
}

// A graphic control extension: 21 F9, one sub-block of 4 bytes (flags, delay, transparent
// colour), the terminator.
QByteArray graphicControl(int delay = 10)
{
    // The delay is the only variable field; graphicControl(0x2C2C) puts two 2C bytes inside the
    // extension.
    return QByteArray("\x21\xF9\x04\x00", 4) + word16le(delay) + QByteArray("\x00\x00", 2);
}

// An image descriptor of w x h at the origin (no local table) with a tiny image's data.
QByteArray gifImage(int w, int h)
{
    // Separator, left, top, width, height and a zero flags byte make ten descriptor bytes,
    // followed by five fixed bytes of image data.
    QByteArray b(1, char(0x2C));
    b += word16le(0) + word16le(0) + word16le(w) + word16le(h);
    b.append('\0');
    return b + QByteArray("\x02\x02\x44\x01\x00", 5);
}

// A GIF whose logical screen is 500 x 400, with the given blocks (by default a graphic control
// extension) before its first image of w x h.
QByteArray gif(int w, int h, bool globalTable, const QByteArray& blocks = graphicControl())
{
    QByteArray b("GIF89a");
    // The screen size differs from the image's, so a reader that reports the screen fails the
    // rows.
    b += word16le(500) + word16le(400);
    b.append(char(globalTable ? 0xF7 : 0x00)); // 256-entry global colour table
    b.append(2, '\0');                         // background colour, pixel ratio
    // 768 bytes are 256 entries of 3, filled with decoys, so a reader must skip the table by its
    // size instead of scanning for 2C.
    if (globalTable)
        b += decoys(768);
    return b + blocks + gifImage(w, h) + QByteArray(1, char(0x3B)); // the trailer
}

// Data as GIF sub-blocks: chunks of at most 255 bytes, each led by its length, then a 0.
QByteArray subBlocks(const QByteArray& data)
{
    QByteArray b;
    // 400 bytes become a 255 chunk and a 145 chunk, each after its length byte, then the final 0:
    // 403 bytes.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray chunk = data.mid(at, 255);
        b.append(char(chunk.size())).append(chunk);
    }
    return b.append('\0');
}

// An application extension: 21 FF, the 11-byte identifier as one sub-block, then the data.
QByteArray applicationExtension(const QByteArray& identifier, const QByteArray& dataBlocks)
{
    // 0B is the identifier's length, so every identifier passed here has 11 bytes.
    return QByteArray("\x21\xFF\x0B", 3) + identifier + dataBlocks;
}

// XMP as editors write it into a GIF: the packet's raw bytes (read as sub-block lengths by a GIF
// reader), then the 258-byte "magic trailer" that leads any such reading to the terminator.
QByteArray xmpExtension()
{
    QByteArray packet("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description "
                      "xmp:CreatorTool='Editor 3.1, build 7' "
                      "tiff:ImageWidth='660' tiff:ImageLength='666'/></rdf:RDF></x:xmpmeta>"
                      "<?xpacket end='w'?>");
    // The packet holds a 2C byte, so a reader that scans for the image separator stops inside it.
    Q_ASSERT(packet.contains(','));
    QByteArray trailer(1, char(0x01));
    // The trailer is 01, then every value from FF down to 00, then a 0: 258 bytes.
    for (int v = 0xFF; v >= 0; --v)
        trailer.append(char(v));
    trailer.append('\0');
    Q_ASSERT(trailer.size() == 258);
    return applicationExtension("XMP DataXMP", packet + trailer);
}

// An ICC profile in an application extension, its data full of decoy bytes.
QByteArray iccExtension()
{
    // 600 decoys make three sub-blocks of 255, 255 and 90 bytes.
    return applicationExtension("ICCRGBG1012", subBlocks(decoys(600)));
}

QByteArray tga(quint8 idLength, quint8 colourMapType, quint8 type, int w, int h, int depth)
{
    // An 18-byte header: ID length, colour map type, image type, nine zero bytes, width, height,
    // depth and a descriptor byte, then the ID.
    QByteArray b;
    b.append(char(idLength)).append(char(colourMapType)).append(char(type));
    b.append(9, '\0');
    b += word16le(w) + word16le(h);
    b.append(char(depth)).append(char(0x20));
    b += QByteArray(idLength, 'i');
    // Pixel data is capped at 64 pixels: 1920 x 1080 at 24 bits gives 192 bytes.
    b += QByteArray(qMin(w * h, 64) * (depth / 8), '\x7F');
    return b;
}

} // namespace

class TestUntUtilitario : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void getImageSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");

        const QByteArray png1080 = encoded(picture(1920, 1080), "png");
        QTest::newRow("png 1920x1080") << "a.png" << png1080 << 1920 << 1080;
        // w and h are 16-bit, so the row expects 70000 to come back as 70000 - 65536 = 4464.
        QTest::newRow("png 70000 wide")
            << "wide.png" << encoded(picture(70000, 2), "png") << 4464 << 2;
        QTest::newRow("png .Png") << "b.Png" << png1080 << 1920 << 1080;
        QTest::newRow("png .PNG") << "c.PNG" << png1080 << 1920 << 1080;
        // The extension picks the reader, ignoring case: PNG bytes under .jpg or .bmp give 0 x 0.
        QTest::newRow("png named .jpg") << "png.jpg" << png1080 << 0 << 0;
        QTest::newRow("png named .bmp") << "png.bmp" << png1080 << 0 << 0;
        // Width sits in bytes 16 to 19 and height in 20 to 23, so left(19) cuts the width and
        // left(23) the height.
        QTest::newRow("png truncated in width") << "t1.png" << png1080.left(19) << 0 << 0;
        QTest::newRow("png truncated in height") << "t2.png" << png1080.left(23) << 0 << 0;
        QTest::newRow("png signature only") << "t3.png" << png1080.left(8) << 0 << 0;
        // One changed signature byte is refused even though the rest is intact.
        QTest::newRow("png bad signature")
            << "t4.png" << QByteArray("\x89PNX") + png1080.mid(4) << 0 << 0;

        const QByteArray jpeg = encoded(picture(720, 486), "jpeg");
        QTest::newRow("jpeg baseline") << "a.jpg" << jpeg << 720 << 486;
        QTest::newRow("jpeg .JPEG") << "a.JPEG" << jpeg << 720 << 486;
        QTest::newRow("jpeg exif and icc") << "exif.jpg" << jpegWithExif(1280, 720) << 1280 << 720;
        QTest::newRow("jpeg extended sequential")
            << "sof1.jpg" << jpegExtended(320, 200) << 320 << 200;
        // A progressive frame header is not accepted and gives 0 x 0.
        QTest::newRow("jpeg progressive")
            << "prog.jpg" << encoded(picture(640, 480), "jpeg", true) << 0 << 0;
        // Between the start marker and the image come a standalone marker with no length, repeated
        // FF fill bytes, a comment segment whose FF is the last fill byte, and another standalone
        // marker; all must be passed over.
        QTest::newRow("jpeg fill bytes and RST")
            << "fill.jpg"
            << jpeg.left(2) + QByteArray("\xFF\xD3\xFF\xFF\xFF", 5) +
                   segment(0xFE, decoys(50)).mid(1) + QByteArray("\xFF\x01", 2) + jpeg.mid(2)
            << 720 << 486;
        QTest::newRow("jpeg named .bmp") << "jpeg.bmp" << jpeg << 0 << 0;
        // .jpe is not a JPEG name here, so JPEG bytes under it give 0 x 0, while bitmap bytes
        // under it (row bmp .jpe) are read.
        QTest::newRow("jpeg named .jpe") << "jpeg.jpe" << jpeg << 0 << 0;
        QTest::newRow("jpeg soi only") << "t1.jpg" << jpeg.left(2) << 0 << 0;
        // A segment length of FFF0 runs far past the 10 bytes present.
        QTest::newRow("jpeg segment past end") << "t2.jpg"
                                               << QByteArray("\xFF\xD8\xFF\xE1\xFF\xF0"
                                                             "Exif",
                                                             10)
                                               << 0 << 0;
        // A length counts its own two bytes, so 0 and 1 cannot be valid and give 0 x 0 even though
        // a frame header follows.
        QTest::newRow("jpeg length 0") << "t3.jpg"
                                       << QByteArray("\xFF\xD8\xFF\xE1\x00\x00\xFF\xC0", 8) +
                                              jpeg.mid(jpeg.indexOf("\xFF\xC0") + 2)
                                       << 0 << 0;
        QTest::newRow("jpeg length 1") << "t4.jpg"
                                       << QByteArray("\xFF\xD8\xFF\xE1\x00\x01\xFF\xC0", 8) +
                                              jpeg.mid(jpeg.indexOf("\xFF\xC0") + 2)
                                       << 0 << 0;
        // After FF C0 come the length, the precision and the height; left(at + 7) stops right
        // after the height, before the width.
        QTest::newRow("jpeg frame header cut")
            << "t5.jpg" << jpeg.left(jpeg.indexOf(QByteArray("\xFF\xC0", 2)) + 7) << 0 << 0;
        // A segment of length 2 has no payload; the next byte is 00, not FF, and the row expects
        // the reader to stop there instead of searching on.
        QTest::newRow("jpeg no marker after segment")
            << "t6.jpg"
            << QByteArray("\xFF\xD8\xFF\xE0\x00\x02\x00\xFF\xC0", 9) +
                   jpeg.mid(jpeg.indexOf("\xFF\xC0") + 2)
            << 0 << 0;

        QTest::newRow("gif without table") << "a.gif" << gif(320, 240, false) << 320 << 240;
        QTest::newRow("gif 256 colours") << "b.GIF" << gif(1024, 576, true) << 1024 << 576;
        QTest::newRow("gif one byte") << "t1.gif" << QByteArray("G") << 0 << 0;
        // 13 bytes hold the signature and the logical screen, with no image descriptor.
        QTest::newRow("gif header only") << "t2.gif" << gif(8, 8, false).left(13) << 0 << 0;
        QTest::newRow("gif not gif")
            << "t3.gif" << QByteArray("GIX89a") + gif(8, 8, false).mid(6) << 0 << 0;
        QTest::newRow("gif descriptor cut") << "t4.gif" << gif(320, 240, false).left(31) << 0 << 0;
        // The global table ends at byte 781, so left(500) cuts it.
        QTest::newRow("gif table past end") << "t5.gif" << gif(320, 240, true).left(500) << 0 << 0;
        // The separator is the last byte, with no descriptor after it.
        QTest::newRow("gif separator last byte")
            << "t6.gif" << gif(8, 8, false).left(13) + QByteArray(9, '\0') + char(0x2C) << 0 << 0;
        // Extension data may hold the byte 2C anywhere: each extension is skipped whole.
        QTest::newRow("gif xmp") << "xmp.gif" << gif(660, 666, true, xmpExtension()) << 660 << 666;
        QTest::newRow("gif icc") << "icc.gif" << gif(320, 240, false, iccExtension()) << 320 << 240;
        QTest::newRow("gif comment")
            << "comment.gif"
            << gif(64, 48, true, QByteArray("\x21\xFE", 2) + subBlocks("Made by me, 2024, ok"))
            << 64 << 48;
        QTest::newRow("gif graphic control with 2C")
            << "gce.gif" << gif(100, 50, false, graphicControl(0x2C2C)) << 100 << 50;
        // Every kind of extension at once, each holding 2C bytes, before one image.
        QTest::newRow("gif every extension")
            << "all.gif"
            << gif(660, 666, false,
                   xmpExtension() + iccExtension() + graphicControl(0x2C) +
                       QByteArray("\x21\xFE", 2) + subBlocks(decoys(300)) +
                       applicationExtension("NETSCAPE2.0", subBlocks("\x01\x2C\x00")))
            << 660 << 666;
        // A 10 x 5 image comes before the extension and the 30 x 20 image; only the first
        // descriptor counts.
        QTest::newRow("gif first of two images")
            << "two.gif" << gif(30, 20, false, gifImage(10, 5) + graphicControl()) << 10 << 5;
        const QByteArray withIcc = gif(320, 240, false, iccExtension());
        // 13 header bytes, the extension's 21 FF 0B, its 11-byte identifier and 100 bytes of the
        // first 255-byte sub-block.
        QTest::newRow("gif cut inside extension data")
            << "t7.gif" << withIcc.left(13 + 3 + 11 + 100) << 0 << 0;
        // 15 bytes end right after the extension introducer and its label.
        QTest::newRow("gif cut after extension label") << "t8.gif" << withIcc.left(15) << 0 << 0;
        // The graphic control extension lacks its terminating 0.
        QTest::newRow("gif cut before terminator")
            << "t9.gif" << gif(8, 8, false).left(13) + graphicControl().chopped(1) << 0 << 0;
        // A comment sub-block claims 255 bytes, but only 55 follow, counting the image.
        QTest::newRow("gif sub-block past end")
            << "t10.gif"
            << gif(8, 8, false).left(13) + QByteArray("\x21\xFE\xFF", 3) + decoys(40) +
                   gifImage(8, 8)
            << 0 << 0;
        // A trailer before any image ends the file; what follows is not read.
        QTest::newRow("gif trailer before image")
            << "t11.gif" << gif(8, 8, false).left(13) + char(0x3B) + gifImage(8, 8) << 0 << 0;

        // Only type 2 with no image ID and no colour map is read; type 10, an ID or a colour map
        // give 0 x 0, as does a header cut before its 18th byte.
        QTest::newRow("tga type 2 24 bits")
            << "a.tga" << tga(0, 0, 2, 1920, 1080, 24) << 1920 << 1080;
        QTest::newRow("tga type 2 32 bits") << "b.TGA" << tga(0, 0, 2, 720, 576, 32) << 720 << 576;
        QTest::newRow("tga type 10") << "c.tga" << tga(0, 0, 10, 720, 576, 32) << 0 << 0;
        QTest::newRow("tga image id") << "d.tga" << tga(5, 0, 2, 720, 576, 32) << 0 << 0;
        QTest::newRow("tga colour map") << "e.tga" << tga(0, 1, 2, 720, 576, 32) << 0 << 0;
        QTest::newRow("tga 17 bytes") << "f.tga" << tga(0, 0, 2, 720, 576, 32).left(17) << 0 << 0;

        // Names other than the PNG, JPEG, GIF and TGA ones, including none at all and a dot only
        // in the folder name, are read as bitmaps.
        const QByteArray bmp = encoded(picture(640, 480), "bmp");
        QTest::newRow("bmp") << "a.bmp" << bmp << 640 << 480;
        QTest::newRow("bmp .Bmp") << "b.Bmp" << bmp << 640 << 480;
        QTest::newRow("bmp no extension") << "bitmap" << bmp << 640 << 480;
        QTest::newRow("bmp .jpe") << "bmp.jpe" << bmp << 640 << 480;
        QTest::newRow("dot in folder only") << "dir.x/bitmap" << bmp << 640 << 480;
        // 20 bytes stop inside the width, which starts at byte 18.
        QTest::newRow("bmp header cut") << "t1.bmp" << bmp.left(20) << 0 << 0;
        QTest::newRow("text as bmp") << "t2.bmp" << QByteArray("BM not really a bitmap") << 0 << 0;
        // Empty files give 0 x 0 for every format.
        QTest::newRow("empty png") << "e.png" << QByteArray() << 0 << 0;
        QTest::newRow("empty jpeg") << "e.jpg" << QByteArray() << 0 << 0;
        QTest::newRow("empty gif") << "e.gif" << QByteArray() << 0 << 0;
        QTest::newRow("empty tga") << "e.tga" << QByteArray() << 0 << 0;
        QTest::newRow("empty bmp") << "e.bmp" << QByteArray() << 0 << 0;
    }

    void getImageSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        const QString path = m_dir.filePath(name);
        // Some names hold a folder part, as in dir.x/bitmap.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // Start at 1 so the test shows GetImageSize writes both values, zero included.
        quint16 w = 1;
        quint16 h = 1;
        GetImageSize(path, w, h);
        QCOMPARE(int(w), width);
        QCOMPARE(int(h), height);
    }

    void filesThatCannotBeRead_data()
    {
        DataRows::add<QString>({"name"}, {
                                             {"missing png", "missing.png"},
                                             {"missing jpg", "missing.jpg"},
                                             {"missing gif", "missing.gif"},
                                             {"missing tga", "missing.tga"},
                                             {"missing bmp", "missing.bmp"},
                                             {"folder png", "folder.png"},
                                             {"folder gif", "folder.gif"},
                                             {"empty name", ""},
                                         });
    }

    void filesThatCannotBeRead()
    {
        QFETCH(QString, name);
        // Folders in place of files; made in every row, and mkpath does nothing when they already
        // exist.
        QDir().mkpath(m_dir.filePath(QStringLiteral("folder.png")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("folder.gif")));
        // Start at 7 so a call that leaves them untouched fails the test.
        quint16 w = 7;
        quint16 h = 7;
        // An empty name passes a null QString instead of the temporary folder's path.
        GetImageSize(name.isEmpty() ? QString() : m_dir.filePath(name), w, h);
        QCOMPARE(w, quint16(0));
        QCOMPARE(h, quint16(0));
    }

    void readBigEndianWord()
    {
        QByteArray bytes("\x12\x34\xAB", 3);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(ReadBigEndianWord(buffer), quint16(0x1234));
        // Only one byte is left, so the second read raises EReadError.
        QVERIFY_THROWS_EXCEPTION(EReadError, ReadBigEndianWord(buffer));
    }
};

QTEST_GUILESS_MAIN(TestUntUtilitario)
#include "tst_untUtilitario.moc"
