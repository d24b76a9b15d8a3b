// Tickers on the engine, on a clock the test controls: crawls that move smoothly with time and
// pass again, their style and content that changes while they run, rolls and the vertical
// ticker, and content that cannot be shown.

#include "CgTestFixture.h"
#include "chargen/CgDocument.h"
#include "chargen/CgItemRenderer.h"
#include "chargen/CgTickerMotion.h"
#include "platform/TextFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QtTest>

using namespace CgTestDocument;
using namespace CgTest;

namespace {

// Clusters of inked columns (or rows) along a line of the picture, as [first, last] pairs;
// blanks narrower than minGap do not split a cluster.
QList<QPair<int, int>> clusters(const QList<bool>& inked, int minGap)
{
    QList<QPair<int, int>> out;
    int gap = minGap;
    for (int i = 0; i < inked.size(); ++i) {
        if (!inked.at(i)) {
            ++gap;
            continue;
        }
        if (gap >= minGap || out.isEmpty())
            out.append({i, i});
        else
            out.last().second = i;
        gap = 0;
    }
    return out;
}

QList<bool> inkedColumns(const QImage& image, QRect area)
{
    QList<bool> inked(image.width(), false);
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (!near(image.pixel(x, y), kBackground, 0)) {
                inked[x] = true;
                break;
            }
    return inked;
}

QList<bool> inkedRows(const QImage& image, QRect area)
{
    QList<bool> inked(image.height(), false);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixel(x, y), kBackground, 0)) {
                inked[y] = true;
                break;
            }
    return inked;
}

} // namespace

class TestCgTicker : public QObject, public CgTestFixture
{
    Q_OBJECT

public:
    TestCgTicker() : CgTestFixture({640, 120}) {}

private slots:
    void init() { m_now = 0; }

