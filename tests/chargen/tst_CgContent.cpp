// What the moving items show, as pure functions: clock values, ticker segments from text and
// feed files, and the pictures of a sequence in natural order.

#include "chargen/CgClock.h"
#include "chargen/CgPictureFiles.h"
#include "chargen/CgTickerContent.h"
#include "common/DataRows.h"
#include "common/EncodedLines.h"
#include "platform/Codec1252.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Segments as "text|text" lines, one a segment, to compare in one go.
QStringList flat(const QList<CgTickerSegment>& segments)
{
    // Each segment becomes one string of its runs' texts joined by '|', so a feed item reads as
    // "Title|Description" and a text line as itself; run colours are dropped here, and feedColours
    // checks them apart.
    QStringList out;
    for (const CgTickerSegment& segment : segments) {
        QStringList runs;
        for (const CgTickerRun& run : segment)
            runs.append(run.text);
        out.append(runs.join(u'|'));
    }
    return out;
}

// The placeholder a feed file holds until the download has been written over it.
QByteArray placeholder()
{
    // Fixed XML pieces, padded with runs of blanks and closed by CR LF, around a single item with
    // an empty title; tickerContent expects this to give no segments at all.
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> <rss version=\"2.0\">") +
           QByteArray(20, ' ') + "<channel>" + QByteArray(30, ' ') +
           "<item><title></title></item>" + QByteArray(11, ' ') + "</channel>" +
           QByteArray(29, ' ') + "</rss>" + QByteArray(33, ' ') + "\r\n";
}

// A feed as it is written once normalised: lines in Windows-1252 (or bytes passed through).
QByteArray normalisedFeed(const QStringList& titlesAndDescriptions, bool bWith1252)
{
    QStringList lines{"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<rss version=\"2.0\">",
                      "<channel>", "<title>Channel</title>", "<language>pt-BR</language>"};
    // Each entry is split at '|': the first part becomes the item's title and a second part, when
    // there is one, its description, so "First|About the first" comes back through flat()
    // unchanged.
    for (const QString& entry : titlesAndDescriptions) {
        const QStringList parts = entry.split(u'|');
        lines << "<item>"
              << "<title>" << parts.at(0) << "</title>";
        if (parts.size() > 1)
            lines << "<description>" << parts.at(1) << "</description>";
        lines << "</item>";
    }
    lines << "</channel>"
          << "</rss>";
    // Lines are joined with CR LF; with bWith1252 false the same text goes out as UTF-8, and the
    // tests expect both forms to read back as the same titles.
    const QString text = TextFile::joinCrLf(lines);
    return bWith1252 ? Codec1252::encode(text) : text.toUtf8();
}

} // namespace

class TestCgContent : public QObject
{
    Q_OBJECT

private slots:
    void clockValues_data()
    {
        // Start times read as hours:minutes:seconds:hundredths. A stopwatch adds the elapsed time
        // and drops fractions: 10 s + 2.999 s shows 00:00:12, and 10.90 s + 0.10 s reaches 11.00,
        // so hundredths carry into seconds. A timer subtracts and stops at zero: 5 s − 2.5 s shows
        // 00:00:02, and 5:01 − 0.01 s = 5:00.99 shows 05:00. With mm but no HH the minutes run
        // past 59, giving 90:05. Negative elapsed counts as zero, an unreadable start as zero, and
        // text outside the tokens is kept.
        DataRows::add<QString, QString, QString, qint64, QString>(
            {"type", "start", "pattern", "elapsedMs", "expected"},
            {
                {"stopwatch two seconds in", "stopwatch", "00:00:10:00", "HH:mm:ss", qint64(2000),
                 "00:00:12"},
                {"stopwatch rounds down", "stopwatch", "00:00:10:00", "HH:mm:ss", qint64(2999),
                 "00:00:12"},
                {"stopwatch hundredths count", "stopwatch", "00:00:10:90", "HH:mm:ss", qint64(100),
                 "00:00:11"},
                {"stopwatch over an hour", "stopwatch", "01:59:59:00", "HH:mm:ss", qint64(1000),
                 "02:00:00"},
                {"minutes without hours count on", "stopwatch", "00:00:00:00", "mm:ss",
                 qint64(90 * 60000 + 5000), "90:05"},
                {"countdown at its start", "timer", "00:00:05:00", "HH:mm:ss", qint64(0),
                 "00:00:05"},
                {"countdown on the way", "timer", "00:00:05:00", "HH:mm:ss", qint64(2500),
                 "00:00:02"},
                {"countdown reaches zero", "timer", "00:00:05:00", "HH:mm:ss", qint64(5000),
                 "00:00:00"},
                {"countdown stays at zero", "timer", "00:00:05:00", "HH:mm:ss", qint64(3600000),
                 "00:00:00"},
                {"countdown with the added second", "timer", "00:05:01:00", "mm:ss", qint64(10),
                 "05:00"},
                {"before the start counts as the start", "stopwatch", "00:00:10:00", "HH:mm:ss",
                 qint64(-5000), "00:00:10"},
                {"bad start time counts from zero", "stopwatch", "ab:cd", "HH:mm:ss", qint64(61000),
                 "00:01:01"},
                {"fixed text stays", "stopwatch", "00:00:00:00", "(CSV)", qint64(5000), "(CSV)"},
                {"text around the tokens", "timer", "00:01:00:00", "T-mm:ss!", qint64(1000),
                 "T-00:59!"},
            });
    }

