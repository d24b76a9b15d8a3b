// The store's own frame renderer: items drawn onto copies of real frames and checked by pixel.
// Texts use DejaVu Sans (installed by scripts/setup.sh), the clock and the locale are fixed here.
#include "common/LogCatcher.h"
#include "composition/ImageFileCache.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"
#include "video/IVideoFrame.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

// Reaches straight into TGDICGRenderer members such as m_fnNow, m_oLock and m_oImageCache. The
// tests can then pin the clock, the end time and the loading flag, and read the centring flag,
// macro text, text measurement and image cache without going through drawing.
struct TGDICGRendererTestAccess
{
    static void setClock(TGDICGRenderer& store, std::function<double()> fnNow)
    {
        // Every later reading of the store's time calls this function instead of the real clock.
        // Its values are in days, which is why callers add milliseconds divided by kMsPerDay.
        store.m_fnNow = std::move(fnNow);
    }
    static void setEndOfComposition(TGDICGRenderer& store, double dEnd)
    {
        // Written under m_oLock, the same lock ignoreCenter takes. The value is in days: 5000 /
        // kMsPerDay is five seconds.
        QMutexLocker lock(&store.m_oLock);
        store.m_dEndOfComposition = dEnd;
    }
    static void setLoading(TGDICGRenderer& store, bool bLoading)
    {
        // Set without the lock. frameComesBackUndrawn uses it so that DrawOnFrame hands the input
        // frame back unchanged.
        store.m_bLoadingComposition = bLoading;
    }
    static bool ignoreCenter(TGDICGRenderer& store)
    {
        // Read under m_oLock. textIsMeasuredAndCentred expects false after one draw, because the
        // switch covers only the next measurement.
        QMutexLocker lock(&store.m_oLock);
        return store.m_bIgnoreCenterTextUpdate;
    }
    static QString macroText(TGDICGRenderer& store, int iIndex, TItemGC::TSpecialTextMacro oMacro,
                             int iX, int iY, const QString& sText)
    {
        // Passes straight to GetMacroText, so macros are evaluated without drawing. Each call
        // counts as one evaluation, which is how txtTableIsReadOnEveryHundredthEvaluation reaches
        // its hundredth call.
        return store.GetMacroText(iIndex, oMacro, iX, iY, sText);
    }
    static QSize measure(const QString& sText, int iSize, const QString& sFont)
    {
        // The 1x1 image only gives the painter a device to measure with. The returned size is the
        // text's layout and is not limited by the image. fontSizeIsFittedToTheBox compares it with
        // the item's stored size after fitting.
        QImage image(1, 1, QImage::Format_ARGB32);
        QPainter painter(&image);
        return TGDICGRenderer::MeasureText(painter, sText, iSize, sFont, false, false);
    }
    // Returns a reference to the store's own cache, so counter() and slotKey() read after later
    // draws show what those draws loaded.
    static const ImageFileCache& cache(TGDICGRenderer& store) { return *store.m_oImageCache; }
};
using Access = TGDICGRendererTestAccess;

