// The moving items on the engine, on a clock the test controls: clocks, stopwatches and
// countdowns, crawls, rolls and vertical tickers, and picture sequences.

#include "CgTestDocument.h"
#include "chargen/CharGen.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace CgTestDocument;

namespace {

// Tests the moving items of CharGen on a clock held in m_now. Each test writes a document of
// clock, ticker or picture-sequence items into a temporary folder, loads it, sets the clock and
// draws onto an image filled with kBackground. Checks read the ink back: inkBox bounds every pixel
// that differs from the background, inkedColumns and inkedRows mark lines with ink, and clusters
// groups those marks into segments whose places and widths are compared across times. Clocks are
// compared with a plain text item of the same font and place, and picture sequences are generated
// on the fly.
const QColor kBackground(64, 64, 64);

// Compares only red, green and blue, each within the tolerance; alpha is ignored. A tolerance of 0
// asks for the exact colour, which the ink helpers use to tell drawn pixels from background.
bool near(QRgb actual, QColor expected, int tolerance = 3)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Records only end-of-clip reports, under its mutex, since they may come from a drawing thread;
// every other report is ignored and answers 0.
class EventCallback : public ICharGenCallback
{
public:
    int OnFrame(qint64, double, int, int) override { return 0; }
    int OnEndOfClip(qint64, const QString& id) override
    {
        std::lock_guard lock(mutex);
        endsOfClip.append(id);
        return 0;
    }
    int OnTransitionDone(qint64, const QString&, bool) override { return 0; }
    int OnFlashCallback(qint64, const QString&, const QString&, const QString&) override
    {
        return 0;
    }
    int OnCGEvent(qint64, const QString&, const QString&, const QString&) override { return 0; }