    void clockValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(QString, pattern);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, expected);
        // The item is built by hand as the parser would fill it from a text element: type and
        // start-time as attributes of "text", the pattern as its text.
        CgItemData item;
        item.kind = CgItemKind::SpecialText;
        item.setAttribute("text", "type", type);
        item.setAttribute("text", "start-time", start);
        item.text = pattern;
        // A null QDateTime is passed, so the expected values rest on the start time and elapsed
        // milliseconds alone.
        QCOMPARE(CgClock::text(item, elapsedMs, QDateTime()), expected);
    }

    void dateTimePatterns_data()
    {
        // Every row formats the same moment, 10 March 2024 at 07:04:09; the two-letter tokens pad
        // single digits with a zero, and the order of MM and dd decides between 03/10/2024 and
        // 10/03/2024.
        DataRows::add<QString, QString>({"pattern", "expected"},
                                        {
                                            {"hours and minutes", "HH:mm", "07:04"},
                                            {"with seconds", "HH:mm:ss", "07:04:09"},
                                            {"month first", "MM/dd/yyyy", "03/10/2024"},
                                            {"day first", "dd/MM/yyyy", "10/03/2024"},
                                            {"fixed text", "(TXT)", "(TXT)"},
                                        });
    }

    void dateTimePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        CgItemData item;
        item.setAttribute("text", "type", "date-time");
        item.text = pattern;
        const QDateTime moment(QDate(2024, 3, 10), QTime(7, 4, 9));
        // Elapsed time means nothing to a date-time: it shows the moment given.
        QCOMPARE(CgClock::text(item, 123456, moment), expected);
    }

    void tickerContent_data()
    {
        // Each row gives file bytes and the path they came from; the rows expect a feed to be
        // recognised by its .RSS or .rss extension in either case, and on the "content" row, which
        // has no extension, by its XML declaration.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("text lines")
            << QByteArray("Hello\r\nWorld\r\n") << "a.txt" << QStringList{"Hello", "World"};
        QTest::newRow("blank lines left out")
            << QByteArray("One\r\n\r\n   \r\nTwo") << "a.txt" << QStringList{"One", "Two"};
        // Bytes with no byte order mark that are not UTF-8 are expected to read as Windows-1252,
        // the euro sign included.
        QTest::newRow("Windows-1252") << QByteArray("Not\xED"
                                                    "cias \x80 5\r\n")
                                      << "a.txt" << QStringList{"Notícias € 5"};
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBFNot\xC3\xAD"
                                                           "cias\r\n")
                                             << "a.txt" << QStringList{"Notícias"};
        QTest::newRow("UTF-16 with its mark")
            << TextFile::encode("Olá\r\nMundo\r\n", TextFile::Encoding::Utf16LeBom) << "a.txt"
            << QStringList{"Olá", "Mundo"};
        QTest::newRow("empty file") << QByteArray() << "a.txt" << QStringList{};
        // The length 16 is passed because the bytes hold NULs, where the C-string constructor
        // would stop; binary content, like an empty file, is expected to give no lines.
        QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << "a.txt"
                                  << QStringList{};
        QTest::newRow("feed titles and descriptions")
            << normalisedFeed({"First|About the first", "Second"}, true) << "x.RSS"
            << QStringList{"First|About the first", "Second"};
        QTest::newRow("feed in Windows-1252")
            << normalisedFeed({"Ação"}, true) << "x.RSS" << QStringList{"Ação"};
        QTest::newRow("feed in UTF-8 passed through")
            << normalisedFeed({"Ação"}, false) << "x.RSS" << QStringList{"Ação"};
        QTest::newRow("feed known by its declaration")
            << normalisedFeed({"News"}, true) << "content" << QStringList{"News"};
        // Entities are resolved and the markup inside CDATA is reduced to its text, so the item
        // flattens to "A & B|Hi there".
        QTest::newRow("feed with markup and entities")
            << QByteArray("<rss version=\"2.0\"><channel><item><title>A &amp; B</title>"
                          "<description><![CDATA[<p>Hi <b>there</b></p>]]></description>"
                          "</item></channel></rss>")
            << "x.rss" << QStringList{"A & B|Hi there"};
        QTest::newRow("placeholder shows nothing") << placeholder() << "x.RSS" << QStringList{};
        // A feed cut inside a title does not parse and no partial item is kept; a document without
        // an rss element gives nothing either.
        QTest::newRow("feed that does not parse")
            << QByteArray("<?xml version=\"1.0\"?><rss><channel><item><title>Cut") << "x.RSS"
            << QStringList{};
        QTest::newRow("no rss element")
            << QByteArray("<?xml version=\"1.0\"?><html><item><title>x</title></item></html>")
            << "x.rss" << QStringList{};
    }

    void tickerContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QCOMPARE(flat(CgTickerContent::parse(bytes, path, {})), expected);
    }

    // A ticker fed from a text file shows its lines in every encoding the file comes in.
    void tickerTextFileInEveryEncoding_data() { EncodedLines::rows(); }

    void tickerTextFileInEveryEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = dir.filePath("ticker.txt");
        // The bytes are written unchanged with QFile, so read() meets each row's exact encoding
        // and byte order mark.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();
        QCOMPARE(flat(CgTickerContent::read(path, {})), lines);
    }

    // The generator reads a text file only so far (4 MiB); a UTF-8 file cut there inside a
    // character still reads as UTF-8, up to its last whole line.
    void aLongUtf8FileCutInsideACharacter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("long.txt");
        const QByteArray line("A\xC3\xA7\xC3\xA3o\n"); // "Ação", 7 bytes
        // 4 MiB is 4194304 bytes; 4194304 / 7 gives 599186 whole lines filling 4194302 bytes, so
        // the limit falls two bytes into the next line, after "A" and the first byte of "ç".
        const qsizetype whole = 4 * 1024 * 1024 / line.size();
        QVERIFY(whole * line.size() + 2 == 4 * 1024 * 1024); // the cut falls inside the "ç"
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(line.repeated(whole + 10)) == line.size() * (whole + 10));
        file.close();
        const QStringList lines = flat(CgTickerContent::read(path, {}));
        // Exactly the whole lines come back: the cut line is dropped, and first and last still
        // read as UTF-8.
        QCOMPARE(lines.size(), whole);
        QCOMPARE(lines.first(), QStringLiteral("Ação"));
        QCOMPARE(lines.last(), QStringLiteral("Ação"));
    }

    void feedColours()
    {
        // The first colour is for titles and the second for descriptions; an invalid QColor leaves
        // the description without a colour of its own.
        CgTickerContent::Colors colors{QColor(255, 0, 0), QColor()};
        const auto segments =
            CgTickerContent::parse(normalisedFeed({"T|D"}, true), "f.rss", colors);
        QCOMPARE(segments.size(), 1);
        QCOMPARE(segments.at(0).size(), 2);
        QCOMPARE(segments.at(0).at(0).color, QColor(255, 0, 0));
        QVERIFY(!segments.at(0).at(1).color.isValid()); // the ticker's own colour
    }

    void missingFileAndStamp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("feed.txt");
        // A missing file gives no segments and a stamp whose exists is false, rather than an
        // error.
        QVERIFY(CgTickerContent::read(path, {}).isEmpty());
        QVERIFY(!CgTickerContent::stamp(path).exists);
        QVERIFY(TextFile::writeLines(path, {"a"}));
        const auto first = CgTickerContent::stamp(path);
        QVERIFY(first.exists);
        QCOMPARE(flat(CgTickerContent::read(path, {})), QStringList{"a"});
        // The second write adds a line, so the file's content and size change; the new stamp is
        // expected to compare unequal to the first.
        QVERIFY(TextFile::writeLines(path, {"a", "b"}));
        QVERIFY(!(CgTickerContent::stamp(path) == first));
    }

    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        // Digit runs compare by value: 2 before 10, 007 before 10 because leading zeros do not
        // count, and twenty-digit runs, too long for a 64-bit integer, still order by value.
        // Letters compare without case, and a name that is a prefix of another comes first.
        QTest::newRow("2 before 10") << "frame2.png"
                                     << "frame10.png" << -1;
        QTest::newRow("10 after 9") << "frame10.png"
                                    << "frame9.png" << 1;
        QTest::newRow("letters") << "a.png"
                                 << "b.png" << -1;
        QTest::newRow("case ignored") << "B1.png"
                                      << "a2.png" << 1;
        QTest::newRow("leading zeros") << "f007.png"
                                       << "f10.png" << -1;
        QTest::newRow("long numbers") << "f99999999999999999999.png"
                                      << "f100000000000000000000.png" << -1;
        QTest::newRow("prefix first") << "f1"
                                      << "f1a" << -1;
        QTest::newRow("same") << "f1.png"
                              << "f1.png" << 0;
    }

    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Only the sign of the result is checked, and each pair is also compared reversed, so the
        // order must be antisymmetric and equal names give 0 both ways.
        const int result = CgPictureFiles::naturalCompare(a, b);
        QCOMPARE((result > 0) - (result < 0), sign);
        const int reverse = CgPictureFiles::naturalCompare(b, a);
        QCOMPARE((reverse > 0) - (reverse < 0), -sign);
    }

    void pictureFiles()
    {
        QTemporaryDir dir;
        // Empty files are enough, since the test looks only at names and order; notes.txt is not a
        // picture and f5.png below is a folder, so neither may be listed.
        for (const char* name : {"f10.png", "f2.png", "f1.png", "F3.PNG", "notes.txt", "g1.png"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir("f5.png")); // a folder is no picture
        const auto names = [](const QStringList& paths) {
            QStringList out;
            for (const QString& path : paths)
                out.append(QFileInfo(path).fileName());
            return out;
        };
        // The mask matches without case, F3.PNG included, and the result comes in natural order,
        // so f10 follows f2 and F3; with '?' only one character may stand there, which leaves f10
        // out.
        QCOMPARE(names(CgPictureFiles::list(dir.filePath("f*.png"))),
                 (QStringList{"f1.png", "f2.png", "F3.PNG", "f10.png"}));
        QCOMPARE(names(CgPictureFiles::list(dir.filePath("f?.png"))),
                 (QStringList{"f1.png", "f2.png", "F3.PNG"}));
        // Written with the other separator.
        QCOMPARE(names(CgPictureFiles::list(dir.path() + "\\g*.png")), QStringList{"g1.png"});
        // No mask: every picture file of the folder.
        QCOMPARE(names(CgPictureFiles::list(dir.path() + "/")).size(), 5);
        // Of six files and one folder, five are pictures (f10, f2, f1, F3, g1), the count checked
        // above; a mask matching nothing, a missing folder and an empty path each give an empty
        // list.
        QVERIFY(CgPictureFiles::list(dir.filePath("x*.png")).isEmpty());
        QVERIFY(CgPictureFiles::list(dir.filePath("missing/*.png")).isEmpty());
        QVERIFY(CgPictureFiles::list(QString()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCgContent)
#include "tst_CgContent.moc"
