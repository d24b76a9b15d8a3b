/*
 * Checks that the document reader turns editor-written item lines into items, with their ids,
 * kinds, attributes keyed by element path and decoded text. It also checks that the reader keeps
 * the whole items around ones cut short and rejects bytes that are no document. Item lines come
 * from the helpers below and from CgTestDocument, are wrapped by itemText() and document(), and
 * pass through CgDocument::decode and then parse, the two steps every parsing test repeats. The
 * last tests go below that, to the markup reader on cut tags and to the colour and fill parsers.
 */
#include "CgTestDocument.h"
#include "chargen/CgColor.h"
#include "chargen/CgDocument.h"
#include "chargen/CgMarkupReader.h"
#include "common/DataRows.h"

#include <QtTest>

using namespace CgTestDocument;

namespace {

// Runs of tabs and blanks let rollTicker copy the uneven whitespace the editor leaves between
// tags.
QString tab(int n)
{
    return QString(n, u'\t');
}
QString blanks(int n)
{
    return QString(n, u' ');
}

// The roll ticker's lines as the editor writes them, feed style line included.
QStringList rollTicker()
{
    // One colour string serves the default text and both feed titles, so the title colours looked
    // up later have a known answer.
    const QString c = QStringLiteral("FFFF00(255)");
    // The feed style is a single line in which rss-header and rss-item each hold a block with
    // title and description; the names repeat in both branches, so only their full paths keep the
    // two titles apart.
    const QString rss =
        tab(1) + "<rss rewind-update='true'><rss-header> " + tab(3) + "<block>" + blanks(30) +
        tab(4) + "<title bg-color='black(00)' color='" + c + "' word-break='true'/> " + tab(4) +
        "<description style='normal' word-break='true'/>" + blanks(23) + tab(3) + "</block>" +
        blanks(29) + tab(2) + "</rss-header>" + tab(1) + "<rss-item>" + blanks(15) + tab(2) +
        "<block>" + blanks(32) + tab(4) + "<title indent='0,0' color='" + c +
        "' word-break='true'/> " + tab(4) + "<description style='normal' word-break='true'/>" +
        blanks(15) + tab(3) + "</block>" + blanks(60) + tab(2) + "</rss-item>" + blanks(59) +
        tab(1) + "</rss>" + blanks(66);
    return {"<cg-item id='Roll1'>",
            "\t<ticker type='roll' lines='2' speed='-1.00' gapless-crawl='yes' distance='1.0' "
            "line-height='1.0'> <default-text bold='True' uppercase='False' italic='False' "
            "size='1.0' font='Arial Bold' font-size='30' outline='0'  "
            "outline-color='#000000(255)' color='" +
                c + "' /> ",
            rss,
            "<content><content-item path='/tmp/GC_Temp/Roll1.txt' track-file='yes'/></content>"
            "</ticker>",
            "<cg-props pos-x='0' pos-y='900' width='1920' height='60' show='yes' "
            "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
            "scale='no-scale' interlace='auto' pause='no' edges-smooth='0'>",
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props>",
            "</cg-item>"};
}

QStringList imageSequence()
{
    // The rate element follows the closing cg-props on the same line, so tags after an end tag
    // within one line must still be read; its speed is checked later.
    return {"<cg-item id='Seq1'>",
            "<img path='/media/clips/*.png' in='0.0' out='0.0'/>",
            "<cg-props pos-x='0' pos-y='0' width='320' height='240' show='yes' "
            "move-type='accel-both' alpha='127' bg-color='Black(0)' pixel-ar='0' "
            "play-mode='onetime' interlace='fit' scale='exact-fit' pause='no' edges-smooth='0'>",
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props> <rate original='yes' speed='0.1'/>",
            "</cg-item>"};
}

QStringList stopwatch()
{
    // The text element carries the clock pattern as content, and the props line is expected to
    // leave out the size, as the check on width shows.
    return {"<cg-item id='Clock1'>",
            "\t<text type='stopwatch' start-time='00:00:10:00' font='Arial' font-size='30' "
            "outline='0'  outline-color='#000000(255)' color='FFFFFF(255)'  word-break='yes'>"
            "HH:mm:ss</text>",
            props(0, 0, 0, 0),
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props><effects>",
            shadowLine(false),
            "</effects>",
            "</cg-item>"};
}

} // namespace

