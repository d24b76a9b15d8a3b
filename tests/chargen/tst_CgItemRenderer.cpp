// How the engine draws each kind of item: boxes with their colours, gradients, corners and
// outlines, the selector, text measured and laid out, shadows, and pictures in their boxes; and
// that a broken item does not stop the others.

#include "CgTestFixture.h"
#include "chargen/CgDocument.h"
#include "chargen/CgItemRenderer.h"
#include "common/LogCatcher.h"

#include <QPainter>
#include <QtTest>

using namespace CgTestDocument;
using namespace CgTest;

// Each private slot is one Qt Test case with its own CharGen on the fixture's clock(). The init
// slot sets m_now back to 0 before every case, so times written in one case never carry into the
// next.
class TestCgItemRenderer : public QObject, public CgTestFixture
{
    Q_OBJECT

public:
    // Passes the size 320 x 240 to the fixture. Every pixel probed below lies inside that area.
    TestCgItemRenderer() : CgTestFixture({320, 240}) {}

private:
    // A picture of four coloured quadrants (top left, top right, bottom left, bottom right).
    QString writePicture(QSize size, const QList<QColor>& quadrants)
    {
        // The halves round down. For 20 x 10 that gives w = 10 and h = 5, and the right and bottom
        // quadrants take whatever is left, so an odd size leaves no unpainted row or column.
        QImage picture(size, QImage::Format_ARGB32);
        QPainter painter(&picture);
        const int w = size.width() / 2, h = size.height() / 2;
        painter.fillRect(0, 0, w, h, quadrants.at(0));
        painter.fillRect(w, 0, size.width() - w, h, quadrants.at(1));
        painter.fillRect(0, h, w, size.height() - h, quadrants.at(2));
        painter.fillRect(w, h, size.width() - w, size.height() - h, quadrants.at(3));
        // The painter must finish before save, or the saved image may lack the fills.
        painter.end();
        const QString path = nextPath(QStringLiteral("picture%1.png"));
        picture.save(path);
        return path;
    }

private slots:
    // Runs before each test function, so each case's clock starts at zero whatever the previous
    // case did.
    void init() { m_now = 0; }