    std::mutex mutex;
    QStringList endsOfClip;
};

// The peak resident memory of this process in KiB, 0 when unknown.
qint64 peakMemoryKiB()
{
    // Read from /proc/self/status, which Linux provides. Where the open fails, 0 is returned, and
    // the sequence test treats that as unknown.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line reads like VmHWM:  81234 kB. After the six-character label, trimming and splitting at
    // spaces leave the number first.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The CRC-32 that PNG chunks carry, computed one bit at a time over the given bytes; it starts
// with all bits set and inverts the result.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only after a one is shifted out, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The colour of picture k of a generated sequence, and back.
QColor pictureColour(int k)
{
    // Picture k has red k mod 256, green 32 plus 64 for each full 256, and blue 200: picture 300
    // is (44, 96, 200).
    return QColor(k % 256, (k / 256) * 64 + 32, 200);
}
int pictureNumber(QRgb pixel)
{
    // Inverts pictureColour: green 96 gives (96 - 32 + 16) / 64 = 1, so red 44 becomes 44 + 256 =
    // 300. The added 16 rounds greens a few steps off into the right band.
    return qRed(pixel) + ((qGreen(pixel) - 32 + 16) / 64) * 256;
}

// Clusters of inked columns (or rows) along a line of the picture, as [first, last] pairs;
// blanks narrower than minGap do not split a cluster.
QList<QPair<int, int>> clusters(const QList<bool>& inked, int minGap)
{
    QList<QPair<int, int>> out;
    // gap starts at minGap, so the first inked entry opens a cluster. With minGap 3, inked 1 1 0 1
    // 0 0 0 1 gives [0, 3] and [7, 7]: the single blank at 2 is bridged, and the three at 4 to 6
    // split.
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
    // Only the area is scanned, but the list spans the whole image width so it is indexed by x;
    // columns outside the area stay false.
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (!near(image.pixel(x, y), kBackground, 0)) {
                // One pixel unlike the background is enough, so the inner loop stops at the first
                // one.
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

QRect inkBox(const QImage& image, QRect area = {})
{
    // A default QRect is null, so leaving area out scans the whole image.
    if (area.isNull())
        area = image.rect();
    // Starts empty, which means no ink; each inked pixel grows the box by union.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixel(x, y), kBackground, 0))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Defaults to a one-line crawl of white 30-point Arial in a 640 x 40 band at y 40, moving at
// -1.00. Tests change only what they need and then call lines().
struct Ticker
{
    QString id = QStringLiteral("Tk");
    QString type = QStringLiteral("crawl");
    QString path;
    QRect box{0, 40, 640, 40};
    QString speed = QStringLiteral("-1.00");
    QString uppercase = QStringLiteral("False");
    QString color = QStringLiteral("FFFFFF(255)");
    int fontSize = 30;
    // When empty, no feed style block is written; otherwise the feed's titles take this colour.
    QString titleColor; // the feed style line, when given
    QString gapless = QStringLiteral("yes");

    QStringList lines() const
    {
        const QString defaultText =
            QStringLiteral("<default-text bold='False' uppercase='%1' italic='False' size='1.0' "
                           "font='Arial' font-size='%2' outline='0'  "
                           "outline-color='#000000(255)' color='%3' /> ")
                .arg(uppercase)
                .arg(fontSize)
                .arg(color);
        QString head;
        // The vertical ticker gets a fixed head: it starts at 0.5 s, enters over 0.2 s, stays 2.0
        // s and leaves over 0.2 s, the times its test counts on. Other kinds get box height / font
        // size lines, at least 1: 40 / 30 gives 1, 200 / 20 gives 10.
        if (type == u"ticker-vert-1")
            head = QStringLiteral("<ticker type='ticker-vert-1' start-time='0.5' show-time='2.0' "
                                  "line-width='0.9' line-height='1.0' distance='0.2' "
                                  "intro-time='0.2' exit-time='0.2' group-show='bottom, blur-y' "
                                  "group-hide='top, blur-y'> ");
        else
            head = QStringLiteral("\t<ticker type='%1' lines='%2' speed='%3' gapless-crawl='%4' "
                                  "distance='1.0' line-height='1.0'> ")
                       .arg(type)
                       .arg(std::max(1, box.height() / fontSize))
                       .arg(speed, gapless);
        // The feed style block, when given, sits between the ticker head and its content.
        QStringList out{QStringLiteral("<cg-item id='%1'>").arg(id), head + defaultText};
        if (!titleColor.isEmpty())
            out.append(QStringLiteral("\t<rss rewind-update='true'><rss-header> <block><title "
                                      "bg-color='black(00)' color='%1' word-break='true'/> "
                                      "<description style='normal' word-break='true'/></block>"
                                      "</rss-header>\t<rss-item><block><title indent='0,0' "
                                      "color='%1' word-break='true'/> <description "
                                      "style='normal' word-break='true'/></block></rss-item>"
                                      "\t</rss>")
                           .arg(titleColor));
        out << QStringLiteral("<content><content-item path='%1' track-file='yes'/></content>"
                              "</ticker>")
                   .arg(path)
            << QStringLiteral("<cg-props pos-x='%1' pos-y='%2' width='%3' height='%4' show='yes' "
                              "move-type='accel-both' alpha='255' bg-color='Black(0)' "
                              "pixel-ar='0' play-mode='loop' scale='no-scale' interlace='auto' "
                              "pause='no' edges-smooth='0'>")
                   .arg(box.x())
                   .arg(box.y())
                   .arg(box.width())
                   .arg(box.height())
            << "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>"
            << "<group-indent left='0' right='0' top='0' bottom='0'/>"
            << "</cg-props>"
            << "</cg-item>";
        return out;
    }
};

// A text item at 10, 10 in white 30-point Arial, the same font and place as plainText's reference,
// so a clock showing a value draws the same pixels as that value written as text.
QStringList clockItem(const QString& id, const QString& type, const QString& start,
                      const QString& pattern)
{
    // A date-time item carries no start time; stopwatches and timers take theirs from start.
    const QString typeText = type == u"date-time"
                                 ? QStringLiteral("'date-time'")
                                 : QStringLiteral("'%1' start-time='%2'").arg(type, start);
    return {QStringLiteral("<cg-item id='%1'>").arg(id),
            QStringLiteral("\t<text type=%1 font='Arial' font-size='30' outline='0'  "
                           "outline-color='#000000(255)' color='FFFFFF(255)'  word-break='yes'>"
                           "%2</text>")
                .arg(typeText, pattern),
            props(10, 10, 0, 0),
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props><effects>",
            shadowLine(false),
            "</effects>",
            "</cg-item>"};
}

// playMode is loop or onetime, and the pictures are scaled exactly to the box at the given alpha.
QStringList sequenceItem(const QString& id, const QString& pathWithMask, QRect box, int alpha,
                         const QString& playMode)
{
    return {QStringLiteral("<cg-item id='%1'>").arg(id),
            QStringLiteral("<img path='%1' in='0.0' out='0.0'/>").arg(pathWithMask),
            QStringLiteral("<cg-props pos-x='%1' pos-y='%2' width='%3' height='%4' show='yes' "
                           "move-type='accel-both' alpha='%5' bg-color='Black(0)' pixel-ar='0' "
                           "play-mode='%6' interlace='fit' scale='exact-fit' pause='no' "
                           "edges-smooth='0'>")
                .arg(box.x())
                .arg(box.y())
                .arg(box.width())
                .arg(box.height())
                .arg(alpha)
                .arg(playMode),
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props> <rate original='yes' speed='0.1'/>",
            "</cg-item>"};
}

} // namespace

class TestCgMotion : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Atomic, so the clock can be read from a drawing thread while the test thread sets it.
    std::atomic<qint64> m_now{0};
    // Counts the files written, so each document and content file gets a new name and no earlier
    // one is overwritten.
    int m_iFiles = 0;

    CharGen::Clock clock()
    {
        return [this]() { return m_now.load(); };
    }

    // Appends the selector, wraps the items in a document of the given video size, writes it under
    // a new name and loads it; a failed write fails the test.
    void load(CharGen& cg, const QStringList& itemLines, QSize video = {640, 120})
    {
        const QString path = m_dir.filePath(QStringLiteral("doc%1.xml").arg(++m_iFiles));
        QVERIFY(
            write(path, document(itemText(itemLines + selector()), video.width(), video.height())));
        cg.loadFile(path);
    }

    // Draws over the grey background so ink can be told apart; the default size matches load's
    // video size.
    static QImage draw(CharGen& cg, QSize size = {640, 120})
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(kBackground);
        cg.drawOnto(image);
        return image;
    }

    QString textFile(const QStringList& lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("content%1.txt").arg(++m_iFiles));
        TextFile::writeLines(path, lines);
        return path;
    }

    // What a plain text item with the given content draws where the clock item stands.
    QImage plainText(const QString& content)
    {
        CharGen cg(clock());
        load(cg, text("Ref", "Arial", 30, "FFFFFF(255)", content, 10, 10));
        return draw(cg);
    }

private slots:
    void init() { m_now = 0; }

    void clocksFollowTheEngineClock_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QString>("shown");
        // A stopwatch from 10 s, two seconds on, shows 12 s.
        QTest::newRow("stopwatch two seconds in") << "stopwatch"
                                                  << "00:00:10:00" << qint64(2000) << "00:00:12";
        // A timer from 5 s reaches zero at 5000 ms and stays there, a minute later too.
        QTest::newRow("countdown reaches zero") << "timer"
                                                << "00:00:05:00" << qint64(5000) << "00:00:00";
        QTest::newRow("countdown stays at zero") << "timer"
                                                 << "00:00:05:00" << qint64(65000) << "00:00:00";
    }

