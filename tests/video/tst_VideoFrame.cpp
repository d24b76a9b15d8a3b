/*
 * Exercises IVideoFrame and its VideoProps and FrameTime records directly, without a reader. Two
 * local helpers read and write a pixel's B, G, R, A bytes at y × rowBytes + x × 4 in the frame's
 * own memory, so each test sees the buffer exactly as stored. The slots cover creating a frame
 * from a record, the QImage view and fromImage, display aspects, clone, and the alpha blend of
 * overlay checked against a floating-point reference. They also cover overlayRuns fed by
 * visibleRuns, scaling, saving to image files (including onto a disk that fills up) and tick
 * conversion.
 */
#include "video/IVideoFrame.h"

#include "common/FullDisk.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {

// Pixel value as B, G, R, A bytes read from the frame's memory.
struct Bgra
{
    // Plain ints rather than bytes, so expected values can be written as brace lists and
    // differences taken without wrapping.
    int b, g, r, a;
    // Defaulted equality lets QCOMPARE check whole pixels at once.
    bool operator==(const Bgra&) const = default;
};

Bgra pixelAt(const IVideoFrame& frame, int x, int y)
{
    // Steps by the frame's rowBytes rather than width × 4, so padded rows are read correctly.
    const uchar* p = frame.constBuffer() + y * frame.rowBytes() + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void fill(IVideoFrame& frame, Bgra c)
{
    for (int y = 0; y < frame.height(); ++y) {
        uchar* p = frame.buffer() + y * frame.rowBytes();
        for (int x = 0; x < frame.width(); ++x, p += 4) {
            p[0] = uchar(c.b);
            p[1] = uchar(c.g);
            p[2] = uchar(c.r);
            p[3] = uchar(c.a);
        }
    }
}

QByteArray describe(const Bgra& c)
{
    // Latin-1 bytes, so the text can go straight into QVERIFY2 messages.
    return QString::asprintf("BGRA(%d,%d,%d,%d)", c.b, c.g, c.r, c.a).toLatin1();
}

// For QCOMPARE, which frees what this returns.
char* toString(const Bgra& c)
{
    // qstrdup allocates with new[], which matches the delete[] QTest applies to the returned
    // string.
    return qstrdup(describe(c).constData());
}

} // namespace

// Registers Bgra with the meta-type system, which it needs in order to serve as a QTest data
// column.
Q_DECLARE_METATYPE(Bgra)

