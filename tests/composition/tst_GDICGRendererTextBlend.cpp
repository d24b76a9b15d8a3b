// The store's own frame renderer: see-through and fading texts blended over a frame as a box at
// the same alpha is. Texts use DejaVu Sans (installed by scripts/setup.sh).
#include "common/StoreTestAccess.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"
#include "video/IVideoFrame.h"

#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using Access = TGDICGRendererTestAccess;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");
constexpr double kMsPerDay = 86400000.0;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Where the reference box lies; the text lies to its right.
const QRect kBox(10, 10, 20, 20);
const QRect kTextArea(40, 0, kWidth - 40, kHeight);

// Draws the store on a black frame, opaque or see-through (a keyed frame); a null picture when the
// frame came back undrawn.
QImage drawn(TGDICGRenderer& store, bool bEconomy, bool bSeeThroughFrame)
{
    auto in = IVideoFrame::create(VideoProps::ofSize(kWidth, kHeight, 25.0));
    in->image().fill(QColor(0, 0, 0, bSeeThroughFrame ? 0 : 255));
    const VideoFramePtr out = store.DrawOnFrame(in, bEconomy, true);
    if (!out || out == in)
        return QImage();
    return out->constImage().copy();
}

// The level of white a frame pixel shows over black: its straight colour times its alpha.
int shown(QRgb p)
{
    return (qRed(p) * qAlpha(p) + 127) / 255;
}

bool samePixel(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
}

QString pixelText(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)")
        .arg(qRed(p))
        .arg(qGreen(p))
        .arg(qBlue(p))
        .arg(qAlpha(p));
}