    void crawlMovesWithTime_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("shift"); // of the ink after 1.0 s
        QTest::newRow("25 fps") << 25 << "-1.00" << -100;
        QTest::newRow("50 fps") << 50 << "-1.00" << -100;
        QTest::newRow("faster") << 50 << "-2.50" << -250;
        QTest::newRow("left to right") << 25 << "1.00" << 100;
    }

    void crawlMovesWithTime()
    {
        QFETCH(int, fps);
        QFETCH(QString, speed);
        QFETCH(int, shift);
        Ticker ticker;
        ticker.path = writeTextFile({"Hello"});
        ticker.speed = speed;
        CharGen cg(clock());
        load(cg, ticker.lines());
        // Start once the first segment is well inside the box, then one second of frames. The
        // first segment is the leftmost for a crawl to the left, the rightmost for one to the
        // right.
        const auto edge = [&](const QRect& ink) { return shift < 0 ? ink.left() : ink.right(); };
        const qint64 start = 140 * 1000 / std::abs(shift);
        m_now = start;
        const int x0 = edge(inkBox(drawOnto(cg)));
        QVERIFY(x0 > 100 && x0 < 540);
        const double perFrame = double(shift) / fps;
        int previous = x0;
        for (int frame = 1; frame <= fps; ++frame) {
            m_now = start + frame * 1000 / fps;
            const QImage image = drawOnto(cg);
            const int x = edge(inkBox(image));
            // Smooth: every frame moves by what its share of the second gives.
            QVERIFY2(std::abs((x - previous) - perFrame) <= 1.0,
                     qPrintable(QStringLiteral("frame %1 moved %2").arg(frame).arg(x - previous)));
            previous = x;
            // On one line, vertically centred in the box.
            const QRect ink = inkBox(image);
            QVERIFY(ink.top() >= 40 && ink.bottom() < 80);
            QVERIFY(std::abs((ink.top() + ink.bottom()) / 2 - 60) <= 6);
        }
        QCOMPARE(previous - x0, shift);
    }

    void crawlPasses()
    {
        // One short segment: a gapless crawl starts the next pass right behind it, one font
        // height away; otherwise the next pass waits until the segment has left the box.
        Ticker gapless;
        gapless.path = writeTextFile({"Hello"});
        gapless.box = QRect(0, 0, 640, 40);
        Ticker spaced = gapless;
        spaced.id = "Spaced";
        spaced.gapless = "no";
        spaced.box = QRect(0, 60, 640, 40);
        CharGen cg(clock());
        load(cg, gapless.lines() + spaced.lines());
        m_now = 4000;
        const QImage image = drawOnto(cg);
        const auto first = clusters(inkedColumns(image, QRect(0, 0, 640, 40)), 12);
        const auto second = clusters(inkedColumns(image, QRect(0, 60, 640, 40)), 12);
        QVERIFY(first.size() >= 3);
        const int width = first.at(0).second - first.at(0).first;
        const int gap = first.at(1).first - first.at(0).second;
        QVERIFY(gap > 20 && gap < 50); // about the font's height
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.at(0), first.at(0));
        // The next pass enters when the last one has crossed the whole box: 50 pixels after
        // that, it is 50 pixels in.
        m_now = (640 + width + 50) * 10;
        const auto later = clusters(inkedColumns(drawOnto(cg), QRect(0, 60, 640, 40)), 12);
        QCOMPARE(later.size(), 1);
        QVERIFY2(std::abs(later.at(0).first - 590) <= 8,
                 qPrintable(QString::number(later.at(0).first)));
    }

    void crawlAfterALongPause()
    {
        // Frames that stop for hours (a paused output) must not make the next frame place every
        // segment that would have passed meanwhile.
        Ticker ticker;
        ticker.path = writeTextFile({"Hello"});
        CharGen cg(clock());
        load(cg, ticker.lines());
        m_now = 1000;
        QVERIFY(!inkBox(drawOnto(cg)).isEmpty());
        m_now = qint64(10) * 3600 * 1000;
        QElapsedTimer timer;
        timer.start();
        const QImage image = drawOnto(cg);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!inkBox(image).isEmpty()); // still crawling
        m_now += 1000;
        QVERIFY(drawOnto(cg) != image);
    }

    void crawlStyle()
    {
        // Uppercase shows capitals: the same ink as a crawl of the capitals.
        Ticker lower;
        lower.path = writeTextFile({"hello world"});
        lower.uppercase = "True";
        Ticker upper;
        upper.path = writeTextFile({"HELLO WORLD"});
        CharGen a(clock()), b(clock());
        load(a, lower.lines());
        load(b, upper.lines());
        m_now = 3000;
        const QImage drawn = drawOnto(a);
        QVERIFY(!inkBox(drawn).isEmpty());
        QCOMPARE(drawn, drawOnto(b));

        // The colour of the default text; a feed's titles in the colour of its style line.
        const QString feed = m_dir.filePath("colours.rss");
        TextFile::writeLines(feed,
                             {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<rss version=\"2.0\">",
                              "<channel>", "<title>c</title>", "<item>", "<title>", "HEADLINE",
                              "</title>", "<description>", "Details", "</description>", "</item>",
                              "</channel>", "</rss>"});
        Ticker rss;
        rss.path = feed;
        rss.color = "00FF00(255)";
        rss.titleColor = "FF0000(255)";
        rss.fontSize = 20;
        CharGen c(clock());
        load(c, rss.lines());
        m_now = 5000;
        const QImage image = drawOnto(c);
        bool red = false, green = false;
        for (int y = 40; y < 80; ++y)
            for (int x = 0; x < 640; ++x) {
                red = red || near(image.pixel(x, y), QColor(255, 0, 0), 10);
                green = green || near(image.pixel(x, y), QColor(0, 255, 0), 10);
            }
        QVERIFY(red);   // the title
        QVERIFY(green); // the description
    }

    void rewrittenContentFollowsTheSegment()
    {
        // Two crawls with the same long segment; the first one's file is rewritten with a short
        // one while it runs.
        const QString longText = "AAAAAAAAAA";
        Ticker changing;
        changing.id = "Changing";
        changing.path = writeTextFile({longText});
        changing.box = QRect(0, 0, 640, 40);
        Ticker steady;
        steady.id = "Steady";
        steady.path = writeTextFile({longText});
        steady.box = QRect(0, 60, 640, 40);
        CharGen cg(clock());
        load(cg, changing.lines() + steady.lines());

        m_now = 1000;
        const int before = inkBox(drawOnto(cg), QRect(0, 0, 640, 40)).left();
        QVERIFY(TextFile::writeLines(changing.path, {"B"}));
        m_now = 1600; // the change is noticed here
        const QImage noticed = drawOnto(cg);
        // The segment on show runs on without a jump.
        QCOMPARE(inkBox(noticed, QRect(0, 0, 640, 40)).left(), before - 60);
        QCOMPARE(noticed.copy(0, 0, 640, 40), noticed.copy(0, 60, 640, 40));

        m_now = 4000;
        const QImage image = drawOnto(cg);
        const auto top = clusters(inkedColumns(image, QRect(0, 0, 640, 40)), 12);
        const auto bottom = clusters(inkedColumns(image, QRect(0, 60, 640, 40)), 12);
        QVERIFY(top.size() >= 2 && bottom.size() >= 2);
        const int longWidth = top.at(0).second - top.at(0).first;
        QVERIFY(longWidth > 100);
        QCOMPARE(top.at(0), bottom.at(0)); // the first segment is the same in both
        // After it, the rewritten crawl goes on with the new content where the other repeats.
        QVERIFY(std::abs(top.at(1).first - bottom.at(1).first) <= 4); // letters' own margins
        for (qsizetype i = 1; i < top.size(); ++i)
            QVERIFY(top.at(i).second - top.at(i).first < 40);
        QVERIFY(bottom.at(1).second - bottom.at(1).first > 100);
    }

    void placeholderThenFeed()
    {
        const QString feed = m_dir.filePath("20240310120000.RSS");
        QFile file(feed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"utf-8\"?> <rss version=\"2.0\"><channel>"
                   "<item><title></title></item></channel></rss>\r\n");
        file.close();
        Ticker ticker;
        ticker.path = feed;
        CharGen cg(clock());
        load(cg, ticker.lines() + rect("R", "FF0000(255)", 0, 100, 10, 10));
        m_now = 2000;
        QImage image = drawOnto(cg);
        QVERIFY(inkBox(image, QRect(0, 40, 640, 40)).isEmpty()); // the empty item
        QVERIFY(near(image.pixel(5, 105), QColor(255, 0, 0)));
        // Half a second later the feed is written over the placeholder.
        TextFile::writeLines(feed,
                             {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<rss version=\"2.0\">",
                              "<channel>", "<title>c</title>", "<item>", "<title>", "News",
                              "</title>", "</item>", "</channel>", "</rss>"});
        m_now = 2600;
        QVERIFY(inkBox(drawOnto(cg), QRect(0, 40, 640, 40)).isEmpty()); // comes in from the edge
        m_now = 4600;
        QVERIFY(!inkBox(drawOnto(cg), QRect(0, 40, 640, 40)).isEmpty());
    }

    void badContentShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QByteArray() << "";
        QTest::newRow("empty") << QByteArray() << "empty.txt";
        QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                  << "binary.txt";
        QTest::newRow("feed that does not parse")
            << QByteArray("<?xml version=\"1.0\"?><rss><channel><item><title>x") << "bad.RSS";
    }

    void badContentShowsNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        Ticker ticker;
        ticker.path = m_dir.filePath(name.isEmpty() ? QStringLiteral("missing.txt") : name);
        if (!name.isEmpty())
            QVERIFY(write(ticker.path, bytes));
        for (const char* type : {"crawl", "roll", "ticker-vert-1"}) {
            ticker.type = type;
            CharGen cg(clock());
            load(cg, ticker.lines() + rect("R", "FF0000(255)", 0, 100, 10, 10));
            for (qint64 t : {0, 1000, 3000, 9000}) {
                m_now = t;
                const QImage image = drawOnto(cg);
                QVERIFY(inkBox(image, QRect(0, 40, 640, 40)).isEmpty());
                QVERIFY(near(image.pixel(5, 105), QColor(255, 0, 0)));
            }
        }
    }

    void oversizedBoxDrawsNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("within the limits") << QSize(640, 40) << true;
        QTest::newRow("too many pixels") << QSize(2100, 16384) << false;
        QTest::newRow("too wide") << QSize(16385, 10) << false;
    }

    void oversizedBoxDrawsNothing()
    {
        // Each side within the widest segment, but more pixels than any layer may have: the
        // ticker must not allocate such a picture on every frame.
        QFETCH(QSize, size);
        QFETCH(bool, drawn);
        Ticker ticker;
        ticker.path = m_dir.filePath(QStringLiteral("big.txt"));
        QVERIFY(write(ticker.path, "one two"));
        ticker.box = QRect(QPoint(0, 0), size);
        const CgDocumentData doc =
            CgDocument::parse(CgDocument::decode(document(itemText(ticker.lines()))));
        QCOMPARE(doc.items.size(), 1);
        CgTickerMotion motion(doc.items.first(), 0);
        bool endOfClip = false;
        const std::shared_ptr<const CgLayer> layer = motion.frameLayer(1000, &endOfClip);
        QVERIFY(layer);
        // The box, at least one line of the text high.
        QCOMPARE(layer->size, CgTickerMotion::drawnSize(doc.items.first()));
        QCOMPARE(layer->size.width(), size.width());
        QVERIFY(layer->size.height() >= size.height());
        QCOMPARE(!layer->image.isNull(), drawn);
    }

    // A ticker's drawn box holds one whole line of its text: the generator reports the line's
    // height, never less than the box, and the letters' tops and descenders show in the output
    // as they do in a box of ample height.
    void aTickerHoldsItsLineOfText_data()
    {
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("boxHeight");
        QTest::newRow("size 20 in the tool's 30") << 20 << 30;
        QTest::newRow("size 60 in the tool's 30") << 60 << 30;
        QTest::newRow("size 100 in the tool's 30") << 100 << 30;
        QTest::newRow("size 60 in a box of 200") << 60 << 200;
    }

    void aTickerHoldsItsLineOfText()
    {
        QFETCH(int, fontSize);
        QFETCH(int, boxHeight);
        const QString path = writeTextFile({"Jogo Ágil"});
        const auto drawnTicker = [&](int height, QString* reported) {
            Ticker ticker;
            ticker.path = path;
            ticker.fontSize = fontSize;
            ticker.box = QRect(0, 10, 640, height);
            m_now = 0;
            CharGen cg(clock());
            load(cg, ticker.lines(), {640, 400});
            m_now = 3000;
            *reported = cg.itemProperty(ticker.id, QStringLiteral("cg-props::height"));
            const QImage image = drawOnto(cg, {640, 400});
            const QList<QPair<int, int>> rows = clusters(inkedRows(image, image.rect()), 400);
            return rows.isEmpty() ? 0 : rows.first().second - rows.first().first + 1;
        };
        const int line = int(std::ceil(
            QFontMetricsF(CgItemRenderer::fontFor(QStringLiteral("Arial"), fontSize)).height()));
        QString reported;
        const int ink = drawnTicker(boxHeight, &reported);
        QCOMPARE(reported.toInt(), std::max(line, boxHeight));
        // The same text in a box of ample height: nothing of it is cut.
        QString ampleReported;
        const int ampleInk = drawnTicker(line + 100, &ampleReported);
        QVERIFY(ink > fontSize / 2);
        QCOMPARE(ink, ampleInk);
    }

    void rollShowsTheSegmentsInOrder()
    {
        Ticker ticker;
        ticker.type = "roll";
        ticker.fontSize = 20;
        ticker.box = QRect(0, 0, 200, 200);
        ticker.path = writeTextFile({"I", "IIIIII", "IIIIIIIIIIII"});
        CharGen cg(clock());
        load(cg, ticker.lines(), {320, 240});
        m_now = 1500;
        const QImage image = drawOnto(cg, {320, 240});
        const auto bands = clusters(inkedRows(image, QRect(0, 0, 200, 200)), 3);
        QVERIFY2(bands.size() >= 5, qPrintable(QString::number(bands.size())));
        QList<int> widths;
        for (const auto& band : bands)
            widths.append(
                inkBox(image, QRect(0, band.first, 200, band.second - band.first + 1)).width());
        // Top down: the first segment, the second, the third, then the first again.
        QVERIFY(widths.at(0) < widths.at(1) && widths.at(1) < widths.at(2));
        QCOMPARE(widths.at(3), widths.at(0));
        QCOMPARE(widths.at(4), widths.at(1));
        // All of it moves up at 100 pixels a second.
        m_now = 1600;
        const auto later = clusters(inkedRows(drawOnto(cg, {320, 240}), QRect(0, 0, 200, 200)), 3);
        QCOMPARE(later.at(1).first, bands.at(1).first - 10);
    }

    void verticalTickerShowsOneSegmentAtATime()
    {
        Ticker ticker;
        ticker.type = "ticker-vert-1";
        ticker.box = QRect(0, 30, 640, 60);
        ticker.path = writeTextFile({"I", "IIIIII", "IIIIIIIIIIII"});
        CharGen cg(clock());
        load(cg, ticker.lines());
        const QRect area(0, 30, 640, 60);
        m_now = 400; // before its start time
        QVERIFY(inkBox(drawOnto(cg), area).isEmpty());
        m_now = 500 + 100; // coming in from the bottom
        const QRect coming = inkBox(drawOnto(cg), area);
        const qint64 period = 200 + 2000 + 200;
        QList<QRect> shown;
        for (int k = 0; k < 4; ++k) {
            if (k == 1) {
                m_now = 500 + 200 + 2000 + 50; // the first leaving to the top
                const QRect leaving = inkBox(drawOnto(cg), area);
                QVERIFY(!leaving.isEmpty());
                QVERIFY(leaving.top() < shown.at(0).top());
                QVERIFY(leaving.height() > shown.at(0).height()); // the blur spreads it
            }
            m_now = 500 + k * period + 1200; // the middle of its stay
            shown.append(inkBox(drawOnto(cg), area));
            QVERIFY(!shown.last().isEmpty());
            QVERIFY(std::abs(shown.last().center().y() - area.center().y()) <= 6);
        }
        QVERIFY(shown.at(0).width() < shown.at(1).width());
        QVERIFY(shown.at(1).width() < shown.at(2).width());
        QCOMPARE(shown.at(3), shown.at(0));
        QVERIFY(!coming.isEmpty());
        QVERIFY(coming.top() > shown.at(0).top());
    }
};

QTEST_MAIN(TestCgTicker)
#include "tst_CgTicker.moc"
