/*
 * Tests the XML chargen document that the renderer builds from its queued items. Each item becomes
 * a block of lines from "<cg-item" to "</cg-item>", and the four-line selector item always closes
 * the document. The generate helper queues items on a fresh renderer, calls GenerateXMLChargen and
 * splits the result through linesOf. Tests therefore address lines by position: with nine lines
 * per rectangle or text item, the second item starts at index 9. The data-driven slots cover
 * colour strings, gradients, font names, escaping, sizes, special texts, images, media-folder
 * expansion, tickers and their content files, visibility, and how the item's class picks its
 * writer.
 */
#include "composition/untGDICGRenderer.h"
#include "shared/untAuxiliarXE.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using ItemPtr = TGDICGRenderer::ItemPtr;

namespace {

// The generated text as lines; fails when a line does not end with LF then CR.
QStringList linesOf(const QString& text)
{
    // Every line, the last one included, must end with LF then CR, not the usual CR LF. A text
    // without that final pair becomes a single marker line, so any later comparison fails and
    // shows the marker.
    if (!text.endsWith(QLatin1String("\n\r")))
        return {QStringLiteral("<text does not end with LF CR>")};
    // Splitting on the terminator leaves an empty string after the final one, which removeLast
    // drops: "a\n\rb\n\r" gives ["a", "b"].
    QStringList lines = text.split(QStringLiteral("\n\r"));
    lines.removeLast();
    return lines;
}

// These are the closing lines of every generated document, and the whole document when the queue
// is empty. Item tests append them to their expected lines, compare the last four lines with them,
// or add 4 to a line count. The lines are compared verbatim, spacing included.
const QStringList kSelector = {
    "<cg-item id='seletor_editor_gc_pellandor'>",
    "<graphics type='rect' round-corners='0' outline='1.0' color='black(125)' "
    "outline-color='white(255)'/>",
    "<cg-props pos-x='0' pos-y='0' width='0' height='0'  show='no' move-type='accel-both' "
    "alpha='125' bg-color='Black(0)' pixel-ar='0' play-mode='loop' interlace='auto' pause='no' "
    "edges-smooth='0'>",
    "</cg-props> </cg-item>"};

// kI1 and kI2 are the indent lines found in every item's props. kT1 is the rest of a text item's
// cg-props line after "show='yes" or "show='no", so it also supplies that value's closing quote.
const QString kI1 = "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>";
const QString kI2 = "<group-indent left='0' right='0' top='0' bottom='0'/>";
const QString kT1 = "' move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' "
                    "play-mode='loop' interlace='auto' pause='no' edges-smooth='0'>";

// The feed style line of roll and vertical tickers, piece by piece.
QString feedStyleLine(const QString& c)
{
    // The expected line is built from exact counts of tabs (t) and spaces (b) so that it matches
    // the generator's whitespace character for character. The colour c appears twice, once in the
    // header title and once in the item title.
    const auto t = [](int n) { return QString(n, '\t'); };
    const auto b = [](int n) { return QString(n, ' '); };
    return t(1) + "<rss rewind-update='true'><rss-header> " + t(3) + "<block>" + b(30) + t(4) +
           "<title bg-color='black(00)' color='" + c + "' word-break='true'/> " + t(4) +
           "<description style='normal' word-break='true'/>" + b(23) + t(3) + "</block>" + b(29) +
           t(2) + "</rss-header>" + t(1) + "<rss-item>" + b(15) + t(2) + "<block>" + b(32) + t(4) +
           "<title indent='0,0' color='" + c + "' word-break='true'/> " + t(4) +
           "<description style='normal' word-break='true'/>" + b(15) + t(3) + "</block>" + b(60) +
           t(2) + "</rss-item>" + b(59) + t(1) + "</rss>" + b(66);
}

// Every text built here is 40-point, white, opaque Arial at (5, 6) in a 300 x 50 box, so tests
// vary only the name, the text, bold and italic.
ItemPtr textItem(const QString& name, const QString& text, bool bold, bool italic)
{
    return std::make_shared<TItemGCText>(text, 40, 5, 6, 300, 50, 0xFFFFFF, 1.0, "Arial", bold,
                                         italic, false, name);
}

} // namespace