    // A colour is a hex value (with or without '#') or a name, optionally followed by an alpha in
    // brackets. The expected pixel is that colour blended over kBackground: alpha 128 mixes it
    // about half and half, alpha 0 leaves the background, and no alpha counts as opaque.
    void boxColourAndAlpha_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("opaque red") << "FF0000(255)" << QColor(255, 0, 0);
        QTest::newRow("half green") << "00FF00(128)" << over(QColor(0, 255, 0), 128, kBackground);
        QTest::newRow("hash blue") << "#0000FF(255)" << QColor(0, 0, 255);
        QTest::newRow("no alpha") << "FFFF00" << QColor(255, 255, 0);
        QTest::newRow("named") << "white(255)" << QColor(255, 255, 255);
        QTest::newRow("transparent") << "Black(0)" << kBackground;
    }

    // The box at 10,20 sized 200 x 100 covers x 10..209 and y 20..119. The inside probes are its
    // two far corners and its centre. The first four outside probes sit one pixel past each edge.
    void boxColourAndAlpha()
    {
        QFETCH(QString, colour);
        QFETCH(QColor, expected);
        CharGen cg(clock());
        load(cg, rect("Rect1", colour, 10, 20, 200, 100));
        const QImage out = drawFrame(cg);
        for (const QPoint p : {QPoint(10, 20), QPoint(209, 119), QPoint(100, 70)})
            QCOMPARE_PIXEL(out.pixel(p), expected);
        for (const QPoint p : {QPoint(9, 20), QPoint(210, 20), QPoint(10, 19), QPoint(10, 120),
                               QPoint(0, 0)}) // the hidden selector draws nothing
            QCOMPARE_PIXEL(out.pixel(p), kBackground);
    }

    // Item alpha 128 with colour alpha 255 gives 128. Once the colour alpha is also 128, the
    // product is 128 * 128 / 255, about 64, which the second check expects.
    void itemAlphaScalesTheColour()
    {
        CharGen cg(clock());
        load(cg, rect("Rect1", "FFFFFF(255)", 0, 0, 50, 50));
        cg.setItemProperty("Rect1", "cg-props::alpha", "128");
        QCOMPARE_PIXEL(drawFrame(cg).pixel(25, 25), over(Qt::white, 128, kBackground));
        // A colour alpha and the item alpha multiply.
        cg.setItemProperty("Rect1", "graphics::color", "FFFFFF(128)");
        QCOMPARE_PIXEL(drawFrame(cg).pixel(25, 25), over(Qt::white, 64, kBackground));
    }

    // The separator between the two colours picks the gradient: '-' runs left to right, '/' top to
    // bottom, '+' corner to corner, and '*' outward from the centre. For the radial row, the first
    // end is the centre 50,30 and the second is the far corner 99,59.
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
        // Here the second end has alpha 0, so the bottom row must show the plain background
        // instead of blue.
        QTest::newRow("own alpha at each end")
            << "FF0000(255)/0000FF(0)" << QPoint(50, 0) << QPoint(50, 59) << kBackground;
    }

    void gradients()
    {
        QFETCH(QString, colour);
        QFETCH(QPoint, firstEnd);
        QFETCH(QPoint, secondEnd);
        QFETCH(QColor, secondColour);
        CharGen cg(clock());
        load(cg, rect("G", colour, 0, 0, 100, 60));
        const QImage out = drawFrame(cg);
        // Within a few percent of each end colour: a gradient reaches its end at the last pixel.
        QVERIFY2(near(out.pixel(firstEnd), QColor(255, 0, 0), 12),
                 qPrintable(QString::number(out.pixel(firstEnd), 16)));
        // The tolerance of 12 lets the last pixel stop a little short of the exact end colour.
        QVERIFY2(near(out.pixel(secondEnd), secondColour, 12),
                 qPrintable(QString::number(out.pixel(secondEnd), 16)));
        // Half-way is a mix of both.
        const QPoint mid = (firstEnd + secondEnd) / 2;
        // A red value strictly between 40 and 215 at the midpoint excludes both pure red (255) and
        // pure blue (0), so the colours must really blend rather than switch at an edge.
        QVERIFY(qRed(out.pixel(mid)) > 40 && qRed(out.pixel(mid)) < 215);
    }

    // lines[1] is replaced by a graphics element with a 20-pixel corner radius, a 2-pixel green
    // outline and a red fill; the rest of the generated item stays as rect made it.
    void roundedCornersAndOutline()
    {
        CharGen cg(clock());
        QStringList lines = rect("R", "FF0000(255)", 0, 0, 100, 100);
        lines[1] = "<graphics type='rect' round-corners='20.0' outline='2.0' color='FF0000(255)' "
                   "outline-color='00FF00(255)'/>";
        load(cg, lines);
        const QImage out = drawFrame(cg);
        // Pixel 1,1 lies outside a 20-pixel corner arc. The pixels 50,0 and 50,1 fall inside the
        // 2-pixel outline, and the centre shows the fill.
        QCOMPARE_PIXEL(out.pixel(1, 1), kBackground); // cut off by the corner
        QCOMPARE_PIXEL(out.pixel(50, 0), QColor(0, 255, 0));
        QCOMPARE_PIXEL(out.pixel(50, 1), QColor(0, 255, 0));
        QCOMPARE_PIXEL(out.pixel(50, 50), QColor(255, 0, 0));
    }

    // The selector is given the item's exact box and then shown, so its edge lands on the item's
    // left column at x 10.
    void selectorIsAnOutline()
    {
        CharGen cg(clock());
        load(cg, rect("Rect1", "FF0000(255)", 10, 10, 100, 50));
        cg.setItemProperty(kSelectorId, "cg-props::pos-x", "10");
        cg.setItemProperty(kSelectorId, "cg-props::pos-y", "10");
        cg.setItemProperty(kSelectorId, "cg-props::width", "100");
        cg.setItemProperty(kSelectorId, "cg-props::height", "50");
        cg.setItemProperty(kSelectorId, "cg-props::show", "yes");
        const QImage out = drawFrame(cg);
        // White edge at the selector's alpha over the item; inside, the item shows through.
        QCOMPARE_PIXEL(out.pixel(10, 30), over(Qt::white, 125, QColor(255, 0, 0)));
        // 60,30 lies well inside the selector's edges, so it must stay close to the item's red.
        QVERIFY(qRed(out.pixel(60, 30)) > 180);
        // One pixel left of both the item and the selector must be background: the outline is
        // drawn only inside the box.
        QCOMPARE_PIXEL(out.pixel(9, 30), kBackground);
    }

    // Width and height are read back from the engine after loading, so the engine measures the
    // text itself. "&amp;" is the XML escape for an ampersand. With a 40-pixel font, the height
    // must fall between 40 and 59.
    void textInkInsideItsMeasuredBox()
    {
        CharGen cg(clock());
        load(cg, text("T", "Arial Bold", 40, "FFFFFF(255)", "Hi &amp; Ho", 30, 50));
        const int w = cg.itemProperty("T", "cg-props::width").toInt();
        const int h = cg.itemProperty("T", "cg-props::height").toInt();
        QVERIFY2(w > 60 && w < 260, qPrintable(QString::number(w)));
        QVERIFY2(h >= 40 && h < 60, qPrintable(QString::number(h)));
        const QImage out = drawFrame(cg);
        // Whatever the text draws must lie within the measured box placed at 30,50.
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
        // Counts pixels whose green channel lies strictly between 70 and 250 inside the ink box.
        // More than 10 such blended pixels show that the glyph edges are smoothed rather than
        // hard.
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x) {
                const int g = qGreen(out.pixel(x, y));
                partial += g > 70 && g < 250;
            }
        QVERIFY(partial > 10);
    }

    // A boxWidth of 0 means no fixed width, and textLayout then passes a height of 0 as well. The
    // "\r\n" breaks must give exactly three lines, and six words in 120 pixels must wrap to
    // between three and six lines.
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
        // An unknown family must still lay out and draw one line.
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
        // The document goes to a file so that CgDocument::readFile can parse the same item for
        // textSize below.
        const QString path = writeDocument(
            text("T", font, 30, "FFFFFF(255)", content, 0, 0, boxWidth, boxWidth ? 30 : 0));
        cg.loadFile(path);
        const int w = cg.itemProperty("T", "cg-props::width").toInt();
        const int h = cg.itemProperty("T", "cg-props::height").toInt();
        QVERIFY(w > 0);
        // The layout alone gives the box the drawing has.
        QCOMPARE(CgItemRenderer::textSize(CgDocument::readFile(path).items.value(0)), QSize(w, h));
        if (boxWidth)
            QVERIFY(w <= boxWidth);
        // A line of 30-pixel text is 30 to 40 pixels high.
        QVERIFY2(h >= minLines * 30 && h <= maxLines * 40, qPrintable(QString::number(h)));
        const QRect ink = inkBox(drawFrame(cg));
        QVERIFY(!ink.isEmpty());
        QVERIFY(QRect(0, 0, w, h).contains(ink));
    }

    // Measured from the layout alone: a clock as it reads now, nothing for an empty text or for
    // an item that is no text.
    void textSizeWithoutDrawing()
    {
        // Three items are written: a stopwatch starting at zero, a text with empty content, and a
        // rect.
        const QString path = writeDocument(clockItem("C", "stopwatch", "00:00:00:00", "HH:mm:ss") +
                                           text("E", "Arial", 30, "FFFFFF(255)", "", 0, 0) +
                                           rect("R", "FF0000(255)", 0, 0, 50, 40));
        CharGen cg(clock());
        cg.loadFile(path);
        const QList<CgItemData> items = CgDocument::readFile(path).items;
        QCOMPARE(items.size(), 4); // the selector last
        // With m_now at 0, the stopwatch reads 00:00:00, and textSize must measure that reading
        // just as the engine did.
        QCOMPARE(CgItemRenderer::textSize(items[0]),
                 QSize(cg.itemProperty("C", "cg-props::width").toInt(),
                       cg.itemProperty("C", "cg-props::height").toInt()));
        QVERIFY(!CgItemRenderer::textSize(items[0]).isEmpty());
        QCOMPARE(CgItemRenderer::textSize(items[1]), QSize(0, 0));
        QCOMPARE(CgItemRenderer::textSize(items[2]), QSize(0, 0));
    }

    // The two items share the font size and the text and differ only in the Bold style.
    void boldIsWider()
    {
        CharGen cg(clock());
        load(cg, text("R", "Arial", 40, "FFFFFF(255)", "Wide text", 0, 0) +
                     text("B", "Arial Bold", 40, "FFFFFF(255)", "Wide text", 0, 100));
        QVERIFY(cg.itemProperty("B", "cg-props::width").toInt() >
                cg.itemProperty("R", "cg-props::width").toInt());
    }

    void shadowOffset()
    {
        CharGen cg(clock());
        // With blur 0 and alpha 255 the shadow is exact black. Offsets 10 and 6 move it from the
        // box's x 100..149, y 100..149 to x 110..159, y 106..155, which the probes below check
        // from each side.
        QString shadow = "<shadow enabled='yes' blur='0' alpha='255' color='Black' "
                         "offset-x='10' offset-y='6'/> ";
        load(cg, rect("S", "FFFFFF(255)", 100, 100, 50, 50, true, shadow));
        QImage out = drawFrame(cg);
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
        out = drawFrame(cg);
        // At 155,130, five pixels right of the box, the blurred shadow must be dark but not black
        // (red 6 to 49). By x 170 it must have faded to the background.
        const int edge = qRed(out.pixel(155, 130));
        QVERIFY2(edge < 50 && edge > 5, qPrintable(QString::number(edge)));
        QVERIFY(qRed(out.pixel(170, 130)) < qRed(kBackground.rgb()) + 1);

        // Switched off by key.
        cg.setItemProperty("S", "effects::shadow::enabled", "no");
        // Only the enabled key changed, and the next frame already draws no shadow there.
        QCOMPARE_PIXEL(drawFrame(cg).pixel(155, 130), kBackground);
    }

    void textShadow()
    {
        CharGen cg(clock());
        QString shadow = "<shadow enabled='yes' blur='0' alpha='255' color='FF0000' "
                         "offset-x='5' offset-y='5'/> ";
        // A single "I" at 20,20 with an opaque red shadow offset by 5,5. More than 20 pixels
        // within 10 of pure red must appear.
        load(cg, text("T", "Arial", 40, "FFFFFF(255)", "I", 20, 20, 0, 0, shadow));
        const QImage out = drawFrame(cg);
        int red = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                red += near(out.pixel(x, y), QColor(255, 0, 0), 10);
        QVERIFY(red > 20);
        // Moving the offset moves the red.
        cg.setItemProperty("T", "effects::shadow::offset-x", "40");
        const QRect ink = inkBox(drawFrame(cg));
        // With offset-x 40, the shadow of text placed at x 20 reaches past x 60, so the ink's
        // right edge must exceed that.
        QVERIFY(ink.right() > 20 + 40);
    }

    void pictureStretchedToItsBox()
    {
        const QList<QColor> quads{Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // The 20 x 10 picture has four 10 x 5 quadrants. Stretched to 200 x 100 at 10,10, each
        // covers 100 x 50, so the four probes land in red, green, blue and yellow, and x 210 is
        // one pixel past the right edge at 209.
        const QString path = writePicture(QSize(20, 10), quads);
        CharGen cg(clock());
        // N has size 0 x 0 and keeps the picture's own 20 x 10, covering x 250..269 and y 10..19.
        // So 269,19 is its yellow corner and 270,19 lies outside.
        load(cg, image("P", path, 10, 10, 200, 100) + image("N", path, 250, 10, 0, 0));
        QImage out = drawFrame(cg);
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
        out = drawFrame(cg);
        QCOMPARE_PIXEL(out.pixel(20, 20), over(Qt::white, 127, kBackground));
    }

    void missingPictureAndFontDoNotStopOthers()
    {
        CharGen cg(clock());
        // A picture path that does not exist, an unknown font and a red rect. The picture draws
        // nothing but keeps its 50-pixel width, and the text still draws near 100,0.
        load(cg, image("P", m_dir.filePath("nothing.png"), 0, 0, 50, 50) +
                     text("T", "NoSuchFont", 20, "FFFFFF(255)", "x", 100, 0) +
                     rect("R", "FF0000(255)", 0, 100, 20, 20));
        const QImage out = drawFrame(cg);
        QCOMPARE_PIXEL(out.pixel(25, 25), kBackground);
        QCOMPARE_PIXEL(out.pixel(10, 110), QColor(255, 0, 0));
        QVERIFY(inkBox(out).intersects(QRect(100, 0, 30, 30)));
        QCOMPARE(cg.itemProperty("P", "cg-props::width"), QStringLiteral("50"));
    }

    // Each row supplies an extreme item X: a 200000-pixel box, a shadow offset near the int limits
    // with blur 9999, a 900000-pixel font, or no numbers at all. The test then requires the rect R
    // to draw and X to keep a width property.
    void absurdValuesDoNotStopOthers_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("huge box") << rect("X", "FFFFFF(255)", 0, 0, 200000, 200000);
        QTest::newRow("huge shadow offset")
            << rect("X", "FFFFFF(255)", 200, 200, 10, 10, true,
                    "<shadow enabled='yes' blur='9999' alpha='255' color='Black' "
                    "offset-x='2000000000' offset-y='-2000000000'/> ");
        QTest::newRow("huge font") << text("X", "Arial", 900000, "FFFFFF(255)", "x", 200, 200);
        QTest::newRow("no numbers") << QStringList{
            "<cg-item id='X'>",
            "<graphics type='rect' round-corners='x' outline='y' color='z' outline-color='w'/>",
            "<cg-props pos-x='a' pos-y='b' width='c' height='d' show='yes' alpha='e'>",
            "</cg-props>", "</cg-item>"};
    }

    void absurdValuesDoNotStopOthers()
    {
        QFETCH(QStringList, lines);
        CharGen cg(clock());
        load(cg, lines + rect("R", "FF0000(255)", 10, 10, 20, 20));
        const QImage out = drawFrame(cg);
        QCOMPARE_PIXEL(out.pixel(15, 15), QColor(255, 0, 0));
        // Even when its values are not numbers, X still has a width, so the item was loaded rather
        // than dropped.
        QVERIFY(!cg.itemProperty("X", "cg-props::width").isEmpty());
    }

    // An item that will not be drawn leaves one warning naming it and why, however often it is
    // drawn or loaded again.
    void anItemNotDrawnIsLoggedOnce()
    {
        // The cases cover a box above the drawing limit, a missing file, a directory, /dev/zero (a
        // device, not a regular file), and a file whose bytes are not a picture.
        const QString folder = m_dir.filePath(QStringLiteral("pasta"));
        QVERIFY(QDir().mkpath(folder));
        const QString unreadable = m_dir.filePath(QStringLiteral("fechada.png"));
        {
            QFile file(unreadable);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture at all");
        }
        const QStringList items =
            rect("Grande", "FFFFFF(255)", 0, 0, 20000, 20000) +
            image("Falta", m_dir.filePath(QStringLiteral("nada.png")), 0, 0, 50, 50) +
            image("Pasta", folder, 0, 0, 50, 50) + image("Zero", "/dev/zero", 0, 0, 50, 50) +
            image("Ilegivel", unreadable, 0, 0, 50, 50) + rect("Boa", "FF0000(255)", 0, 0, 9, 9);
        // The catcher is created before the CharGen so that warnings raised while loading are
        // captured too.
        LogCatcher log("marovane.chargen");
        CharGen cg(clock());
        load(cg, items);
        // Three frames, each 40 ms apart, then a reload and one more frame. Each warning must
        // still appear only once.
        for (int i = 0; i < 3; ++i) {
            m_now += 40;
            drawFrame(cg);
        }
        load(cg, items); // the editor loads the whole document again after every edit
        drawFrame(cg);
        const QStringList warnings = log.warnings();
        const QList<std::pair<QString, QString>> expected{
            {"Grande", "larger than the drawing limit"},
            {"Falta", "does not exist"},
            {"Pasta", "is no file"},
            {"Zero", "is no file"},
            {"Ilegivel", "cannot be read"}};
        // Exactly five warnings are expected; the small rect "Boa" draws normally and must log
        // nothing.
        QVERIFY2(warnings.size() == expected.size(), qPrintable(warnings.join('\n')));
        for (const auto& [name, reason] : expected) {
            // Names are matched inside double quotes, so one item's name cannot match as part of
            // another's.
            const QString tag = QStringLiteral("\"%1\"").arg(name);
            const auto found =
                std::count_if(warnings.cbegin(), warnings.cend(), [&](const QString& w) {
                    return w.contains(tag) && w.contains(reason);
                });
            // Each name must appear exactly once, together with its reason.
            QVERIFY2(found == 1, qPrintable(name + ": " + warnings.join('\n')));
        }
    }
};

// QTEST_MAIN supplies main for this class. The .moc include is needed because a Q_OBJECT class is
// defined in this .cpp file.
QTEST_MAIN(TestCgItemRenderer)
#include "tst_CgItemRenderer.moc"