namespace {

// All expected sizes, fitted font sizes and pixel counts below assume this family, and
// initTestCase fails without it.
const QString kFont = QStringLiteral("DejaVu Sans");
// The store's clock counts days. Dividing milliseconds by this converts them, so 2000 ms is 2000 /
// 86400000 of a day.
constexpr double kMsPerDay = 86400000.0;
// Default frame size for blackFrame and drawn. All coordinates checked in the tests lie inside it.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// 5 March 2024, 14:07:09.
double fixedDay()
{
    // Given on the day-based scale the store's clock uses, so macro tests can expect exact strings
    // such as "05/03/2024" and "14:07:09".
    return Clock::toDays(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
}

// An opaque black frame.
VideoFramePtr blackFrame(int iWidth = kWidth, int iHeight = kHeight)
{
    auto frame = IVideoFrame::create(VideoProps::ofSize(iWidth, iHeight, 25.0));
    // Opaque black makes any drawn ink show as non-zero RGB, which inkBox and the grey-level
    // checks depend on.
    frame->image().fill(QColor(0, 0, 0));
    return frame;
}

// Draws the store on a black frame and gives the picture; a null picture when the frame came
// back undrawn.
QImage drawn(TGDICGRenderer& store, bool bEconomy = false)
{
    const VideoFramePtr in = blackFrame();
    // The third argument true lets the store take its geometry from this frame.
    // frameComesBackUndrawn shows that with false and no earlier geometry, or after a larger
    // frame, the input comes back unchanged.
    const VideoFramePtr out = store.DrawOnFrame(in, bEconomy, true);
    // Getting the input itself back means nothing was drawn. Both that and a null result map to a
    // null image, so callers can QVERIFY on isNull.
    if (!out || out == in)
        return QImage();
    // The copy detaches the pixels from the output frame, so the image stays valid after the frame
    // is released.
    return out->constImage().copy();
}

// The bounding box of the pixels that are not black.
QRect inkBox(const QImage& image, QRect area = {})
{
    // A null area means the whole image. Passing an area confines the search to one item's part of
    // the frame.
    if (area.isNull())
        area = image.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Builds a rectangle at alpha 1.0 with no gradient by default; c2 matters only when a gradient is
// set. TColor keeps red in the low byte: 0x0000FF is drawn red and 0xFF0000 blue, as
// failedLoadEndsOnlyItsItem and the gradient tests check.
std::shared_ptr<TItemGCRectangle> box(const QRect& r, TColor c1, TColor c2 = 0,
                                      TItemGC::TGradientType g = TItemGC::Ignore,
                                      const QString& sName = QStringLiteral("Caixa"))
{
    return std::make_shared<TItemGCRectangle>(r.x(), r.y(), r.width(), r.height(), c1, c2, 1.0, g,
                                              false, sName);
}

// Builds white text in kFont at alpha 1.0. A size of 0 x 0 leaves the width and height to be
// measured on drawing. The default name "Texto" is the name the tests pass to
// SetForceFontSizeFitWidthHeight and SetSelectedObjectName.
std::shared_ptr<TItemGCText> text(const QString& sText, int iSize, QPoint at,
                                  QSize size = QSize(0, 0),
                                  const QString& sName = QStringLiteral("Texto"))
{
    return std::make_shared<TItemGCText>(sText, iSize, at.x(), at.y(), size.width(), size.height(),
                                         0xFFFFFF, 1.0, kFont, false, false, false, sName);
}

// Compares each channel's absolute difference with the tolerance and ignores alpha. The default of
// 2 absorbs blending round-off; the outline check widens it to 3 around 204.
bool nearColor(QRgb p, int r, int g, int b, int tolerance = 2)
{
    return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
           std::abs(qBlue(p) - b) <= tolerance;
}

// Formats a pixel's channels for failure messages only.
QString pixelText(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

} // namespace

// Each slot builds its own store. m_home and m_files are temporary folders removed with this
// object.
class TestGDICGRendererDraw : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Holds every picture, text and composition file the slots write. Its own path also serves as
    // a file name that is a folder in anItemNotDrawnIsLoggedOnce, and as the folder of the image
    // sequence.
    QTemporaryDir m_files;

    // Writes a single-colour PNG, the format taken from the suffix, and returns its path. It
    // returns an empty string if saving fails, which callers QVERIFY against. A name with a
    // subfolder needs that folder to exist first.
    QString picture(const QString& sName, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = m_files.filePath(sName);
        return image.save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // Points XDG_DATA_HOME at a temporary folder, so anything written under the user data
        // location during the run stays inside it.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        // Brazilian Portuguese as default locale gives the day-first "05/03/2024" date.
        // dateMacrosFollowTheLocale switches it per row and restores it.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY2(QFontDatabase::hasFamily(kFont), "DejaVu Sans is needed (scripts/setup.sh)");
    }

    // The fade factor scales the item's alpha: a white box at alpha 1 over black shows it as
    // its grey level.
    void fadeFactorScalesTheAlpha_data()
    {
        QTest::addColumn<bool>("effects");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("inOut");
        QTest::addColumn<double>("elapsedMs");
        QTest::addColumn<double>("factor");
        // With start 1000, end 5000 and ramp 500, at 1250 ms the item is 250 of 500 ms into its
        // fade-in, so the factor is 0.5 and the pixel is about 128. At 4750 ms it is 250 ms before
        // the end, again 0.5. At the start and at the end the factor is 0.
        QTest::newRow("before the start") << true << 1000 << 5000 << 500 << 900.0 << 0.0;
        QTest::newRow("at the start") << true << 1000 << 5000 << 500 << 1000.0 << 0.0;
        QTest::newRow("half faded in") << true << 1000 << 5000 << 500 << 1250.0 << 0.5;
        QTest::newRow("faded in") << true << 1000 << 5000 << 500 << 1500.0 << 1.0;
        QTest::newRow("shown") << true << 1000 << 5000 << 500 << 3000.0 << 1.0;
        QTest::newRow("half faded out") << true << 1000 << 5000 << 500 << 4750.0 << 0.5;
        QTest::newRow("at the end") << true << 1000 << 5000 << 500 << 5000.0 << 0.0;
        QTest::newRow("after the end") << true << 1000 << 5000 << 500 << 5001.0 << 0.0;
        // With effects off, timing is ignored: full alpha even before the start.
        QTest::newRow("effects off") << false << 1000 << 5000 << 500 << 900.0 << 1.0;
        // Start and end both 0 mark an untimed item, shown at full alpha at any time.
        QTest::newRow("untimed item") << true << 0 << 0 << 500 << 900.0 << 1.0;
        // A ramp of 0 switches straight to full at the start and straight off after the end.
        QTest::newRow("no ramp: on at the start") << true << 1000 << 5000 << 0 << 1000.0 << 1.0;
        QTest::newRow("no ramp: off after the end") << true << 1000 << 5000 << 0 << 5001.0 << 0.0;
        // The elapsed time is taken within one day, so a day plus 1250 ms fades like 1250 ms.
        QTest::newRow("whole days dropped")
            << true << 1000 << 5000 << 500 << kMsPerDay + 1250 << 0.5;
        // An end of 0 with a non-zero start means no fade-out: three hours later the item is still
        // at full alpha.
        QTest::newRow("no end: never fades out")
            << true << 1000 << 0 << 500 << 3 * 3600000.0 << 1.0;
    }
    void fadeFactorScalesTheAlpha()
    {
        QFETCH(bool, effects);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, inOut);
        QFETCH(double, elapsedMs);
        QFETCH(double, factor);

        TGDICGRenderer store;
        const double dStart = fixedDay();
        // The clock reads the start plus elapsedMs. SetupCompositionTimer(dStart) puts the timer's
        // origin at dStart, so the store sees exactly elapsedMs.
        Access::setClock(store, [=] { return dStart + elapsedMs / kMsPerDay; });
        store.SetupCompositionTimer(dStart);
        store.SetCompositionEffectsOn(effects);
        auto item = box(QRect(10, 10, 20, 20), 0xFFFFFF);
        item->SetCGStart(start);
        item->SetCGEnd(end);
        item->SetCGInOut(inOut);
        store.AddToQueue(item);

        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        // Over black, a white box's red channel equals its effective alpha times 255. Factor 0.5
        // expects qRound(127.5) = 128, within 1.
        const int level = qRed(image.pixel(20, 20));
        QVERIFY2(std::abs(level - qRound(factor * 255)) <= 1, qPrintable(QString::number(level)));
        // A pixel outside the box stays black, so only the item was drawn.
        QCOMPARE(image.pixel(40, 40) & 0xFFFFFF, 0u);
    }

    // No SetupCompositionTimer here, so the first draw puts the origin at the clock's current
    // reading.
    void firstDrawStartsTheClock()
    {
        TGDICGRenderer store;
        double dNow = fixedDay();
        Access::setClock(store, [&] { return dNow; });
        store.SetCompositionEffectsOn(true);
        auto item = box(QRect(10, 10, 20, 20), 0xFFFFFF);
        item->SetCGStart(1000);
        item->SetCGEnd(5000);
        store.AddToQueue(item);

        QCOMPARE(qRed(drawn(store).pixel(20, 20)), 0); // the clock starts now: before 1000 ms
        dNow += 2000 / kMsPerDay;
        QCOMPARE(qRed(drawn(store).pixel(20, 20)), 255);
        // GetCompositionTiming reports days since the origin; times kMsPerDay this is the 2000 ms
        // added.
        QVERIFY(std::abs(store.GetCompositionTiming() * kMsPerDay - 2000) < 1);
    }

    // A text placed at (400, 300) that measures 120 x 40 is centred on that point, unless
    // centring was switched off for the next measurement.
    void textIsMeasuredAndCentred_data()
    {
        QTest::addColumn<bool>("ignoreCenter");
        QTest::addColumn<QPoint>("expected");
        // Centring subtracts half the measured size: 400 - 120 / 2 = 340 and 300 - 40 / 2 = 280.
        QTest::newRow("centred") << false << QPoint(340, 280);
        QTest::newRow("centring switched off") << true << QPoint(400, 300);
    }
    void textIsMeasuredAndCentred()
    {
        QFETCH(bool, ignoreCenter);
        QFETCH(QPoint, expected);

        TGDICGRenderer store;
        // "Teste 1" in DejaVu Sans at 34 pixels is laid out 120.25 x 40 pixels.
        auto item = text(QStringLiteral("Teste 1"), 34, QPoint(400, 300));
        store.AddToQueue(item);
        // Set after queuing but before the first draw, so it applies to that draw's measurement
        // and is then cleared, as the check of ignoreCenter below shows.
        store.SetIgnoreCenterTextUpdate(ignoreCenter);

        // A 640 x 480 frame keeps the centred text well inside the picture.
        const VideoFramePtr in = blackFrame(640, 480);
        const VideoFramePtr out = store.DrawOnFrame(in, false, true);
        QVERIFY(out && out != in);
        // The 120.25-pixel layout width is stored as 120.
        QCOMPARE(QSize(item->Width(), item->Height()), QSize(120, 40));
        QCOMPARE(QPoint(item->PosX(), item->PosY()), expected);
        QCOMPARE(Access::ignoreCenter(store), false);

        // The ink lies inside the measured box (antialiasing may touch the pixel beside it).
        const QRect ink = inkBox(out->constImage());
        QVERIFY(!ink.isEmpty());
        QVERIFY2(QRect(expected, QSize(120, 40)).adjusted(-1, -1, 1, 1).contains(ink),
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())));