class TestCgDocument : public QObject
{
    Q_OBJECT

private slots:
    void nineLineRectangle()
    {
        // The rectangle exactly as the editor writes it, followed by the selector.
        const QStringList rectLines{
            "<cg-item id='Rect1'>",
            "<graphics type='rect' round-corners='0.0' outline='0.0' color='FF0000(255)' "
            "outline-color='FF0000(0)'/>",
            "<cg-props pos-x='10' pos-y='20' width='200' height='100' show='yes' "
            "move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' "
            "play-mode='loop' interlace='auto' pause='no' edges-smooth='0'>",
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props><effects>",
            "<shadow enabled='no'/> ",
            "</effects>",
            "</cg-item>"};
        // decode() turns the bytes into text and parse() builds the items; the video size is read
        // from the document wrapper, and the selector counts as a second item.
        const QByteArray bytes = document(itemText(rectLines + selector()), 1920, 1080);
        const CgDocumentData doc = CgDocument::parse(CgDocument::decode(bytes));
        QVERIFY(doc.isDocument);
        QCOMPARE(doc.videoWidth, 1920);
        QCOMPARE(doc.videoHeight, 1080);
        QCOMPARE(doc.items.size(), 2);
        const CgItemData& rect = doc.items.at(0);
        QCOMPARE(rect.id, QStringLiteral("Rect1"));
        QCOMPARE(rect.kind, CgItemKind::Rect);
        QCOMPARE(rect.attribute("graphics", "color"), QStringLiteral("FF0000(255)"));
        QCOMPARE(rect.attribute("cg-props", "pos-x"), QStringLiteral("10"));
        QCOMPARE(rect.attribute("cg-props", "height"), QStringLiteral("100"));
        // An element nested in another is keyed by the names along its path joined with '::', so
        // the shadow inside effects is found as "effects::shadow".
        QCOMPARE(rect.attribute("effects::shadow", "enabled"), QStringLiteral("no"));
        // The item added by selector() is parsed as an ordinary item, hidden and with its own
        // outline colour.
        const CgItemData& sel = doc.items.at(1);
        QCOMPARE(sel.id, QStringLiteral("seletor_editor_gc_pellandor"));
        QCOMPARE(sel.attribute("cg-props", "show"), QStringLiteral("no"));
        QCOMPARE(sel.attribute("graphics", "outline-color"), QStringLiteral("white(255)"));
    }

    void itemKindsAndNestedElements()
    {
        // Three kinds of item plus the selector in one document; each expected kind matches the
        // item's content element: ticker, img with a mask, or text of type stopwatch.
        const QByteArray bytes =
            document(itemText(rollTicker() + imageSequence() + stopwatch() + selector()));
        const CgDocumentData doc = CgDocument::parse(CgDocument::decode(bytes));
        QCOMPARE(doc.items.size(), 4);
        const CgItemData& roll = doc.items.at(0);
        QCOMPARE(roll.kind, CgItemKind::Ticker);
        QCOMPARE(roll.attribute("ticker", "type"), QStringLiteral("roll"));
        QCOMPARE(roll.attribute("ticker", "speed"), QStringLiteral("-1.00"));
        QCOMPARE(roll.attribute("ticker::default-text", "font"), QStringLiteral("Arial Bold"));
        // Paths go four levels down here, and the same element names under rss-item and rss-header
        // stay apart: the item title's colour and the header title's bg-color both come back as
        // written.
        QCOMPARE(roll.attribute("ticker::rss::rss-item::block::title", "color"),
                 QStringLiteral("FFFF00(255)"));
        QCOMPARE(roll.attribute("ticker::rss::rss-header::block::title", "bg-color"),
                 QStringLiteral("black(00)"));
        QCOMPARE(roll.attribute("ticker::content::content-item", "path"),
                 QStringLiteral("/tmp/GC_Temp/Roll1.txt"));
        QCOMPARE(roll.attribute("cg-props", "scale"), QStringLiteral("no-scale"));
        const CgItemData& seq = doc.items.at(1);
        QCOMPARE(seq.kind, CgItemKind::ImageSequence);
        QCOMPARE(seq.attribute("cg-props", "play-mode"), QStringLiteral("onetime"));
        QCOMPARE(seq.attribute("rate", "speed"), QStringLiteral("0.1"));
        const CgItemData& clock = doc.items.at(2);
        QCOMPARE(clock.kind, CgItemKind::SpecialText);
        QCOMPARE(clock.attribute("text", "start-time"), QStringLiteral("00:00:10:00"));
        QCOMPARE(clock.text, QStringLiteral("HH:mm:ss"));
        // No size text: the attributes are absent, two blanks before show do not matter.
        QVERIFY(!clock.elements.value("cg-props").contains("width"));
        QCOMPARE(clock.attribute("cg-props", "show"), QStringLiteral("yes"));
    }