// The bounding box of the pixels in the area that show something over black.
QRect inkBox(const QImage& image, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shown(image.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A white text in a box of its own (1 x 1, so it is neither measured nor moved).
std::shared_ptr<TItemGCText> whiteText(const QString& sText, QPoint at, bool bItalic, double dAlfa)
{
    return std::make_shared<TItemGCText>(sText, 90, at.x(), at.y(), 1, 1, 0xFFFFFF, dAlfa, kFont,
                                         false, bItalic, false, QStringLiteral("Texto"));
}

// Fades in from 1000 to 1500 ms and out from 4500 to 5000 ms when effects are on.
void setTiming(TItemGC& item)
{
    item.SetCGStart(1000);
    item.SetCGEnd(5000);
    item.SetCGInOut(500);
}

} // namespace

class TestGDICGRendererTextBlend : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QVERIFY2(QFontDatabase::hasFamily(kFont), "DejaVu Sans is needed (scripts/setup.sh)");
    }

    // A white text over black at an alpha (its own times the fade factor) gives, where a glyph
    // covers a pixel fully, the pixel a white box at that alpha gives, over an opaque frame and
    // over a see-through one alike; no pixel of it shows brighter, and its ink reaches as far as
    // the same text drawn opaque (nothing cut off). The store's path draws no shadow, so a
    // shadowed text is blended as one without.
    void seeThroughTextBlendsLikeABox_data()
    {
        QTest::addColumn<double>("alfa");
        QTest::addColumn<double>("elapsedMs"); // below 0: effects off
        QTest::addColumn<bool>("economy");
        QTest::addColumn<bool>("seeThroughFrame");
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("level");
        const double half = 128 / 255.0;
        const QPoint at(60, 50);
        QTest::newRow("alpha 128")
            << half << -1.0 << false << false << false << false << "HIH" << at << 128;
        QTest::newRow("alpha 64") << 64 / 255.0 << -1.0 << false << false << false << false << "HIH"
                                  << at << 64;
        QTest::newRow("alpha 128, economy mode")
            << half << -1.0 << true << false << false << false << "HIH" << at << 128;
        QTest::newRow("mid-fade") << 1.0 << 1250.0 << false << false << false << false << "HIH"
                                  << at << 128;
        QTest::newRow("alpha 200, fading out a quarter")
            << 200 / 255.0 << 4625.0 << false << false << false << false << "HIH" << at << 150;
        QTest::newRow("alpha 128 with a shadow")
            << half << -1.0 << false << false << true << false << "HIH" << at << 128;
        // Italic glyphs reach beyond their advances on both sides.
        QTest::newRow("alpha 128, italic overhangs")
            << half << -1.0 << false << false << false << true << "jWf" << at << 128;
        QTest::newRow("alpha 128 over a see-through frame")
            << half << -1.0 << false << true << false << false << "HIH" << at << 128;
        QTest::newRow("mid-fade over a see-through frame")
            << 1.0 << 1250.0 << false << true << false << false << "HIH" << at << 128;
        QTest::newRow("alpha 128, partly off the frame")
            << half << -1.0 << false << false << false << false << "HIH" << QPoint(-30, 150) << 128;
        QTest::newRow("opaque") << 1.0 << -1.0 << false << false << false << false << "HIH" << at
                                << 255;
    }
    void seeThroughTextBlendsLikeABox()
    {
        QFETCH(double, alfa);
        QFETCH(double, elapsedMs);
        QFETCH(bool, economy);
        QFETCH(bool, seeThroughFrame);
        QFETCH(bool, shadow);
        QFETCH(bool, italic);
        QFETCH(QString, text);
        QFETCH(QPoint, at);
        QFETCH(int, level);

        TGDICGRenderer store;
        const double dStart = Clock::toDays(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        Access::setClock(store, [=] { return dStart + std::max(0.0, elapsedMs) / kMsPerDay; });
        store.SetupCompositionTimer(dStart);
        store.SetCompositionEffectsOn(elapsedMs >= 0);
        auto box = std::make_shared<TItemGCRectangle>(kBox.x(), kBox.y(), kBox.width(),
                                                      kBox.height(), 0xFFFFFF, 0xFFFFFF, alfa,
                                                      TItemGC::Ignore, false, "Caixa");
        setTiming(*box);
        auto item = whiteText(text, at, italic, alfa);
        item->SetShadow(shadow);
        item->SetShadowOffsetX(8);
        item->SetShadowOffsetY(8);
        setTiming(*item);
        store.AddToQueue(box);
        store.AddToQueue(item);
        const QImage image = drawn(store, economy, seeThroughFrame);
        QVERIFY(!image.isNull());
        const QRgb boxPixel = image.pixel(kBox.center());
        const int boxLevel = shown(boxPixel);
        QVERIFY2(std::abs(boxLevel - level) <= 1, qPrintable(pixelText(boxPixel)));

        // The same text opaque and untimed shows which pixels its glyphs cover fully.
        TGDICGRenderer opaqueStore;
        opaqueStore.AddToQueue(whiteText(text, at, italic, 1.0));
        const QImage opaque = drawn(opaqueStore, economy, false);
        QVERIFY(!opaque.isNull());

        int full = 0, off = 0, brightest = 0;
        QString firstOff;
        for (int y = kTextArea.top(); y <= kTextArea.bottom(); ++y) {
            for (int x = kTextArea.left(); x <= kTextArea.right(); ++x) {
                const QRgb seen = image.pixel(x, y);
                brightest = std::max(brightest, shown(seen));
                if (qRed(opaque.pixel(x, y)) != 255)
                    continue;
                ++full;
                if (!samePixel(seen, boxPixel) && off++ == 0)
                    firstOff = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(pixelText(seen));
            }
        }
        QVERIFY2(full > 300, qPrintable(QString::number(full)));
        QVERIFY2(off == 0, qPrintable(QStringLiteral("%1 of %2 fully covered pixels unlike the "
                                                     "box's %3, first %4")
                                          .arg(off)
                                          .arg(full)
                                          .arg(pixelText(boxPixel), firstOff)));
        QVERIFY2(brightest <= boxLevel + 1,
                 qPrintable(QStringLiteral("brightest %1, box %2").arg(brightest).arg(boxLevel)));

        const QRect ink = inkBox(image, kTextArea), opaqueInk = inkBox(opaque, kTextArea);
        QVERIFY2(ink.adjusted(-1, -1, 1, 1).contains(opaqueInk) &&
                     opaqueInk.adjusted(-1, -1, 1, 1).contains(ink),
                 qPrintable(
                     QStringLiteral("ink %1, opaque %2").arg(rectText(ink), rectText(opaqueInk))));
    }
};

QTEST_MAIN(TestGDICGRendererTextBlend)
#include "tst_GDICGRendererTextBlend.moc"