    void clocksFollowTheEngineClock()
    {
        QFETCH(QString, type);
        QFETCH(QString, start);
        QFETCH(qint64, at);
        QFETCH(QString, shown);
        CharGen cg(clock());
        load(cg, clockItem("C", type, start, "HH:mm:ss"));
        // Before the clock moves, the item shows its start value; with the pattern HH:mm:ss that
        // is the first eight characters, 00:00:10 from 00:00:10:00.
        QCOMPARE(draw(cg), plainText(start.left(8))); // the start value at first
        m_now = at;
        QCOMPARE(draw(cg), plainText(shown));
    }

    void clocksStartOverWhenTheyAppear()
    {
        CharGen cg(clock());
        load(cg, clockItem("C", "stopwatch", "00:00:00:00", "HH:mm:ss"));
        // The count runs from the load at time 0, so 7000 shows seven seconds.
        m_now = 7000;
        QCOMPARE(draw(cg), plainText("00:00:07"));
        // A timing call: the item appears one second later and counts from there.
        cg.setItemTiming("C", 1000, 0, 0, 0, 0, 1);
        // The timing call at 7000 starts the item 1000 ms later, at 8000. At 9500 the count has
        // restarted and shows one whole second.
        m_now = 9500;
        QCOMPARE(draw(cg), plainText("00:00:01"));
        // Hidden and shown again.
        cg.showItem("C", false, 0);
        m_now = 20000;
        cg.showItem("C", true, 0);
        m_now = 23000;
        // Shown again at 20000, the count restarts from there: three seconds at 23000.
        QCOMPARE(draw(cg), plainText("00:00:03"));
    }

    void dateTimeShowsTheDate()
    {
        CharGen cg(clock());
        load(cg, clockItem("D", "date-time", QString(), "dd/MM/yyyy"));
        const QDate today = QDate::currentDate();
        const QImage drawn = draw(cg);
        // Skips when the date changes between reading it and drawing, near midnight, where the
        // comparison could not hold.
        if (QDate::currentDate() != today)
            QSKIP("the date changed while drawing");
        QCOMPARE(drawn, plainText(QLocale::c().toString(today, "dd/MM/yyyy")));
    }

