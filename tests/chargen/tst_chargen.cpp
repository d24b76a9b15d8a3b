/*
 * Exercises the character generator end to end with Qt Test. Each test writes an XML document of
 * items into a temporary directory with the CgTestDocument helpers and loads it. It then passes a
 * grey background frame through processFrame and checks pixels, measured item properties or the
 * callbacks that fired. Time comes from a clock that reads m_now, so fades and timed items are
 * stepped by assigning m_now before each draw. RecordingCallback collects frame numbers, times and
 * transition events under its mutex, and `over` computes the expected blend of a colour at an
 * alpha over another colour.
 */
#include "CgTestDocument.h"
#include "chargen/CharGen.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace CgTestDocument;

namespace {

// The fill of every background frame. A pixel equal to it counts as untouched in inkBox, and it is
// the expected colour wherever nothing should be drawn.
const QColor kBackground(64, 64, 64);
// The id of the selector item that load appends to every document. The tests address it like any
// other item, expect it hidden after loading (the 0, 0 check in boxColourAndAlpha) and expect its
// alpha to read back as 125.
const QString kSelector = QStringLiteral("seletor_editor_gc_pellandor");

// Records what the generator reports.
class RecordingCallback : public ICharGenCallback
{
public:
    // Appends under the lock, so callsFromManyThreads can read the lists while holding the same
    // mutex after the frame thread has stopped; returns 0 for every frame.
    int OnFrame(qint64, double dblTime, int, int nFrameNum) override
    {
        std::lock_guard lock(mutex);
        frames.append(nFrameNum);
        times.append(dblTime);
        return 0;
    }
    // End-of-clip events are accepted and ignored.
    int OnEndOfClip(qint64, const QString&) override { return 0; }
    // Each finished transition is stored as id plus ":show" or ":hide", so fadeHalfWay can compare
    // the whole sequence, e.g. {"F:show", "F:hide"}.
    int OnTransitionDone(qint64, const QString& id, bool bShow) override
    {
        std::lock_guard lock(mutex);
        transitions.append(id + (bShow ? QStringLiteral(":show") : QStringLiteral(":hide")));
        return 0;
    }
    // Flash callbacks are accepted and ignored.
    int OnFlashCallback(qint64, const QString&, const QString&, const QString&) override
    {
        return 0;
    }
    // Generic events are accepted and ignored.
    int OnCGEvent(qint64, const QString&, const QString&, const QString&) override { return 0; }