    void textContent_data()
    {
        // Entities are decoded once only: "&amp;lt;" comes back as the text "&lt;", not as "<". A
        // CR LF becomes one LF and lone LFs stay. Quotes and surrounding blanks are kept. Accented
        // letters and the euro sign survive the write and decode round trip.
        DataRows::add<QString, QString>(
            {"written", "expected"},
            {
                {"escaped", "a&lt;b &amp; c&gt;d", "a<b & c>d"},
                {"double escaped", "&amp;lt;", "&lt;"},
                {"quotes stay", "it's \"x\"", "it's \"x\""},
                {"line break", "one\r\ntwo", "one\ntwo"},
                {"lone line feed", "one\ntwo\nthree", "one\ntwo\nthree"},
                {"code page", QString::fromUtf8("Composição €"), QString::fromUtf8("Composição €")},
                {"blanks kept", "  x  ", "  x  "},
            });
    }

    void textContent()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        const QByteArray bytes =
            document(itemText(text("T1", "Arial", 40, "FFFFFF(255)", written, 0, 0) + selector()));
        const CgDocumentData doc = CgDocument::parse(CgDocument::decode(bytes));
        QCOMPARE(doc.items.size(), 2);
        QCOMPARE(doc.items.at(0).kind, CgItemKind::Text);
        QCOMPARE(doc.items.at(0).text, expected);
        QCOMPARE(doc.items.at(0).attribute("text", "font"), QStringLiteral("Arial"));
    }

    void incompleteItems_data()
    {
        QTest::addColumn<QStringList>("broken");
        QTest::addColumn<QStringList>("expectedIds");
        // r is a whole rectangle and r.at(2) its cg-props line. The rows cut it inside that line,
        // keep only its first line, stop right after cg-props, or drop its closing lines. An item
        // that ends before its cg-props line is whole is dropped. One that has that line whole is
        // kept even without its end.
        const QStringList r = rect("Cut", "00FF00(255)", 0, 0, 10, 10);
        // The generator stops an item at a line; an item can also end inside its cg-props line.
        QTest::newRow("cut inside cg-props")
            << QStringList{r.at(0), r.at(1), r.at(2).left(40)}
            << QStringList{"A", "B", "seletor_editor_gc_pellandor"};
        QTest::newRow("cut inside a value") << QStringList{r.at(0), r.at(1), r.at(2).left(24)}
                                            << QStringList{"A", "B", "seletor_editor_gc_pellandor"};
        QTest::newRow("only its first line")
            << QStringList{r.at(0)} << QStringList{"A", "B", "seletor_editor_gc_pellandor"};
        QTest::newRow("cut after cg-props")
            << r.mid(0, 3) << QStringList{"A", "Cut", "B", "seletor_editor_gc_pellandor"};
        QTest::newRow("without closing lines")
            << r.mid(0, 7) << QStringList{"A", "Cut", "B", "seletor_editor_gc_pellandor"};
    }

    void incompleteItems()
    {
        QFETCH(QStringList, broken);
        QFETCH(QStringList, expectedIds);
        // The broken lines sit between two whole rectangles, so B must still be found at its own
        // first line and keep its own pos-x of 20 instead of taking values from the cut item.
        const QStringList lines = rect("A", "FF0000(255)", 0, 0, 10, 10) + broken +
                                  rect("B", "0000FF(255)", 20, 0, 10, 10) + selector();
        const CgDocumentData doc = CgDocument::parse(CgDocument::decode(document(itemText(lines))));
        QStringList ids;
        for (const CgItemData& item : doc.items)
            ids << item.id;
        QCOMPARE(ids, expectedIds);
        QCOMPARE(doc.items.at(ids.indexOf("B")).attribute("cg-props", "pos-x"),
                 QStringLiteral("20"));
    }

    void documentCutAtTheEnd()
    {
        // The file itself ends in the middle of the last item.
        const QByteArray bytes = document(itemText(rect("A", "FF0000(255)", 0, 0, 10, 10)));
        // Z's lines follow the complete document after a CR LF and stop inside a colour value;
        // only A is expected back, with Z dropped rather than kept half read.
        const QByteArray cut = bytes + "<cg-item id='Z'>\r\n<graphics type='rect' color='FF";
        const CgDocumentData doc = CgDocument::parse(CgDocument::decode(cut));
        QCOMPARE(doc.items.size(), 1);
        QCOMPARE(doc.items.at(0).id, QStringLiteral("A"));
    }

    void notADocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // None of these rows is a document: nothing at all, text naming a cg-item tag outside any
        // document, XML with another root, and binary bytes whose length of 11 is given so the
        // NULs are kept.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("hello <cg-item id='x'> world");
        QTest::newRow("other xml")
            << QByteArray("<?xml version='1.0'?><classes><Item0001/></classes>");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11);
    }

    void notADocument()
    {
        QFETCH(QByteArray, bytes);
        const CgDocumentData doc = CgDocument::parse(CgDocument::decode(bytes));
        QVERIFY(!doc.isDocument);
        QVERIFY(doc.items.isEmpty());
    }

    void markupReaderReportsCutTags()
    {
        // A newline falls inside y's value before its closing quote, so the first tag is cut: the
        // reader reports it incomplete with only the finished attribute x, yields a Text token,
        // then reads b whole and reaches the end.
        CgMarkupReader reader(QStringLiteral("<a x='1' y='2\n<b z=\"3\"/>"));
        QCOMPARE(reader.next(), CgMarkupReader::Token::StartTag);
        QCOMPARE(reader.name(), QStringLiteral("a"));
        QVERIFY(!reader.complete());
        QCOMPARE(reader.attributes().size(), 1); // y was cut in its value
        QCOMPARE(reader.attributes().at(0).second, QStringLiteral("1"));
        QCOMPARE(reader.next(), CgMarkupReader::Token::Text);
        QCOMPARE(reader.next(), CgMarkupReader::Token::StartTag);
        QCOMPARE(reader.name(), QStringLiteral("b"));
        QVERIFY(reader.complete());
        QVERIFY(reader.selfClosing());
        QCOMPARE(reader.attributes().at(0).second, QStringLiteral("3"));
        QCOMPARE(reader.next(), CgMarkupReader::Token::End);
    }

    void colors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("argb");
        // A colour is six hex digits, with or without '#', or a colour name, then an optional
        // decimal alpha in brackets. QRgb puts alpha in the top byte: "00ff80(128)" gives 0x80
        // before 00FF80, so 0x8000FF80. No alpha means opaque, "00" reads as 0, and 300 is clamped
        // to 255. Five digits, a non-numeric alpha or an unknown name make the colour invalid.
        QTest::newRow("hex") << "FF0000(255)" << true << 0xFFFF0000u;
        QTest::newRow("hex lower") << "00ff80(128)" << true << 0x8000FF80u;
        QTest::newRow("hash") << "#000000(255)" << true << 0xFF000000u;
        QTest::newRow("no alpha") << "0000FF" << true << 0xFF0000FFu;
        QTest::newRow("name") << "Black(0)" << true << 0x00000000u;
        QTest::newRow("name lower") << "white(255)" << true << 0xFFFFFFFFu;
        QTest::newRow("name two digits") << "black(00)" << true << 0x00000000u;
        QTest::newRow("name alone") << "Black" << true << 0xFF000000u;
        QTest::newRow("alpha clamped") << "FFFFFF(300)" << true << 0xFFFFFFFFu;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("garbage") << "nocolour(12)" << false << 0u;
        QTest::newRow("bad alpha") << "FF0000(x)" << false << 0u;
        QTest::newRow("five digits") << "FF000(255)" << false << 0u;
    }

    void colors()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, argb);
        const QColor color = CgColor::parse(text);
        QCOMPARE(color.isValid(), valid);
        // The value is only compared for valid colours; the 0 given on the invalid rows is never
        // checked.
        if (valid)
            QCOMPARE(color.rgba(), QRgb(argb));
    }

    void fills_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("second");
        // The sign between two colours picks the gradient: '-' horizontal, '/' vertical, '+'
        // diagonal, '*' radial. One colour alone is solid. Each side reads like a single colour,
        // so "Black(10)" becomes 0x0A000000.
        QTest::newRow("solid") << "FF0000(255)" << int(CgFill::Type::Solid) << 0xFFFF0000u << 0u;
        QTest::newRow("horizontal") << "FF0000(255)-0000FF(128)" << int(CgFill::Type::Horizontal)
                                    << 0xFFFF0000u << 0x800000FFu;
        QTest::newRow("vertical") << "FF0000(255)/0000FF(0)" << int(CgFill::Type::Vertical)
                                  << 0xFFFF0000u << 0x000000FFu;
        QTest::newRow("diagonal") << "Black(10)+white(20)" << int(CgFill::Type::Diagonal)
                                  << 0x0A000000u << 0x14FFFFFFu;
        QTest::newRow("radial") << "#00FF00(255)*#000000(0)" << int(CgFill::Type::Radial)
                                << 0xFF00FF00u << 0x00000000u;
    }

    void fills()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(uint, first);
        QFETCH(uint, second);
        const CgFill fill = CgColor::parseFill(text);
        QVERIFY(fill.isValid());
        QCOMPARE(int(fill.type), type);
        QCOMPARE(fill.first.rgba(), QRgb(first));
        // A solid fill's second colour is not compared, since its row gives only one colour.
        if (fill.type != CgFill::Type::Solid)
            QCOMPARE(fill.second.rgba(), QRgb(second));
        // An unreadable second colour makes the whole fill invalid; this check repeats on every
        // row.
        QVERIFY(!CgColor::parseFill("FF0000(255)-zzz").isValid());
    }
};

QTEST_GUILESS_MAIN(TestCgDocument)
#include "tst_CgDocument.moc"
