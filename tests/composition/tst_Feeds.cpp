/*
 * Tests how the store fetches feeds over HTTP into files, rewrites them into one fixed RSS 2.0
 * form with CR LF lines, and hands content paths back either at once or after the download.
 * initTestCase must run first: it points XDG_DATA_HOME at a temporary home, sets the default
 * locale, and registers fixed, cut, compressed, slow, random and large bodies on a local TestHttp
 * server before starting it. Each test then sends GenerateContentPath, or a private routine
 * reached through TGDICGRendererTestAccess, to one route and checks the exact bytes of the
 * resulting file, the server's hit counts, or the folder listing. Several tests replace a route
 * ("/whole", "/coded", "/cut-here", "/cut-random") with their own framing for each case.
 * cleanupTestCase waits for background downloads before stopping the server.
 */
#include "common/DataRows.h"
#include "common/FullDisk.h"
#include "common/LogCatcher.h"
#include "common/TestFiles.h"
#include "common/TestHttpServer.h"
#include "composition/FeedDownloads.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <iterator>
#include <numeric>

// Reaches the store's private feed routines.
struct TGDICGRendererTestAccess
{
    // Forwards to the private normaliser, which rewrites the file in place and throws
    // EMarovaneError when it cannot; normalisingAMissingFileThrows and fullDiskKeepsContentFiles
    // depend on that.
    static void normalize(const QString& f, bool bIgnore)
    {
        TGDICGRenderer::NormalizeFeedFile(f, bIgnore);
    }
    static QString stripTags(const QString& s) { return TGDICGRenderer::StripTags(s); }
    static QString tempFeedFileName() { return TGDICGRenderer::GetTempFeedFileName(); }
    // As the tests use it, this returns f when the whole body was stored in f and an empty string
    // on failure; on failure, f keeps the bytes it had before.
    static QString downloadFile(const QString& u, const QString& f)
    {
        return TGDICGRenderer::DownloadFile(u, f);
    }
    static void deleteOldFeedFiles(const QDate& d) { TGDICGRenderer::DeleteOldFeedFiles(d); }
};
using Access = TGDICGRendererTestAccess;

using namespace TestFiles;

namespace {

using TestHttp::Framing;
using TestHttp::wireBody;
using TestHttpServer = TestHttp::Server;

// Holds an item's title and description as bytes already in the escaped form the normalised file
// holds, such as "One &amp; more".
struct FeedItem
{
    QByteArray title;
    QByteArray description;
};

// The normalised feed as bytes: CR LF after every line.
QByteArray normalised(const QByteArray& title, const QByteArray& description,
                      const QList<FeedItem>& items, bool ignoreDescriptions)
{
    // Nothing is escaped or re-encoded here: the arguments are inserted as given, so callers pass
    // UTF-8 bytes that are already escaped.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<rss version=\"2.0\">\r\n"
                     "<channel>\r\n<title>" +
                     title + "</title>\r\n";
    // A description made only of whitespace is dropped, as the "blank channel description" row
    // expects. Callers pass "" for a feed with no items, whose description the store leaves out.
    if (!description.trimmed().isEmpty())
        out += "<description>" + description + "</description>\r\n";
    out += "<language>pt-BR</language>\r\n";
    for (const FeedItem& item : items) {
        // Every item gets a title element on three lines, even when its title is empty, as in the
        // placeholder rows.
        out += "<item>\r\n<title>\r\n" + item.title + "\r\n</title>\r\n";
        if (!ignoreDescriptions)
            out += "<description>\r\n" + item.description + "\r\n</description>\r\n";
        out += "</item>\r\n";
    }
    return out + "</channel>\r\n</rss>\r\n";
}

// An RSS 2.0 feed with a non-ASCII channel title, a channel description, one item with an escaped
// ampersand and one item with HTML in CDATA. It is served at "/rss" and also serves as the "last
// good copy" written before failing downloads.
const QByteArray kRss = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<rss version=\"2.0\">\n<channel>\n<title>Not\xC3\xAD"
                        "cias</title>\n<link>http://example.com/</link>\n"
                        "<description>Latest news</description>\n"
                        "<item>\n<title>First</title>\n<link>http://example.com/1</link>\n"
                        "<description>One &amp; more</description>\n</item>\n"
                        "<item>\n<title>Second</title>\n"
                        "<description><![CDATA[<p>Two</p>]]></description>\n</item>\n"
                        "</channel>\n</rss>\n";
// The first description keeps its "&amp;", while the CDATA "<p>Two</p>" loses its tags and comes
// out as "Two".
const QList<FeedItem> kRssItems = {{"First", "One &amp; more"}, {"Second", "Two"}};

// An Atom feed with CR LF lines and a second entry written in upper case. The expected items show
// that upper-case element names are matched, and that an html title stays in its escaped form,
// "Atom &amp; Co".
const QByteArray kAtom =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<feed xmlns=\"http://www.w3.org/2005/Atom\">\r\n"
    "<title type=\"html\">Atom &amp; Co</title>\r\n<subtitle>sub</subtitle>\r\n"
    "<entry>\r\n<title type=\"html\">Entry one</title>\r\n"
    "<summary>s1</summary>\r\n</entry>\r\n"
    "<ENTRY>\r\n<TITLE TYPE=\"HTML\">Entry two</TITLE>\r\n</ENTRY>\r\n"
    "</feed>\r\n";
// The second entry has no summary, so its description is empty.
const QList<FeedItem> kAtomItems = {{"Entry one", "s1"}, {"Entry two", ""}};

// Titles and descriptions in CDATA, one description with spaces around its CDATA section. No
// declaration is present.
const QByteArray kCdata = "<rss><channel><title>C</title>\n"
                          "<item><title><![CDATA[T1]]></title>"
                          "<description><![CDATA[Hi]]></description></item>\n"
                          "<item><title>T2</title>"
                          "<description>  <![CDATA[<p>Hi</p>]]>  </description></item>\n"
                          "</channel></rss>";
// Both descriptions come out as "Hi": the surrounding whitespace and the <p> tags are both
// removed.
const QList<FeedItem> kCdataItems = {{"T1", "Hi"}, {"T2", "Hi"}};

} // namespace