    // Guards frames, times and transitions; every writer above locks it, and readers outside
    // single-threaded tests must lock it too.
    std::mutex mutex;
    QList<int> frames;
    QList<double> times;
    QStringList transitions;
};

// Channel-wise comparison with a tolerance for rounding in blending.
bool near(QRgb actual, QColor expected, int tolerance = 3)
{
    // Alpha is not compared; with tolerance 0, as inkBox uses it, only an exact RGB match counts
    // as equal.
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Copies each argument once into a local, so an expression like draw(cg).pixel(...) renders only
// one frame. On failure it reports the actual pixel in hex and the expected colour name. The
// do/while(false) makes it a single statement, which lets it serve as the body of an unbraced for
// loop.
#define QCOMPARE_PIXEL(actual, expected)                                                           \
    do {                                                                                           \
        const QRgb pixel_ = (actual);                                                              \
        const QColor expected_ = (expected);                                                       \
        QVERIFY2(near(pixel_, expected_),                                                          \
                 qPrintable(QStringLiteral("pixel %1 expected %2")                                 \
                                .arg(QString::number(pixel_, 16), expected_.name())));             \
    } while (false)

// Straight-alpha blend of top over bottom per channel, rounded to nearest. Example: green at alpha
// 128 over grey 64 gives red (0*128 + 64*127 + 127) / 255 = 32 and green (255*128 + 64*127 + 127)
// / 255 = 160, so (32, 160, 32).
QColor over(QColor top, int alpha, QColor bottom)
{
    const auto mix = [&](int t, int b) { return (t * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

} // namespace

// Each private slot is one test with its own CharGen. The temporary directory and the file counter
// persist across tests, so every written file gets a new name.
class TestCharGen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Milliseconds reported by the test clock. It is atomic because CharGen reads it through the
    // lambda while the test writes it; init resets it to 0.
    std::atomic<qint64> m_now{0};
    // Shared by load and writePicture, so documents and pictures never overwrite each other even
    // when one test loads several times. It is pre-incremented, so the first file is numbered 1.
    int m_iFiles = 0;

    CharGen::Clock clock()
    {
        // The lambda captures this, so a generator built with it must not outlive the test object;
        // each test keeps its CharGen local.
        return [this]() { return m_now.load(); };
    }

    // Writes the item lines, followed by the selector, as a document and loads it.
    void load(CharGen& cg, const QStringList& itemLines)
    {
        // A fresh name per load lets shadowOffset and loadReplacesItemsAndBadFilesClear reload
        // without touching the earlier file.
        const QString path = m_dir.filePath(QStringLiteral("zoltgc%1.xml").arg(++m_iFiles));
        // The selector is appended last, which stackingRestackAndRemove relies on when it restacks
        // below it. The 320 x 240 document size matches background(). A failed write makes QVERIFY
        // return from load only, but the failure is still recorded for the test.
        QVERIFY(write(path, document(itemText(itemLines + selector()), 320, 240)));
        // The result is not checked here; tests judge the load through itemProperty and drawn
        // pixels.
        cg.loadFile(path);
    }

    // A new frame per call, so draws never accumulate on a shared image.
    static std::shared_ptr<IVideoFrame> background(int w = 320, int h = 240)
    {
        // The size defaults to the document's 320 x 240.
        auto frame = IVideoFrame::create(VideoProps::ofSize(w, h));
        frame->image().fill(kBackground);
        return frame;
    }

    static QImage draw(CharGen& cg)
    {
        // Every call counts as one frame for registered callbacks; fadeHalfWay expects frame
        // numbers 0 to 3 from four draws.
        const auto out = cg.processFrame(background());
        // The copy keeps the pixels valid after the output frame is released at the end of this
        // function.
        return out->constImage().copy();
    }

    // The bounding box of pixels that differ from the background.
    static QRect inkBox(const QImage& image)
    {
        // Starts empty; uniting a 1 x 1 rect with an empty QRect gives that rect, so an image with
        // no changed pixel returns an empty box.
        QRect box;
        // Visits every pixel with an exact comparison, so anti-aliased edges and faint shadows
        // also widen the box.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!near(image.pixel(x, y), kBackground, 0))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    QString writePicture(QSize size, const QList<QColor>& quadrants)
    {
        // ARGB32 with all four quadrants filled, so no pixel keeps uninitialised content.
        QImage picture(size, QImage::Format_ARGB32);
        QPainter painter(&picture);
        // Halves round down and the right and bottom parts take the remainder. Example: 20 x 10
        // gives four 10 x 5 quadrants in the order top-left, top-right, bottom-left, bottom-right.
        const int w = size.width() / 2, h = size.height() / 2;
        painter.fillRect(0, 0, w, h, quadrants.at(0));
        painter.fillRect(w, 0, size.width() - w, h, quadrants.at(1));
        painter.fillRect(0, h, w, size.height() - h, quadrants.at(2));
        painter.fillRect(w, h, size.width() - w, size.height() - h, quadrants.at(3));
        painter.end();
        const QString path = m_dir.filePath(QStringLiteral("picture%1.png").arg(++m_iFiles));
        // The save result is not checked; a failed save shows up as missing picture pixels in the
        // test.
        picture.save(path);
        return path;
    }

private slots:
    // Qt Test calls init before each test function, so every test starts at time 0.
    void init() { m_now = 0; }

    // Colours are written as hex or a name, optionally with an alpha in parentheses. A missing
    // alpha is expected to be opaque, and alpha 0 is expected to leave the background.
    void boxColourAndAlpha_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("opaque red") << "FF0000(255)" << QColor(255, 0, 0);
        // Expected (32, 160, 32) by the blend traced at over.
        QTest::newRow("half green") << "00FF00(128)" << over(QColor(0, 255, 0), 128, kBackground);
        QTest::newRow("hash blue") << "#0000FF(255)" << QColor(0, 0, 255);
        QTest::newRow("no alpha") << "FFFF00" << QColor(255, 255, 0);
        QTest::newRow("named") << "white(255)" << QColor(255, 255, 255);
        QTest::newRow("transparent") << "Black(0)" << kBackground;
    }

    // The box at 10, 20 sized 200 x 100 covers x 10 to 209 and y 20 to 119. The first loop checks
    // two corners and the centre; the second checks one pixel just outside each edge.
    void boxColourAndAlpha()
    {
        QFETCH(QString, colour);
        QFETCH(QColor, expected);
        CharGen cg(clock());
        load(cg, rect("Rect1", colour, 10, 20, 200, 100));
        const QImage out = draw(cg);
        for (const QPoint p : {QPoint(10, 20), QPoint(209, 119), QPoint(100, 70)})
            QCOMPARE_PIXEL(out.pixel(p), expected);
        for (const QPoint p : {QPoint(9, 20), QPoint(210, 20), QPoint(10, 19), QPoint(10, 120),
                               QPoint(0, 0)}) // the hidden selector draws nothing
            QCOMPARE_PIXEL(out.pixel(p), kBackground);
    }

    // Item alpha 128 alone should give a 128 blend. Colour alpha 128 under item alpha 128 should
    // give 64, since 128 * 128 / 255 is about 64.
    void itemAlphaScalesTheColour()
    {
        CharGen cg(clock());
        load(cg, rect("Rect1", "FFFFFF(255)", 0, 0, 50, 50));
        cg.setItemProperty("Rect1", "cg-props::alpha", "128");
        QCOMPARE_PIXEL(draw(cg).pixel(25, 25), over(Qt::white, 128, kBackground));
        // A colour alpha and the item alpha multiply.
        cg.setItemProperty("Rect1", "graphics::color", "FFFFFF(128)");
        QCOMPARE_PIXEL(draw(cg).pixel(25, 25), over(Qt::white, 64, kBackground));
    }

    // The row names pair each separator between the two colours with a gradient direction. Each
    // row gives where the first and second colours should appear in a 100 x 60 box.
    void gradients_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QPoint>("firstEnd");
        QTest::addColumn<QPoint>("secondEnd");
        QTest::addColumn<QColor>("secondColour");
        // The box is 100 x 60 at 0, 0.
        QTest::newRow("horizontal")
            << "FF0000(255)-0000FF(255)" << QPoint(0, 30) << QPoint(99, 30) << QColor(0, 0, 255);
        QTest::newRow("vertical") << "FF0000(255)/0000FF(255)" << QPoint(50, 0) << QPoint(50, 59)
                                  << QColor(0, 0, 255);
        QTest::newRow("diagonal") << "FF0000(255)+0000FF(255)" << QPoint(0, 0) << QPoint(99, 59)
                                  << QColor(0, 0, 255);
        QTest::newRow("radial") << "FF0000(255)*0000FF(255)" << QPoint(50, 30) << QPoint(99, 59)
                                << QColor(0, 0, 255);
        // The second end has alpha 0, so the pixel there should be the background rather than
        // blue.
        QTest::newRow("own alpha at each end")
            << "FF0000(255)/0000FF(0)" << QPoint(50, 0) << QPoint(50, 59) << kBackground;
    }

    // The wide tolerance of 12 allows a gradient that is within a few steps of its end colour at
    // the last pixel. The mid check only requires red to lie strictly between 40 and 215, i.e.
    // neither pure end. For the radial row the midpoint is (74, 44).
    void gradients()
    {
        QFETCH(QString, colour);
        QFETCH(QPoint, firstEnd);
        QFETCH(QPoint, secondEnd);
        QFETCH(QColor, secondColour);
        CharGen cg(clock());
        load(cg, rect("G", colour, 0, 0, 100, 60));
        const QImage out = draw(cg);
        // Within a few percent of each end colour: a gradient reaches its end at the last pixel.
        QVERIFY2(near(out.pixel(firstEnd), QColor(255, 0, 0), 12),
                 qPrintable(QString::number(out.pixel(firstEnd), 16)));
        QVERIFY2(near(out.pixel(secondEnd), secondColour, 12),
                 qPrintable(QString::number(out.pixel(secondEnd), 16)));
        // Half-way is a mix of both.
        const QPoint mid = (firstEnd + secondEnd) / 2;
        QVERIFY(qRed(out.pixel(mid)) > 40 && qRed(out.pixel(mid)) < 215);
    }

    // Index 1 of the lines from rect is the graphics element, which is replaced to add a 20-pixel
    // corner radius and a 2-pixel green outline.
    void roundedCornersAndOutline()
    {
        CharGen cg(clock());
        QStringList lines = rect("R", "FF0000(255)", 0, 0, 100, 100);
        lines[1] = "<graphics type='rect' round-corners='20.0' outline='2.0' color='FF0000(255)' "
                   "outline-color='00FF00(255)'/>";
        load(cg, lines);
        const QImage out = draw(cg);
        // At x 50 the outline is expected on rows 0 and 1 (two pixels wide); the centre keeps the
        // red fill.
        QCOMPARE_PIXEL(out.pixel(1, 1), kBackground); // cut off by the corner
        QCOMPARE_PIXEL(out.pixel(50, 0), QColor(0, 255, 0));
        QCOMPARE_PIXEL(out.pixel(50, 1), QColor(0, 255, 0));
        QCOMPARE_PIXEL(out.pixel(50, 50), QColor(255, 0, 0));
    }

    // Moves the selector exactly over Rect1 and shows it. Its edge should be white at alpha 125
    // over red: over(white, 125, red) = (255, 125, 125). Inside, red above 180 means the item
    // shows through. x 9 is just outside both.
    void selectorIsAnOutline()
    {
        CharGen cg(clock());
        load(cg, rect("Rect1", "FF0000(255)", 10, 10, 100, 50));
        cg.setItemProperty(kSelector, "cg-props::pos-x", "10");
        cg.setItemProperty(kSelector, "cg-props::pos-y", "10");
        cg.setItemProperty(kSelector, "cg-props::width", "100");
        cg.setItemProperty(kSelector, "cg-props::height", "50");
        cg.setItemProperty(kSelector, "cg-props::show", "yes");
        const QImage out = draw(cg);
        // White edge at the selector's alpha over the item; inside, the item shows through.
        QCOMPARE_PIXEL(out.pixel(10, 30), over(Qt::white, 125, QColor(255, 0, 0)));
        QVERIFY(qRed(out.pixel(60, 30)) > 180);
        QCOMPARE_PIXEL(out.pixel(9, 30), kBackground);
    }

    // The content is XML-escaped inside the document. The measured width and height must be
    // plausible for 40-pixel text, and all drawn ink must lie inside the box at 30, 50 with that
    // size.
    void textInkInsideItsMeasuredBox()
    {
        CharGen cg(clock());
        load(cg, text("T", "Arial Bold", 40, "FFFFFF(255)", "Hi &amp; Ho", 30, 50));
        const int w = cg.itemProperty("T", "cg-props::width").toInt();
        const int h = cg.itemProperty("T", "cg-props::height").toInt();
        QVERIFY2(w > 60 && w < 260, qPrintable(QString::number(w)));
        QVERIFY2(h >= 40 && h < 60, qPrintable(QString::number(h)));
        const QImage out = draw(cg);
        const QRect ink = inkBox(out);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(QRect(30, 50, w, h).contains(ink), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(ink.x())
                                                                   .arg(ink.y())
                                                                   .arg(ink.width())
                                                                   .arg(ink.height())));
        // The ink fills most of the box: the box is measured, not a guess.
        QVERIFY(ink.width() > w * 8 / 10);
        // Anti-aliased edges: some pixels lie between the colours.
        int partial = 0;
        // Green of white text over grey runs from 64 to 255. Values strictly between 70 and 250
        // are taken as anti-aliased edge pixels, and more than ten are required.
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x) {
                const int g = qGreen(out.pixel(x, y));
                partial += g > 70 && g < 250;
            }
        QVERIFY(partial > 10);
    }

