// Feeds as servers publish them: RSS 0.91, 1.0 and 2.0 and Atom 0.3 and 1.0, with attributes and
// namespace prefixes, in encodings other than UTF-8, with nested elements and HTML in their
// texts. Each is normalised by the store and read back by the character generator's ticker.

#include "chargen/CgTickerContent.h"
#include "common/DataRows.h"
#include "common/TestFiles.h"
#include "composition/FeedReader.h"
#include "composition/untGDICGRenderer.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Reaches the store's private normaliser.
struct TGDICGRendererTestAccess
{
    // Forwards to TGDICGRenderer::NormalizeFeedFile, which rewrites the file at f in place: the
    // tests write the source to a path, call this, and read the normalised feed back from that
    // same path. bIgnore is passed straight through, and the expected files drop item descriptions
    // when it is set.
    static void normalize(const QString& f, bool bIgnore)
    {
        TGDICGRenderer::NormalizeFeedFile(f, bIgnore);
    }
};

using namespace TestFiles;

namespace {

// Takes the string by value, so the caller's copy stays unchanged. The '&' goes first so that the
// ampersands added by "&lt;" and "&gt;" are not escaped a second time. For example, "a<b" gives
// "a&lt;b"; with '<' replaced first, the result would end up as "a&amp;lt;b".
QString escaped(QString s)
{
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}

// The normalised file: the fixed head and item lines, UTF-8 text, CR LF after every line.
QByteArray normalised(const QString& title, const QString& description, const QStringList& titles,
                      const QStringList& descriptions, bool ignore)
{
    // The head is fixed apart from the channel title, which is escaped and always written, even
    // when it is empty. The "not xml: html page" row therefore expects a title element holding the
    // page's title.
    QString out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<rss version=\"2.0\">\r\n"
                  "<channel>\r\n<title>" +
                  escaped(title) + "</title>\r\n";
    // The channel description is written only when it is non-empty and the feed has at least one
    // item. The "rss 1.0" row keeps "Sobre", while a feed with a description but no items would
    // lose it.
    if (!description.isEmpty() && !titles.isEmpty())
        out += "<description>" + escaped(description) + "</description>\r\n";
    // The language line is the same for every feed, whatever the source declares.
    out += "<language>pt-BR</language>\r\n";
    // titles and descriptions are parallel lists and are indexed together, so descriptions must be
    // at least as long as titles; shapes checks that the sizes are equal before calling this. Each
    // item title sits on its own line between its tags.
    for (qsizetype i = 0; i < titles.size(); ++i) {
        out += "<item>\r\n<title>\r\n" + escaped(titles[i]) + "\r\n</title>\r\n";
        // With ignore set, the description element is left out entirely, not written empty.
        if (!ignore)
            out += "<description>\r\n" + escaped(descriptions[i]) + "\r\n</description>\r\n";
        out += "</item>\r\n";
    }
    // The string is built as QString and encoded to UTF-8 only once, at the end, to match the
    // encoding declared in the head.
    return (out + "</channel>\r\n</rss>\r\n").toUtf8();
}

// Empty when the bytes are well-formed XML in the encoding they declare, else the reader's error.
QString malformation(const QByteArray& bytes)
{
    // Given raw bytes, QXmlStreamReader picks the encoding from the byte-order mark or the
    // declaration. A file whose bytes don't match the encoding it declares therefore fails here.
    QXmlStreamReader xml(bytes);
    // readNext stops advancing once an error is raised, because atEnd then turns true. The loop
    // always ends, and the first error is the one reported.
    while (!xml.atEnd())
        xml.readNext();
    return xml.hasError()
               ? QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())
               : QString();
}

