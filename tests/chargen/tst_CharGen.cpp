// The generator engine: callbacks, stacking, showing and hiding, timing, item keys, loading,
// the frames it gives back, and calls from several threads.

#include "CgCallbackStub.h"
#include "CgTestFixture.h"
#include "common/DataRows.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace CgTestDocument;
using namespace CgTest;

// Tests the generator engine through its public calls. Each test builds a CharGen on the fixture's
// clock, loads a document of items, moves the clock or edits the items, and then checks single
// pixels, ink boxes or callback records in the frames it draws. The fixture's clock follows m_now,
// so every fade and timing check is exact to the millisecond. Item properties are written and read
// as strings under keys such as element::attribute, and an unknown item or key reads back empty.
// The last tests draw, load and edit from several threads at once and compare the frames drawn
// with the frames the callback was told of.
class TestCharGen : public QObject, public CgTestFixture
{
    Q_OBJECT

public:
    TestCharGen() : CgTestFixture({320, 240}) {}

private slots:
    // Each test starts with the clock at zero, so the times a test sets count from its own start
    // and nothing carries over from the test before.
    void init() { m_now = 0; }

    void failingCallbackDoesNotStopFrames()
    {
        // Throws from every frame report. It is registered first, so the good callback is told
        // only if the engine goes on past the throw.
        class Throwing : public CgCallbackStub
        {
        public:
            int OnFrame(qint64, double, int, int) override { throw std::runtime_error("x"); }
        };
        CharGen cg(clock());
        auto bad = std::make_shared<Throwing>();
        auto good = std::make_shared<CgCallbackStub>();
        cg.registerCallback(bad);
        cg.registerCallback(good);
        cg.registerCallback(good); // once only
        load(cg, rect("R", "FF0000(255)", 0, 0, 20, 20));
        QCOMPARE_PIXEL(drawFrame(cg).pixel(5, 5), QColor(255, 0, 0));
        // Exactly one report for the one frame drawn, numbered 0. The throw neither stopped the
        // frame nor skipped the next callback, and the second registration of the same object
        // added no second report.
        QCOMPARE(good->frames, QList<int>{0});
    }

    void movingKindsLoadAndAnswerTheirKeys()
    {
        // Clocks, tickers and picture sequences load and answer their keys; a ticker without
        // content and a sequence without pictures show nothing, while the clock runs.
        CharGen cg(clock());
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
        load(cg, lines);
        // Keys read back the attribute text exactly as it was written, so the speed stays -1.00
        // rather than becoming a reformatted number.
        QCOMPARE(cg.itemProperty("Crawl", "ticker::speed"), QStringLiteral("-1.00"));
        QCOMPARE(cg.itemProperty("Crawl", "cg-props::width"), QStringLiteral("320"));
        QCOMPARE(cg.itemProperty("Seq", "cg-props::height"), QStringLiteral("48"));
        QCOMPARE(cg.itemProperty("Clock", "text"), QStringLiteral("HH:mm:ss"));
        // Hold and rewind act on a sequence whose mask matches no file; the frames below must
        // still show no pictures.
        cg.holdSequence("Seq", true);
        cg.rewindSequence("Seq");
        // Moves the crawl into the upper band checked below, so any ticker ink would show there.
        cg.setItemProperty("Crawl", "cg-props::pos-y", "100");
        const QImage first = drawFrame(cg);
        // The clock stands at 10, 150. Both this frame and the later one must leave the band from
        // y 0 to 139 without ink.
        QVERIFY(inkBox(first).intersects(QRect(10, 150, 200, 40))); // the clock's start value
        QVERIFY(!inkBox(first).intersects(QRect(0, 0, 320, 140)));  // no ticker, no pictures
        // Five seconds later the stopwatch shows another value, so the frame differs, while the
        // ticker and the sequence still draw nothing.
        m_now = 5000;
        const QImage later = drawFrame(cg);
        QVERIFY(later != first);
        QVERIFY(!inkBox(later).intersects(QRect(0, 0, 320, 140)));
    }