    void crawlMovesWithTime_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("shift"); // of the ink after 1.0 s
        // speed -1.00 moves 100 pixels a second to the left whatever the frame rate; -2.50 moves
        // 250, and 1.00 moves right.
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
        ticker.path = textFile({"Hello"});
        ticker.speed = speed;
        CharGen cg(clock());
        load(cg, ticker.lines());
        // Start once the first segment is well inside the box, then one second of frames. The
        // first segment is the leftmost for a crawl to the left, the rightmost for one to the
        // right.
        const auto edge = [&](const QRect& ink) { return shift < 0 ? ink.left() : ink.right(); };
        // Starts once the crawl has moved 140 pixels: 1400 ms at 100 pixels a second, 560 ms at
        // 250.
        const qint64 start = 140 * 1000 / std::abs(shift);
        m_now = start;
        const int x0 = edge(inkBox(draw(cg)));
        // The edge must be well inside the 640-pixel box, so it neither enters nor leaves during
        // the second that follows.
        QVERIFY(x0 > 100 && x0 < 540);
        // The expected step per frame: -100 / 25 = -4 pixels, -250 / 50 = -5.
        const double perFrame = double(shift) / fps;
        int previous = x0;
        for (int frame = 1; frame <= fps; ++frame) {
            m_now = start + frame * 1000 / fps;
            const QImage image = draw(cg);
            const int x = edge(inkBox(image));
            // Smooth: every frame moves by what its share of the second gives.
            QVERIFY2(std::abs((x - previous) - perFrame) <= 1.0,
                     qPrintable(QStringLiteral("frame %1 moved %2").arg(frame).arg(x - previous)));
            previous = x;
            // On one line, vertically centred in the box.
            const QRect ink = inkBox(image);
            QVERIFY(ink.top() >= 40 && ink.bottom() < 80);
            // The box runs from y 40 to 79, so its centre is 60.
            QVERIFY(std::abs((ink.top() + ink.bottom()) / 2 - 60) <= 6);
        }
        // The steps add up to the whole second's shift.
        QCOMPARE(previous - x0, shift);
    }

    void crawlPasses()
    {
        // One short segment: a gapless crawl starts the next pass right behind it, one font
        // height away; otherwise the next pass waits until the segment has left the box.
        Ticker gapless;
        gapless.path = textFile({"Hello"});
        gapless.box = QRect(0, 0, 640, 40);
        // spaced copies gapless but turns gapless off and takes its own id and a band at y 60, so
        // both start together and differ only in the gap rule.
        Ticker spaced = gapless;
        spaced.id = "Spaced";
        spaced.gapless = "no";
        spaced.box = QRect(0, 60, 640, 40);
        CharGen cg(clock());
        load(cg, gapless.lines() + spaced.lines());
        m_now = 4000;
        const QImage image = draw(cg);
        // Blanks narrower than 12 pixels, like the spaces inside a word, do not split a segment.
        const auto first = clusters(inkedColumns(image, QRect(0, 0, 640, 40)), 12);
        const auto second = clusters(inkedColumns(image, QRect(0, 60, 640, 40)), 12);
        QVERIFY(first.size() >= 3);
        const int width = first.at(0).second - first.at(0).first;
        const int gap = first.at(1).first - first.at(0).second;
        // Between passes of the gapless crawl, the gap is about the 30-point font's height.
        QVERIFY(gap > 20 && gap < 50); // about the font's height
        // At 4000 ms the spaced crawl shows only its first pass, at the same place as the gapless
        // one's first.
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.at(0), first.at(0));
        // The next pass enters when the last one has crossed the whole box: 50 pixels after
        // that, it is 50 pixels in.
        m_now = (640 + width + 50) * 10;
        // At 100 pixels a second each pixel takes 10 ms. The first pass has crossed the box after
        // 640 + width pixels, and 50 more bring the next pass 50 in from the right edge, at 590.
        // With a width of 70, m_now is 7600.
        const auto later = clusters(inkedColumns(draw(cg), QRect(0, 60, 640, 40)), 12);
        QCOMPARE(later.size(), 1);
        QVERIFY2(std::abs(later.at(0).first - 590) <= 8,
                 qPrintable(QString::number(later.at(0).first)));
    }

    void crawlAfterALongPause()
    {
        // Frames that stop for hours (a paused output) must not make the next frame place every
        // segment that would have passed meanwhile.
        Ticker ticker;
        ticker.path = textFile({"Hello"});
        CharGen cg(clock());
        load(cg, ticker.lines());
        m_now = 1000;
        QVERIFY(!inkBox(draw(cg)).isEmpty());
        // Ten hours on, in milliseconds.
        m_now = qint64(10) * 3600 * 1000;
        QElapsedTimer timer;
        timer.start();
        const QImage image = draw(cg);
        // The frame after the pause must take less than a second to draw.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!inkBox(image).isEmpty()); // still crawling
        m_now += 1000;
        QVERIFY(draw(cg) != image);
    }

    void crawlStyle()
    {
        // Uppercase shows capitals: the same ink as a crawl of the capitals.
        Ticker lower;
        lower.path = textFile({"hello world"});
        lower.uppercase = "True";
        Ticker upper;
        upper.path = textFile({"HELLO WORLD"});
        // Two engines on the same clock: a crawl of lowercase text with uppercase set, and one of
        // the capitals, compared pixel for pixel at 3000 ms.
        CharGen a(clock()), b(clock());
        load(a, lower.lines());
        load(b, upper.lines());
        m_now = 3000;
        const QImage drawn = draw(a);
        QVERIFY(!inkBox(drawn).isEmpty());
        QCOMPARE(drawn, draw(b));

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
        // At font size 20 the 40-pixel box holds two lines, room for the title and the
        // description.
        rss.fontSize = 20;
        CharGen c(clock());
        load(c, rss.lines());
        m_now = 5000;
        const QImage image = draw(c);
        bool red = false, green = false;
        // Scans the ticker band for either colour within 10 per channel.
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
        changing.path = textFile({longText});
        changing.box = QRect(0, 0, 640, 40);
        Ticker steady;
        steady.id = "Steady";
        steady.path = textFile({longText});
        steady.box = QRect(0, 60, 640, 40);
        CharGen cg(clock());
        load(cg, changing.lines() + steady.lines());

        m_now = 1000;
        // The left edge of the first segment in the top band, at 1000 ms.
        const int before = inkBox(draw(cg), QRect(0, 0, 640, 40)).left();
        QVERIFY(TextFile::writeLines(changing.path, {"B"}));
        // 600 ms later, at 100 pixels a second, the segment must have moved exactly 60 pixels to
        // the left.
        m_now = 1600; // the change is noticed here
        const QImage noticed = draw(cg);
        // The segment on show runs on without a jump.
        QCOMPARE(inkBox(noticed, QRect(0, 0, 640, 40)).left(), before - 60);
        // Both bands still draw the same pixels, so the segment on show kept its long text.
        QCOMPARE(noticed.copy(0, 0, 640, 40), noticed.copy(0, 60, 640, 40));

        m_now = 4000;
        const QImage image = draw(cg);
        const auto top = clusters(inkedColumns(image, QRect(0, 0, 640, 40)), 12);
        const auto bottom = clusters(inkedColumns(image, QRect(0, 60, 640, 40)), 12);
        QVERIFY(top.size() >= 2 && bottom.size() >= 2);
        const int longWidth = top.at(0).second - top.at(0).first;
        QVERIFY(longWidth > 100);
        QCOMPARE(top.at(0), bottom.at(0)); // the first segment is the same in both
        // After it, the rewritten crawl goes on with the new content where the other repeats.
        QVERIFY(std::abs(top.at(1).first - bottom.at(1).first) <= 4); // letters' own margins
        // Every later segment in the top band is the short B, under 40 pixels wide, while the
        // bottom band repeats the long text.
        for (qsizetype i = 1; i < top.size(); ++i)
            QVERIFY(top.at(i).second - top.at(i).first < 40);
        QVERIFY(bottom.at(1).second - bottom.at(1).first > 100);
    }

    // An empty feed is written first, then replaced by one that has a title.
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
        QImage image = draw(cg);
        QVERIFY(inkBox(image, QRect(0, 40, 640, 40)).isEmpty()); // the empty item
        QVERIFY(near(image.pixel(5, 105), QColor(255, 0, 0)));
        // Half a second later the feed is written over the placeholder.
        TextFile::writeLines(feed,
                             {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "<rss version=\"2.0\">",
                              "<channel>", "<title>c</title>", "<item>", "<title>", "News",
                              "</title>", "</item>", "</channel>", "</rss>"});
        m_now = 2600;
        QVERIFY(inkBox(draw(cg), QRect(0, 40, 640, 40)).isEmpty()); // comes in from the edge
        // Two seconds after the rewrite, the new title has reached the band.
        m_now = 4600;
        QVERIFY(!inkBox(draw(cg), QRect(0, 40, 640, 40)).isEmpty());
    }

    void badContentShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // An empty name means no file is written at all; the next row writes a file with no bytes.
        QTest::newRow("missing") << QByteArray() << "";
        QTest::newRow("empty") << QByteArray() << "empty.txt";
        // Bytes that are not text, in a file named .txt.
        QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)
                                  << "binary.txt";
        // A feed cut off inside an item's title.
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
        // Each bad content is tried on all three ticker kinds, each in a fresh engine, at four
        // times up to nine seconds. The ticker band must stay empty while R still draws.
        for (const char* type : {"crawl", "roll", "ticker-vert-1"}) {
            ticker.type = type;
            CharGen cg(clock());
            load(cg, ticker.lines() + rect("R", "FF0000(255)", 0, 100, 10, 10));
            for (qint64 t : {0, 1000, 3000, 9000}) {
                m_now = t;
                const QImage image = draw(cg);
                QVERIFY(inkBox(image, QRect(0, 40, 640, 40)).isEmpty());
                QVERIFY(near(image.pixel(5, 105), QColor(255, 0, 0)));
            }
        }
    }

    void rollShowsTheSegmentsInOrder()
    {
        Ticker ticker;
        ticker.type = "roll";
        ticker.fontSize = 20;
        ticker.box = QRect(0, 0, 200, 200);
        // Three lines of growing width, so each band's ink width tells which line it is.
        ticker.path = textFile({"I", "IIIIII", "IIIIIIIIIIII"});
        CharGen cg(clock());
        // Loaded and drawn at 320 x 240, so the 200-pixel box fits.
        load(cg, ticker.lines(), {320, 240});
        m_now = 1500;
        const QImage image = draw(cg, {320, 240});
        // Bands split only on blank runs of at least three rows.
        const auto bands = clusters(inkedRows(image, QRect(0, 0, 200, 200)), 3);
        QVERIFY2(bands.size() >= 5, qPrintable(QString::number(bands.size())));
        QList<int> widths;
        for (const auto& band : bands)
            widths.append(
                inkBox(image, QRect(0, band.first, 200, band.second - band.first + 1)).width());
        // Top down: the first segment, the second, the third, then the first again.
        QVERIFY(widths.at(0) < widths.at(1) && widths.at(1) < widths.at(2));
        // The fourth and fifth bands repeat the first and second: the roll starts over after its
        // last line.
        QCOMPARE(widths.at(3), widths.at(0));
        QCOMPARE(widths.at(4), widths.at(1));
        // All of it moves up at 100 pixels a second.
        m_now = 1600;
        const auto later = clusters(inkedRows(draw(cg, {320, 240}), QRect(0, 0, 200, 200)), 3);
        // 100 ms later each band is 10 pixels higher, which is 100 pixels a second.
        QCOMPARE(later.at(1).first, bands.at(1).first - 10);
    }

    void verticalTickerShowsOneSegmentAtATime()
    {
        Ticker ticker;
        ticker.type = "ticker-vert-1";
        ticker.box = QRect(0, 30, 640, 60);
        ticker.path = textFile({"I", "IIIIII", "IIIIIIIIIIII"});
        CharGen cg(clock());
        load(cg, ticker.lines());
        const QRect area(0, 30, 640, 60);
        m_now = 400; // before its start time
        QVERIFY(inkBox(draw(cg), area).isEmpty());
        // 600 ms is 100 ms into the 200 ms entry, half-way in.
        m_now = 500 + 100; // coming in from the bottom
        const QRect coming = inkBox(draw(cg), area);
        // One segment every 200 + 2000 + 200 ms: entry, stay and exit.
        const qint64 period = 200 + 2000 + 200;
        QList<QRect> shown;
        for (int k = 0; k < 4; ++k) {
            if (k == 1) {
                m_now = 500 + 200 + 2000 + 50; // the first leaving to the top
                const QRect leaving = inkBox(draw(cg), area);
                QVERIFY(!leaving.isEmpty());
                // Leaving to the top, the segment stands higher than it did while shown.
                QVERIFY(leaving.top() < shown.at(0).top());
                QVERIFY(leaving.height() > shown.at(0).height()); // the blur spreads it
            }
            m_now = 500 + k * period + 1200; // the middle of its stay
            shown.append(inkBox(draw(cg), area));
            QVERIFY(!shown.last().isEmpty());
            // While shown, each segment is centred in the band within 6 pixels.
            QVERIFY(std::abs(shown.last().center().y() - area.center().y()) <= 6);
        }
        QVERIFY(shown.at(0).width() < shown.at(1).width());
        QVERIFY(shown.at(1).width() < shown.at(2).width());
        // The fourth segment shown is the first again, so the segments repeat in order.
        QCOMPARE(shown.at(3), shown.at(0));
        QVERIFY(!coming.isEmpty());
        QVERIFY(coming.top() > shown.at(0).top());
    }

    void pictureSequencePlaysHoldsAndRewinds()
    {
        // 300 pictures of 1920 x 1080, each a single colour that tells its number. They are
        // palette pictures made from one written picture with the colour patched in, so that
        // writing them is quick; reading still decodes 1080p pictures.
        QTemporaryDir dir;
        // A palette picture with one entry. Every pixel uses index 0, so that entry alone sets the
        // colour of the whole picture.
        QImage picture(1920, 1080, QImage::Format_Indexed8);
        picture.setColorTable({qRgb(10, 20, 30)}); // a colour: no grey picture
        picture.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&buffer, "PNG"));
        // indexOf finds the chunk type. The four bytes before it hold the chunk length, hence the
        // check; the three colour bytes follow at +4 and the chunk's CRC at +7.
        const qsizetype plte = png.indexOf("PLTE");
        QVERIFY(plte > 4);
        const int kCount = 300;
        for (int k = 1; k <= kCount; ++k) {
            const QColor c = pictureColour(k);
            png[plte + 4] = char(c.red());
            png[plte + 5] = char(c.green());
            png[plte + 6] = char(c.blue());
            // The CRC covers the type and the three colour bytes, and is written most significant
            // byte first.
            const quint32 crc = crc32(png.mid(plte, 4 + 3));
            for (int i = 0; i < 4; ++i)
                png[plte + 7 + i] = char(crc >> (24 - 8 * i));
            QVERIFY(write(dir.filePath(QStringLiteral("pic%1.png").arg(k)), png));
        }
        // Reading one file back proves the patch gave picture 7 its colour.
        QCOMPARE(QImage(dir.filePath("pic7.png")).pixel(0, 0), pictureColour(7).rgb());
        // A single play of nine smaller pictures, scaled to its box.
        for (int k = 1; k <= 9; ++k) {
            QImage small(192, 108, QImage::Format_ARGB32);
            small.fill(pictureColour(k));
            QVERIFY(small.save(dir.filePath(QStringLiteral("small%1.png").arg(k))));
        }

        CharGen cg(clock());
        auto callback = std::make_shared<EventCallback>();
        cg.registerCallback(callback);
        // Seq starts at y 18 at 1920 x 1080, so pixel 5, 25 of the 64 x 36 drawing shows its
        // picture. Once is 16 x 9 at x 40 with alpha 127 and covers 45, 5.
        load(cg,
             sequenceItem("Seq", dir.filePath("pic*.png"), QRect(0, 18, 1920, 1080), 255, "loop") +
                 sequenceItem("Once", dir.filePath("small?.png"), QRect(40, 0, 16, 9), 127,
                              "onetime"));
        const auto frame = [&]() { return draw(cg, {64, 36}); };
        // One picture per frame, in natural order, looping.
        for (int i = 0; i < kCount + 20; ++i) {
            const QImage image = frame();
            // Frame i must show picture i mod 300 + 1: pictures 1 to 300, then 1 again.
            const int shown = pictureNumber(image.pixel(5, 25));
            if (shown != i % kCount + 1)
                QFAIL(qPrintable(QStringLiteral("frame %1 shows picture %2").arg(i).arg(shown)));
            // Alpha 127 over grey 64: for picture 1, red is 1 × 127 / 255 + 64 × 128 / 255 = 0 +
            // 32 = 32.
            if (i < 9) {
                // The single play: its own size and alpha.
                QVERIFY(near(image.pixel(45, 5),
                             QColor(pictureColour(i + 1).red() * 127 / 255 + 64 * 128 / 255,
                                    pictureColour(i + 1).green() * 127 / 255 + 64 * 128 / 255,
                                    200 * 127 / 255 + 64 * 128 / 255),
                             3));
                QVERIFY(near(image.pixel(60, 5), kBackground, 0)); // 16 pixels wide
            }
        }
        {
            // The single play ended once, on its last picture.
            std::lock_guard lock(callback->mutex);
            // Nine frames of Once and 311 more were drawn, yet there is exactly one end-of-clip
            // report.
            QCOMPARE(callback->endsOfClip, QStringList{"Once"});
        }
        QCOMPARE(pictureNumber(frame().pixel(45, 5)) >= 0, true);
        // Hold stands still on the present picture; releasing it goes on from there.
        cg.holdSequence("Seq", true);
        const int held = pictureNumber(frame().pixel(5, 25));
        // 320 frames were drawn, so the next one shows picture 320 mod 300 + 1 = 21, and the hold
        // stands there.
        QCOMPARE(held, (kCount + 20) % kCount + 1);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(pictureNumber(frame().pixel(5, 25)), held);
        cg.holdSequence("Seq", false);
        // Once released, it goes on to 22 and no further.
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), held + 1);
        // Rewind goes back to the first picture.
        cg.rewindSequence("Seq");
        // The first frame after rewind shows 1, the next one 2.
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), 1);
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), 2);
        // Timing: hidden until its start, it does not run meanwhile.
        cg.setItemTiming("Seq", 1000, 0, 0, 0, 0, 1);
        // Start 1000 is set at time 0, so the item is hidden. The three hidden frames do not
        // advance it, so at 1000 it goes on with 3.
        for (int i = 0; i < 3; ++i)
            QVERIFY(near(frame().pixel(5, 25), kBackground, 0));
        m_now = 1000;
        QCOMPARE(pictureNumber(frame().pixel(5, 25)), 3);

        const qint64 peak = peakMemoryKiB();
        // 300 × 1920 × 1080 × 4 bytes is 2,430,000 KiB, about 2,373 MiB; the peak must stay under
        // a quarter of that.
        const qint64 decoded = qint64(kCount) * 1920 * 1080 * 4 / 1024;
        qInfo("peak memory %lld MiB; the sequence decoded would take %lld MiB", peak / 1024,
              decoded / 1024);
        if (peak > 0)
            QVERIFY(peak < decoded / 4);
        cg.unregisterCallback(callback);
    }

    void manyPicturesLoadWithoutDelay()
    {
        QTemporaryDir dir;
        // 10000 files of zero bytes: the mask matches every one of them, and none is a readable
        // picture.
        for (int k = 0; k < 10000; ++k) {
            QFile file(dir.filePath(QStringLiteral("f%1.png").arg(k)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        CharGen cg(clock());
        QElapsedTimer timer;
        timer.start();
        load(cg, sequenceItem("Seq", dir.filePath("f*.png"), QRect(0, 0, 32, 32), 255, "loop") +
                     rect("R", "FF0000(255)", 40, 0, 10, 10));
        const qint64 loadMs = timer.elapsed();
        // Loading all 10000 must take under two seconds.
        QVERIFY2(loadMs < 2000, qPrintable(QString::number(loadMs)));
        // Unreadable pictures show nothing; the other items go on.
        const QImage image = draw(cg, {64, 36});
        QVERIFY(near(image.pixel(5, 5), kBackground, 0));
        QVERIFY(near(image.pixel(45, 5), QColor(255, 0, 0)));
        // A mask that matches no file shows nothing.
        load(cg, sequenceItem("Seq", dir.filePath("x*.png"), QRect(0, 0, 32, 32), 255, "loop"));
        // Reloaded with a mask that matches nothing, the item draws nothing.
        QVERIFY(near(draw(cg, {64, 36}).pixel(5, 5), kBackground, 0));
    }

    void movingItemsFromManyThreads()
    {
        // A frame thread draws while the UI thread holds, rewinds, restyles and times the
        // moving items (run under ThreadSanitizer too).
        QTemporaryDir dir;
        for (int k = 0; k < 12; ++k) {
            QImage picture(64, 36, QImage::Format_ARGB32);
            picture.fill(pictureColour(k));
            QVERIFY(picture.save(dir.filePath(QStringLiteral("p%1.png").arg(k))));
        }
        Ticker ticker;
        ticker.path = textFile({"one", "two"});
        const QStringList items =
            clockItem("C", "stopwatch", "00:00:00:00", "HH:mm:ss") + ticker.lines() +
            sequenceItem("S", dir.filePath("p*.png"), QRect(0, 0, 64, 36), 255, "loop");
        const QString path = m_dir.filePath("threads.xml");
        QVERIFY(write(path, document(itemText(items + selector()), 640, 120)));
        // No test clock here: the engine's default clock drives the clock item and the crawl.
        CharGen cg;
        cg.loadFile(path);
        std::atomic<bool> stop{false};
        std::atomic<int> frames{0};
        // Each frame is drawn onto its own image, so only the engine is shared between the
        // threads.
        std::thread frameThread([&]() {
            while (!stop) {
                QImage image(640, 120, QImage::Format_ARGB32);
                image.fill(kBackground);
                cg.drawOnto(image);
                ++frames;
            }
        });
        QElapsedTimer timer;
        timer.start();
        // Each round toggles hold, rewinds every 5th round, switches the clock's duration, hides
        // or shows the ticker, resizes the sequence every 7th, restyles the clock every 11th and
        // reloads every 50th.
        for (int i = 0; timer.elapsed() < 400; ++i) {
            cg.holdSequence("S", i % 3 == 0);
            if (i % 5 == 0)
                cg.rewindSequence("S");
            cg.setItemTiming("C", 0, 0, i % 2 ? 0 : 100, 0, 0, 1);
            cg.showItem(ticker.id, i % 2, 0);
            if (i % 7 == 0)
                cg.setItemProperty("S", "cg-props::width", QString::number(32 + i % 32));
            if (i % 11 == 0)
                cg.setItemProperty("C", "text", i % 2 ? "mm:ss" : "HH:mm:ss");
            if (i % 50 == 0)
                cg.loadFile(path);
        }
        // The frame thread stops only after the edits end, so drawing overlaps every edit.
        stop = true;
        frameThread.join();
        QVERIFY(frames > 0);
    }
};

QTEST_MAIN(TestCgMotion)
#include "tst_cgmotion.moc"