    // A boxWidth of 0 leaves the size to measurement. 120 forces wrapping: three to six lines are
    // accepted. "\r\n" should give exactly three lines, and an unknown font still lays out one
    // line.
    void textLayout_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("minLines");
        QTest::addColumn<int>("maxLines");
        QTest::newRow("one line") << "Arial"
                                  << "Hello" << 0 << 1 << 1;
        QTest::newRow("line breaks") << "Arial"
                                     << "one\r\ntwo\r\nthree" << 0 << 3 << 3;
        QTest::newRow("wraps in width") << "Arial"
                                        << "word word word word word word" << 120 << 3 << 6;
        QTest::newRow("missing font") << "NoSuchFontAtAll Italic"
                                      << "Hello" << 0 << 1 << 1;
    }

    void textLayout()
    {
        QFETCH(QString, font);
        QFETCH(QString, content);
        QFETCH(int, boxWidth);
        QFETCH(int, minLines);
        QFETCH(int, maxLines);
        CharGen cg(clock());
        // A fixed box gets height 30, yet the wrapping row still expects the measured height to
        // cover at least three lines (at least 90).
        load(cg, text("T", font, 30, "FFFFFF(255)", content, 0, 0, boxWidth, boxWidth ? 30 : 0));
        const int w = cg.itemProperty("T", "cg-props::width").toInt();
        const int h = cg.itemProperty("T", "cg-props::height").toInt();
        // A positive width is expected even for the unknown font, and a wrapped text must not
        // exceed the given box width.
        QVERIFY(w > 0);
        if (boxWidth)
            QVERIFY(w <= boxWidth);
        // A line of 30-pixel text is 30 to 40 pixels high.
        QVERIFY2(h >= minLines * 30 && h <= maxLines * 40, qPrintable(QString::number(h)));
        // The ink must stay inside the measured box at 0, 0.
        const QRect ink = inkBox(draw(cg));
        QVERIFY(!ink.isEmpty());
        QVERIFY(QRect(0, 0, w, h).contains(ink));
    }

    // Identical text and size in two items; only the bold variant's measured width must be larger.
    void boldIsWider()
    {
        CharGen cg(clock());
        load(cg, text("R", "Arial", 40, "FFFFFF(255)", "Wide text", 0, 0) +
                     text("B", "Arial Bold", 40, "FFFFFF(255)", "Wide text", 0, 100));
        QVERIFY(cg.itemProperty("B", "cg-props::width").toInt() >
                cg.itemProperty("R", "cg-props::width").toInt());
    }

    // The box covers x 100 to 149 and y 100 to 149; offset 10, 6 places an unblurred black shadow
    // at x 110 to 159 and y 106 to 155. The pixels below probe inside it and one step past each of
    // its edges.
    void shadowOffset()
    {
        CharGen cg(clock());
        QString shadow = "<shadow enabled='yes' blur='0' alpha='255' color='Black' "
                         "offset-x='10' offset-y='6'/> ";
        load(cg, rect("S", "FFFFFF(255)", 100, 100, 50, 50, true, shadow));
        QImage out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(125, 125), QColor(255, 255, 255));
        QCOMPARE_PIXEL(out.pixel(155, 150), QColor(0, 0, 0)); // right of the box, shifted down
        QCOMPARE_PIXEL(out.pixel(159, 155), QColor(0, 0, 0)); // the shadow's last pixel
        QCOMPARE_PIXEL(out.pixel(160, 155), kBackground);     // just past the offset
        QCOMPARE_PIXEL(out.pixel(105, 152), kBackground);     // not left of the offset
        QCOMPARE_PIXEL(out.pixel(155, 103), kBackground);     // not above it
        // The shadow does not enlarge the item's measured width.
        QCOMPARE(cg.itemProperty("S", "cg-props::width"), QStringLiteral("50"));

        // The document's own shadow: blurred, alpha 200: a soft dark edge.
        load(cg, rect("S", "FFFFFF(255)", 100, 100, 50, 50, true, shadowLine(true, 10, 10)));
        out = draw(cg);
        const int edge = qRed(out.pixel(155, 130));
        QVERIFY2(edge < 50 && edge > 5, qPrintable(QString::number(edge)));
        QVERIFY(qRed(out.pixel(170, 130)) < qRed(kBackground.rgb()) + 1);

        // Switched off by key.
        cg.setItemProperty("S", "effects::shadow::enabled", "no");
        // With the shadow disabled, the pixel right of the box returns to the background.
        QCOMPARE_PIXEL(draw(cg).pixel(155, 130), kBackground);
    }

    // A red shadow offset 5, 5 behind white text; more than 20 pixels within 10 of pure red prove
    // it is drawn.
    void textShadow()
    {
        CharGen cg(clock());
        QString shadow = "<shadow enabled='yes' blur='0' alpha='255' color='FF0000' "
                         "offset-x='5' offset-y='5'/> ";
        load(cg, text("T", "Arial", 40, "FFFFFF(255)", "I", 20, 20, 0, 0, shadow));
        const QImage out = draw(cg);
        int red = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                red += near(out.pixel(x, y), QColor(255, 0, 0), 10);
        QVERIFY(red > 20);
        // Moving the offset moves the red.
        cg.setItemProperty("T", "effects::shadow::offset-x", "40");
        const QRect ink = inkBox(draw(cg));
        QVERIFY(ink.right() > 20 + 40);
    }

    // The 20 x 10 picture has 10 x 5 quadrants; stretched to 200 x 100 at 10, 10, each quadrant
    // covers 100 x 50. So 20, 20 is red, 200, 20 green, 20, 100 blue and 200, 100 yellow, while
    // 210, 50 is one pixel past the right edge.
    void pictureStretchedToItsBox()
    {
        const QList<QColor> quads{Qt::red, Qt::green, Qt::blue, Qt::yellow};
        const QString path = writePicture(QSize(20, 10), quads);
        CharGen cg(clock());
        // N has width and height 0, so it keeps the picture's own 20 x 10 at 250, 10, covering x
        // 250 to 269 and y 10 to 19.
        load(cg, image("P", path, 10, 10, 200, 100) + image("N", path, 250, 10, 0, 0));
        QImage out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(20, 20), QColor(Qt::red));
        QCOMPARE_PIXEL(out.pixel(200, 20), QColor(Qt::green));
        QCOMPARE_PIXEL(out.pixel(20, 100), QColor(Qt::blue));
        QCOMPARE_PIXEL(out.pixel(200, 100), QColor(Qt::yellow));
        QCOMPARE_PIXEL(out.pixel(210, 50), kBackground);
        // Without a size: its own size.
        QCOMPARE(cg.itemProperty("N", "cg-props::width"), QStringLiteral("20"));
        QCOMPARE(cg.itemProperty("N", "cg-props::height"), QStringLiteral("10"));
        QCOMPARE_PIXEL(out.pixel(269, 19), QColor(Qt::yellow));
        QCOMPARE_PIXEL(out.pixel(270, 19), kBackground);

        // The item's alpha, and the picture replaced by key.
        cg.setItemProperty("P", "cg-props::alpha", "127");
        const QString other =
            writePicture(QSize(4, 4), {Qt::white, Qt::white, Qt::white, Qt::white});
        cg.setItemProperty("P", "img::path", other);
        out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(20, 20), over(Qt::white, 127, kBackground));
    }

    // A missing picture keeps its given 50 x 50 size but draws nothing. An unknown font still
    // draws ink near 100, 0, and the rect after both is drawn.
    void missingPictureAndFontDoNotStopOthers()
    {
        CharGen cg(clock());
        load(cg, image("P", m_dir.filePath("nothing.png"), 0, 0, 50, 50) +
                     text("T", "NoSuchFont", 20, "FFFFFF(255)", "x", 100, 0) +
                     rect("R", "FF0000(255)", 0, 100, 20, 20));
        const QImage out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(25, 25), kBackground);
        QCOMPARE_PIXEL(out.pixel(10, 110), QColor(255, 0, 0));
        QVERIFY(inkBox(out).intersects(QRect(100, 0, 30, 30)));
        QCOMPARE(cg.itemProperty("P", "cg-props::width"), QStringLiteral("50"));
    }

    // Each row is an item X with extreme or non-numeric values. The test appends the red item R
    // and expects it drawn at 15, 15, with X still answering its width key.
    void absurdValuesDoNotStopOthers_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("huge box") << rect("X", "FFFFFF(255)", 0, 0, 200000, 200000);
        QTest::newRow("huge shadow offset")
            << rect("X", "FFFFFF(255)", 200, 200, 10, 10, true,
                    "<shadow enabled='yes' blur='9999' alpha='255' color='Black' "
                    "offset-x='2000000000' offset-y='-2000000000'/> ");
        // A font size of 900000 at 200, 200.
        QTest::newRow("huge font") << text("X", "Arial", 900000, "FFFFFF(255)", "x", 200, 200);
        QTest::newRow("no numbers") << QStringList{
            "<cg-item id='X'>",
            "<graphics type='rect' round-corners='x' outline='y' color='z' outline-color='w'/>",
            "<cg-props pos-x='a' pos-y='b' width='c' height='d' show='yes' alpha='e'>",
            "</cg-props>", "</cg-item>"};
    }

    // Pass condition: R is drawn and X's width is not empty.
    void absurdValuesDoNotStopOthers()
    {
        QFETCH(QStringList, lines);
        CharGen cg(clock());
        load(cg, lines + rect("R", "FF0000(255)", 10, 10, 20, 20));
        const QImage out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(15, 15), QColor(255, 0, 0));
        QVERIFY(!cg.itemProperty("X", "cg-props::width").isEmpty());
    }

    // Throwing fails in OnFrame and is registered before good. The rendered frame must still be
    // returned, and good must record exactly frame 0. Because good is registered twice, a single
    // entry also means duplicate registration is ignored.
    void failingCallbackDoesNotStopFrames()
    {
        class Throwing : public RecordingCallback
        {
        public:
            int OnFrame(qint64, double, int, int) override { throw std::runtime_error("x"); }
        };
        CharGen cg(clock());
        auto bad = std::make_shared<Throwing>();
        auto good = std::make_shared<RecordingCallback>();
        cg.registerCallback(bad);
        cg.registerCallback(good);
        cg.registerCallback(good); // once only
        load(cg, rect("R", "FF0000(255)", 0, 0, 20, 20));
        QCOMPARE_PIXEL(draw(cg).pixel(5, 5), QColor(255, 0, 0));
        QCOMPARE(good->frames, QList<int>{0});
    }

    void movingKindsLoadAndAnswerTheirKeys()
    {
        // Clocks, tickers and picture sequences load and answer their keys; a ticker without
        // content and a sequence without pictures show nothing, while the clock runs.
        CharGen cg(clock());
        // Three items: a stopwatch text at 10, 150; a crawl ticker whose content path is empty;
        // and a picture sequence whose pattern points into a directory that does not exist.
        const QStringList lines{
            "<cg-item id='Clock'>",
            "\t<text type='stopwatch' start-time='00:00:10:00' font='Arial' font-size='30' "
            "outline='0'  outline-color='#000000(255)' color='FFFFFF(255)'  word-break='yes'>"
            "HH:mm:ss</text>",
            props(10, 150, 0, 0),
            "</cg-props><effects>",
            shadowLine(false),
            "</effects>",
            "</cg-item>",
            "<cg-item id='Crawl'>",
            "\t<ticker type='crawl' lines='1' speed='-1.00' gapless-crawl='yes' distance='1.0' "
            "line-height='1.0'> <default-text bold='False' uppercase='False' italic='False' "
            "size='1.0' font='Arial' font-size='30' outline='0'  outline-color='#000000(255)' "
            "color='FFFFFF(255)' /> ",
            "<content><content-item path='' track-file='yes'/></content></ticker>",
            "<cg-props pos-x='0' pos-y='200' width='320' height='30' show='yes' "
            "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' "
            "play-mode='loop' scale='no-scale' interlace='auto' pause='no' edges-smooth='0'>",
            "</cg-props>",
            "</cg-item>",
            "<cg-item id='Seq'>",
            "<img path='" + m_dir.filePath("none") + "/*.png' in='0.0' out='0.0'/>",
            "<cg-props pos-x='0' pos-y='0' width='64' height='48' show='yes' "
            "move-type='accel-both' alpha='127' bg-color='Black(0)' pixel-ar='0' "
            "play-mode='onetime' interlace='fit' scale='exact-fit' pause='no' edges-smooth='0'>",
            "</cg-props> <rate original='yes' speed='0.1'/>",
            "</cg-item>"};
        // The keys read back below come straight from the document attributes; the stopwatch's
        // text key returns the format string, not the rendered time.
        load(cg, lines);
        QCOMPARE(cg.itemProperty("Crawl", "ticker::speed"), QStringLiteral("-1.00"));
        QCOMPARE(cg.itemProperty("Crawl", "cg-props::width"), QStringLiteral("320"));
        QCOMPARE(cg.itemProperty("Seq", "cg-props::height"), QStringLiteral("48"));
        QCOMPARE(cg.itemProperty("Clock", "text"), QStringLiteral("HH:mm:ss"));
        // The sequence is held and rewound before drawing; with no pictures, nothing may appear in
        // the top 140 rows.
        cg.holdSequence("Seq", true);
        cg.rewindSequence("Seq");
        // Moving the ticker to y 100 places it inside the checked region, so an empty ticker
        // drawing anything there would fail.
        cg.setItemProperty("Crawl", "cg-props::pos-y", "100");
        const QImage first = draw(cg);
        QVERIFY(inkBox(first).intersects(QRect(10, 150, 200, 40))); // the clock's start value
        QVERIFY(!inkBox(first).intersects(QRect(0, 0, 320, 140)));  // no ticker, no pictures
        // Five seconds later the stopwatch must have changed the frame, while the top region stays
        // empty.
        m_now = 5000;
        const QImage later = draw(cg);
        QVERIFY(later != first);
        QVERIFY(!inkBox(later).intersects(QRect(0, 0, 320, 140)));
    }

    // A, B and C are loaded in that order, with C drawn last. Each step checks which colour is on
    // top at 50, 50. A removed item answers an empty string, and removing it again has no visible
    // effect.
    void stackingRestackAndRemove()
    {
        CharGen cg(clock());
        // A at the back, B over it, C at the front; all cover 50, 50.
        load(cg, rect("A", "FF0000(255)", 0, 0, 100, 100) +
                     rect("B", "00FF00(255)", 40, 40, 100, 100) +
                     rect("C", "0000FF(255)", 45, 45, 100, 100));
        QCOMPARE_PIXEL(draw(cg).pixel(50, 50), QColor(0, 0, 255));
        // Expected A on top, giving red.
        cg.restackItem("A", 2); // to the front (below the selector, which is last)
        QCOMPARE_PIXEL(draw(cg).pixel(50, 50), QColor(255, 0, 0));
        cg.restackItem("A", -10); // clamped: to the back
        QCOMPARE_PIXEL(draw(cg).pixel(50, 50), QColor(0, 0, 255));
        // Expected B on top, giving green.
        cg.restackItem("C", -1); // under B
        QCOMPARE_PIXEL(draw(cg).pixel(50, 50), QColor(0, 255, 0));
        cg.restackItem("B", 100); // past the selector: still drawn
        cg.removeItem("B");
        // With B removed, C is on top again; removing C too leaves A's red.
        QCOMPARE_PIXEL(draw(cg).pixel(50, 50), QColor(0, 0, 255));
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QString());
        cg.removeItem("B"); // again: nothing
        cg.removeItem("C");
        QCOMPARE_PIXEL(draw(cg).pixel(50, 50), QColor(255, 0, 0));
    }

    // The seventh rect argument false loads the item with show set to "no". showItem with 0 ms
    // then hides it at once, and the property follows.
    void hiddenItems()
    {
        CharGen cg(clock());
        load(cg, rect("H", "FF0000(255)", 0, 0, 50, 50, false));
        QCOMPARE(cg.itemProperty("H", "cg-props::show"), QStringLiteral("no"));
        QCOMPARE_PIXEL(draw(cg).pixel(10, 10), kBackground);
        cg.setItemProperty("H", "cg-props::show", "yes");
        QCOMPARE_PIXEL(draw(cg).pixel(10, 10), QColor(255, 0, 0));
        cg.showItem("H", false, 0);
        QCOMPARE(cg.itemProperty("H", "cg-props::show"), QStringLiteral("no"));
        QCOMPARE_PIXEL(draw(cg).pixel(10, 10), kBackground);
    }

    // Show fades in from 1000 to 2000 ms: at 1500 the alpha is 500/1000 of 255, rounded to 128.
    // The show event arrives only once the fade completes at 2000. Hiding over 400 ms from 2000
    // gives at 2100 an alpha of 255 * 300/400 = 191.25, i.e. 191, and background at 2400.
    void fadeHalfWay()
    {
        CharGen cg(clock());
        auto callback = std::make_shared<RecordingCallback>();
        cg.registerCallback(callback);
        load(cg, rect("F", "FFFFFF(255)", 0, 0, 50, 50, false));
        m_now = 1000;
        cg.showItem("F", true, 1000);
        m_now = 1500;
        QCOMPARE_PIXEL(draw(cg).pixel(10, 10), over(Qt::white, 128, kBackground));
        QVERIFY(callback->transitions.isEmpty());
        m_now = 2000;
        QCOMPARE_PIXEL(draw(cg).pixel(10, 10), QColor(Qt::white));
        QCOMPARE(callback->transitions, QStringList{"F:show"});
        // Hiding half-way back.
        cg.showItem("F", false, 400);
        m_now = 2100;
        QCOMPARE_PIXEL(draw(cg).pixel(10, 10), over(Qt::white, 191, kBackground));
        m_now = 2400;
        QCOMPARE_PIXEL(draw(cg).pixel(10, 10), kBackground);
        QCOMPARE(callback->transitions, (QStringList{"F:show", "F:hide"}));
        // Four draws give frames 0 to 3. The last time is 2400 ms reported as 2.4, so the callback
        // time is in seconds.
        QCOMPARE(callback->frames, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(callback->times.last(), 2.4);

        // After unregistering, another draw must not add a frame.
        cg.unregisterCallback(callback);
        draw(cg);
        QCOMPARE(callback->frames.size(), 4);
    }

    // Times are milliseconds after the setItemTiming call. In the first row, fade-in runs from
    // 1000 to 1200 (128 at 1100). Full alpha lasts the 1000 ms duration to 2200, then fade-out
    // ends at 2400 (128 at 2300).
    void timing_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("fade");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("alphas");
        QTest::newRow("start, fade, duration")
            << 1000 << 200 << 1000 << QList<int>{0, 999, 1100, 1500, 2200, 2300, 2400, 5000}
            << QList<int>{0, 0, 128, 255, 255, 128, 0, 0};
        // A duration of 0 keeps the item shown indefinitely after its start.
        QTest::newRow("never ends")
            << 500 << 0 << 0 << QList<int>{0, 499, 500, 100000} << QList<int>{0, 0, 255, 255};
        // A negative duration behaves like 0: the item fades in over 100 ms and is still full at
        // 9000.
        QTest::newRow("negative duration")
            << 0 << 100 << -3000 << QList<int>{0, 50, 100, 9000} << QList<int>{0, 128, 255, 255};
        // Without a fade, the item is shown from 100 through 199 and gone at exactly 200.
        QTest::newRow("no fade") << 100 << 0 << 100 << QList<int>{0, 100, 199, 200}
                                 << QList<int>{0, 255, 255, 0};
    }

    void timing()
    {
        QFETCH(int, start);
        QFETCH(int, fade);
        QFETCH(int, duration);
        QFETCH(QList<int>, times);
        QFETCH(QList<int>, alphas);
        CharGen cg(clock());
        load(cg, rect("T", "FFFFFF(255)", 0, 0, 50, 50));
        // Timing is set at 10000, and all draw times are offset from that, so start values count
        // from the call.
        m_now = 10000;
        cg.setItemTiming("T", start, fade, duration, 0, 0, 1);
        for (int i = 0; i < times.size(); ++i) {
            m_now = 10000 + times.at(i);
            // The failure message reports the time and the red channel, which is enough to tell
            // the alpha, since the item is white over grey.
            const QRgb pixel = draw(cg).pixel(10, 10);
            QVERIFY2(near(pixel, over(Qt::white, alphas.at(i), kBackground)),
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(times.at(i)).arg(qRed(pixel))));
        }
    }

    // Now has zero timing and shows at once. Later starts at 2000 with a 3000 ms duration, so it
    // is expected visible at 2000 and gone at 6000 despite the earlier hide request. Zero timing
    // plus an immediate show makes it visible again.
    void timingAsThePlayButtonSendsIt()
    {
        // Play: timing, then hide over 50 ms for an item that starts later; Restart: zero timing
        // and show at once.
        CharGen cg(clock());
        auto callback = std::make_shared<RecordingCallback>();
        cg.registerCallback(callback);
        load(cg, rect("Now", "FF0000(255)", 0, 0, 20, 20) +
                     rect("Later", "00FF00(255)", 50, 0, 20, 20));
        cg.setItemTiming("Now", 0, 0, 0, 0, 0, 1);
        cg.setItemTiming("Later", 2000, 0, 3000, 0, 0, 1);
        cg.showItem("Later", false, 50);
        QImage out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(5, 5), QColor(255, 0, 0));
        QCOMPARE_PIXEL(out.pixel(55, 5), kBackground);
        m_now = 2000;
        QCOMPARE_PIXEL(draw(cg).pixel(55, 5), QColor(0, 255, 0));
        m_now = 6000;
        QCOMPARE_PIXEL(draw(cg).pixel(55, 5), kBackground);
        cg.setItemTiming("Later", 0, 0, 0, 0, 0, 0);
        cg.showItem("Later", true, 0);
        m_now = 60000;
        QCOMPARE_PIXEL(draw(cg).pixel(55, 5), QColor(0, 255, 0));
        // Both a show and a hide must have been reported for Later, in any order.
        QVERIFY(callback->transitions.contains("Later:show"));
        QVERIFY(callback->transitions.contains("Later:hide"));
    }

    // Each row sets one key and reads it back; values are expected verbatim, including signs and
    // colour strings.
    void keys_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pos-x") << "R"
                               << "cg-props::pos-x"
                               << "33"
                               << "33";
        QTest::newRow("pos-y") << "R"
                               << "cg-props::pos-y"
                               << "-4"
                               << "-4";
        QTest::newRow("width") << "R"
                               << "cg-props::width"
                               << "70"
                               << "70";
        QTest::newRow("height") << "R"
                                << "cg-props::height"
                                << "12"
                                << "12";
        QTest::newRow("alpha") << "R"
                               << "cg-props::alpha"
                               << "128"
                               << "128";
        QTest::newRow("show") << "R"
                              << "cg-props::show"
                              << "no"
                              << "no";
        QTest::newRow("color") << "R"
                               << "cg-props::color"
                               << "000000(10)"
                               << "000000(10)";
        QTest::newRow("graphics color") << "R"
                                        << "graphics::color"
                                        << "FF0000(255)-0000FF(128)"
                                        << "FF0000(255)-0000FF(128)";
        QTest::newRow("text") << "T"
                              << "text"
                              << "new text"
                              << "new text";
        QTest::newRow("font") << "T"
                              << "text::font"
                              << "Arial Bold Italic"
                              << "Arial Bold Italic";
        QTest::newRow("font size") << "T"
                                   << "text::font-size"
                                   << "50"
                                   << "50";
        QTest::newRow("text color") << "T"
                                    << "text::color"
                                    << "FF0000(255)"
                                    << "FF0000(255)";
        // A path to a file that does not exist is still stored and returned.
        QTest::newRow("img path") << "P"
                                  << "img::path"
                                  << "/x/y.png"
                                  << "/x/y.png";
        QTest::newRow("shadow") << "R"
                                << "effects::shadow::enabled"
                                << "yes"
                                << "yes";
        QTest::newRow("shadow x") << "T"
                                  << "effects::shadow::offset-x"
                                  << "7"
                                  << "7";
        QTest::newRow("shadow y") << "T"
                                  << "effects::shadow::offset-y"
                                  << "-7"
                                  << "-7";
        // An unknown id, an unknown key, text keys on a rect and a key with empty parts all answer
        // an empty string.
        QTest::newRow("unknown id") << "Nobody"
                                    << "cg-props::pos-x"
                                    << "1"
                                    << "";
        QTest::newRow("unknown key") << "R"
                                     << "cg-props::wobble"
                                     << "1"
                                     << "";
        QTest::newRow("text key on a box") << "R"
                                           << "text"
                                           << "x"
                                           << "";
        QTest::newRow("font on a box") << "R"
                                       << "text::font"
                                       << "Arial"
                                       << "";
        QTest::newRow("no element part") << "R"
                                         << "::"
                                         << "1"
                                         << "";
    }

    // Every row gets a fresh generator holding a rect R, a text T and a picture P.
    void keys()
    {
        QFETCH(QString, id);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        CharGen cg(clock());
        load(cg, rect("R", "FFFFFF(255)", 0, 0, 50, 50) +
                     text("T", "Arial", 20, "FFFFFF(255)", "t", 0, 0) +
                     image("P", "/none.png", 0, 0, 10, 10));
        cg.setItemProperty(id, key, value);
        QCOMPARE(cg.itemProperty(id, key), expected);
    }

    // R moved to x 200 with width 10 should cover only x 200 to 209 in green; both its old place
    // and x 215 must show the background.
    void keysTakeEffect()
    {
        CharGen cg(clock());
        load(cg, rect("R", "FFFFFF(255)", 0, 0, 50, 50) +
                     text("T", "Arial", 20, "FFFFFF(255)", "t", 0, 100));
        cg.setItemProperty("R", "cg-props::pos-x", "200");
        cg.setItemProperty("R", "cg-props::width", "10");
        cg.setItemProperty("R", "graphics::color", "00FF00(255)");
        QImage out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(25, 25), kBackground);
        QCOMPARE_PIXEL(out.pixel(205, 25), QColor(0, 255, 0));
        QCOMPARE_PIXEL(out.pixel(215, 25), kBackground);

        // The measured size follows the text, its font and its size.
        const int w1 = cg.itemProperty("T", "cg-props::width").toInt();
        cg.setItemProperty("T", "text", "a much longer text");
        const int w2 = cg.itemProperty("T", "cg-props::width").toInt();
        cg.setItemProperty("T", "text::font-size", "40");
        const int w3 = cg.itemProperty("T", "cg-props::width").toInt();
        QVERIFY(w1 < w2 && w2 < w3);
        QVERIFY(cg.itemProperty("T", "cg-props::height").toInt() >= 40);
        cg.setItemProperty("T", "text::color", "FF0000(255)");
        out = draw(cg);
        // Counts near-red pixels in rows 100 to 149 up to the measured width, clamped to the frame
        // width, to confirm the text colour key was applied.
        int red = 0;
        for (int x = 0; x < std::min(w3, out.width()); ++x)
            for (int y = 100; y < 150; ++y)
                red += near(out.pixel(x, y), QColor(255, 0, 0), 5);
        QVERIFY(red > 50);
    }

    // A second load drops items from the first. A file that is not a document, or a missing file,
    // leaves no items at all, and nothing is drawn.
    void loadReplacesItemsAndBadFilesClear()
    {
        CharGen cg(clock());
        load(cg, rect("A", "FF0000(255)", 0, 0, 50, 50));
        load(cg, rect("B", "00FF00(255)", 100, 0, 50, 50));
        QCOMPARE(cg.itemProperty("A", "cg-props::pos-x"), QString());
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QStringLiteral("100"));
        const QString junk = m_dir.filePath("junk.xml");
        QVERIFY(write(junk, "this is no document"));
        cg.loadFile(junk);
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QString());
        QCOMPARE_PIXEL(draw(cg).pixel(110, 10), kBackground);
        load(cg, rect("B", "00FF00(255)", 100, 0, 50, 50));
        cg.loadFile(m_dir.filePath("missing.xml"));
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QString());
    }

    // Cut keeps only its first three lines, the third truncated to 50 characters, between two
    // complete items. A and B must still load, Cut must not, and the selector appended after B
    // must still load with alpha 125.
    void incompleteDocumentLoadsTheOtherItems()
    {
        CharGen cg(clock());
        const QStringList cut = rect("Cut", "00FF00(255)", 0, 0, 10, 10).mid(0, 3);
        QStringList lines = rect("A", "FF0000(255)", 0, 0, 20, 20);
        lines << cut.at(0) << cut.at(1) << cut.at(2).left(50);
        lines += rect("B", "0000FF(255)", 30, 0, 20, 20);
        load(cg, lines);
        const QImage out = draw(cg);
        QCOMPARE_PIXEL(out.pixel(5, 5), QColor(255, 0, 0));
        QCOMPARE_PIXEL(out.pixel(35, 5), QColor(0, 0, 255));
        QCOMPARE(cg.itemProperty("Cut", "graphics::color"), QString());
        QCOMPARE(cg.itemProperty(kSelector, "cg-props::alpha"), QStringLiteral("125"));
    }

    // The input frame is created without a fill, and the test expects alpha 0 there. A
    // half-transparent orange box must come out as alpha 128 with red 255 and green about 128, not
    // premultiplied. The output keeps the input's 64-pixel width.
    void straightAlphaFrames()
    {
        // A transparent frame keeps straight alpha: a half-transparent box gives its own colour
        // at half alpha, not a darkened one.
        CharGen cg(clock());
        load(cg, rect("R", "FF8000(128)", 0, 0, 20, 20));
        const auto out = cg.processFrame(IVideoFrame::create(VideoProps::ofSize(64, 64)));
        const QRgb p = out->constImage().pixel(5, 5);
        QVERIFY(std::abs(qAlpha(p) - 128) <= 1);
        QVERIFY(std::abs(qRed(p) - 255) <= 2 && std::abs(qGreen(p) - 128) <= 2);
        QCOMPARE(qAlpha(out->constImage().pixel(30, 30)), 0);
        QCOMPARE(out->width(), 64);
    }

    // The output must be a different frame with the input's pixels unchanged. The audio bytes,
    // rate and channel count must be carried over exactly, and a null input must give a null
    // result.
    void inputFrameIsLeftAlone()
    {
        CharGen cg(clock());
        load(cg, rect("R", "FF0000(255)", 0, 0, 20, 20));
        const auto in = background();
        // The file's sound rides on the frame: the drawn frame must carry it on to the preview.
        const QByteArray pcm(1920 * 2 * 2, '\x11');
        in->setAudio(pcm, 48000, 2);
        const auto out = cg.processFrame(in);
        QVERIFY(out != in);
        QCOMPARE(out->audio(), pcm);
        QCOMPARE(out->audioSampleRate(), 48000);
        QCOMPARE(out->audioChannels(), 2);
        QCOMPARE_PIXEL(in->constImage().pixel(5, 5), kBackground);
        QCOMPARE_PIXEL(out->constImage().pixel(5, 5), QColor(255, 0, 0));
        QVERIFY(!cg.processFrame(nullptr));
    }

    // A default-constructed generator, without the test clock. A frame thread draws until stopped,
    // counting only 320-wide results. A second thread reloads, restacks and retimes 20 times,
    // while this thread edits and reads for 400 ms.
    void callsFromManyThreads()
    {
        // The UI thread edits, a pool thread reloads and restacks, a frame thread draws; nothing
        // may crash or tear (run under ThreadSanitizer too).
        CharGen cg;
        auto callback = std::make_shared<RecordingCallback>();
        cg.registerCallback(callback);
        const QString path = m_dir.filePath("threads.xml");
        QVERIFY(write(
            path, document(itemText(rect("R", "FF0000(255)", 0, 0, 50, 50) +
                                    text("T", "Arial", 20, "FFFFFF(255)", "t", 0, 60) + selector()),
                           320, 240)));
        cg.loadFile(path);
        std::atomic<bool> stop{false};
        std::atomic<int> frames{0};
        std::thread frameThread([&]() {
            while (!stop) {
                const auto out = cg.processFrame(background());
                if (out && out->width() == 320)
                    ++frames;
            }
        });
        std::thread poolThread([&]() {
            // The loop stops early if stop is set, but stop is set only after this thread is
            // joined.
            for (int i = 0; i < 20 && !stop; ++i) {
                cg.loadFile(path);
                cg.restackItem("R", i % 2 ? 1 : -1);
                cg.setItemTiming("T", 0, 10, 10, 0, 0, 1);
            }
        });
        QElapsedTimer timer;
        timer.start();
        int edits = 0;
        // Edits run for about 400 ms regardless of how far the other threads have got.
        while (timer.elapsed() < 400) {
            cg.setItemProperty("T", "text", QString::number(edits));
            cg.setItemProperty("R", "cg-props::pos-x", QString::number(edits % 100));
            // edits % 2 alternates show and hide with 5 ms fades.
            cg.showItem("R", edits % 2, 5);
            // The result is discarded; the read runs only to overlap with the other threads.
            cg.itemProperty("T", "cg-props::width");
            ++edits;
        }
        // Joining the reload thread before setting stop keeps frames drawing during every reload.
        poolThread.join();
        stop = true;
        frameThread.join();
        // Unregistering before reading means no frame can be appended after the count is taken.
        // Equal counts mean each counted frame was reported exactly once.
        cg.unregisterCallback(callback);
        QVERIFY(frames > 0);
        std::lock_guard lock(callback->mutex);
        QCOMPARE(callback->frames.size(), frames.load());
        // After the threads finish, a plain set and get must still round-trip.
        cg.setItemProperty("R", "cg-props::pos-x", "77");
        QCOMPARE(cg.itemProperty("R", "cg-props::pos-x"), QStringLiteral("77"));
    }
};

// QTEST_MAIN builds the application object, a GUI one when Qt GUI is linked, which font and image
// rendering need. It then runs each private slot in declaration order.
QTEST_MAIN(TestCharGen)
#include "tst_chargen.moc"