        // Measured once: the next frame neither measures nor moves it again.
        QVERIFY(store.DrawOnFrame(blackFrame(640, 480), false, true));
        QCOMPARE(QPoint(item->PosX(), item->PosY()), expected);
    }

    void fontSizeIsFittedToTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byHeight");
        QTest::addColumn<int>("boxHeight");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height"); // measured at that size
        // A line of DejaVu Sans is 1.164 times its size high: 50.05 pixels at 43 against 48.89
        // at 42, 30.27 at 26 against 29.10 at 25, 80.32 at 69 against 79.16 at 68, 100.11 at
        // 86 against 98.94 at 85; two lines stack at those heights. "Teste 1" is 297 pixels wide
        // at 84 and 301 at 85.
        const QString line = QStringLiteral("Teste 1");
        // In every row the fitted size is the first whose measure reaches the box. 43 gives 50.05
        // where 42 gives only 48.89, and the item then stores a height of 50.
        QTest::newRow("by height, 50") << line << true << 50 << 43 << 50;
        QTest::newRow("by height, 30") << line << true << 30 << 26 << 30;
        QTest::newRow("by height, 80") << line << true << 80 << 69 << 80;
        QTest::newRow("by height, 100") << line << true << 100 << 86 << 100;
        QTest::newRow("two lines by height, 100")
            << QStringLiteral("Teste\n1") << true << 100 << 43 << 100;
        // Fitting by width ignores the box height of 50. 85 is the first size whose 301 pixels
        // reach the 300-pixel width, where 84 gives 297, and the line is then 98.94, stored as 99
        // high.
        QTest::newRow("by width") << line << false << 50 << 85 << 99;
    }
    void fontSizeIsFittedToTheBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, byHeight);
        QFETCH(int, boxHeight);
        QFETCH(int, size);
        QFETCH(int, height);

        TGDICGRenderer store;
        // Starts at size 12 so that fitting must change the size; the box is 300 wide at (10, 20).
        auto item = ::text(text, 12, QPoint(10, 20), QSize(300, boxHeight));
        int fontEvents = 0;
        // Counts font-change events and checks their sender, to show that fitting raises exactly
        // one, from this item.
        item->OnChangeFont = [&](QObject* sender) {
            QCOMPARE(sender, item.get());
            ++fontEvents;
        };
        store.AddToQueue(item);
        // Fitting is requested by item name, matched against text()'s default "Texto". byHeight
        // chooses the height rule over the width rule.
        store.SetForceFontSizeFitWidthHeight(QStringLiteral("Texto"), byHeight);

        QVERIFY(!drawn(store).isNull());
        QCOMPARE(item->FontSize(), size);
        QCOMPARE(fontEvents, 1);
        // Measured again at the new size, and not moved.
        QCOMPARE(item->Height(), height);
        // The stored size must equal an independent measurement of the same text at the fitted
        // size.
        QCOMPARE(QSize(item->Width(), item->Height()), Access::measure(text, size, kFont));
        QCOMPARE(QPoint(item->PosX(), item->PosY()), QPoint(10, 20));

        // The fit is done once.
        item->SetFontSize(12);
        QVERIFY(!drawn(store).isNull());
        QCOMPARE(item->FontSize(), 12);
    }

    // A family that is not installed draws nothing (outline included) and fits to size 0; a
    // name the font configuration maps onto an installed family (Arial onto Liberation Sans,
    // from scripts/setup.sh) is drawn.
    void fontFamilyMustBeInstalled_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("not installed") << "No Such Family At All" << false;
        QTest::newRow("mapped by the configuration") << "Arial" << true;
    }
    void fontFamilyMustBeInstalled()
    {
        QFETCH(QString, family);
        QFETCH(bool, drawn);
        TGDICGRenderer store;
        auto item = text(QStringLiteral("Teste"), 30, QPoint(100, 100), QSize(200, 40));
        item->SetFontName(family);
        store.AddToQueue(item);
        // A second item, queued after the text, shows that a text that cannot be drawn does not
        // stop the rest of the queue.
        store.AddToQueue(box(QRect(10, 10, 10, 10), 0x00FF00, 0, TItemGC::Ignore, "Depois"));
        // Selecting the text would give it an outline. The empty ink box below for the missing
        // family shows that the outline is skipped too.
        store.SetSelectedObjectName(QStringLiteral("Texto"));
        store.SetForceFontSizeFitWidthHeight(QStringLiteral("Texto"), true);

        const QImage image = ::drawn(store);
        QVERIFY(!image.isNull());
        QCOMPARE(item->FontSize() > 0, drawn);
        QCOMPARE(item->Width() > 0 && item->Height() > 0, drawn);
        // The next item is drawn either way.
        QVERIFY(nearColor(image.pixel(15, 15), 0, 255, 0));
        // This area covers the text's box at (100, 100), 200 x 40, with margin, and stays clear of
        // the green box.
        const QRect area(50, 50, 250, 150);
        QCOMPARE(inkBox(image, area).isEmpty(), !drawn);
    }

    void economyModeDrawsWithoutSmoothing_data()
    {
        QTest::addColumn<bool>("economy");
        QTest::newRow("normal") << false;
        QTest::newRow("economy") << true;
    }
    void economyModeDrawsWithoutSmoothing()
    {
        QFETCH(bool, economy);
        TGDICGRenderer store;
        // The tests leave the size at 1 x 1 and only count ink over the whole frame.
        store.AddToQueue(text(QStringLiteral("Suave?"), 40, QPoint(20, 20), QSize(1, 1)));
        const QImage image = drawn(store, economy);
        QVERIFY(!image.isNull());
        // Smoothed glyph edges leave grey levels between 0 and 255. Economy mode must leave only 0
        // or 255 on white text.
        int partial = 0, full = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int level = qRed(image.pixel(x, y));
                partial += level > 0 && level < 255;
                full += level == 255;
            }
        // At least 100 fully white pixels show that text was drawn in both modes.
        QVERIFY(full > 100);
        QCOMPARE(partial == 0, economy);
    }

    void imageTakesItsSizeOrIsScaled()
    {
        const QString path = picture("green.png", QSize(40, 30), QColor(0, 255, 0));
        QVERIFY(!path.isEmpty());
        TGDICGRenderer store;
        // A size of 0 x 0 takes the picture's own 40 x 30; the second item asks for 80 x 60 and is
        // scaled.
        auto own = std::make_shared<TItemGCFile>(10, 10, 0, 0, path, 1.0, "Proprio");
        auto scaled = std::make_shared<TItemGCFile>(100, 10, 80, 60, path, 1.0, "Escalado");
        store.AddToQueue(own);
        store.AddToQueue(scaled);

        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        QCOMPARE(QSize(own->Width(), own->Height()), QSize(40, 30));
        QCOMPARE(QSize(scaled->Width(), scaled->Height()), QSize(80, 60));
        // Each item's ink, searched in its own part of the frame, matches its rectangle exactly,
        // so neither spills over.
        QCOMPARE(inkBox(image, QRect(0, 0, 90, 100)), QRect(10, 10, 40, 30));
        QCOMPARE(inkBox(image, QRect(90, 0, 200, 100)), QRect(100, 10, 80, 60));
        // A pixel near the far corner of the scaled item is still green, so the picture was
        // stretched to 80 x 60, not drawn at 40 x 30.
        QVERIFY(nearColor(image.pixel(175, 65), 0, 255, 0));
    }

    void imageAlphaIsScaled()
    {
        const QString path = picture("white.png", QSize(10, 10), QColor(255, 255, 255));
        TGDICGRenderer store;
        // Alpha 0.5 on a white picture over black should give a level of about 128.
        store.AddToQueue(std::make_shared<TItemGCFile>(10, 10, 0, 0, path, 0.5, "Meio"));
        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        QVERIFY2(std::abs(qRed(image.pixel(15, 15)) - 128) <= 1,
                 qPrintable(pixelText(image.pixel(15, 15))));
    }

    // 21 files drawn in turn: the 21st refills slot 1, and the first file, no longer held,
    // then goes to slot 2.
    void cacheRefillsItsSlotsInTurn()
    {
        // The red channel carries the file's number, 1 to 21, so a drawn pixel tells which file
        // was used.
        QStringList files;
        for (int i = 1; i <= 21; ++i) {
            files << picture(QStringLiteral("cache%1.png").arg(i), QSize(4, 4), QColor(i, 0, 0));
            QVERIFY(!files.last().isEmpty());
        }
        TGDICGRenderer store;
        // One item is redrawn with a new file each frame, so each draw has to load a file not yet
        // drawn.
        auto item = std::make_shared<TItemGCFile>(0, 0, 4, 4, files[0], 1.0, "Logo");
        store.AddToQueue(item);
        const ImageFileCache& cache = Access::cache(store);
        for (int i = 0; i < 21; ++i) {
            item->SetFileName(files[i]);
            const QImage image = drawn(store);
            QVERIFY(!image.isNull());
            // Red equal to i + 1 shows that the file just set was drawn, not a stale slot.
            QCOMPARE(qRed(image.pixel(1, 1)), i + 1);
        }
        // Twenty loads fill the slots and the twenty-first wraps to slot 1. So the counter reads
        // 1, slot 1 holds files[20] and slot 2 still holds files[1].
        QCOMPARE(cache.counter(), 1);
        QCOMPARE(cache.slotKey(1), ImageFileCache::key(files[20]));
        QCOMPARE(cache.slotKey(2), ImageFileCache::key(files[1]));

        // files[0] was overwritten in slot 1, so drawing it loads again into the next slot, 2,
        // replacing files[1], and the counter moves to 2.
        item->SetFileName(files[0]);
        QCOMPARE(qRed(drawn(store).pixel(1, 1)), 1);
        QCOMPARE(cache.counter(), 2);
        QCOMPARE(cache.slotKey(2), ImageFileCache::key(files[0]));
        // Still held: drawing it again loads nothing.
        QCOMPARE(qRed(drawn(store).pixel(1, 1)), 1);
        QCOMPARE(cache.counter(), 2);
    }

    void cacheKeyIgnoresAsciiLetterCase()
    {
        // The subfolder must exist before picture() can save into it.
        QDir(m_files.path()).mkdir("letras");
        const QString lower = picture("letras/logo.png", QSize(4, 4), QColor(0, 0, 255));
        QVERIFY(!lower.isEmpty());
        // Only the lower-case file exists: the upper-case name is drawn from the cached slot.
        const QString upper = m_files.filePath("LETRAS/LOGO.PNG");
        QVERIFY(!QFile::exists(upper));

        TGDICGRenderer store;
        // The lower-case item comes first, so its load fills a slot. The upper-case name, which
        // exists on no disk path, is then drawn from that slot by key, and the counter stays at 1.
        store.AddToQueue(std::make_shared<TItemGCFile>(0, 0, 4, 4, lower, 1.0, "A"));
        store.AddToQueue(std::make_shared<TItemGCFile>(10, 0, 4, 4, upper, 1.0, "B"));
        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        QVERIFY(nearColor(image.pixel(11, 1), 0, 0, 255));
        QCOMPARE(Access::cache(store).counter(), 1);
        // Letters beyond a to z keep their case in the key.
        QCOMPARE(ImageFileCache::key(QStringLiteral("/mídia/logo.png")),
                 QStringLiteral("/MíDIA/LOGO.PNG"));
    }

    // A file that cannot be loaded moves the counter on, keeps the slot as it was and ends its
    // item (outline included); the other items are drawn.
    void failedLoadEndsOnlyItsItem()
    {
        const QString good = picture("good.png", QSize(4, 4), QColor(0, 255, 0));
        TGDICGRenderer store;
        store.AddToQueue(std::make_shared<TItemGCFile>(0, 0, 4, 4, good, 1.0, "Bom"));
        store.AddToQueue(std::make_shared<TItemGCFile>(
            50, 50, 20, 20, m_files.filePath("missing.png"), 1.0, "Ruim"));
        // Queued after the failing file, and drawn red (255, 0, 0) since 0x0000FF keeps red in the
        // low byte.
        store.AddToQueue(box(QRect(100, 100, 5, 5), 0x0000FF));
        // Selecting the failing item checks that its outline is dropped together with its picture.
        store.SetSelectedObjectName(QStringLiteral("Ruim"));

        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        // good.png filled slot 1 and the failed load still moved the counter to 2, while slot 2
        // keeps its empty key.
        QCOMPARE(Access::cache(store).counter(), 2);
        QCOMPARE(Access::cache(store).slotKey(2), QString());
        QCOMPARE(inkBox(image, QRect(30, 30, 60, 60)), QRect()); // no picture, no outline
        QVERIFY(nearColor(image.pixel(1, 1), 0, 255, 0));
        QVERIFY(nearColor(image.pixel(102, 102), 255, 0, 0));
    }

    // An item that is not drawn leaves one warning naming it and the reason, not one a frame;
    // a composition loaded anew warns again.
    void anItemNotDrawnIsLoggedOnce()
    {
        TGDICGRenderer store;
        store.AddToQueue(std::make_shared<TItemGCFile>(
            50, 50, 20, 20, m_files.filePath("missing.png"), 1.0, "Ruim"));
        // A folder given as the file name is a second kind of load failure.
        store.AddToQueue(std::make_shared<TItemGCFile>(0, 0, 20, 20, m_files.path(), 1.0, "Pasta"));
        auto item = text(QStringLiteral("Teste"), 30, QPoint(100, 100), QSize(200, 40));
        item->SetFontName(QStringLiteral("No Such Family At All"));
        store.AddToQueue(item);
        // Created after queuing, so it gathers only warnings raised by the draws below.
        LogCatcher log("marovane.composition");
        for (int i = 0; i < 5; ++i)
            QVERIFY(!drawn(store).isNull());
        const QStringList warnings = log.warnings();
        // Five draws of three failing items give three warnings in queue order, one per item, not
        // one per frame.
        QVERIFY2(warnings.size() == 3, qPrintable(warnings.join('\n')));
        QVERIFY2(warnings[0].contains("\"Ruim\"") && warnings[0].contains("missing.png"),
                 qPrintable(warnings[0]));
        QVERIFY2(warnings[1].contains("\"Pasta\"") && warnings[1].contains(m_files.path()),
                 qPrintable(warnings[1]));
        QVERIFY2(warnings[2].contains("\"Texto\"") && warnings[2].contains("No Such Family At All"),
                 qPrintable(warnings[2]));
    }

    void dateMacrosFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<TItemGC::TSpecialTextMacro>("macro");
        QTest::addColumn<QString>("expected");
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("day first") << br << TItemGC::ddmmyyyy << "05/03/2024";
        QTest::newRow("month first") << br << TItemGC::mmddyyyy << "03/05/2024";
        QTest::newRow("hours and minutes") << br << TItemGC::hhmm << "14:07";
        QTest::newRow("with seconds") << br << TItemGC::hhmmss << "14:07:09";
        QTest::newRow("the locale's date separator") << de << TItemGC::ddmmyyyy << "05.03.2024";
        // The timer macro yields no text from GetMacroText, so this row stops before drawing.
        QTest::newRow("timer: no text") << br << TItemGC::timer_down_mmss << "";
    }
    void dateMacrosFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(TItemGC::TSpecialTextMacro, macro);
        QFETCH(QString, expected);
        // A default-constructed QLocale copies the current default. The scope guard restores it
        // even when a failed QCOMPARE returns early.
        const QLocale saved;
        QLocale::setDefault(locale);
        auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });

        TGDICGRenderer store;
        // The clock fixed at fixedDay makes the time macros read exactly 14:07 and 14:07:09.
        Access::setClock(store, [] { return fixedDay(); });
        QCOMPARE(Access::macroText(store, 0, macro, 0, 0, QString()), expected);

        // Drawn as a plain text of that content would be.
        if (expected.isEmpty())
            return;
        // Same size, position, colour and font as the plain text built below, so both should give
        // identical pixels.
        auto special = std::make_shared<TItemGCSpecialText>(macro, 30, 10, 10, 1, 1, 0xFFFFFF, 1.0,
                                                            kFont, false, false, "Data");
        store.AddToQueue(special);
        const QImage viaMacro = drawn(store);
        TGDICGRenderer plain;
        plain.AddToQueue(text(expected, 30, QPoint(10, 10), QSize(1, 1)));
        const QImage viaText = drawn(plain);
        QVERIFY(!viaMacro.isNull() && !inkBox(viaMacro).isEmpty());
        // Equal images show the macro only supplies the string and draws like any text.
        QCOMPARE(viaMacro, viaText);
    }

    // The data files are looked at again on every 100th evaluation, counted over all items of
    // the macro; cells outside the 100 x 100 tables give no text.
    void txtTableIsReadOnEveryHundredthEvaluation()
    {
        const QString file = m_files.filePath("linhas.txt");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Two lines ending in CRLF. Row 0 is "primeira" and row 1 is "segunda"; the line ends
            // do not appear in the results.
            f.write("primeira\r\nsegunda\r\n");
        }
        TGDICGRenderer store;
        // The file is first looked at on the hundredth evaluation, so the first 99 calls give no
        // text.
        for (int i = 1; i < 100; ++i)
            QCOMPARE(Access::macroText(store, 3, TItemGC::extTXT, 0, 1, file), QString());
        QCOMPARE(Access::macroText(store, 3, TItemGC::extTXT, 0, 1, file),
                 QStringLiteral("segunda"));
        // The next call, not the hundredth, already gives row 0, so the read covers the whole file
        // at once.
        QCOMPARE(Access::macroText(store, 3, TItemGC::extTXT, 0, 0, file),
                 QStringLiteral("primeira"));
        // Index 100 and row 100 fall outside the 100 x 100 tables and give no text, as do CSV
        // cells at column or row 100.
        QCOMPARE(Access::macroText(store, 100, TItemGC::extTXT, 0, 0, file), QString());
        QCOMPARE(Access::macroText(store, 3, TItemGC::extTXT, 0, 100, file), QString());
        QCOMPARE(Access::macroText(store, 0, TItemGC::extCSV, 100, 0, QString()), QString());
        QCOMPARE(Access::macroText(store, 0, TItemGC::extCSV, 0, 100, QString()), QString());
    }

    void csvCounterIsSharedByItsItems()
    {
        const QString composition = m_files.filePath("placar.xml");
        const QString csv = m_files.filePath("placar.csv");
        // Each write sets its own modification time, so the two versions of the file carry clearly
        // different stamps: the first an hour back, the second now.
        const auto writeCsv = [&](const QByteArray& bytes, const QDateTime& stamp) {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(bytes) == bytes.size() && f.flush());
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        };
        writeCsv("1,2\r\n", QDateTime::currentDateTime().addSecs(-3600));
        {
            // A separate store saves a composition of two CSV cells, columns 0 and 1, 100 pixels
            // apart. It is destroyed before the file is loaded.
            TGDICGRenderer author;
            for (int i = 0; i < 2; ++i) {
                auto item = std::make_shared<TItemGCSpecialText>(
                    TItemGC::extCSV, 20, 10 + 100 * i, 10, 1, 1, 0xFFFFFF, 1.0, kFont, false, false,
                    QStringLiteral("Celula%1").arg(i));
                item->SetCSVItemX(i);
                author.AddToQueue(item);
            }
            QVERIFY(author.SalvarComposicao(composition));
        }
        TGDICGRenderer store;
        // Loading reads the CSV at once: cell (1, 0) is "2" before any frame is drawn.
        store.LoadComposicaoByFile(composition);
        QCOMPARE(store.GetCount(), 2);
        QCOMPARE(store.GetCSVInfo(1, 0), QStringLiteral("2"));
        // New content written after loading. The cells keep the old values until the file is read
        // again.
        writeCsv("7,8\r\n", QDateTime::currentDateTime());

        // Two evaluations a frame: the 100th is the second item's on the 50th frame.
        const QRect first(0, 0, 100, 60), second(110, 0, 100, 60);
        QImage frame;
        // Forty-nine frames make 98 evaluations, all still showing "1" and "2".
        for (int i = 1; i <= 49; ++i)
            frame = drawn(store);
        QVERIFY(!frame.isNull() && !inkBox(frame, second).isEmpty());
        const QImage firstBefore = frame.copy(first), secondBefore = frame.copy(second);
        // On the fiftieth frame the first item's evaluation is the 99th and shows "1". The second
        // item's is the 100th: it rereads the file and shows "8".
        frame = drawn(store);
        QVERIFY(!frame.isNull());
        QCOMPARE(frame.copy(first), firstBefore); // evaluated before the file was read again
        QVERIFY(frame.copy(second) != secondBefore);
        QCOMPARE(store.GetCSVInfo(1, 0), QStringLiteral("8"));
        // The fifty-first frame draws the first cell from the reread file, "7".
        frame = drawn(store);
        QVERIFY(frame.copy(first) != firstBefore);
    }

    // The selection outline: dashed, white at alpha 0.8, pen 2, on every kind whatever it
    // draws; items that draw nothing here still show it.
    void selectionOutline_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("image sequence") << "sequence";
        QTest::newRow("disabled box") << "disabled box";
    }
    void selectionOutline()
    {
        QFETCH(QString, kind);
        TGDICGRenderer store;
        const QRect r(40, 40, 100, 60);
        if (kind == QLatin1String("sequence")) {
            // An image sequence over the temporary folder with the pattern "*.png", one of the two
            // item kinds checked.
            store.AddToQueue(std::make_shared<TItemGCImgSeq>(r.x(), r.y(), r.width(), r.height(),
                                                             m_files.path(), "*.png", 1.0, "Sel"));
        } else {
            // A disabled box draws no fill, yet its outline must still show.
            auto item = box(r, 0x0000FF, 0, TItemGC::Ignore, "Sel");
            item->SetEnabled(false);
            store.AddToQueue(item);
        }
        store.SetSelectedObjectName(QStringLiteral("Sel"));

        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        // Nothing inside, the outline on the edge (the pen centred on it) and nothing beyond.
        QCOMPARE(inkBox(image, r.adjusted(2, 2, -2, -2)), QRect());
        // The 2-pixel pen straddles the edge, so ink reaches one pixel past it on each side: (39,
        // 39) to 102 x 62 for this rectangle.
        QCOMPARE(inkBox(image), r.adjusted(-1, -1, 1, 1));
        // White at alpha 0.8 over black where the dashes are, and gaps between them.
        int dash = 0, gap = 0;
        for (int x = r.left() + 4; x < r.right() - 4; ++x) {
            const QRgb p = image.pixel(x, r.top());
            // White at 0.8 over black is 0.8 x 255 = 204 on each channel.
            dash += nearColor(p, 204, 204, 204, 3);
            gap += (p & 0xFFFFFF) == 0;
            // Every pixel along the edge must be grey, so the outline is white only, never tinted.
            QVERIFY2(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p), qPrintable(pixelText(p)));
        }
        // The loop walks 91 pixels of the top edge, from x 44 to 134. Requiring more than 40 dash
        // pixels and more than 10 black ones shows a dashed line.
        QVERIFY2(dash > 40 && gap > 10, qPrintable(QStringLiteral("%1 %2").arg(dash).arg(gap)));
    }

    // Both ends of a gradient have the item's one alpha; the brush spans one pixel more than
    // the box on every side.
    void gradientRunsFromColour1ToColour2_data()
    {
        QTest::addColumn<TItemGC::TGradientType>("gradient");
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QPoint>("last");
        // The points are the two ends of each direction: top and bottom rows, y 10 and 109, for
        // vertical; left and right columns for horizontal; opposite corners for diagonal. For
        // radial, colour 1 is at the centre (60, 60) and colour 2 at the corner (10, 10).
        QTest::newRow("vertical") << TItemGC::Vertical << QPoint(50, 10) << QPoint(50, 109);
        QTest::newRow("horizontal") << TItemGC::Horizontal << QPoint(10, 60) << QPoint(109, 60);
        QTest::newRow("diagonal") << TItemGC::Diagonal << QPoint(10, 10) << QPoint(109, 109);
        QTest::newRow("radial") << TItemGC::Radial << QPoint(60, 60) << QPoint(10, 10);
    }
    void gradientRunsFromColour1ToColour2()
    {
        QFETCH(TItemGC::TGradientType, gradient);
        QFETCH(QPoint, first);
        QFETCH(QPoint, last);
        TGDICGRenderer store;
        auto item = box(QRect(10, 10, 100, 100), 0x0000FF, 0xFF0000, gradient);
        // Alpha 0.5 puts each end at about 128 of its colour over black.
        item->SetAlfa(0.5);
        item->SetAlfaEnd(1.0); // plays no part here
        store.AddToQueue(item);

        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        const QRgb top = image.pixel(first), bottom = image.pixel(last);
        // Red half over black at one end, blue half over black at the other (mixed in linear
        // light, a trace of the other colour shows already a pixel away from the end).
        QVERIFY2(std::abs(qRed(top) - 128) <= 8 && qBlue(top) <= 24, qPrintable(pixelText(top)));
        QVERIFY2(std::abs(qBlue(bottom) - 128) <= 8 && qRed(bottom) <= 24,
                 qPrintable(pixelText(bottom)));
        // Although the brush spans one pixel more, ink stays exactly within the 100 x 100 box.
        QCOMPARE(inkBox(image), QRect(10, 10, 100, 100));
    }

    void verticalGradientChangesDownwardsOnly()
    {
        TGDICGRenderer store;
        store.AddToQueue(box(QRect(10, 10, 100, 100), 0x0000FF, 0xFF0000, TItemGC::Vertical));
        const QImage image = drawn(store);
        QVERIFY(!image.isNull());
        // Walking down the centre column, red never rises and blue never falls.
        for (int y = 11; y < 110; ++y) {
            const QRgb above = image.pixel(60, y - 1), here = image.pixel(60, y);
            QVERIFY(qRed(here) <= qRed(above) && qBlue(here) >= qBlue(above));
            // The left and right edges of each row match, so a vertical gradient does not vary
            // across.
            QCOMPARE(image.pixel(10, y), image.pixel(109, y));
        }
        // Mixed in linear light, the middle is brighter than the plain average of the ends.
        QVERIFY2(qRed(image.pixel(60, 60)) > 150, qPrintable(pixelText(image.pixel(60, 60))));
        // Both ends reach near-full colour at alpha 1.
        QVERIFY2(qRed(image.pixel(60, 10)) >= 250, qPrintable(pixelText(image.pixel(60, 10))));
        QVERIFY2(qBlue(image.pixel(60, 109)) >= 250, qPrintable(pixelText(image.pixel(60, 109))));
    }

    void inputFrameIsNeverModified()
    {
        TGDICGRenderer store;
        // A green box over the whole frame, so any change to the input would show.
        store.AddToQueue(box(QRect(0, 0, kWidth, kHeight), 0x00FF00));
        const VideoFramePtr in = blackFrame();
        const QImage before = in->constImage().copy();
        const VideoFramePtr out = store.DrawOnFrame(in, false, true);
        QVERIFY(out && out != in);
        QCOMPARE(in->constImage(), before);
        QVERIFY(nearColor(out->constImage().pixel(5, 5), 0, 255, 0));
        // The output keeps the input's video properties: size, and whatever else VideoProps
        // carries.
        QCOMPARE(out->videoProps(), in->videoProps());
    }

    // The frame comes back itself, undrawn, whenever there is nothing to draw or no safe way to.
    void frameComesBackUndrawn_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("empty list") << "empty";
        QTest::newRow("loading") << "loading";
        QTest::newRow("no geometry taken") << "no geometry";
        QTest::newRow("frame smaller than the geometry") << "smaller";
    }
    void frameComesBackUndrawn()
    {
        QFETCH(QString, why);
        TGDICGRenderer store;
        // Every case except the empty list queues one box.
        if (why != QLatin1String("empty"))
            store.AddToQueue(box(QRect(0, 0, 10, 10), 0x00FF00));
        if (why == QLatin1String("loading"))
            Access::setLoading(store, true);
        // A first draw on 640 x 480 gives the store the larger geometry. The 320 x 240 frame that
        // follows, with geometry not taken, is then too small.
        if (why == QLatin1String("smaller"))
            QVERIFY(store.DrawOnFrame(blackFrame(640, 480), false, true));
        const VideoFramePtr in = blackFrame();
        const QImage before = in->constImage().copy();
        // The third argument is false only for the two geometry cases, so they depend on geometry
        // the store already holds.
        QCOMPARE(store.DrawOnFrame(in, false,
                                   why != QLatin1String("no geometry") &&
                                       why != QLatin1String("smaller")),
                 in);
        QCOMPARE(in->constImage(), before);
        // A null frame gives a null result rather than any drawing.
        QCOMPARE(store.DrawOnFrame(nullptr, false, true), VideoFramePtr());
    }

    void failedExportIsRetriedOnTheNextFrame()
    {
        const QString folder = m_files.filePath("exportar");
        const QString target = folder + QStringLiteral("/quadro.jpg");
        TGDICGRenderer store;
        store.AddToQueue(box(QRect(0, 0, 50, 50), 0x0000FF));
        // The target's folder does not exist yet, so the first save fails.
        store.SetExportToImageFile(target);

        // No folder: the frame comes back undrawn and the export stays pending.
        const VideoFramePtr in = blackFrame();
        QCOMPARE(store.DrawOnFrame(in, false, true), in);
        QVERIFY(!QFile::exists(target));

        QVERIFY(QDir().mkpath(folder));
        // With the folder in place, the pending export is written on this draw.
        const VideoFramePtr out = store.DrawOnFrame(blackFrame(), false, true);
        QVERIFY(out && !inkBox(out->constImage()).isEmpty());
        QImageReader reader(target);
        // QImageReader sniffs the format from the content, so the file must really be JPEG, not
        // just named .jpg.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage saved = reader.read();
        QCOMPARE(saved.size(), QSize(kWidth, kHeight));
        // A tolerance of 8 allows for JPEG loss. The box is red, from 0x0000FF, and the area
        // outside it is black.
        QVERIFY(nearColor(saved.pixel(25, 25), 255, 0, 0, 8));
        QVERIFY(nearColor(saved.pixel(100, 100), 0, 0, 0, 8));

        // Written once.
        QVERIFY(QFile::remove(target));
        // This frame is drawn, but the removed file is not written again: the export is one-shot
        // once it succeeds.
        QVERIFY(store.DrawOnFrame(blackFrame(), false, true));
        QVERIFY(!QFile::exists(target));
    }

    // The end-of-composition event fires once per run, the run starting with the clock.
    void endOfCompositionFiresOncePerRun()
    {
        TGDICGRenderer store;
        double dNow = fixedDay();
        Access::setClock(store, [&] { return dNow; });
        // Five seconds on the day-based clock.
        Access::setEndOfComposition(store, 5000 / kMsPerDay);
        store.AddToQueue(box(QRect(0, 0, 10, 10), 0x00FF00));
        // Two items, so the check shows one event per run, not one per item.
        store.AddToQueue(box(QRect(20, 0, 10, 10), 0x00FF00, 0, TItemGC::Ignore, "Outra"));
        int fired = 0;
        store.SetOnEndCompostion([&](TGDICGRenderer* sender) {
            QCOMPARE(sender, &store);
            ++fired;
        });

        // Restarting puts the run's origin at the current clock reading.
        store.RestartCompositionTimer();
        // 4000 ms is short of the 5000 ms end, so no event yet.
        dNow += 4000 / kMsPerDay;
        QVERIFY(!drawn(store).isNull());
        QCOMPARE(fired, 0);
        // At 6000 ms the run is over. Two draws past the end still give a single event.
        dNow += 2000 / kMsPerDay;
        QVERIFY(!drawn(store).isNull());
        QVERIFY(!drawn(store).isNull());
        QCOMPARE(fired, 1);

        // A new run starts from the new origin, and 6000 ms later it ends once more.
        store.RestartCompositionTimer();
        dNow += 6000 / kMsPerDay;
        QVERIFY(!drawn(store).isNull());
        QCOMPARE(fired, 2);

        // A stopped clock reads as a day later, yet ends no run.
        store.RestartCompositionTimer();
        store.StopCompositionTimer();
        QVERIFY(!drawn(store).isNull());
        QCOMPARE(fired, 2);
    }

    // One thread draws frames while another adds, removes and moves items: every frame is
    // drawn from a consistent copy, and what drawing measures reaches the items still listed.
    void drawingWhileTheListChanges()
    {
        const QString path = picture("thread.png", QSize(8, 8), QColor(0, 255, 0));
        TGDICGRenderer store;
        // Selects the first item added, so the outline path runs while that item is listed.
        store.SetSelectedObjectName(QStringLiteral("T0"));
        std::atomic<bool> stop{false};
        std::atomic<int> frames{0};
        std::thread drawer([&] {
            while (!stop) {
                const VideoFramePtr in = blackFrame(160, 120);
                // Alternates economy and normal drawing across frames.
                const VideoFramePtr out = store.DrawOnFrame(in, frames % 2 == 0, true);
                if (out && out != in)
                    ++frames;
            }
        });
        // Rounds cycle through adding a text, adding a file, adding a gradient box, and moving the
        // first item to the end once more than two are listed.
        for (int round = 0; round < 300; ++round) {
            const int i = round % 4;
            const QString name = QStringLiteral("T%1").arg(round);
            if (i == 0)
                store.AddToQueue(text(QStringLiteral("Ok"), 16, QPoint(50, 50), QSize(0, 0), name));
            else if (i == 1)
                store.AddToQueue(std::make_shared<TItemGCFile>(0, 0, 0, 0, path, 1.0, name));
            else if (i == 2)
                store.AddToQueue(box(QRect(5, 5, 20, 20), 0xFF, 0xFF00, TItemGC::Diagonal, name));
            else if (store.GetCount() > 2)
                store.MoveObjectByIndex(0, store.GetCount() - 1);
            // Keeps the list near twelve by deleting an item picked from the round number.
            if (store.GetCount() > 12)
                store.DeleteObjectByIndex(round % store.GetCount());
            // Every fiftieth round empties the list.
            if (round % 50 == 49)
                store.LimparListaComposicao();
            std::this_thread::yield();
        }
        auto last =
            text(QStringLiteral("Fim"), 16, QPoint(80, 60), QSize(0, 0), QStringLiteral("Fim"));
        store.AddToQueue(last);
        const int seen = frames;
        // One frame may already have begun before "Fim" was added. Waiting for two more guarantees
        // a whole frame drawn with it in the list.
        while (frames < seen + 2)
            std::this_thread::yield();
        stop = true;
        drawer.join();
        QVERIFY(frames > 0);
        QVERIFY(last->Width() > 0 && last->Height() > 0);
        // "Fim" had size 0 x 0 at (80, 60): measured on drawing, then centred to the left of and
        // above that point.
        QVERIFY(last->PosX() < 80 && last->PosY() < 60);
    }
};

// The moc include after it supplies the meta-object code that Q_OBJECT in the class needs.
QTEST_MAIN(TestGDICGRendererDraw)
#include "tst_GDICGRendererDraw.moc"