class TestVideoFrame : public QObject
{
    Q_OBJECT

private slots:
    void createHonoursRecord_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rowBytes");
        QTest::addColumn<int>("expectedRow");
        QTest::addColumn<int>("expectedHeight");
        // rowBytes 0 means packed rows: 7 × 4 = 28. A negative height is stored positive, padding
        // of 64 is kept, and 8 bytes cannot hold 10 pixels, so that row becomes 10 × 4 = 40.
        QTest::newRow("packed") << 7 << 5 << 0 << 28 << 5;
        QTest::newRow("bottom-up height") << 8 << -6 << 32 << 32 << 6;
        QTest::newRow("padded rows") << 10 << 4 << 64 << 64 << 4;
        QTest::newRow("rows too short") << 10 << 4 << 8 << 40 << 4;
    }

    void createHonoursRecord()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, rowBytes);
        QFETCH(int, expectedRow);
        QFETCH(int, expectedHeight);
        VideoProps props;
        props.width = width;
        props.height = height;
        props.rowBytes = rowBytes;
        props.aspectX = 16;
        props.aspectY = 9;
        props.frameRate = 25.0;
        const auto frame = IVideoFrame::create(props, {1234, 0});
        QCOMPARE(frame->videoProps().width, width);
        QCOMPARE(frame->videoProps().height, expectedHeight);
        QCOMPARE(frame->videoProps().rowBytes, expectedRow);
        QCOMPARE(frame->videoProps().aspectX, qint16(16));
        QCOMPARE(frame->videoProps().frameRate, 25.0);
        QCOMPARE(frame->time().time, qint64(1234));
        int size = 0;
        uchar* pixels = frame->buffer(&size);
        // The buffer holds exactly rowBytes × height bytes.
        QCOMPARE(size, expectedRow * expectedHeight);
        QVERIFY(pixels);
        // A new frame is transparent black.
        QCOMPARE(pixelAt(*frame, width - 1, expectedHeight - 1), (Bgra{0, 0, 0, 0}));
    }

    void imageSharesPixels()
    {
        auto frame = IVideoFrame::create(VideoProps::ofSize(40, 30));
        QImage view = frame->image();
        QCOMPARE(view.format(), QImage::Format_ARGB32);
        QCOMPARE(view.constBits(), frame->constBuffer());
        {
            // The painter is closed at the end of this block, so all drawing has reached the frame
            // before it is read.
            QPainter painter(&view);
            painter.fillRect(QRect(10, 5, 4, 4), QColor(255, 128, 0));
        }
        // Opaque orange QColor(255, 128, 0) lands as B 0, G 128, R 255, A 255, which is ARGB32
        // laid out byte by byte on a little-endian machine.
        QCOMPARE(pixelAt(*frame, 11, 6), (Bgra{0, 128, 255, 255}));
        QCOMPARE(pixelAt(*frame, 0, 0), (Bgra{0, 0, 0, 0}));
    }

    void fromImageKeepsAlpha()
    {
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(QColor(10, 20, 30, 40));
        picture.setPixelColor(2, 1, QColor(200, 100, 50, 255));
        const auto frame = IVideoFrame::fromImage(picture);
        QCOMPARE(frame->width(), 3);
        QCOMPARE(frame->height(), 2);
        // Straight alpha: the colour bytes keep 10, 20, 30 at alpha 40 and are not scaled down by
        // it.
        QCOMPARE(pixelAt(*frame, 0, 0), (Bgra{30, 20, 10, 40}));
        QCOMPARE(pixelAt(*frame, 2, 1), (Bgra{50, 100, 200, 255}));
        // A null image gives no frame.
        QVERIFY(!IVideoFrame::fromImage(QImage()));
    }

    void picturesCarryTheirDisplayAspect_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("aspectX");
        QTest::addColumn<int>("aspectY");
        // The sides are divided by their greatest common divisor, so 160:90 reduces to 16:9 and
        // 720:1280 to 9:16. A negative height counts by its size.
        QTest::newRow("160 x 90") << 160 << 90 << 16 << 9;
        QTest::newRow("64 x 48") << 64 << 48 << 4 << 3;
        QTest::newRow("square") << 100 << 100 << 1 << 1;
        QTest::newRow("portrait") << 720 << 1280 << 9 << 16;
        QTest::newRow("prime sides") << 7 << 5 << 7 << 5;
        QTest::newRow("bottom-up height") << 1920 << -1080 << 16 << 9;
        // Beyond 16 bits: the nearest fraction that fits.
        QTest::newRow("wide strip") << 65535 << 2 << 32767 << 1;
        // 65535:2 overflows 32767 and becomes 32767:1, and 1:40000 becomes 1:32767. 40000:30001 ≈
        // 1.333289 becomes 29999:22500, which is equal to six places.
        QTest::newRow("tall strip") << 1 << 40000 << 1 << 32767;
        QTest::newRow("coprime sides") << 40000 << 30001 << 29999 << 22500;
        // A zero size gives 0:0.
        QTest::newRow("empty") << 0 << 0 << 0 << 0;
    }

    void picturesCarryTheirDisplayAspect()
    {
        // A record of a picture's size says its display aspect (aspectX:aspectY): the picture's
        // own proportions, so that it is shown undistorted.
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, aspectX);
        QFETCH(int, aspectY);
        const VideoProps props = VideoProps::ofSize(width, height, 25.0);
        QCOMPARE(props.width, width);
        QCOMPARE(props.height, height);
        QCOMPARE(props.aspectX, qint16(aspectX));
        QCOMPARE(props.aspectY, qint16(aspectY));
        QCOMPARE(props.frameRate, 25.0);
        // The fromImage check is skipped for the empty size and for any side beyond 4096.
        if (width > 0 && width <= 4096 && qAbs(height) <= 4096) {
            QImage picture(width, qAbs(height), QImage::Format_ARGB32);
            picture.fill(Qt::red);
            const auto frame = IVideoFrame::fromImage(picture);
            QCOMPARE(frame->videoProps().aspectX, qint16(aspectX));
            QCOMPARE(frame->videoProps().aspectY, qint16(aspectY));
        }
    }

    void cloneIsIndependent_data()
    {
        QTest::addColumn<int>("mode");
        // Each mode value must give the same independent copy.
        for (int mode : {1, 0x311, 0x312, 0x1311, 0x2000})
            QTest::addRow("mode 0x%x", mode) << mode;
    }

    void cloneIsIndependent()
    {
        QFETCH(int, mode);
        VideoProps props = VideoProps::ofSize(5, 4, 29.97);
        props.format = 12;
        // 50,000,000 ticks is 5 s, and the end-of-stream flag must survive the copy too.
        auto frame = IVideoFrame::create(props, {50'000'000, FrameTime::EndOfStream});
        fill(*frame, {1, 2, 3, 4});
        frame->setAudio(QByteArray(64, '\x7f'), 48000, 2);
        const auto copy = frame->clone(mode);
        QVERIFY(copy);
        QCOMPARE(copy->videoProps(), frame->videoProps());
        QCOMPARE(copy->time(), frame->time());
        QCOMPARE(copy->audio(), QByteArray(64, '\x7f')); // the sound goes with the picture
        QCOMPARE(copy->audioSampleRate(), 48000);
        // The buffers differ, and refilling the original below then proves the copy owns its
        // pixels.
        QVERIFY(copy->constBuffer() != frame->constBuffer());
        QCOMPARE(pixelAt(*copy, 4, 3), (Bgra{1, 2, 3, 4}));
        fill(*frame, {9, 9, 9, 9});
        QCOMPARE(pixelAt(*copy, 4, 3), (Bgra{1, 2, 3, 4}));
    }

    void overlayComposes_data()
    {
        QTest::addColumn<Bgra>("under");
        QTest::addColumn<Bgra>("over");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<Bgra>("expected");
        QTest::newRow("opaque source replaces")
            << Bgra{10, 20, 30, 255} << Bgra{200, 100, 50, 255} << 1.0 << Bgra{200, 100, 50, 255};
        QTest::newRow("transparent source keeps")
            << Bgra{10, 20, 30, 255} << Bgra{200, 100, 50, 0} << 1.0 << Bgra{10, 20, 30, 255};
        // White at 128/255 over opaque black gives about 128 per channel and stays opaque.
        QTest::newRow("half alpha pixel")
            << Bgra{0, 0, 0, 255} << Bgra{255, 255, 255, 128} << 1.0 << Bgra{128, 128, 128, 255};
        // Global alpha 0.5 halves an opaque source, so red 200 underneath and blue 200 on top meet
        // at 100 each.
        QTest::newRow("half global alpha")
            << Bgra{0, 0, 200, 255} << Bgra{200, 0, 0, 255} << 0.5 << Bgra{100, 0, 100, 255};
        QTest::newRow("zero global alpha")
            << Bgra{0, 0, 200, 255} << Bgra{200, 0, 0, 255} << 0.0 << Bgra{0, 0, 200, 255};
        // Over full transparency the source comes out unchanged, alpha included.
        QTest::newRow("over transparent")
            << Bgra{0, 0, 0, 0} << Bgra{200, 100, 50, 128} << 1.0 << Bgra{200, 100, 50, 128};
        // With a = da ≈ 0.502, out alpha is 0.502 + 0.502 × 0.498 ≈ 0.752, i.e. 192. Blue is 255 ×
        // 0.502 / 0.752 ≈ 170 and red is 255 × 0.502 × 0.498 / 0.752 ≈ 85.
        QTest::newRow("over half transparent")
            << Bgra{0, 0, 255, 128} << Bgra{255, 0, 0, 128} << 1.0 << Bgra{170, 0, 85, 192};
    }

    void overlayComposes()
    {
        QFETCH(Bgra, under);
        QFETCH(Bgra, over);
        QFETCH(double, alpha);
        QFETCH(Bgra, expected);
        auto base = IVideoFrame::create(VideoProps::ofSize(4, 4));
        auto top = IVideoFrame::create(VideoProps::ofSize(4, 4));
        fill(*base, under);
        fill(*top, over);
        base->overlay(*top, 0, 0, alpha);
        const Bgra got = pixelAt(*base, 2, 2);
        // One step of rounding per channel is allowed.
        QVERIFY2(qAbs(got.b - expected.b) <= 1 && qAbs(got.g - expected.g) <= 1 &&
                     qAbs(got.r - expected.r) <= 1 && qAbs(got.a - expected.a) <= 1,
                 describe(got).constData());
    }

    // The blend against a plain loop in floating point (straight-alpha "source over"), within 1
    // per channel: widths that end inside a block of the fast loops, one pixel, sources of alpha
    // 0, 255 and every value, over opaque video, over every alpha, and over opaque video with a
    // few transparent pixels (blocks of both kinds side by side).
    void overlayMatchesAPlainLoop_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("sourceAlpha"); // 0, 255, or -1: every value
        QTest::addColumn<int>("under");       // 0: opaque, 1: every alpha, 2: opaque with holes
        QTest::addColumn<double>("alpha");
        // In the 257-wide frame, row 0 alone lets the every-value source alpha (x × 7 + y × 13) %
        // 256 take all 256 values, since 7 and 256 share no factor.
        const QList<QSize> sizes{{1, 1}, {3, 2}, {67, 5}, {131, 3}, {257, 2}};
        const char* unders[] = {"opaque", "every alpha", "opaque with holes"};
        for (const QSize& size : sizes)
            for (int sourceAlpha : {0, 255, -1})
                for (int under = 0; under < 3; ++under)
                    for (double alpha : {1.0, 0.5})
                        QTest::addRow("%dx%d source %d over %s at %.1f", size.width(),
                                      size.height(), sourceAlpha, unders[under], alpha)
                            << size << sourceAlpha << under << alpha;
    }

    void overlayMatchesAPlainLoop()
    {
        QFETCH(QSize, size);
        QFETCH(int, sourceAlpha);
        QFETCH(int, under);
        QFETCH(double, alpha);
        auto base = IVideoFrame::create(VideoProps::ofSize(size.width(), size.height()));
        auto top = IVideoFrame::create(VideoProps::ofSize(size.width(), size.height()));
        // A fixed-seed linear congruential generator gives the same pixels on every run, and its
        // top 8 bits give a byte.
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return int(seed >> 24);
        };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                uchar* d = base->buffer() + y * base->rowBytes() + x * 4;
                uchar* s = top->buffer() + y * top->rowBytes() + x * 4;
                for (int c = 0; c < 3; ++c) {
                    d[c] = uchar(next());
                    s[c] = uchar(next());
                }
                // Holes: every 29th column, starting at 7, is fully transparent in an otherwise
                // opaque destination.
                d[3] = under == 1 ? uchar(next()) : (under == 2 && x % 29 == 7) ? 0 : 255;
                s[3] = sourceAlpha >= 0 ? uchar(sourceAlpha) : uchar((x * 7 + y * 13) % 256);
            }
        // The destination as it was before the blend, kept for the reference.
        const auto before = base->clone();
        base->overlay(*top, 0, 0, alpha);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const Bgra d = pixelAt(*before, x, y), s = pixelAt(*top, x, y);
                // The source's alpha times the global one, as a whole value rounded down.
                const double a = std::floor(s.a * alpha) / 255.0, da = d.a / 255.0;
                // For example, source alpha 255 at global 0.5 gives floor(127.5) = 127, so a =
                // 127/255; over opaque video, outA is 1.
                const double outA = a + da * (1 - a);
                const auto mix = [&](int sc, int dc) {
                    // Colours are weighted by each side's share of coverage and divided back by
                    // outA. Where both sides are fully transparent, the destination's colour is
                    // expected to stay.
                    return outA <= 0 ? dc : int(std::lround((sc * a + dc * da * (1 - a)) / outA));
                };
                const Bgra expected = outA <= 0 ? d
                                                : Bgra{mix(s.b, d.b), mix(s.g, d.g), mix(s.r, d.r),
                                                       int(std::lround(outA * 255))};
                const Bgra got = pixelAt(*base, x, y);
                QVERIFY2(qAbs(got.b - expected.b) <= 1 && qAbs(got.g - expected.g) <= 1 &&
                             qAbs(got.r - expected.r) <= 1 && qAbs(got.a - expected.a) <= 1,
                         QByteArray(describe(got) + " at " + QByteArray::number(x) + "," +
                                    QByteArray::number(y) + ", expected " + describe(expected))
                             .constData());
            }
    }

    // A frame laid over itself (shifted) reads the pixels it had before the call.
    void overlayOfAFrameOnItself()
    {
        // Opaque everywhere, so the expected result is each pixel moved one column right, with
        // pixel 0 unchanged.
        auto frame = IVideoFrame::create(VideoProps::ofSize(70, 2));
        for (int x = 0; x < 70; ++x)
            for (int y = 0; y < 2; ++y) {
                uchar* p = frame->buffer() + y * frame->rowBytes() + x * 4;
                p[0] = uchar(x * 3);
                p[1] = uchar(y * 100);
                p[2] = uchar(255 - x);
                p[3] = 255;
            }
        auto expected = frame->clone();
        // The reference reads from a separate copy, so its source cannot change while it is drawn.
        // A blend that read pixels it had already written would instead spread one value along the
        // row.
        expected->overlay(*frame->clone(), 1, 0, 1.0);
        frame->overlay(*frame, 1, 0, 1.0);
        QVERIFY(std::memcmp(frame->constBuffer(), expected->constBuffer(),
                            size_t(frame->rowBytes() * frame->height())) == 0);
    }

    void overlayClipsAtEdges()
    {
        auto base = IVideoFrame::create(VideoProps::ofSize(10, 8));
        fill(*base, {0, 0, 0, 255});
        auto top = IVideoFrame::create(VideoProps::ofSize(4, 4));
        fill(*top, {255, 255, 255, 255});
        base->overlay(*top, 8, -2, 1.0); // covers x 8..9, y 0..1
        QCOMPARE(pixelAt(*base, 9, 0), (Bgra{255, 255, 255, 255}));
        QCOMPARE(pixelAt(*base, 8, 1), (Bgra{255, 255, 255, 255}));
        QCOMPARE(pixelAt(*base, 7, 0), (Bgra{0, 0, 0, 255}));
        QCOMPARE(pixelAt(*base, 8, 2), (Bgra{0, 0, 0, 255}));
        base->overlay(*top, 20, 20, 1.0); // entirely outside: nothing happens
        // This one lies left of the frame: x −10 to −7 are all clipped away.
        base->overlay(*top, -10, 0, 1.0);
        QCOMPARE(pixelAt(*base, 0, 0), (Bgra{0, 0, 0, 255}));
    }

    void visibleRunsFindTheNonTransparentPixels()
    {
        auto frame = IVideoFrame::create(VideoProps::ofSize(6, 3));
        auto paint = [&](int x, int y, int a) {
            // Only the alpha byte is set and the colour stays 0, so visibility depends on alpha
            // alone.
            frame->buffer()[y * frame->rowBytes() + x * 4 + 3] = uchar(a);
        };
        paint(0, 0, 255); // a run at the left edge
        // Alpha 1 counts as visible, which joins this pixel and pixel 0 into one run.
        paint(1, 0, 1);
        paint(4, 0, 7);   // one alone
        paint(5, 2, 255); // a run ending at the right edge
        // Each run is its row, its first column and one past its last column, so pixels 0 and 1 of
        // row 0 give {0, 0, 2}.
        const std::vector<IVideoFrame::PixelRun> expected{{0, 0, 2}, {0, 4, 5}, {2, 5, 6}};
        QCOMPARE(frame->visibleRuns(), expected);
        // A fresh frame is all alpha 0, so it has no runs.
        QVERIFY(IVideoFrame::create(VideoProps::ofSize(6, 3))->visibleRuns().empty());
    }

    // Laying only the visible runs gives exactly what the whole overlay gives, whatever the
    // destination's alpha, the global alpha and the position (clipped on any side).
    void overlayRunsMatchesWholeOverlay_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("alpha");
        QTest::newRow("in place") << 0 << 0 << 1.0;
        QTest::newRow("global alpha") << 0 << 0 << 0.37;
        QTest::newRow("inside") << 3 << 2 << 1.0;
        QTest::newRow("clipped top left") << -5 << -4 << 1.0;
        QTest::newRow("clipped bottom right") << 9 << 7 << 0.8;
        QTest::newRow("outside") << 40 << 0 << 1.0;
    }

    void overlayRunsMatchesWholeOverlay()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, alpha);
        // A destination with every kind of alpha, and a mostly transparent source with opaque,
        // partly transparent and faint pixels.
        auto base = IVideoFrame::create(VideoProps::ofSize(23, 17));
        for (int i = 0; i < base->rowBytes() * base->height(); ++i)
            base->buffer()[i] = uchar((i * 37 + i / 7) % 256);
        auto top = IVideoFrame::create(VideoProps::ofSize(19, 13));
        uchar* t = top->buffer();
        for (int py = 0; py < top->height(); ++py)
            for (int px = 0; px < top->width(); ++px) {
                uchar* p = t + py * top->rowBytes() + px * 4;
                // Only pixels where (px + 2 × py) % 5 == 0, plus the last column and the first
                // row, are painted; the rest stay transparent black.
                if ((px + 2 * py) % 5 != 0 && px != 18 && py != 0)
                    continue;
                p[0] = uchar(px * 13);
                p[1] = uchar(py * 19);
                p[2] = uchar(px * py);
                // Multiples of 4 become opaque. Any v with v % 256 == 0 is also a multiple of 4,
                // so painted pixels never get alpha 0 and the others range from 1 upward, faint
                // ones included.
                p[3] = uchar((px * 31 + py * 7) % 4 == 0 ? 255 : (px * 31 + py * 7) % 256);
            }
        auto whole = base->clone();
        whole->overlay(*top, x, y, alpha);
        auto runs = base->clone();
        runs->overlayRuns(*top, top->visibleRuns(), x, y, alpha);
        // The whole overlay must change something unless the source lies wholly right of the
        // destination, so the equality below cannot pass trivially.
        QVERIFY(std::memcmp(whole->constBuffer(), base->constBuffer(),
                            size_t(base->rowBytes() * base->height())) != 0 ||
                x >= base->width());
        // Byte for byte, not within a tolerance.
        QVERIFY(std::memcmp(runs->constBuffer(), whole->constBuffer(),
                            size_t(base->rowBytes() * base->height())) == 0);
    }

    void scaledStretchesAndKeepsRecord()
    {
        // The record's format, rate and time must carry over to the scaled frame.
        VideoProps props = VideoProps::ofSize(8, 4, 50.0);
        props.format = 6;
        auto frame = IVideoFrame::create(props, {777, 0});
        fill(*frame, {0, 0, 255, 255});
        // Left half blue, right half red.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(frame->buffer() + y * frame->rowBytes() + x * 4, "\xFF\0\0\xFF", 4);
        const auto big = frame->scaled(80, 20);
        QVERIFY(big);
        QCOMPARE(big->width(), 80);
        QCOMPARE(big->height(), 20);
        // 80 × 4 bytes, packed.
        QCOMPARE(big->rowBytes(), 320);
        QCOMPARE(big->videoProps().format, 6);
        QCOMPARE(big->videoProps().frameRate, 50.0);
        QCOMPARE(big->time().time, qint64(777));
        // Columns 5 and 75 lie well away from the seam at 40, where the halves may blend.
        QCOMPARE(pixelAt(*big, 5, 10), (Bgra{255, 0, 0, 255}));
        QCOMPARE(pixelAt(*big, 75, 10), (Bgra{0, 0, 255, 255}));
        // A zero width gives no frame.
        QVERIFY(!frame->scaled(0, 10));
    }

    void scaledDoesNotDarkenTransparentEdges()
    {
        // A white opaque square on a transparent frame: scaling must not mix the transparent
        // pixels' black into the square's colour.
        auto frame = IVideoFrame::create(VideoProps::ofSize(8, 8));
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x)
                std::memcpy(frame->buffer() + y * frame->rowBytes() + x * 4, "\xFF\xFF\xFF\xFF", 4);
        const auto big = frame->scaled(32, 32);
        for (int x = 0; x < 32; ++x) {
            const Bgra p = pixelAt(*big, x, 16);
            // Pixels with any real coverage must stay near white. This holds only if the black of
            // the transparent neighbours carries no weight.
            if (p.a > 8)
                QVERIFY2(p.r >= 250 && p.g >= 250 && p.b >= 250, describe(p).constData());
        }
    }

    void saveToFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("keepsAlpha");
        QTest::addColumn<int>("tolerance");
        // The extensions vary in case and spelling, and format is what QImageReader reports for
        // the written file.
        QTest::newRow("png") << "shot.png" << QByteArray("png") << true << 0;
        QTest::newRow("bmp") << "shot.BMP" << QByteArray("bmp") << false << 0;
        // JPEG is lossy, so colours may be off by up to 12.
        QTest::newRow("jpg") << "shot.jpg" << QByteArray("jpeg") << false << 12;
        QTest::newRow("jpeg") << "shot.jpeg" << QByteArray("jpeg") << false << 12;
    }

    void saveToFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, keepsAlpha);
        QFETCH(int, tolerance);
        QTemporaryDir dir;
        auto frame = IVideoFrame::create(VideoProps::ofSize(64, 48));
        fill(*frame, {40, 80, 160, 255});
        {
            QImage view = frame->image();
            QPainter painter(&view);
            // Source mode writes the transparent colour as it is; the default source-over mode
            // would leave a fully transparent fill with no effect.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(0, 0, 32, 48), QColor(0, 0, 0, 0));
        }
        const QString path = dir.filePath(name);
        QVERIFY(frame->saveToFile(path));
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(64, 48));
        const QColor right = back.pixelColor(50, 24);
        QVERIFY(qAbs(right.red() - 160) <= tolerance && qAbs(right.green() - 80) <= tolerance &&
                qAbs(right.blue() - 40) <= tolerance);
        // PNG keeps alpha 0 in the left half, while BMP and JPEG read back opaque.
        QCOMPARE(back.pixelColor(5, 24).alpha(), keepsAlpha ? 0 : 255);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{name}); // no temporary left behind
    }

    void saveToFileFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown extension") << "shot.xyz";
        QTest::newRow("missing folder") << "no/such/folder/shot.png";
    }

    void saveToFileFails()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const auto frame = IVideoFrame::create(VideoProps::ofSize(4, 4));
        QVERIFY(!frame->saveToFile(dir.filePath(name)));
        // A failed save leaves no file behind.
        QVERIFY(!QFile::exists(dir.filePath(name)));
    }

    // A disk that fills up while a picture is saved: the save fails and the picture saved
    // before stays byte for byte, with no temporary file beside it.
    void fullDiskKeepsThePicture_data()
    {
        QTest::addColumn<QString>("name");
        // true: the limit is 0 bytes; false: half the size of the earlier file.
        QTest::addColumn<bool>("bNothingFits");
        for (const char* name : {"thumb.png", "thumb.bmp", "thumb.jpg"}) {
            QTest::addRow("%s, nothing fits", name) << QString::fromLatin1(name) << true;
            QTest::addRow("%s, half fits", name) << QString::fromLatin1(name) << false;
        }
    }

    void fullDiskKeepsThePicture()
    {
        QFETCH(QString, name);
        QFETCH(bool, bNothingFits);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        auto frame = IVideoFrame::create(VideoProps::ofSize(64, 48));
        fill(*frame, {40, 80, 160, 255});
        // This first save, made with the disk free, gives the bytes that must survive.
        QVERIFY(frame->saveToFile(path));
        const QByteArray before = TestFiles::readBytes(path);
        // New content, so an overwritten file would differ from before.
        fill(*frame, {200, 10, 10, 255});
        bool bSaved = true;
        {
            // The limit lasts only for this block, so the checks below read the file without it.
            FullDisk::FileSizeLimit limit(bNothingFits ? 0 : before.size() / 2);
            // Without an active limit the save would succeed and the test would prove nothing.
            QVERIFY(limit.isActive());
            bSaved = frame->saveToFile(path);
        }
        QVERIFY(!bSaved);
        QCOMPARE(TestFiles::readBytes(path), before);
        // Only the picture remains in the folder.
        QCOMPARE(FullDisk::entries(dir.path()), QStringList{name});
    }

    void frameTimeSeconds()
    {
        // 10,000,000 ticks per second: 5 s is 50,000,000 and 1/25 s is 400,000.
        QCOMPARE(FrameTime::fromSeconds(5.0), qint64(50'000'000));
        QCOMPARE(FrameTime::fromSeconds(1.0 / 25.0), qint64(400'000));
        const FrameTime t{25'000'000, FrameTime::EndOfStream};
        QCOMPARE(t.seconds(), 2.5);
        QVERIFY(t.endOfStream());
        // A default FrameTime is not end of stream.
        QVERIFY(!FrameTime{}.endOfStream());
    }
};

QTEST_MAIN(TestVideoFrame)
#include "tst_VideoFrame.moc"