    void stackingRestackAndRemove()
    {
        CharGen cg(clock());
        // A at the back, B over it, C at the front; all cover 50, 50.
        load(cg, rect("A", "FF0000(255)", 0, 0, 100, 100) +
                     rect("B", "00FF00(255)", 40, 40, 100, 100) +
                     rect("C", "0000FF(255)", 45, 45, 100, 100));
        // Pixel 50, 50 lies inside all three boxes, so its colour tells which item is on top.
        // Loaded in the order A, B, C, it shows C's blue.
        QCOMPARE_PIXEL(drawFrame(cg).pixel(50, 50), QColor(0, 0, 255));
        cg.restackItem("A", 2); // to the front (below the selector, which is last)
        QCOMPARE_PIXEL(drawFrame(cg).pixel(50, 50), QColor(255, 0, 0));
        cg.restackItem("A", -10); // clamped: to the back
        QCOMPARE_PIXEL(drawFrame(cg).pixel(50, 50), QColor(0, 0, 255));
        cg.restackItem("C", -1); // under B
        QCOMPARE_PIXEL(drawFrame(cg).pixel(50, 50), QColor(0, 255, 0));
        cg.restackItem("B", 100); // past the selector: still drawn
        cg.removeItem("B");
        QCOMPARE_PIXEL(drawFrame(cg).pixel(50, 50), QColor(0, 0, 255));
        // A removed item answers this key with an empty string, like an item that never existed.
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QString());
        cg.removeItem("B"); // again: nothing
        cg.removeItem("C");
        QCOMPARE_PIXEL(drawFrame(cg).pixel(50, 50), QColor(255, 0, 0));
    }

    void hiddenItems()
    {
        CharGen cg(clock());
        // The last argument loads H hidden: the show key reads no and nothing is drawn until the
        // key is set to yes.
        load(cg, rect("H", "FF0000(255)", 0, 0, 50, 50, false));
        QCOMPARE(cg.itemProperty("H", "cg-props::show"), QStringLiteral("no"));
        QCOMPARE_PIXEL(drawFrame(cg).pixel(10, 10), kBackground);
        cg.setItemProperty("H", "cg-props::show", "yes");
        QCOMPARE_PIXEL(drawFrame(cg).pixel(10, 10), QColor(255, 0, 0));
        // showItem with a zero duration hides at once and writes no into the show key, so the key
        // and the drawing agree.
        cg.showItem("H", false, 0);
        QCOMPARE(cg.itemProperty("H", "cg-props::show"), QStringLiteral("no"));
        QCOMPARE_PIXEL(drawFrame(cg).pixel(10, 10), kBackground);
    }

    void fadeHalfWay()
    {
        CharGen cg(clock());
        auto callback = std::make_shared<CgCallbackStub>();
        cg.registerCallback(callback);
        // Loaded hidden, so the fade starts from nothing.
        load(cg, rect("F", "FFFFFF(255)", 0, 0, 50, 50, false));
        m_now = 1000;
        // Fade in over 1000 ms from 1000. Half-way, at 1500, white covers the background at alpha
        // 255 × 500 / 1000, rounded to 128.
        cg.showItem("F", true, 1000);
        m_now = 1500;
        QCOMPARE_PIXEL(drawFrame(cg).pixel(10, 10), over(Qt::white, 128, kBackground));
        // No transition is reported while the fade runs; the show report comes by the first frame
        // drawn at its end.
        QVERIFY(callback->transitions.isEmpty());
        m_now = 2000;
        QCOMPARE_PIXEL(drawFrame(cg).pixel(10, 10), QColor(Qt::white));
        QCOMPARE(callback->transitions, QStringList{"F:show"});
        // Hiding half-way back.
        cg.showItem("F", false, 400);
        m_now = 2100;
        // Hide over 400 ms from 2000. At 2100, 300 ms remain, so alpha is 255 × 300 / 400 = 191.
        QCOMPARE_PIXEL(drawFrame(cg).pixel(10, 10), over(Qt::white, 191, kBackground));
        m_now = 2400;
        QCOMPARE_PIXEL(drawFrame(cg).pixel(10, 10), kBackground);
        QCOMPARE(callback->transitions, (QStringList{"F:show", "F:hide"}));
        // Four frames drawn, numbered 0 to 3. Callback times are in seconds, so the last frame, at
        // 2400 ms, reports 2.4.
        QCOMPARE(callback->frames, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(callback->times.last(), 2.4);

        // After unregistering, the next frame is still drawn but not reported, so the count stays
        // at four.
        cg.unregisterCallback(callback);
        drawFrame(cg);
        QCOMPARE(callback->frames.size(), 4);
    }

    // Each row gives the item's start, fade and duration in ms, then times after the timing call
    // and the alpha the white box must have at each of them.
    void timing_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("fade");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("alphas");
        // Fading in from the start over the fade, out over the fade before start + duration,
        // gone from start + duration on, whatever the fade.
        QTest::newRow("start, fade, duration")
            << 1000 << 200 << 1000 << QList<int>{0, 999, 1100, 1500, 1800, 1900, 2000, 2200, 5000}
            << QList<int>{0, 0, 128, 255, 255, 128, 0, 0, 0};
        // Start 0, fade 500, duration 1000. At 250 the fade-in is half done, 255 × 250 / 500 =
        // 128; at 750 there are 250 ms left before the end, also 128.
        QTest::newRow("fades meet") << 0 << 500 << 1000 << QList<int>{250, 500, 750, 999, 1000}
                                    << QList<int>{128, 255, 128, 0, 0};
        // Where the ramps overlap the fade-in applies; past it the fade-out goes on.
        QTest::newRow("ramps overlap")
            << 0 << 600 << 1000 << QList<int>{150, 450, 599, 850, 1000, 1600}
            << QList<int>{64, 191, 255, 64, 0, 0};
        // In the row before, fade 600 over 1000 ms: at 450 the fade-in gives 191 although the
        // fade-out would give less, and at 850 the fade-out gives 255 × 150 / 600 = 64. In this
        // row, 350 ms is 250 into a 1000 ms fade, giving 64, and at 600 the item is gone while
        // still fading in.
        QTest::newRow("fade longer than the duration")
            << 100 << 1000 << 500 << QList<int>{99, 350, 599, 600, 1100, 2100}
            << QList<int>{0, 64, 127, 0, 0, 0};
        QTest::newRow("never ends")
            << 500 << 0 << 0 << QList<int>{0, 499, 500, 100000} << QList<int>{0, 0, 255, 255};
        // A negative duration behaves like zero: the item fades in over 100 ms and stays.
        QTest::newRow("negative duration")
            << 0 << 100 << -3000 << QList<int>{0, 50, 100, 9000} << QList<int>{0, 128, 255, 255};
        // No fade: alpha jumps to 255 at the start and to 0 at start + duration, so 199 is still
        // shown and 200 is not.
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
        // The timing call is made at 10000 and each row time is counted from there, so start is
        // taken from the call, not from the clock's zero.
        m_now = 10000;
        cg.setItemTiming("T", start, fade, duration, 0, 0, 1);
        for (int i = 0; i < times.size(); ++i) {
            m_now = 10000 + times.at(i);
            const QRgb pixel = drawFrame(cg).pixel(10, 10);
            QVERIFY2(near(pixel, over(Qt::white, alphas.at(i), kBackground)),
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(times.at(i)).arg(qRed(pixel))));
        }
    }

    void timingAsThePlayButtonSendsIt()
    {
        // Play: timing, then hide over 50 ms for an item that starts later; Restart: zero timing
        // and show at once.
        CharGen cg(clock());
        auto callback = std::make_shared<CgCallbackStub>();
        cg.registerCallback(callback);
        load(cg, rect("Now", "FF0000(255)", 0, 0, 20, 20) +
                     rect("Later", "00FF00(255)", 50, 0, 20, 20));
        cg.setItemTiming("Now", 0, 0, 0, 0, 0, 1);
        cg.setItemTiming("Later", 2000, 0, 3000, 0, 0, 1);
        // The hide with a 50 ms fade comes after the timing call. The checks below still expect
        // the timing to rule Later: hidden at first, shown from 2000, gone by 6000.
        cg.showItem("Later", false, 50);
        QImage out = drawFrame(cg);
        QCOMPARE_PIXEL(out.pixel(5, 5), QColor(255, 0, 0));
        QCOMPARE_PIXEL(out.pixel(55, 5), kBackground);
        m_now = 2000;
        QCOMPARE_PIXEL(drawFrame(cg).pixel(55, 5), QColor(0, 255, 0));
        m_now = 6000;
        QCOMPARE_PIXEL(drawFrame(cg).pixel(55, 5), kBackground);
        // Restart: zero timing followed by an immediate show keeps Later shown however far the
        // clock runs, here to 60000.
        cg.setItemTiming("Later", 0, 0, 0, 0, 0, 0);
        cg.showItem("Later", true, 0);
        m_now = 60000;
        QCOMPARE_PIXEL(drawFrame(cg).pixel(55, 5), QColor(0, 255, 0));
        QVERIFY(callback->transitions.contains("Later:show"));
        QVERIFY(callback->transitions.contains("Later:hide"));
    }

    void keys_data()
    {
        // Each row is item id, key, value written and value expected back. R is a box, T a text
        // and P a picture. An empty expectation means the key does not apply to that item and
        // reads back empty.
        DataRows::add<QString, QString, QString, QString>(
            {"id", "key", "value", "expected"},
            {
                {"pos-x", "R", "cg-props::pos-x", "33", "33"},
                {"pos-y", "R", "cg-props::pos-y", "-4", "-4"},
                {"width", "R", "cg-props::width", "70", "70"},
                {"height", "R", "cg-props::height", "12", "12"},
                {"alpha", "R", "cg-props::alpha", "128", "128"},
                {"show", "R", "cg-props::show", "no", "no"},
                {"color", "R", "cg-props::color", "000000(10)", "000000(10)"},
                {"graphics color", "R", "graphics::color", "FF0000(255)-0000FF(128)",
                 "FF0000(255)-0000FF(128)"},
                {"text", "T", "text", "new text", "new text"},
                {"font", "T", "text::font", "Arial Bold Italic", "Arial Bold Italic"},
                {"font size", "T", "text::font-size", "50", "50"},
                {"text color", "T", "text::color", "FF0000(255)", "FF0000(255)"},
                {"img path", "P", "img::path", "/x/y.png", "/x/y.png"},
                {"shadow", "R", "effects::shadow::enabled", "yes", "yes"},
                {"shadow x", "T", "effects::shadow::offset-x", "7", "7"},
                {"shadow y", "T", "effects::shadow::offset-y", "-7", "-7"},
                {"unknown id", "Nobody", "cg-props::pos-x", "1", ""},
                {"unknown key", "R", "cg-props::wobble", "1", ""},
                {"text key on a box", "R", "text", "x", ""},
                {"font on a box", "R", "text::font", "Arial", ""},
                {"no element part", "R", "::", "1", ""},
            });
    }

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
        // Writes and then reads the same key. A key that does not fit the item's kind, such as
        // text on a box, neither takes the value nor answers.
        cg.setItemProperty(id, key, value);
        QCOMPARE(cg.itemProperty(id, key), expected);
    }

    void keysTakeEffect()
    {
        CharGen cg(clock());
        load(cg, rect("R", "FFFFFF(255)", 0, 0, 50, 50) +
                     text("T", "Arial", 20, "FFFFFF(255)", "t", 0, 100));
        // R moves to x 200 and narrows to 10, so it covers x 200 to 209: 205 is green, while 215
        // and the old place at 25 show background.
        cg.setItemProperty("R", "cg-props::pos-x", "200");
        cg.setItemProperty("R", "cg-props::width", "10");
        cg.setItemProperty("R", "graphics::color", "00FF00(255)");
        QImage out = drawFrame(cg);
        QCOMPARE_PIXEL(out.pixel(25, 25), kBackground);
        QCOMPARE_PIXEL(out.pixel(205, 25), QColor(0, 255, 0));
        QCOMPARE_PIXEL(out.pixel(215, 25), kBackground);

        // The measured size follows the text, its font and its size.
        const int w1 = cg.itemProperty("T", "cg-props::width").toInt();
        // For a text item the engine measures width and height from the text, font and size, so
        // longer text or a bigger font must give a wider box.
        cg.setItemProperty("T", "text", "a much longer text");
        const int w2 = cg.itemProperty("T", "cg-props::width").toInt();
        cg.setItemProperty("T", "text::font-size", "40");
        const int w3 = cg.itemProperty("T", "cg-props::width").toInt();
        QVERIFY(w1 < w2 && w2 < w3);
        QVERIFY(cg.itemProperty("T", "cg-props::height").toInt() >= 40);
        cg.setItemProperty("T", "text::color", "FF0000(255)");
        out = drawFrame(cg);
        // Counts nearly red pixels across the measured width in the band from y 100 to 149, where
        // the text stands, to show that the new colour is drawn.
        int red = 0;
        for (int x = 0; x < std::min(w3, out.width()); ++x)
            for (int y = 100; y < 150; ++y)
                red += near(out.pixel(x, y), QColor(255, 0, 0), 5);
        QVERIFY(red > 50);
    }

    void loadReplacesItemsAndBadFilesClear()
    {
        CharGen cg(clock());
        load(cg, rect("A", "FF0000(255)", 0, 0, 50, 50));
        // A second load replaces the whole set of items, so A from the first document is gone.
        load(cg, rect("B", "00FF00(255)", 100, 0, 50, 50));
        QCOMPARE(cg.itemProperty("A", "cg-props::pos-x"), QString());
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QStringLiteral("100"));
        const QString junk = m_dir.filePath("junk.xml");
        // A file that is not a document clears the items instead of keeping the last good set; a
        // missing file below does the same.
        QVERIFY(write(junk, "this is no document"));
        cg.loadFile(junk);
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QString());
        QCOMPARE_PIXEL(drawFrame(cg).pixel(110, 10), kBackground);
        load(cg, rect("B", "00FF00(255)", 100, 0, 50, 50));
        cg.loadFile(m_dir.filePath("missing.xml"));
        QCOMPARE(cg.itemProperty("B", "cg-props::pos-x"), QString());
    }

    // Reloading the document keeps the drawing of an item whose properties did not change; an
    // item under the same name with other properties is drawn anew.
    void reloadDrawsOnlyWhatChanged()
    {
        CharGen cg(clock());
        load(cg, rect("R", "FF0000(255)", 0, 0, 50, 50) +
                     text("T", "Arial", 20, "FFFFFF(255)", "t", 0, 100));
        const int shortWidth = cg.itemProperty("T", "cg-props::width").toInt();
        const QImage before = drawFrame(cg);

        load(cg, rect("R", "FF0000(255)", 0, 0, 50, 50) +
                     text("T", "Arial", 20, "FFFFFF(255)", "t", 0, 100));
        // Same items with the same properties: the frame must match the one before, pixel for
        // pixel.
        QCOMPARE(drawFrame(cg), before);

        // Same names with other properties: R's new colour and T's longer text are drawn, and T's
        // width is measured again.
        load(cg, rect("R", "0000FF(255)", 0, 0, 50, 50) +
                     text("T", "Arial", 20, "FFFFFF(255)", "a much longer text", 0, 100));
        QCOMPARE_PIXEL(drawFrame(cg).pixel(25, 25), QColor(0, 0, 255));
        QVERIFY(cg.itemProperty("T", "cg-props::width").toInt() > shortWidth);

        // The same name for another kind of item.
        load(cg, text("R", "Arial", 20, "FFFFFF(255)", "R", 0, 0));
        // The box R covered 45, 45. The text R drawn there must leave that pixel as background, so
        // none of the box's drawing is reused.
        QCOMPARE_PIXEL(drawFrame(cg).pixel(45, 45), kBackground);
    }

    void incompleteDocumentLoadsTheOtherItems()
    {
        CharGen cg(clock());
        // Takes the first three lines of item Cut and keeps only 50 characters of the third,
        // leaving an item broken off mid-line between two whole ones.
        const QStringList cut = rect("Cut", "00FF00(255)", 0, 0, 10, 10).mid(0, 3);
        QStringList lines = rect("A", "FF0000(255)", 0, 0, 20, 20);
        lines << cut.at(0) << cut.at(1) << cut.at(2).left(50);
        lines += rect("B", "0000FF(255)", 30, 0, 20, 20);
        load(cg, lines);
        const QImage out = drawFrame(cg);
        QCOMPARE_PIXEL(out.pixel(5, 5), QColor(255, 0, 0));
        QCOMPARE_PIXEL(out.pixel(35, 5), QColor(0, 0, 255));
        QCOMPARE(cg.itemProperty("Cut", "graphics::color"), QString());
        // The broken item is not loaded, while A, B and the selector after them still load with
        // their own properties.
        QCOMPARE(cg.itemProperty(kSelectorId, "cg-props::alpha"), QStringLiteral("125"));
    }

    void straightAlphaFrames()
    {
        // A transparent frame keeps straight alpha: a half-transparent box gives its own colour
        // at half alpha, not a darkened one.
        CharGen cg(clock());
        // A box of colour FF8000 at alpha 128, drawn onto a 64 x 64 frame that starts fully
        // transparent.
        load(cg, rect("R", "FF8000(128)", 0, 0, 20, 20));
        const auto out = cg.processFrame(IVideoFrame::create(VideoProps::ofSize(64, 64)));
        const QRgb p = out->constImage().pixel(5, 5);
        QVERIFY(std::abs(qAlpha(p) - 128) <= 1);
        // With straight alpha, red stays 255 and green 128; premultiplied, they would be near 128
        // and 64.
        QVERIFY(std::abs(qRed(p) - 255) <= 2 && std::abs(qGreen(p) - 128) <= 2);
        QCOMPARE(qAlpha(out->constImage().pixel(30, 30)), 0);
        QCOMPARE(out->width(), 64);
    }

    void inputFrameIsLeftAlone()
    {
        CharGen cg(clock());
        load(cg, rect("R", "FF0000(255)", 0, 0, 20, 20));
        const auto in = background();
        // The file's sound rides on the frame: the drawn frame must carry it on to the preview.
        const QByteArray pcm(1920 * 2 * 2, '\x11');
        // Audio rides on the input frame; the output must carry the same bytes, rate and channel
        // count.
        in->setAudio(pcm, 48000, 2);
        const auto out = cg.processFrame(in);
        // The test still holds the input, so the engine returns another frame and leaves the
        // input's pixels unchanged.
        QVERIFY(out != in);
        QCOMPARE(out->audio(), pcm);
        QCOMPARE(out->audioSampleRate(), 48000);
        QCOMPARE(out->audioChannels(), 2);
        QCOMPARE_PIXEL(in->constImage().pixel(5, 5), kBackground);
        QCOMPARE_PIXEL(out->constImage().pixel(5, 5), QColor(255, 0, 0));
        QVERIFY(!cg.processFrame(nullptr));
    }

    // A frame handed over by its only holder is drawn on in place, with the very pixels a copy
    // would get: opaque and half-transparent items over opaque video and over a transparent
    // frame (straight alpha).
    void aFrameHandedOverIsDrawnInPlace_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("transparentFrame");
        QTest::newRow("opaque over video") << "FF0000(255)" << false;
        QTest::newRow("half over video") << "2080FF(128)" << false;
        QTest::newRow("half over transparent") << "2080FF(128)" << true;
    }

    void aFrameHandedOverIsDrawnInPlace()
    {
        QFETCH(QString, colour);
        QFETCH(bool, transparentFrame);
        const auto makeInput = [&] {
            return transparentFrame ? IVideoFrame::create(VideoProps::ofSize(64, 48))
                                    : background();
        };
        // Two engines with the same items. One draws on a frame the test keeps holding, so it must
        // copy; the other is handed the only reference.
        CharGen copying(clock()), inPlace(clock());
        const QStringList items =
            rect("A", colour, 3, 5, 40, 20) + rect("B", "00FF00(100)", 30, 10, 20, 30);
        load(copying, items);
        load(inPlace, items);
        const auto held = makeInput();
        const auto copied = copying.processFrame(held);
        QVERIFY(copied != held);
        auto handed = makeInput();
        IVideoFrame* const pHanded = handed.get();
        // std::move leaves the engine as the only holder, so it may draw into that very frame; the
        // output pointer must be the input's.
        const auto drawn = inPlace.processFrame(std::move(handed));
        QCOMPARE(drawn.get(), pHanded);
        // Drawing in place must give the same pixels as drawing on a copy, and the held input must
        // not have been drawn on.
        QCOMPARE(drawn->constImage(), copied->constImage());
        QVERIFY(drawn->constImage() != held->constImage());
    }

    // A paused picture is given again and again by the reader, which keeps it: fed twice while
    // what is drawn changes (a fade), it is only read, so each output is one drawing over the
    // untouched picture, never a drawing over the last one.
    void aPausedFrameFedTwiceIsNotDrawnTwice()
    {
        CharGen cg(clock()), reference(clock());
        const QStringList items = rect("R", "FF0000(128)", 0, 0, 20, 20);
        load(cg, items);
        load(reference, items);
        auto paused = background(); // the reader's reference
        const QImage pristine = paused->constImage().copy();
        // Both engines start the same 1000 ms fade-out, so each output changes as the clock moves.
        cg.showItem("R", false, 1000);
        reference.showItem("R", false, 1000);
        for (int i = 0; i < 2; ++i) {
            m_now += 300;
            // handed is a second reference to the same frame, so paused still holds it while the
            // engine has it; the engine must copy rather than draw in place.
            auto handed = paused; // what the reader gives: the caller's reference moves on
            const auto out = cg.processFrame(std::move(handed));
            QVERIFY(out != paused);
            QCOMPARE(paused->constImage(), pristine);
            // The reference engine draws on a fresh background at the same moment. Equality shows
            // the output is one drawing over the untouched picture.
            QCOMPARE(out->constImage(), reference.processFrame(background())->constImage());
        }
    }

    // A still background under still items is drawn once: the same input frame under the same
    // drawing gives the frame given before. Anything that changes what is drawn (a property, a
    // fade, another input frame) draws anew, and the frame given before stays as it was.
    void aStillPictureIsDrawnOnce()
    {
        CharGen cg(clock());
        auto stub = std::make_shared<CgCallbackStub>();
        cg.registerCallback(stub);
        load(cg, rect("R", "FF0000(255)", 0, 0, 20, 20));
        const auto in = background();
        // The same input pointer under unchanged items: the engine hands back the very frame it
        // gave before.
        const auto first = cg.processFrame(in);
        QCOMPARE(cg.processFrame(in).get(), first.get());

        // A property change must give a new frame, and the earlier frame must keep its red pixels,
        // since a caller may still hold it.
        cg.setItemProperty("R", "graphics::color", "00FF00(255)");
        const auto green = cg.processFrame(in);
        QVERIFY(green != first);
        QCOMPARE_PIXEL(green->constImage().pixel(5, 5), QColor(0, 255, 0));
        QCOMPARE_PIXEL(first->constImage().pixel(5, 5), QColor(255, 0, 0));

        // A different frame object with equal pixels still counts as another input and is drawn
        // anew.
        const auto samePixels = background();
        const auto again = cg.processFrame(samePixels);
        QVERIFY(again != green);
        QCOMPARE_PIXEL(again->constImage().pixel(5, 5), QColor(0, 255, 0));

        // A fade changes the drawing with the clock: 500 ms into a 1000 ms fade, green is below
        // full.
        cg.showItem("R", false, 1000);
        m_now += 500;
        const auto fading = cg.processFrame(samePixels);
        QVERIFY(fading != again);
        QVERIFY(qGreen(fading->constImage().pixel(5, 5)) < 250);
        // Every frame is reported, the ones given again too.
        QCOMPARE(stub->frames.size(), 5);
    }

    void callsFromManyThreads()
    {
        // The UI thread edits, a pool thread reloads and restacks, a frame thread draws; nothing
        // may crash or tear (run under ThreadSanitizer too).
        CharGen cg;
        auto callback = std::make_shared<CgCallbackStub>();
        cg.registerCallback(callback);
        const QString path = writeDocument(rect("R", "FF0000(255)", 0, 0, 50, 50) +
                                           text("T", "Arial", 20, "FFFFFF(255)", "t", 0, 60));
        QVERIFY(!path.isEmpty());
        cg.loadFile(path);
        std::atomic<bool> stop{false};
        std::atomic<int> frames{0};
        std::thread frameThread([&]() {
            while (!stop) {
                const auto out = cg.processFrame(background());
                // The final check expects the callback's count to equal this one, so every
                // reported frame must come out 320 wide.
                if (out && out->width() == 320)
                    ++frames;
            }
        });
        std::thread poolThread([&]() {
            for (int i = 0; i < 20 && !stop; ++i) {
                cg.loadFile(path);
                // Alternates R between stack positions 1 and -1 while the document is reloaded
                // under it.
                cg.restackItem("R", i % 2 ? 1 : -1);
                cg.setItemTiming("T", 0, 10, 10, 0, 0, 1);
            }
        });
        QElapsedTimer timer;
        timer.start();
        int edits = 0;
        while (timer.elapsed() < 400) {
            cg.setItemProperty("T", "text", QString::number(edits));
            cg.setItemProperty("R", "cg-props::pos-x", QString::number(edits % 100));
            cg.showItem("R", edits % 2, 5);
            cg.itemProperty("T", "cg-props::width");
            ++edits;
        }
        // The pool thread ends on its own after 20 rounds. Stopping the frame thread only
        // afterwards keeps drawing going through every reload.
        poolThread.join();
        stop = true;
        frameThread.join();
        cg.unregisterCallback(callback);
        QVERIFY(frames > 0);
        // The callback's lists are guarded by its mutex, which is locked before the count is read.
        std::lock_guard lock(callback->mutex);
        QCOMPARE(callback->frames.size(), frames.load());
        cg.setItemProperty("R", "cg-props::pos-x", "77");
        QCOMPARE(cg.itemProperty("R", "cg-props::pos-x"), QStringLiteral("77"));
    }
};

QTEST_MAIN(TestCharGen)
#include "tst_CharGen.moc"