class TestItemXML : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // A new renderer is made on each call, so items queued by earlier calls never appear. The
    // visible and noDelta flags go straight to GenerateXMLChargen.
    QStringList generate(const QList<ItemPtr>& items, bool visible = true, bool noDelta = false)
    {
        TGDICGRenderer store;
        for (const ItemPtr& item : items)
            store.AddToQueue(item);
        return linesOf(store.GenerateXMLChargen(visible, noDelta));
    }

private slots:
    void initTestCase()
    {
        // XDG_DATA_HOME points at a temporary folder before any renderer is created, so the
        // folders the test reads back lie under it.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        // A locale whose decimal separator is a comma: the document never uses it.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    void emptyCompositionIsTheSelector()
    {
        // An empty queue yields only the selector lines, each followed by the terminator.
        TGDICGRenderer store;
        const QString text = store.GenerateXMLChargen(true, false);
        QCOMPARE(text, kSelector.join("\n\r") + "\n\r");
    }

    void rectangleGivesNineLines()
    {
        // The colour int keeps red in its low byte, so 0x0000FF is expected as "FF0000". The
        // outline colour gets alpha 0 because the rectangle has no outline.
        auto rect = std::make_shared<TItemGCRectangle>(10, 20, 200, 100, 0x0000FF, 0x0000FF, 1.0,
                                                       TItemGC::Ignore, false, "Rect1");
        const QStringList expected = {
            "<cg-item id='Rect1'>",
            "<graphics type='rect' round-corners='0.0' outline='0.0' color='FF0000(255)' "
            "outline-color='FF0000(0)'/>",
            "<cg-props pos-x='10' pos-y='20' width='200' height='100' show='yes' "
            "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' "
            "play-mode='loop' interlace='auto' pause='no' edges-smooth='0'>",
            kI1,
            kI2,
            "</cg-props><effects>",
            "<shadow enabled='no'/> ",
            "</effects>",
            "</cg-item>"};
        // The rectangle's nine lines come first and the selector follows.
        QCOMPARE(generate({rect}), expected + kSelector);

        rect->SetShadow(true);
        rect->SetShadowOffsetX(-3);
        rect->SetShadowOffsetY(4);
        QCOMPARE(generate({rect}).at(6),
                 "<shadow enabled='yes' blur='6' alpha='200' color='Black' offset-x='-3' "
                 "offset-y='4'/> ");
    }

    // A colour string is the RGB bytes reversed into RRGGBB followed by alpha times 255 in
    // brackets. The expected 128, 76 and 178 for 127.5, 76.5 and 178.5 fit rounding halves to
    // even.
    void colorText_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<double>("alfa");
        QTest::addColumn<QString>("expected");
        QTest::newRow("red in the low byte") << 0x0000FF << 1.0 << "FF0000(255)";
        QTest::newRow("blue, transparent") << 0xFF0000 << 0.0 << "0000FF(0)";
        QTest::newRow("half rounds to even") << 0x00FF00 << 0.5 << "00FF00(128)";
        QTest::newRow("0.3") << 0x102030 << 0.3 << "302010(76)";
        QTest::newRow("0.7") << 0x000000 << 0.7 << "000000(178)";
        // A negative int whose top byte is FF and low byte is 0F is expected as F0F0F0, not as its
        // reversed bytes.
        QTest::newRow("system button face") << int(0xFF00000F) << 1.0 << "F0F0F0(255)";
    }

    void colorText()
    {
        QFETCH(int, color);
        QFETCH(double, alfa);
        QFETCH(QString, expected);
        QCOMPARE(TGDICGRenderer::ColorToHtmlCG(color, alfa), expected);
    }

    // A gradient writes both colours joined by a character picked by its kind: "-" horizontal, "/"
    // vertical, "+" diagonal, "*" radial. Ignore writes only the first colour.
    void gradients_data()
    {
        QTest::addColumn<int>("gradient");
        QTest::addColumn<int>("color2");
        QTest::addColumn<double>("alfaEnd");
        QTest::addColumn<QString>("color");
        QTest::newRow("ignore") << int(TItemGC::Ignore) << 0xFF0000 << 0.0 << "FF0000(255)";
        QTest::newRow("horizontal")
            << int(TItemGC::Horizontal) << 0xFF0000 << 0.0 << "FF0000(255)-0000FF(0)";
        QTest::newRow("vertical") << int(TItemGC::Vertical) << 0xFF0000 << 0.0
                                  << "FF0000(255)/0000FF(0)";
        QTest::newRow("diagonal") << int(TItemGC::Diagonal) << 0xFF0000 << 0.0
                                  << "FF0000(255)+0000FF(0)";
        QTest::newRow("radial") << int(TItemGC::Radial) << 0xFF0000 << 0.0
                                << "FF0000(255)*0000FF(0)";
        // If the second colour and end alpha both equal the first, one colour is written even
        // though the rectangle has a gradient; a different alpha alone keeps both.
        QTest::newRow("same colour and alpha")
            << int(TItemGC::Vertical) << 0x0000FF << 1.0 << "FF0000(255)";
        QTest::newRow("same colour, other alpha")
            << int(TItemGC::Vertical) << 0x0000FF << 0.0 << "FF0000(255)/FF0000(0)";
    }

    void gradients()
    {
        QFETCH(int, gradient);
        QFETCH(int, color2);
        QFETCH(double, alfaEnd);
        QFETCH(QString, color);
        // The first colour is always 0x0000FF at alpha 1.0, so only color2 and the end alpha set
        // by SetAlfaEnd change between rows.
        auto rect = std::make_shared<TItemGCRectangle>(
            0, 0, 10, 10, 0x0000FF, color2, 1.0, TItemGC::TGradientType(gradient), false, "R");
        rect->SetAlfaEnd(alfaEnd);
        QCOMPARE(generate({rect}).at(1), "<graphics type='rect' round-corners='0.0' outline='0.0' "
                                         "color='" +
                                             color + "' outline-color='FF0000(0)'/>");
    }

    void staticText()
    {
        const QStringList lines = generate({textItem("T1", "Hi", true, false)});
        // Nine item lines plus four selector lines. The bold flag appends " Bold" to the font
        // name, and the text line starts with a tab.
        QCOMPARE(lines.size(), 9 + 4);
        QCOMPARE(lines[0], "<cg-item id='T1'>");
        QCOMPARE(lines[1], "\t<text type='text' font='Arial Bold' font-size='40' outline='0'  "
                           "outline-color='#000000(255)' color='FFFFFF(255)'  "
                           "word-break='yes'>Hi</text>");
        QCOMPARE(lines[2], "<cg-props pos-x='5' pos-y='6' width='300' height='50' show='yes" + kT1);
        QCOMPARE(lines.mid(3, 6),
                 QStringList({kI1, kI2, "</cg-props><effects>", "<shadow enabled='no'/> ",
                              "</effects>", "</cg-item>"}));
    }

    void fontStyleIsMadePerItem()
    {
        // Indices 1, 10, 19, 28 and 37 are the text lines of the five nine-line items. They check
        // that each name carries only its own item's style; for example, E is plain after two
        // italic items.
        const QStringList lines =
            generate({textItem("A", "x", true, false), textItem("B", "y", true, false),
                      textItem("C", "z", true, true), textItem("D", "w", false, true),
                      textItem("E", "v", false, false)});
        QVERIFY(lines[1].contains("font='Arial Bold' "));
        QVERIFY(lines[10].contains("font='Arial Bold' "));
        QVERIFY(lines[19].contains("font='Arial Bold Italic' "));
        QVERIFY(lines[28].contains("font='Arial Italic' "));
        QVERIFY(lines[37].contains("font='Arial' "));
    }

    void textIsEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        // "<", ">" and "&" are escaped, and an existing entity gets its "&" escaped again. Single
        // and double quotes are left as they are.
        QTest::newRow("markup") << "a<b & c>d"
                                << "a&lt;b &amp; c&gt;d";
        QTest::newRow("already escaped") << "&lt;"
                                         << "&amp;lt;";
        QTest::newRow("quotes stay") << "it's \"x\""
                                     << "it's \"x\"";
    }

    void textIsEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QVERIFY(generate({textItem("T", text, false, false)})
                    .at(1)
                    .endsWith("word-break='yes'>" + written + "</text>"));
    }

    void sizeText()
    {
        // Only the sizes differ between these five otherwise identical texts.
        auto sized = textItem("A", "x", false, false);
        auto empty1 = textItem("B", "y", false, false);
        empty1->SetWidth(0);
        empty1->SetHeight(0);
        auto empty2 = textItem("C", "z", false, false);
        empty2->SetWidth(0);
        empty2->SetHeight(0);
        auto tall = textItem("D", "w", false, false);
        tall->SetWidth(0);
        tall->SetHeight(50);
        auto negative = textItem("E", "v", false, false);
        negative->SetWidth(-5);
        negative->SetHeight(0);
        const QStringList lines = generate({sized, empty1, empty2, tall, negative}, false);
        QCOMPARE(lines[2], "<cg-props pos-x='5' pos-y='6' width='300' height='50' show='no" + kT1);
        // For 0 x 0 and for -5 x 0 the width and height pair is left out, leaving two spaces; for
        // 0 x 50 both values are kept.
        QCOMPARE(lines[11], "<cg-props pos-x='5' pos-y='6'  show='no" + kT1);
        QCOMPARE(lines[20], "<cg-props pos-x='5' pos-y='6'  show='no" + kT1);
        QCOMPARE(lines[29], "<cg-props pos-x='5' pos-y='6' width='0' height='50' show='no" + kT1);
        QCOMPARE(lines[38], "<cg-props pos-x='5' pos-y='6'  show='no" + kT1);
    }

    void specialText_data()
    {
        QTest::addColumn<int>("macro");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("noDelta");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("content");
        // A countdown's start time is its text plus one second, so "00:05:00" gives '00:05:01:00'.
        // With noDelta it is plus 0.9 s instead, written as 90 in the last field.
        QTest::newRow("countdown") << int(TItemGC::timer_down_hhmmss) << "00:05:00" << false
                                   << "'timer' start-time='00:05:01:00'"
                                   << "HH:mm:ss";
        QTest::newRow("countdown, 0.9 s") << int(TItemGC::timer_down_mmss) << "00:05:00" << true
                                          << "'timer' start-time='00:05:00:90'"
                                          << "mm:ss";
        // Text that is not a time counts as zero, so only the added second remains.
        QTest::newRow("countdown, no time") << int(TItemGC::timer_down_mmss) << "later" << false
                                            << "'timer' start-time='00:00:01:00'"
                                            << "mm:ss";
        // A two-part time is read as hours and minutes: "1:30" gives 01:30, then the added second.
        QTest::newRow("countdown, hours and minutes") << int(TItemGC::timer_down_hhmmss) << "1:30"
                                                      << false << "'timer' start-time='01:30:01:00'"
                                                      << "HH:mm:ss";
        QTest::newRow("stopwatch") << int(TItemGC::timer_hhmmss) << "00:00:00" << false
                                   << "'stopwatch' start-time='00:00:00:00'"
                                   << "HH:mm:ss";
        // A stopwatch writes its text as the start time, with or without noDelta.
        QTest::newRow("stopwatch ignores the delta flag")
            << int(TItemGC::timer_mmss) << "00:00:10" << true
            << "'stopwatch' start-time='00:00:10:00'"
            << "mm:ss";
        // Clock and date macros all use the date-time type, with the display format as the
        // content. The CSV and TXT macros write "(CSV)" and "(TXT)".
        QTest::newRow("hhmm") << int(TItemGC::hhmm) << "" << false << "'date-time'"
                              << "HH:mm";
        QTest::newRow("hhmmss") << int(TItemGC::hhmmss) << "" << false << "'date-time'"
                                << "HH:mm:ss";
        QTest::newRow("ddmmyyyy day first")
            << int(TItemGC::ddmmyyyy) << "" << false << "'date-time'"
            << "dd/MM/yyyy";
        QTest::newRow("mmddyyyy month first")
            << int(TItemGC::mmddyyyy) << "" << false << "'date-time'"
            << "MM/dd/yyyy";
        QTest::newRow("csv") << int(TItemGC::extCSV) << "" << false << "'date-time'"
                             << "(CSV)";
        QTest::newRow("txt") << int(TItemGC::extTXT) << "a.txt" << false << "'date-time'"
                             << "(TXT)";
    }

    void specialText()
    {
        QFETCH(int, macro);
        QFETCH(QString, text);
        QFETCH(bool, noDelta);
        QFETCH(QString, type);
        QFETCH(QString, content);
        // Colour 0x00FFFF at alpha 0.5 is expected as "FFFF00(128)" on the text line of every row.
        auto item =
            std::make_shared<TItemGCSpecialText>(TItemGC::TSpecialTextMacro(macro), 30, 1, 2, 100,
                                                 40, 0x00FFFF, 0.5, "Verdana", true, true, "S1");
        item->SetText(text);
        const QStringList lines = generate({item}, true, noDelta);
        QCOMPARE(lines.size(), 9 + 4);
        QCOMPARE(lines[1], "\t<text type=" + type +
                               " font='Verdana' font-size='30' outline='0'  "
                               "outline-color='#000000(255)' color='FFFF00(128)'  "
                               "word-break='yes'>" +
                               content + "</text>");
        QCOMPARE(lines[2], "<cg-props pos-x='1' pos-y='2' width='100' height='40' show='yes" + kT1);
    }

    void imagesTruncateAlpha_data()
    {
        QTest::addColumn<double>("alfa");
        QTest::addColumn<QString>("alpha");
        // Image alphas are truncated, unlike colour alphas, which are rounded: 0.5 gives 127
        // (127.5) and 0.999 gives 254 (254.745).
        QTest::newRow("half") << 0.5 << "127";
        QTest::newRow("opaque") << 1.0 << "255";
        QTest::newRow("0.999") << 0.999 << "254";
    }

    void imagesTruncateAlpha()
    {
        QFETCH(double, alfa);
        QFETCH(QString, alpha);
        auto file = std::make_shared<TItemGCFile>(1, 2, 30, 40, "/m/a.png", alfa, "F");
        auto seq = std::make_shared<TItemGCImgSeq>(3, 4, 50, 60, "/m/seq", "img*.png", alfa, "Q");
        // The Normal play mode is written as play-mode='onetime', while the file item says 'loop'.
        seq->SetPlayMode(TItemGC::Normal);
        const QStringList lines = generate({file, seq});
        // An image file is seven lines, with interlace='fit' and scale='exact-fit'.
        QCOMPARE(lines.mid(0, 7),
                 QStringList({"<cg-item id='F'>", "<img path='/m/a.png' in='0.0' out='0.0'/>",
                              "<cg-props pos-x='1' pos-y='2' width='30' height='40' show='yes' "
                              "move-type='accel-both' alpha='" +
                                  alpha +
                                  "' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
                                  "interlace='fit' scale='exact-fit' pause='no' edges-smooth='0'>",
                              kI1, kI2, "</cg-props>", "</cg-item>"}));
        // A sequence's path is its folder and mask joined by "/". Its props close on the same line
        // as a rate element.
        QCOMPARE(lines.mid(7, 7),
                 QStringList(
                     {"<cg-item id='Q'>", "<img path='/m/seq/img*.png' in='0.0' out='0.0'/>",
                      "<cg-props pos-x='3' pos-y='4' width='50' height='60' show='yes' "
                      "move-type='accel-both' alpha='" +
                          alpha +
                          "' bg-color='Black(0)' pixel-ar='0' play-mode='onetime' "
                          "interlace='fit' scale='exact-fit' pause='no' edges-smooth='0'>",
                      kI1, kI2, "</cg-props> <rate original='yes' speed='0.1'/>", "</cg-item>"}));
    }

    void mediaFolderIsExpandedIntoTheItem()
    {
        // This is the user data folder that a leading "%appdata%" is replaced with, whatever its
        // letter case.
        const QString media = GetUserDataFolder("Tavrix");
        auto file = std::make_shared<TItemGCFile>(0, 0, 0, 0, "%appdata%clips\\a.png", 1.0, "F");
        auto seq =
            std::make_shared<TItemGCImgSeq>(0, 0, 0, 0, "%APPDATA%seq/one", "*.png", 1.0, "Q");
        seq->SetPlayMode(TItemGC::Loop);
        const QStringList lines = generate({file, seq});
        // Generation rewrites the items' own FileName and Path, not only the written XML.
        QCOMPARE(file->FileName(), media + "clips\\a.png");
        QCOMPARE(lines[1], "<img path='" + media + "clips\\a.png' in='0.0' out='0.0'/>");
        QCOMPARE(seq->Path(), media + "seq/one");
        QCOMPARE(lines[8], "<img path='" + media + "seq/one/*.png' in='0.0' out='0.0'/>");
        QVERIFY(lines[9].contains("play-mode='loop' interlace='fit'"));
        // Only the first occurrence is expanded.
        auto twice = std::make_shared<TItemGCFile>(0, 0, 0, 0, "%APPDATA%x%APPDATA%", 1.0, "G");
        generate({twice});
        QCOMPARE(twice->FileName(), media + "x%APPDATA%");
    }

    void crawlTicker_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("speedText");
        // The lines value is height over font size rounded half to even: 45/30 = 1.5 gives 2,
        // 75/30 = 2.5 gives 2, and 60/30 gives 2. A zero font size gives 1.
        QTest::newRow("default speed") << 30 << 30 << -10.0 << "1"
                                       << "-1.00";
        // The speed is written as a tenth of its value with two decimals: -10 gives -1.00, 25
        // gives 2.50, -12.34 gives -1.23.
        QTest::newRow("1.5 lines round to even") << 45 << 30 << -10.0 << "2"
                                                 << "-1.00";
        QTest::newRow("2.5 lines round to even") << 75 << 30 << 25.0 << "2"
                                                 << "2.50";
        QTest::newRow("fractional speed") << 60 << 30 << -12.34 << "2"
                                          << "-1.23";
        QTest::newRow("no font size shows one line") << 60 << 0 << 0.0 << "1"
                                                     << "0.00";
    }

    void crawlTicker()
    {
        QFETCH(int, height);
        QFETCH(int, fontSize);
        QFETCH(double, speed);
        QFETCH(QString, lines);
        QFETCH(QString, speedText);
        // The text "Hello|World" is split on "|" into lines of a content file named after the
        // item.
        auto ticker = std::make_shared<TItemGCScroll>("Hello|World", TItemGC::sHorizontal, fontSize,
                                                      10, 400, 720, height, 0xFFFFFF, 1.0, "Tahoma",
                                                      true, false, "Scroll1");
        ticker->SetSpeed(speed);
        // The forced upper case shows only as uppercase='True'; the content file keeps the
        // original letters.
        ticker->SetForceUpper(true);
        const QStringList out = generate({ticker});
        // A crawl ticker is eight lines, so the selector follows at index 8.
        QCOMPARE(out.size(), 8 + 4);
        QCOMPARE(out[0], "<cg-item id='Scroll1'>");
        QCOMPARE(out[1], "\t<ticker type='crawl' lines='" + lines + "' speed='" + speedText +
                             "' gapless-crawl='yes' distance='1.0' line-height='1.0'> "
                             "<default-text bold='True' uppercase='True' italic='False' "
                             "size='1.0' font='Tahoma Bold' font-size='" +
                             QString::number(fontSize) +
                             "' outline='0'  outline-color='#000000(255)' color='FFFFFF(255)' /> ");
        // The content file lies in ContentFolder() and is named after the item with a ".txt"
        // ending.
        const QString path = TGDICGRenderer::ContentFolder() + "Scroll1.txt";
        QCOMPARE(out[2], "<content><content-item path='" + path +
                             "' track-file='yes'/></content></ticker>");
        QCOMPARE(out[3], "<cg-props pos-x='10' pos-y='400' width='720' height='" +
                             QString::number(height) +
                             "' show='yes' move-type='accel-both' alpha='255' "
                             "bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
                             "scale='no-scale' interlace='auto' pause='no' edges-smooth='0'>");
        QCOMPARE(out.mid(4, 4), QStringList({kI1, kI2, "</cg-props>", "</cg-item>"}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each line of the file is followed by CR LF, the last one included.
        QCOMPARE(file.readAll(), QByteArray("Hello\r\nWorld\r\n"));
    }

    void rollTickerAddsTheFeedStyleLine()
    {
        // A vertical absolute ticker is written as type 'roll'. Height 90 at font size 30 gives
        // lines='3'.
        auto ticker =
            std::make_shared<TItemGCScroll>("News", TItemGC::sVerticalAbs, 30, 0, 0, 100, 90,
                                            0x00FF00, 0.5, "Arial", false, true, "Roll1");
        const QStringList out = generate({ticker});
        QCOMPARE(out.size(), 9 + 4);
        QVERIFY(out[1].startsWith("\t<ticker type='roll' lines='3' speed='-1.00' "));
        QVERIFY(out[1].contains("font='Arial Italic'"));
        // A roll ticker has an extra feed style line at index 2, coloured "00FF00(128)" for
        // 0x00FF00 at alpha 0.5. This pushes content to index 3 and props to index 4, for nine
        // lines in all.
        QCOMPARE(out[2], feedStyleLine("00FF00(128)"));
        QVERIFY(out[3].startsWith("<content><content-item path='"));
        QVERIFY(out[4].contains("scale='no-scale'"));
    }

    void verticalTicker()
    {
        auto ticker =
            std::make_shared<TItemGCScroll>("One|Two", TItemGC::sVertical, 20, 7, 8, 100, 90,
                                            0x0000FF, 1.0, "Arial", false, false, "Vert1");
        // Unlike a crawl, this line has no leading tab, fixed timing attributes, an outline colour
        // with alpha 0 and scale='text-scale'; show='no' comes from visible false.
        const QStringList out = generate({ticker}, false);
        QCOMPARE(out.size(), 9 + 4);
        QCOMPARE(out[1], "<ticker type='ticker-vert-1' start-time='0.5' show-time='2.0' "
                         "line-width='0.9' line-height='1.0' distance='0.2' intro-time='0.2' "
                         "exit-time='0.2' group-show='bottom, blur-y' group-hide='top, blur-y'> "
                         "<default-text bold='False' uppercase='False' italic='False' size='1.0' "
                         "font='Arial' font-size='20' outline='0'  outline-color='#000000(0)' "
                         "color='FF0000(255)' /> ");
        QCOMPARE(out[2], feedStyleLine("FF0000(255)"));
        QCOMPARE(out[3], "<content><content-item path='" + TGDICGRenderer::ContentFolder() +
                             "Vert1.txt' track-file='yes'/></content></ticker>");
        QCOMPARE(out[4], "<cg-props pos-x='7' pos-y='8' width='100' height='90' show='no' "
                         "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' "
                         "play-mode='loop' scale='text-scale' interlace='auto' pause='no' "
                         "edges-smooth='0'>");
    }

    void unwritableContentGivesAnEmptyPathAndGoesOn()
    {
        // A name too long for any file system: the text file cannot be written.
        auto ticker =
            std::make_shared<TItemGCScroll>("x", TItemGC::sHorizontal, 30, 0, 0, 10, 30, 0, 1.0,
                                            "Arial", false, false, QString(300, 'n'));
        auto after = textItem("After", "ok", false, false);
        const QStringList out = generate({ticker, after});
        // The path is left empty, and generation goes on: the text item starts right after the
        // ticker's eight lines, and the selector still ends the document.
        QCOMPARE(out[2], "<content><content-item path='' track-file='yes'/></content></ticker>");
        QCOMPARE(out[8], "<cg-item id='After'>");
        QCOMPARE(out.mid(out.size() - 4), kSelector);
    }

    void invisibleItemsSayNo()
    {
        // The three items and the selector each say show='no', which makes four in all, and no
        // line says yes.
        auto rect = std::make_shared<TItemGCRectangle>(0, 0, 10, 10, 0, 0, 1.0, TItemGC::Ignore,
                                                       false, "R");
        auto file = std::make_shared<TItemGCFile>(0, 0, 10, 10, "/a.png", 1.0, "F");
        const QString text =
            generate({rect, file, textItem("T", "t", false, false)}, false).join('\n');
        QCOMPARE(text.count("show='no'"), 4);
        QCOMPARE(text.count("show='yes'"), 0);
    }

    // The writer of an item is chosen by its exact class: a special text and a ticker are text
    // items but are written as themselves, and a class derived from an item class is never
    // written as its base.
    void theClassPicksTheWriter_data();
    void theClassPicksTheWriter();
};

namespace {

// Classes derived from item classes, unknown to the generator.
class DerivedRectangle : public TItemGCRectangle
{
    Q_OBJECT
public:
    using TItemGCRectangle::TItemGCRectangle;
};

// Q_OBJECT in classes defined in this .cpp file works only because the moc output is included at
// the end of the file.
class DerivedFile : public TItemGCFile
{
    Q_OBJECT
public:
    using TItemGCFile::TItemGCFile;
};

class DerivedText : public TItemGCText
{
    Q_OBJECT
public:
    using TItemGCText::TItemGCText;
};

} // namespace

void TestItemXML::theClassPicksTheWriter_data()
{
    // Each row gives the item, the start of its second line, the line before its closing tag and
    // its line count. A count of 0 means nothing was written for the item.
    QTest::addColumn<ItemPtr>("item");
    QTest::addColumn<QString>("secondLine");  // how the item's second line begins; "" for none
    QTest::addColumn<QString>("beforeClose"); // the line before "</cg-item>"
    QTest::addColumn<int>("lines");

    const auto rect = [] {
        return std::make_shared<TItemGCRectangle>(0, 0, 10, 10, 0, 0, 1.0, TItemGC::Ignore, false,
                                                  "I");
    };
    // Rectangles and texts end with the effects block; images and tickers end with the props.
    QTest::newRow("rectangle") << ItemPtr(rect()) << "<graphics type='rect' "
                               << "</effects>" << 9;
    QTest::newRow("static text") << textItem("I", "t", false, false)
                                 << "\t<text type='text' font='Arial'"
                                 << "</effects>" << 9;
    QTest::newRow("special text") << ItemPtr(std::make_shared<TItemGCSpecialText>(
                                         TItemGC::hhmm, 30, 0, 0, 10, 10, 0, 1.0, "Arial", false,
                                         false, "I"))
                                  << "\t<text type='date-time' font='Arial'"
                                  << "</effects>" << 9;
    QTest::newRow("image file") << ItemPtr(std::make_shared<TItemGCFile>(0, 0, 10, 10, "/a.png",
                                                                         1.0, "I"))
                                << "<img path='/a.png'"
                                << "</cg-props>" << 7;
    QTest::newRow("image sequence")
        << ItemPtr(std::make_shared<TItemGCImgSeq>(0, 0, 10, 10, "/seq", "*.png", 1.0, "I"))
        << "<img path='/seq/*.png'"
        << "</cg-props> <rate original='yes' speed='0.1'/>" << 7;
    QTest::newRow("ticker") << ItemPtr(std::make_shared<TItemGCScroll>("x", TItemGC::sHorizontal,
                                                                       30, 0, 0, 10, 30, 0, 1.0,
                                                                       "Arial", false, false, "I"))
                            << "\t<ticker type='crawl'"
                            << "</cg-props>" << 8;
    // A class derived from a rectangle or an image file is written as its base; one derived
    // from a text kind is not written.
    QTest::newRow("derived from rectangle")
        << ItemPtr(std::make_shared<DerivedRectangle>(0, 0, 10, 10, 0, 0, 1.0, TItemGC::Ignore,
                                                      false, "I"))
        << "<graphics type='rect' "
        << "</effects>" << 9;
    QTest::newRow("derived from image file")
        << ItemPtr(std::make_shared<DerivedFile>(0, 0, 10, 10, "/a.png", 1.0, "I"))
        << "<img path='/a.png'"
        << "</cg-props>" << 7;
    QTest::newRow("derived from text")
        << ItemPtr(std::make_shared<DerivedText>("t", 40, 0, 0, 10, 10, 0, 1.0, "Arial", false,
                                                 false, false, "I"))
        << QString() << QString() << 0;
}

void TestItemXML::theClassPicksTheWriter()
{
    QFETCH(ItemPtr, item);
    QFETCH(QString, secondLine);
    QFETCH(QString, beforeClose);
    QFETCH(int, lines);

    const QStringList out = generate({item});
    // Whatever the item, the selector is always the last four lines, and everything before it
    // belongs to the item.
    QCOMPARE(out.mid(out.size() - 4), kSelector);
    const QStringList written = out.mid(0, out.size() - 4);
    QCOMPARE(written.size(), lines);
    // A row expecting no lines has nothing more to check.
    if (lines == 0)
        return;
    QCOMPARE(written.first(), "<cg-item id='I'>");
    QVERIFY2(written[1].startsWith(secondLine), qPrintable(written[1]));
    // For example, a rectangle's line before its close is "</effects>", at index 7 of its nine
    // lines.
    QCOMPARE(written[lines - 2], beforeClose);
    QCOMPARE(written.last(), "</cg-item>");
}

// The generator only builds text and writes files, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestItemXML)
#include "tst_ItemXML.moc"