// Encodes as UTF-16 little-endian with a byte-order mark in front. The "utf-16" row depends on the
// mark to tell the byte order of a document that declares only "UTF-16".
QByteArray utf16WithMark(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

// Each data row goes through two stages: the store's normaliser rewrites the file, and
// CgTickerContent::read then parses the result into the ticker segments shown on air.
class TestFeedReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The shared scratch folder must exist before any test writes feed files into it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row gives the source bytes, then the channel title, the channel description and the
    // parallel per-item titles and descriptions the normalised file must carry. An empty
    // description means the item has none. The rows also fix several choices: whitespace runs
    // collapse ("Segunda &#8212;   dois" becomes "Segunda — dois"), an Atom summary wins over
    // content, non-text content such as image/png yields "", and nested source titles are ignored.
    // A truncated download keeps its complete items and drops the unfinished one.
    void shapes_data()
    {
        // Column names come first, then each row's name followed by its values in column order,
        // typed by the template arguments.
        DataRows::add<QByteArray, QString, QString, QStringList, QStringList>(
            {"source", "title", "description", "titles", "descriptions"},
            {
                {"rss 2.0",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n"
                 "<title>Jornal &amp; Cia</title><link>http://example.com/</link>"
                 "<description>\xC3\x9Altimas</description>\n"
                 "<item><title>Primeira</title><description>&lt;p&gt;Texto "
                 "&lt;b&gt;um&lt;/b&gt;&lt;/p&gt;</description></item>\n"
                 "<item><title>Segunda &#8212;   dois</title>"
                 "<description><![CDATA[A<br/>B &amp; C]]></description></item>\n"
                 "</channel></rss>\n",
                 "Jornal & Cia", "\u00DAltimas", QStringList{"Primeira", "Segunda \u2014 dois"},
                 QStringList{"Texto um", "A B & C"}},
                {"atom 1.0",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                 "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Canal</title>"
                 "<subtitle>Sub</subtitle>\n"
                 "<entry><title>Um</title><summary>Resumo um</summary>"
                 "<content type=\"html\">&lt;p&gt;Longo&lt;/p&gt;</content></entry>\n"
                 "<entry><title type=\"html\">Dois &amp;amp; tr\xC3\xAAs</title>"
                 "<content type=\"html\">&lt;p&gt;S\xC3\xB3 conte\xC3\xBA"
                 "do&lt;/p&gt;</content></entry>\n"
                 "<entry><title>Tr\xC3\xAAs</title>"
                 "<content type=\"image/png\">iVBORw0KGgo=</content></entry>\n</feed>\n",
                 "Canal", "", QStringList{"Um", "Dois & tr\u00EAs", "Tr\u00EAs"},
                 QStringList{"Resumo um", "S\u00F3 conte\u00FAdo", ""}},
                {"atom titles with attributes",
                 "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:lang=\"en\">"
                 "<title type=\"text\" xml:lang=\"fr\">Exemple</title>\n"
                 "<entry><title type=\"text\">Texte simple</title></entry>\n"
                 "<entry><title xml:lang=\"fr\">Avec langue</title></entry>\n"
                 "<entry><title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
                 "Example <b>test</b><br/>deux</div></title>"
                 "<summary type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
                 "<p>Un</p><p>Deux &amp; <i>trois</i></p></div></summary></entry>\n"
                 "<entry><title type=\"application/xhtml+xml\" xml:lang=\"fr\">"
                 "Example test</title></entry>\n</feed>",
                 "Exemple", "",
                 QStringList{"Texte simple", "Avec langue", "Example test deux", "Example test"},
                 QStringList{"", "", "Un Deux & trois", ""}},
                {"escaped html titles",
                 "<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>Velho</title>\n"
                 "<entry><title type=\"text/html\" mode=\"escaped\">&lt;blink&gt;safe&lt;/blink"
                 "&gt; &amp;amp; sound</title><summary type=\"text/plain\">1 &lt; 2</summary>"
                 "</entry>\n<entry><title type=\"html\">&lt;em&gt;Caf&amp;eacute;&lt;/em&gt;"
                 "</title><content type=\"text/html\" mode=\"escaped\">&lt;p&gt;Corpo"
                 "&lt;/p&gt;</content></entry>\n</feed>",
                 "Velho", "", QStringList{"safe & sound", "Caf\u00E9"},
                 QStringList{"1 < 2", "Corpo"}},
                {"rss 1.0",
                 "<?xml version=\"1.0\"?>\n<rdf:RDF "
                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                 "xmlns=\"http://purl.org/rss/1.0/\">\n"
                 "<channel rdf:about=\"http://example.com/\"><title>Canal RDF</title>"
                 "<description>Sobre</description><items><rdf:Seq>"
                 "<rdf:li resource=\"http://example.com/1\"/></rdf:Seq></items></channel>\n"
                 "<item rdf:about=\"http://example.com/1\"><title>RDF um</title>"
                 "<description>d1</description></item>\n"
                 "<item rdf:about=\"http://example.com/2\"><title>RDF dois</title></item>\n"
                 "</rdf:RDF>\n",
                 "Canal RDF", "Sobre", QStringList{"RDF um", "RDF dois"}, QStringList{"d1", ""}},
                {"prefixed rss 1.0",
                 "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                 "xmlns:rss=\"http://purl.org/rss/1.0/\">"
                 "<rss:channel rdf:about=\"x\"><rss:title>Prefixado</rss:title></rss:channel>"
                 "<rss:item rdf:about=\"a\"><rss:title>P um</rss:title>"
                 "<rss:description>pd</rss:description></rss:item>"
                 "<rss:item rdf:about=\"b\"><rss:title>P dois</rss:title></rss:item></rdf:RDF>",
                 "Prefixado", "", QStringList{"P um", "P dois"}, QStringList{"pd", ""}},
                {"prefixed atom",
                 "<atom:feed xmlns:atom=\"http://www.w3.org/2005/Atom\">"
                 "<atom:title>Atom prefixado</atom:title>"
                 "<atom:entry><atom:title>A um</atom:title><atom:summary>s</atom:summary>"
                 "</atom:entry></atom:feed>",
                 "Atom prefixado", "", QStringList{"A um"}, QStringList{"s"}},
                {"euc-kr",
                 "<?xml version=\"1.0\" encoding=\"EUC-KR\"?>\n<rss version=\"2.0\"><channel>"
                 "<title>\xC7\xD1\xB1\xB9\x20\xB4\xBA\xBD\xBA</title>"
                 "<item><title>\xC3\xB9\x20\xB9\xF8\xC2\xB0\x20\xBC\xD2\xBD\xC4</title>"
                 "<description>\xBC\xB3\xB8\xED</description></item></channel></rss>",
                 "\uD55C\uAD6D \uB274\uC2A4", "", QStringList{"\uCCAB \uBC88\uC9F8 \uC18C\uC2DD"},
                 QStringList{"\uC124\uBA85"}},
                {"iso-8859-1",
                 "<?xml version='1.0' encoding='ISO-8859-1'?><rss><channel>"
                 "<title>Esta\xE7\xE3o</title><item><title>A\xE7\xE3o</title>"
                 "</item></channel></rss>",
                 "Esta\u00E7\u00E3o", "", QStringList{"A\u00E7\u00E3o"}, QStringList{""}},
                {"utf-16 with a byte-order mark",
                 utf16WithMark("<?xml version=\"1.0\" encoding=\"UTF-16\"?><rss><channel>"
                               "<title>Dezesseis \u2192</title><item><title>\u00C9</title>"
                               "</item></channel></rss>"),
                 "Dezesseis \u2192", "", QStringList{"\u00C9"}, QStringList{""}},
                {"nested source",
                 "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Agregador</title>"
                 "<entry><source><title>Outro canal</title><subtitle>x</subtitle></source>"
                 "<title>Manchete</title><summary>Resumo</summary></entry></feed>\n"
                 "<!-- <entry><title>comment</title></entry> -->",
                 "Agregador", "", QStringList{"Manchete"}, QStringList{"Resumo"}},
                {"rss 2.0 with image and source",
                 "<rss version=\"2.0\"><channel><image><title>Logo</title></image>"
                 "<title>Canal</title><item><source url=\"http://o/\">Origem</source>"
                 "<title>Item</title><description>d</description></item></channel></rss>",
                 "Canal", "", QStringList{"Item"}, QStringList{"d"}},
                {"rss 0.91 with html entities",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE rss PUBLIC "
                 "\"-//Netscape Communications//DTD RSS 0.91//EN\" "
                 "\"http://my.netscape.com/publish/formats/rss-0.91.dtd\">\n"
                 "<rss version=\"0.91\"><channel><title>Caf&eacute;&nbsp;Bar</title>"
                 "<description>&copy; 2024</description><item><title>A&nbsp;&amp; B</title>"
                 "<description>x&hellip;</description></item></channel></rss>",
                 "Caf\u00E9 Bar", "\u00A9 2024", QStringList{"A & B"}, QStringList{"x\u2026"}},
                {"utf-8 declared, latin-1 bytes",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><title>Cora\xE7\xE3o"
                 "</title><item><title>\x93"
                 "aspas\x94</title></item></channel></rss>",
                 "Cora\u00E7\u00E3o", "",
                 QStringList{"\u201C"
                             "aspas\u201D"},
                 QStringList{""}},
                {"declared encoding unknown here",
                 "<?xml version=\"1.0\" encoding=\"x-nowhere\"?><rss><channel><title>Nome"
                 "</title><item><title>Ol\xC3\xA1</title></item></channel></rss>",
                 "Nome", "", QStringList{"Ol\u00E1"}, QStringList{""}},
                {"not xml: truncated download",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel>"
                 "<title>Cortado &amp; Cia</title><item><title>Um &lt; dois</title>"
                 "<description><![CDATA[<p>x & y</p>]]></description></item>"
                 "<item><title>S\xC3\xA9tima</title><description>&lt;b&gt;s&lt;/b&gt;"
                 "</description></item><item><title>Incomple",
                 "Cortado & Cia", "", QStringList{"Um < dois", "S\u00E9tima"},
                 QStringList{"x & y", "s"}},
                {"not xml: html page",
                 "<!DOCTYPE html>\n<html><head><meta charset=utf-8><title>P\xC3\xA1gina &amp; "
                 "<b>erro</b></title></head><body><p>404<br>Not found</body></html>",
                 "P\u00E1gina & erro", "", QStringList{}, QStringList{}},
            });
    }

    // The normalised file holds exactly the feed's texts, well-formed and escaped, and the
    // generator's ticker shows them.
    void shapes()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, descriptions);
        // normalised and the expected-segment loop both index descriptions by the titles'
        // positions, so a row with lists of different sizes is rejected here first.
        QCOMPARE(titles.size(), descriptions.size());
        // One file name is reused for every row and both passes; writeBytes replaces the previous
        // contents each time.
        const QString path = m_dir.filePath("feed.RSS");
        // Each row runs twice, keeping and then dropping descriptions. The source is written again
        // on each pass because the previous pass replaced it with normalised output.
        for (const bool ignore : {false, true}) {
            writeBytes(path, source);
            TGDICGRendererTestAccess::normalize(path, ignore);
            const QByteArray bytes = readBytes(path);
            // Well-formedness is checked first, so that a parse error shows up with its line and
            // message instead of as a long text mismatch.
            QCOMPARE(malformation(bytes), QString());
            // Both sides are decoded before comparing, so a failure prints the two files as
            // readable text.
            QCOMPARE(
                QString::fromUtf8(bytes),
                QString::fromUtf8(normalised(title, description, titles, descriptions, ignore)));

            // Collects, for each ticker segment, the texts of its runs in order; formatting beyond
            // the text is ignored here.
            QList<QStringList> shown;
            for (const CgTickerSegment& segment : CgTickerContent::read(path, {}))
                shown.append([&] {
                    QStringList runs;
                    for (const CgTickerRun& run : segment)
                        runs << run.text;
                    return runs;
                }());
            // The expected ticker has one segment per item: the title run, then the description
            // run unless ignore is set. Empty texts give no run, and an item with no runs gives no
            // segment. For "rss 1.0" without ignore, this yields ["RDF um", "d1"] and ["RDF
            // dois"].
            QList<QStringList> expected;
            for (qsizetype i = 0; i < titles.size(); ++i) {
                QStringList runs;
                if (!titles[i].isEmpty())
                    runs << titles[i];
                if (!ignore && !descriptions[i].isEmpty())
                    runs << descriptions[i];
                if (!runs.isEmpty())
                    expected << runs;
            }
            // The segments are compared in order, so the ticker must keep the items in feed order.
            QCOMPARE(shown, expected);
        }
    }

    // Texts that XML cannot carry as they are: markup characters, control characters, lone
    // surrogates and line breaks inside a title, in feeds that parse and in files that do not.
    void hostileTexts_data()
    {
        // Each row's title column is the single item title expected after normalisation, in plain
        // text. Every source uses "T & U" as its channel title, and the two "not xml" sources stop
        // before their closing channel and rss tags.
        DataRows::add<QByteArray, QString>(
            {"source", "title"},
            {
                {"markup and entities",
                 "<rss><channel><title>T &amp; U</title><item><title>&lt;/title&gt;&lt;/item&gt; "
                 "]]&gt; &amp;amp;</title></item></channel></rss>",
                 "</title></item> ]]> &amp;"},
                {"control characters by reference",
                 "<rss><channel><title>T &amp; U</title><item><title type=\"html\">"
                 "a&amp;#1;b&amp;#x7;c&amp;#xD800;d</title></item></channel></rss>",
                 "abc&#xD800;d"},
                {"line breaks and tabs",
                 "<rss><channel><title>T &amp; U</title><item><title>\n  one\r\n\ttwo  \n"
                 "</title></item></channel></rss>",
                 "one two"},
                {"not xml, raw controls",
                 "<rss><channel><title>T & U</title><item><title>a\x01\x02 b\x1F<x</title>"
                 "</item>",
                 "a b<x"},
                {"not xml, cdata with brackets",
                 "<rss><channel><title>T & U</title><item><title><![CDATA[x]]y &amp; <z>]]>"
                 "</title></item>",
                 "x]]y &amp; <z>"},
            });
    }

    // Every row is normalised with descriptions ignored, so only the item title has to carry the
    // hostile text.
    void hostileTexts()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, title);
        const QString path = m_dir.filePath("hostile.RSS");
        writeBytes(path, source);
        // ignore is true, matching the {""} descriptions and the true flag passed to normalised
        // below.
        TGDICGRendererTestAccess::normalize(path, true);
        const QByteArray bytes = readBytes(path);
        QCOMPARE(malformation(bytes), QString());
        // normalised escapes the plain title. The "markup and entities" row therefore expects
        // "&lt;/title&gt;&lt;/item&gt; ]]&gt; &amp;amp;" in the file, while the ticker shows the
        // unescaped text.
        QCOMPARE(QString::fromUtf8(bytes),
                 QString::fromUtf8(normalised("T & U", "", {title}, {""}, true)));
        const QList<CgTickerSegment> shown = CgTickerContent::read(path, {});
        // Exactly one item must survive. value(0) returns a default run when the segment is empty,
        // so a missing run fails on the text comparison instead of reading out of range.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].value(0).text, title);
    }

    // Rows of HTML input and the plain text FeedReader::htmlToText must return. Tags are removed
    // before references are resolved: "&lt;b&gt;" becomes "<b>" and is not stripped afterwards. A
    // reference that is unknown or malformed is left as written.
    void htmlToText_data()
    {
        DataRows::add<QString, QString>(
            {"html", "text"},
            {
                {"inline tags vanish", "Caf<b>\u00E9</b> <i>bar</i>", "Caf\u00E9 bar"},
                {"block tags and breaks leave a blank", "<p>One</p><p>Two<br/>Three</p><li>4",
                 "One Two Three 4"},
                {"references after the tags are gone", "&lt;b&gt; &amp;lt; &#65;&#x42;&eacute;",
                 "<b> &lt; AB\u00E9"},
                {"unknown and unterminated references stay", "&nosuch; & &amp &#; &#xZZ;",
                 "&nosuch; & &amp &#; &#xZZ;"},
                {"a < without > stays", "1 < 2 and 3", "1 < 2 and 3"},
                {"comments vanish whole", "a<!-- <p> x > y -->b", "ab"},
                {"characters beyond the first plane", "&#x1F600; &#128512;",
                 "\U0001F600 \U0001F600"},
            });
    }

    // Calls FeedReader::htmlToText directly on a string, with no file or store involved.
    void htmlToText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(FeedReader::htmlToText(html), text);
    }
};

// Runs the test object with a Qt application that has no GUI; none of these tests needs widgets.
QTEST_GUILESS_MAIN(TestFeedReader)
#include "tst_FeedReader.moc"