// The tests share one server, one temporary home and one scratch folder for the whole run. Several
// tests change routes as they go, so the data set up in initTestCase must not be relied on for
// those route names.
class TestFeeds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // A scratch folder for files that the private routines read and write directly, outside the
    // content folder.
    QTemporaryDir m_dir;
    // A local HTTP server whose routes are set in initTestCase and by individual tests; it also
    // counts hits for each route.
    TestHttpServer m_server;
    // A feed of some 64 KB: long enough to span many chunks and a compressed stream of some KB.
    QByteArray m_feed;

    QByteArray placeholderNormalised(bool ignore) { return normalised("", "", {{"", ""}}, ignore); }

    // The names of the files now in the content folder. Taking the list before and after a failed
    // fetch shows that the fetch left no file behind.
    QStringList contentFiles()
    {
        return QDir(TGDICGRenderer::ContentFolder()).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        // Must be set before any TGDICGRenderer is created, so every store in this run resolves
        // its folders under the temporary home.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        // A proxy that the machine names never catches the test server.
        qputenv("no_proxy", "127.0.0.1,localhost");
        // The default locale is set once, for every store created later in the run.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_server.setRoute("/rss", {200, kRss});
        m_server.setRoute("/atom", {200, kAtom});
        m_server.setRoute("/cdata", {200, kCdata});
        m_server.setRoute("/missing", {404, "<html>Not Found</html>"});
        // With the third field set to true, "/cut" is the body the tests describe as "connection
        // closed mid-body"; it fails on both attempts.
        m_server.setRoute("/cut", {200, kRss, true});
        // A fixed seed makes m_feed the same bytes on every run, so the cut points derived from
        // its size are reproducible.
        QRandomGenerator words(11);
        m_feed = "<rss><channel><title>Feed</title>\n";
        // Items are added until the body reaches 64 KiB, so it ends up a little over that size.
        while (m_feed.size() < 64 * 1024)
            m_feed += "<item><title>Item " + QByteArray::number(words.generate()) +
                      "</title><description>" + QByteArray::number(words.generate64(), 36) +
                      "</description></item>\n";
        m_feed += "</channel></rss>\n";
        // "/cut-gzip" sends half of the gzip-framed wire body.
        m_server.setRoute("/cut-gzip", {200, m_feed, false, 0, Framing::Gzip,
                                        wireBody(m_feed, Framing::Gzip).size() / 2});
        // "/cut-chunked" stops five bytes short of the chunked wire body. In HTTP chunked framing,
        // those five bytes are the closing zero-size chunk "0\r\n\r\n".
        m_server.setRoute("/cut-chunked", {200, m_feed, false, 0, Framing::Chunked,
                                           wireBody(m_feed, Framing::Chunked).size() - 5});
        m_server.setRoute("/slow", {200, kRss, false, 2000});
        // The noise must be generated with seed 7 and one bounded(256) call per byte.
        // downloadIsStoredByteForByte rebuilds the expected bytes the same way, so changing either
        // side breaks that test.
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char& c : noise)
            c = char(random.bounded(256));
        m_server.setRoute("/noise", {200, noise});
        // The big feed is at least 5 MiB; i ends as the number of items, each carrying 400 'x'
        // characters after HTML in CDATA.
        QByteArray big = "<rss><channel><title>Big</title>\n";
        int i = 0;
        while (big.size() < 5 * 1024 * 1024)
            big += "<item><title>Item " + QByteArray::number(i++) +
                   "</title><description><![CDATA[<b>Body</b> " + QByteArray(400, 'x') +
                   "]]></description></item>\n";
        big += "</channel></rss>\n";
        m_server.setRoute("/big", {200, big});
        // The item count is stored on the server object so that largeFeed can read it without
        // rebuilding the feed.
        m_server.setProperty("bigItems", i);
        // The server starts only after every route is registered, so no early request meets a
        // missing route.
        m_server.startServer();
    }

    void cleanupTestCase()
    {
        // Background downloads still running must not outlive the server or the folders.
        QThreadPool::globalInstance()->waitForDone();
        FeedDownloads::waitForDone();
        m_server.quit();
        m_server.wait();
    }

    // StripTags removes from each '<' to the next '>', and leaves a '<' with no '>' after it as it
    // is. For "<![CDATA[<p>Hi</p>]]>", it first removes "<![CDATA[<p>", keeps "Hi", removes
    // "</p>", and leaves "]]>". That is why CDATA without inner tags disappears whole.
    void stripTags_data()
    {
        DataRows::add<QString, QString>({"text", "stripped"},
                                        {
                                            {"plain", "Hello", "Hello"},
                                            {"tags", "a<b>bold</b> c", "abold c"},
                                            {"cdata without tags is one tag", "<![CDATA[Hi]]>", ""},
                                            {"cdata with tags", "<![CDATA[<p>Hi</p>]]>", "Hi]]>"},
                                            {"lone <", "a < b", "a < b"},
                                            {"unclosed after a tag", "x<i>y<z", "xy<z"},
                                            {"only <", "<", "<"},
                                            {"> alone", "a > b", "a > b"},
                                        });
    }

    // The input and expected output are compared as strings.
    void stripTags()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(Access::stripTags(text), stripped);
    }

    // Expected outputs are built with normalised and compared byte for byte, CR LF included.
    void normalisation_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("rss") << kRss << false
                             << normalised("Not\xC3\xAD"
                                           "cias",
                                           "Latest news", kRssItems, false);
        QTest::newRow("rss without descriptions") << kRss << true
                                                  << normalised("Not\xC3\xAD"
                                                                "cias",
                                                                "Latest news", kRssItems, true);
        QTest::newRow("atom") << kAtom << false
                              << normalised("Atom &amp; Co", "", kAtomItems, false);
        QTest::newRow("cdata") << kCdata << false << normalised("C", "", kCdataItems, false);
        // The description "Nothing" is expected to vanish because the feed has no items.
        QTest::newRow("no items")
            << QByteArray("<rss><channel><title>Empty</title><description>Nothing</description>"
                          "</channel></rss>")
            << false << normalised("Empty", "", {}, false);
        QTest::newRow("blank channel description")
            << QByteArray("<channel><title>B</title><description> \t </description>"
                          "<item><title>x</title></item></channel>")
            << true << normalised("B", "", {{"x", ""}}, true);
        // Upper-case element names are read the same way as lower-case ones.
        QTest::newRow("upper-case tags")
            << QByteArray("<RSS><CHANNEL><TITLE>U</TITLE><ITEM><TITLE>X</TITLE>"
                          "<DESCRIPTION>d</DESCRIPTION></ITEM></CHANNEL></RSS>")
            << false << normalised("U", "", {{"X", "d"}}, false);
        // Bytes that are no UTF-8 in a feed without a declaration are read as Windows-1252.
        QTest::newRow("windows-1252 bytes without a declaration")
            << QByteArray("<rss><channel><title>Caf\xE9 \x80 \x81</title>"
                          "<item><title>\xC3\xA9</title></item></channel></rss>")
            << true
            << normalised("Caf\xC3\xA9 \xE2\x82\xAC \xC2\x81", "", {{"\xC3\x83\xC2\xA9", ""}},
                          true);
        QTest::newRow("utf-8 with a byte-order mark")
            << QByteArray("\xEF\xBB\xBF<rss><channel><title>Caf\xC3\xA9 \xE2\x86\x92</title>"
                          "</channel></rss>")
            << true << normalised("Caf\xC3\xA9 \xE2\x86\x92", "", {}, true);
        // An empty file still normalises to the full skeleton, with an empty channel title and no
        // items.
        QTest::newRow("empty file") << QByteArray() << false << normalised("", "", {}, false);
    }

    void normalisation()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, ignore);
        QFETCH(QByteArray, expected);
        const QString path = m_dir.filePath("feed.RSS");
        writeBytes(path, source);
        Access::normalize(path, ignore);
        // The comparison is exact on bytes, so any change to line endings, order or spacing in the
        // writer fails here.
        QCOMPARE(readBytes(path), expected);
        // Well-formed in the encoding it declares.
        QXmlStreamReader xml(readBytes(path));
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    // A file that does not exist is reported by throwing EMarovaneError, not by writing an empty
    // feed.
    void normalisingAMissingFileThrows()
    {
        QVERIFY_THROWS_EXCEPTION(EMarovaneError,
                                 Access::normalize(m_dir.filePath("none.RSS"), true));
    }

    void synchronousFeeds_data()
    {
        DataRows::add<QByteArray, bool, QByteArray>(
            {"path", "ignore", "expected"},
            {
                {"rss 2.0", QByteArray("/rss"), false,
                 normalised("Not\xC3\xAD"
                            "cias",
                            "Latest news", kRssItems, false)},
                {"atom", QByteArray("/atom"), true,
                 normalised("Atom &amp; Co", "", kAtomItems, true)},
                {"cdata", QByteArray("/cdata"), false, normalised("C", "", kCdataItems, false)},
            });
    }

    // With its last argument true, GenerateContentPath is expected to return only after the feed
    // has been fetched and normalised. The returned path is in the content folder and ends in
    // ".RSS".
    void synchronousFeeds()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, ignore);
        QFETCH(QByteArray, expected);
        TGDICGRenderer store;
        const QString file = store.GenerateContentPath(m_server.url(path), "V", ignore, true);
        QVERIFY(file.startsWith(TGDICGRenderer::ContentFolder()));
        QVERIFY(file.endsWith(".RSS"));
        QCOMPARE(readBytes(file), expected);
    }

    void failedSynchronousDownloadGivesNoFile_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("hits");
        QTest::newRow("404, one attempt") << QByteArray("/missing") << 1;
        QTest::newRow("connection closed mid-body") << QByteArray("/cut") << 2;
        QTest::newRow("connection closed mid-gzip-body") << QByteArray("/cut-gzip") << 2;
        QTest::newRow("connection closed before the last chunk") << QByteArray("/cut-chunked") << 2;
    }

    // hits separates the two kinds of failure. A 404 is asked for once; a body cut short is asked
    // for twice, which is one retry. In both cases the content folder listing must be unchanged.
    void failedSynchronousDownloadGivesNoFile()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, hits);
        TGDICGRenderer store;
        const QStringList before = contentFiles();
        const int hitsBefore = m_server.hits(path);
        QCOMPARE(store.GenerateContentPath(m_server.url(path), "V", true, true), QString());
        QCOMPARE(m_server.hits(path) - hitsBefore, hits);
        QCOMPARE(contentFiles(), before);
    }

    void refusedConnectionGivesNoFile()
    {
        // Listening on port 0 gets a free port from the system; closing it right away leaves a
        // port where connections are refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
        closed.close();
        TGDICGRenderer store;
        QCOMPARE(store.GenerateContentPath(url, "V", true, true), QString());
        // A URL with a scheme but no host must also give an empty path.
        QCOMPARE(store.GenerateContentPath("http://", "V", true, true), QString());
    }

    // The download must store the body unchanged, with no decoding or line-ending conversion.
    void downloadIsStoredByteForByte()
    {
        const QString file = m_dir.filePath("noise.bin");
        QCOMPARE(Access::downloadFile(m_server.url("/noise"), file), file);
        // The expected bytes are rebuilt with the same seed and calls used in initTestCase.
        QByteArray expected(64 * 1024, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char& c : expected)
            c = char(random.bounded(256));
        QCOMPARE(readBytes(file), expected);
        // Random bytes are no feed, but they normalise without harm.
        TGDICGRenderer store;
        // Random bytes contain no feed elements, yet normalisation still produces the complete
        // skeleton from head to closing tags.
        const QString feed = store.GenerateContentPath(m_server.url("/noise"), "V", false, true);
        QVERIFY(!feed.isEmpty());
        QVERIFY(readBytes(feed).startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"));
        QVERIFY(readBytes(feed).endsWith("</channel>\r\n</rss>\r\n"));
    }

    // A body is stored only whole, however the server frames it.
    void wholeBodyOfEachFramingIsStored_data()
    {
        QTest::addColumn<Framing>("framing");
        QTest::newRow("content-length") << Framing::Length;
        QTest::newRow("gzip") << Framing::Gzip;
        QTest::newRow("chunked") << Framing::Chunked;
        QTest::newRow("no length, orderly close") << Framing::Close;
        QTest::newRow("gzip without length, orderly close") << Framing::GzipClose;
        QTest::newRow("gzip in chunks") << Framing::GzipChunked;
    }

    // The file is first filled with kRss, so the comparison proves that the download replaced it
    // with the whole body.
    void wholeBodyOfEachFramingIsStored()
    {
        QFETCH(Framing, framing);
        m_server.setRoute("/whole", {200, m_feed, false, 0, framing});
        const QString file = m_dir.filePath("whole.rss");
        writeBytes(file, kRss);
        QCOMPARE(Access::downloadFile(m_server.url("/whole"), file), file);
        QCOMPARE(readBytes(file), m_feed);
    }

    // A gzip body of several members (as "cat a.gz b.gz" makes) is read to the end of the last
    // one, and the cap counts them all; a deflate body without its zlib header is read as raw
    // deflate. Each is stored only whole: a member or a raw stream cut short is refused.
    void everyMemberAndRawDeflateAreRead_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("stored");
        const QByteArray first = m_feed.left(m_feed.size() / 2);
        const QByteArray second = m_feed.mid(m_feed.size() / 2);
        // Two gzip members concatenated, each holding half of the feed; together they decode back
        // to m_feed.
        const QByteArray members = TestHttp::gzipped(first) + TestHttp::gzipped(second);
        // In zlib's convention, window bits of -15 produce a raw deflate stream with no zlib
        // header, and 15 produces the zlib-wrapped form.
        const QByteArray raw = TestHttp::compressed(m_feed, -15);
        constexpr qint64 kMiB = 1024 * 1024;
        const QByteArray zeros(kMiB, '\0');
        QTest::newRow("two gzip members") << QByteArray("gzip") << members << true;
        QTest::newRow("two gzip members, the second cut")
            << QByteArray("gzip") << members.left(members.size() - 20) << false;
        QTest::newRow("two gzip members, the second only begun")
            << QByteArray("gzip") << TestHttp::gzipped(first) + members.left(2) << false;
        QTest::newRow("two members of 40 MiB each, over the cap together")
            << QByteArray("gzip") << TestHttp::gzipped(zeros, 40) + TestHttp::gzipped(zeros, 40)
            << false;
        QTest::newRow("zlib deflate")
            << QByteArray("deflate") << TestHttp::compressed(m_feed, 15) << true;
        QTest::newRow("raw deflate") << QByteArray("deflate") << raw << true;
        QTest::newRow("raw deflate cut")
            << QByteArray("deflate") << raw.left(raw.size() - 20) << false;
    }

    void everyMemberAndRawDeflateAreRead()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, wire);
        QFETCH(bool, stored);
        // The route has an empty body and its wire bytes are set explicitly, so the server sends
        // exactly these bytes with the Content-Encoding given in the row.
        TestHttpServer::Route route{200, {}, false, 0, Framing::Length};
        route.wire = std::make_shared<const QByteArray>(wire);
        route.contentEncoding = encoding;
        m_server.setRoute("/coded", route);
        const QString file = m_dir.filePath("coded.rss");
        writeBytes(file, kRss);
        // A refused body gives an empty result and must leave kRss in the file.
        QCOMPARE(Access::downloadFile(m_server.url("/coded"), file), stored ? file : QString());
        QVERIFY(readBytes(file) == (stored ? m_feed : kRss));
    }

    // A server that closes the connection before the body it announced has arrived, resets it
    // in a body that has no length, or frames whole a compressed stream cut short: the fetch
    // fails (both attempts are made) and the last good copy stays byte for byte. cutAt: the wire
    // body's size times fraction, less missing bytes; streamFraction (when not negative): the
    // compressed stream is cut to that part of its size before it is framed.
    void cutBodyKeepsTheLastGoodCopy_data()
    {
        QTest::addColumn<Framing>("framing");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<double>("streamFraction");
        // reset and streamFraction default to false and -1, so most rows only set the framing,
        // fraction and missing bytes.
        const auto row = [](const char* name, Framing framing, double fraction, int missing,
                            bool reset = false, double streamFraction = -1) {
            QTest::newRow(name) << framing << fraction << missing << reset << streamFraction;
        };
        row("content-length, headers only", Framing::Length, 0.0, 0);
        row("content-length, half", Framing::Length, 0.5, 0);
        row("content-length, one byte short", Framing::Length, 1.0, 1);
        row("gzip, half of the compressed bytes", Framing::Gzip, 0.5, 0);
        row("gzip, one byte short", Framing::Gzip, 1.0, 1);
        row("chunked, half", Framing::Chunked, 0.5, 0);
        row("chunked, without the last chunk", Framing::Chunked, 1.0, 5);
        row("chunked, last chunk without its end", Framing::Chunked, 1.0, 2);
        row("no length, reset mid-body", Framing::Close, 0.5, 0, true);
        row("no length, gzip cut, orderly close", Framing::GzipClose, 0.5, 0);
        row("gzip stream cut inside a whole content-length", Framing::Gzip, 1.0, 0, false, 0.5);
        row("gzip stream cut inside whole chunks", Framing::GzipChunked, 1.0, 0, false, 0.5);
    }

    void cutBodyKeepsTheLastGoodCopy()
    {
        QFETCH(Framing, framing);
        QFETCH(double, fraction);
        QFETCH(int, missing);
        QFETCH(bool, reset);
        QFETCH(double, streamFraction);
        // The stream cut is measured on the gzip wire body; -1 means the compressed stream is left
        // whole.
        const qsizetype streamCutAt =
            streamFraction < 0
                ? -1
                : qsizetype(double(wireBody(m_feed, Framing::Gzip).size()) * streamFraction);
        // For "content-length, one byte short", fraction 1.0 and missing 1 give the full wire size
        // minus one. For "chunked, without the last chunk", missing 5 removes the closing
        // zero-size chunk.
        const qsizetype cutAt =
            qsizetype(double(wireBody(m_feed, framing, streamCutAt).size()) * fraction) - missing;
        TestHttpServer::Route route{200, m_feed, false, 0, framing, cutAt};
        route.reset = reset;
        route.streamCutAt = streamCutAt;
        m_server.setRoute("/cut-here", route);
        const QString file = m_dir.filePath("kept-good.rss");
        writeBytes(file, kRss);
        const int hitsBefore = m_server.hits("/cut-here");
        QCOMPARE(Access::downloadFile(m_server.url("/cut-here"), file), QString());
        // Exactly two requests must reach the route: the first attempt and one retry.
        QCOMPARE(m_server.hits("/cut-here") - hitsBefore, 2);
        QCOMPARE(readBytes(file), kRss);
    }

    // Bodies cut at random points of the wire, each framing in turn: none is stored. The seed
    // is printed; MAROVANE_TEST_SEED repeats a run.
    void randomlyCutBodiesAreNeverStored()
    {
        // Without MAROVANE_TEST_SEED, each run cuts at new points; the printed seed lets a failing
        // run be repeated.
        const quint32 seed = qEnvironmentVariableIsSet("MAROVANE_TEST_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("MAROVANE_TEST_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        // Each framing cut by an orderly close, and a body without a length cut by a reset.
        const struct
        {
            Framing framing;
            bool reset;
        } kinds[] = {{Framing::Length, false},      {Framing::Gzip, false},
                     {Framing::Chunked, false},     {Framing::GzipClose, false},
                     {Framing::GzipChunked, false}, {Framing::Close, true}};
        constexpr int kKinds = int(std::size(kinds));
        const QString file = m_dir.filePath("kept-random.rss");
        writeBytes(file, kRss);
        constexpr int kFetches = 120;
        int stored[kKinds] = {};
        QStringList firstStored;
        for (int i = 0; i < kFetches; ++i) {
            // The kinds take turns, so each of the six is tried 20 times in 120 fetches.
            const int kind = i % kKinds;
            // bounded excludes its upper limit, so every cut leaves at least one byte of the wire
            // body unsent.
            const qsizetype cutAt = random.bounded(wireBody(m_feed, kinds[kind].framing).size());
            TestHttpServer::Route route{200, m_feed, false, 0, kinds[kind].framing, cutAt};
            route.reset = kinds[kind].reset;
            m_server.setRoute("/cut-random", route);
            const QString result = Access::downloadFile(m_server.url("/cut-random"), file);
            // A fetch counts as stored if it returned a path or changed the file. The file is then
            // rewritten with kRss so that the next fetch starts from the known copy.
            if (!result.isEmpty() || readBytes(file) != kRss) {
                if (firstStored.size() < 5)
                    firstStored << QStringLiteral("%1 cut at %2").arg(kind).arg(cutAt);
                ++stored[kind];
                writeBytes(file, kRss);
            }
        }
        QStringList counts;
        for (int kind = 0; kind < kKinds; ++kind)
            counts << QString::number(stored[kind]);
        // The failure message lists the seed, the count for each kind and at most five cut points,
        // so a failure can be reproduced.
        QVERIFY2(std::accumulate(std::begin(stored), std::end(stored), 0) == 0,
                 qPrintable(QStringLiteral("of %1 cut bodies (seed %2) stored, by kind (length, "
                                           "gzip, chunked, gzip without length, gzip chunked, "
                                           "reset without length): %3; first: %4")
                                .arg(kFetches)
                                .arg(seed)
                                .arg(counts.join(QStringLiteral(", ")),
                                     firstStored.join(QStringLiteral(", ")))));
    }

    // A disk that fills up while a content file is written: the writer fails as it does for any
    // other failed write, and the file written before stays byte for byte, with no temporary
    // file beside it.
    void fullDiskKeepsContentFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("limit");
        // Each kind of writer runs with nothing allowed to fit and with 16 bytes allowed to fit,
        // so both an immediate failure and a partial write are covered.
        for (const char* kind : {"download small", "download large", "text", "normalise"}) {
            QTest::addRow("%s, nothing fits", kind) << QString::fromLatin1(kind) << qint64(0);
            QTest::addRow("%s, some fits", kind) << QString::fromLatin1(kind) << qint64(16);
        }
    }

    void fullDiskKeepsContentFiles()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, limit);
        // Background downloads of earlier cases write no file while the limit holds.
        QThreadPool::globalInstance()->waitForDone();
        const bool bText = kind == QLatin1String("text");
        // The text case expects GenerateContentPath, given the name "Kept", to write "Kept.txt" in
        // the content folder. The other cases use the scratch folder.
        const QString file =
            bText ? TGDICGRenderer::ContentFolder() + "Kept.txt" : m_dir.filePath("kept.rss");
        const QByteArray before = bText ? QByteArray("velho\r\n") : kRss;
        QDir().mkpath(QFileInfo(file).path());
        writeBytes(file, before);
        // The folder is listed before the write, so any temporary file left beside the target
        // shows up in the comparison afterwards.
        const QStringList folder = FullDisk::entries(QFileInfo(file).path());

        bool bFailed = false;
        {
            // The limit holds only inside this block; it is lifted before the file is read back
            // and the folder listed.
            FullDisk::FileSizeLimit fileLimit(limit);
            QVERIFY(fileLimit.isActive());
            if (kind == QLatin1String("download small")) {
                bFailed = Access::downloadFile(m_server.url("/atom"), file).isEmpty();
            } else if (kind == QLatin1String("download large")) {
                bFailed = Access::downloadFile(m_server.url("/noise"), file).isEmpty();
            } else if (bText) {
                TGDICGRenderer store;
                bFailed = store
                              .GenerateContentPath("novo texto|segunda linha|terceira linha",
                                                   "Kept", true, false)
                              .isEmpty();
            } else {
                // The normaliser reports failure by throwing, while the other writers report it
                // with an empty path.
                try {
                    Access::normalize(file, false);
                } catch (const EMarovaneError&) {
                    bFailed = true;
                }
            }
        }
        QVERIFY(bFailed);
        QCOMPARE(readBytes(file), before);
        QCOMPARE(FullDisk::entries(QFileInfo(file).path()), folder);
    }

    void largeFeed()
    {
        TGDICGRenderer store;
        QElapsedTimer timer;
        timer.start();
        // With the last argument true, the timing covers both the download and the normalisation.
        const QString feed = store.GenerateContentPath(m_server.url("/big"), "V", false, true);
        const qint64 ms = timer.elapsed();
        const QByteArray bytes = readBytes(feed);
        const int items = m_server.property("bigItems").toInt();
        // The number of items must match the count recorded when the feed was built. The last
        // item's title and the stripped CDATA body confirm that nothing was cut and that the <b>
        // tags were removed.
        QCOMPARE(bytes.count("<item>\r\n"), items);
        QVERIFY(bytes.contains("<title>\r\nItem " + QByteArray::number(items - 1) + "\r\n"));
        QVERIFY(bytes.contains("<description>\r\nBody " + QByteArray(400, 'x') + "\r\n"));
        qInfo("5 MB feed (%d items) downloaded and normalised in %lld ms", items, ms);
    }

    // Each failing route must still end with a valid normalised file: an empty title and one empty
    // item.
    void backgroundFeeds_data()
    {
        DataRows::add<QByteArray, bool, QByteArray>(
            {"path", "ignore", "expected"},
            {
                {"rss", QByteArray("/rss"), false,
                 normalised("Not\xC3\xAD"
                            "cias",
                            "Latest news", kRssItems, false)},
                {"cdata", QByteArray("/cdata"), true, normalised("C", "", kCdataItems, true)},
                {"404 leaves the normalised placeholder", QByteArray("/missing"), true,
                 normalised("", "", {{"", ""}}, true)},
                {"cut body leaves the normalised placeholder", QByteArray("/cut"), false,
                 normalised("", "", {{"", ""}}, false)},
                {"cut gzip body leaves the normalised placeholder", QByteArray("/cut-gzip"), false,
                 normalised("", "", {{"", ""}}, false)},
                {"chunked body without its last chunk leaves the normalised placeholder",
                 QByteArray("/cut-chunked"), false, normalised("", "", {{"", ""}}, false)},
            });
    }

    void backgroundFeeds()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, ignore);
        QFETCH(QByteArray, expected);
        TGDICGRenderer store;
        // With the last argument false, the path is returned before the download has finished.
        const QString file = store.GenerateContentPath(m_server.url(path), "C", ignore, false);
        QVERIFY(file.startsWith(TGDICGRenderer::ContentFolder()));
        // The caller gets the placeholder at once.
        const QByteArray placeholder =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?> <rss version=\"2.0\">" +
            QByteArray(20, ' ') + "<channel>" + QByteArray(30, ' ') +
            "<item><title></title></item>" + QByteArray(11, ' ') + "</channel>" +
            QByteArray(29, ' ') + "</rss>" + QByteArray(33, ' ') + "\r\n";
        QCOMPARE(placeholder.size(), 234 + 2);
        QCOMPARE(readBytes(file), placeholder);
        // The file is polled for up to 15 seconds until the background download replaces the
        // placeholder with the normalised feed.
        QTRY_COMPARE_WITH_TIMEOUT(readBytes(file), expected, 15000);
    }

    void generationDoesNotWaitForFeeds()
    {
        TGDICGRenderer store;
        // Both scroll items point at "/slow", so a generation that waited for either download
        // would take longer than the one-second check below.
        store.AddToQueue(std::make_shared<TItemGCScroll>(m_server.url("/slow"),
                                                         TItemGC::sHorizontal, 30, 0, 0, 100, 30, 0,
                                                         1.0, "Arial", false, false, "Crawl"));
        store.AddToQueue(std::make_shared<TItemGCScroll>(m_server.url("/slow"),
                                                         TItemGC::sVerticalAbs, 30, 0, 0, 100, 30,
                                                         0, 1.0, "Arial", false, false, "Roll"));
        QElapsedTimer timer;
        timer.start();
        const QString xml = store.GenerateXMLChargen(true, false);
        QVERIFY2(timer.elapsed() < 1000, "the generation waited for a download");
        // Two feeds within one second get two files.
        static const QRegularExpression re("content-item path='([^']*)'");
        QStringList paths;
        for (const auto& m : re.globalMatch(xml))
            paths << m.captured(1);
        QCOMPARE(paths.size(), 2);
        QVERIFY(paths[0] != paths[1]);
        // Descriptions are expected to be dropped because the store's flag starts out true;
        // descriptionFlagReachesTheFeed checks that default.
        for (const QString& p : paths)
            QTRY_COMPARE_WITH_TIMEOUT(readBytes(p),
                                      normalised("Not\xC3\xAD"
                                                 "cias",
                                                 "Latest news", kRssItems, true),
                                      15000);
    }

    void descriptionFlagReachesTheFeed()
    {
        TGDICGRenderer store;
        QVERIFY(store.GetIgnorarDescricaoRSS());
        store.AddToQueue(std::make_shared<TItemGCScroll>(m_server.url("/rss"), TItemGC::sVertical,
                                                         30, 0, 0, 100, 30, 0, 1.0, "Arial", false,
                                                         false, "Vert"));
        static const QRegularExpression re("content-item path='([^']*)'");
        // Each call generates the XML again, so the feed is fetched again under the flag's current
        // value.
        const auto feedOf = [&] {
            return readBytes(re.match(store.GenerateXMLChargen(true, false)).captured(1));
        };
        const QByteArray title = "Not\xC3\xAD"
                                 "cias";
        QCOMPARE(feedOf(), normalised(title, "Latest news", kRssItems, true));
        // Changing the flag affects the next generation, which then keeps the descriptions.
        store.SetIgnorarDescricaoRSS(false);
        QCOMPARE(feedOf(), normalised(title, "Latest news", kRssItems, false));
    }

    void feedNamesAreUnique()
    {
        // Three calls in a row must give three different names.
        const QString a = Access::tempFeedFileName();
        const QString b = Access::tempFeedFileName();
        const QString c = Access::tempFeedFileName();
        QVERIFY(a != b && b != c && a != c);
        const QString today = QDate::currentDate().toString("yyyyMMdd");
        // Each name starts with today's date as yyyyMMdd and ends in ".RSS". The file already
        // exists when the name is returned, so the next call cannot pick the same name.
        for (const QString& name : {a, b, c}) {
            QVERIFY(QFileInfo(name).fileName().startsWith(today));
            QVERIFY(name.endsWith(".RSS"));
            QVERIFY(QFileInfo::exists(name)); // reserved
        }
    }
};

// Runs without a GUI; the downloads and the local server need only the event loop.
QTEST_GUILESS_MAIN(TestFeeds)
#include "tst_Feeds.moc"
