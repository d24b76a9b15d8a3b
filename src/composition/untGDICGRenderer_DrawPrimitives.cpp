// The store's frame renderer: its drawing primitives (texts, boxes, pictures, outlines).

#include "composition/CompositionLog.h"
#include "composition/ImageFileCache.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"
#include "platform/FloatFormat.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxFontSize = 500;
constexpr double kUnlimitedLineWidth = 1e6; // texts are never wrapped

// Whether a font family of that name is installed, also under a name the font configuration
// maps onto an installed family (Arial onto a metric-compatible family): a name that comes out
// as the configuration's fallback family is not installed.
bool FontInstalled(const QString& sFontName)
{
    static QMutex oLock;
    static QHash<QString, bool> known;
    QMutexLocker lock(&oLock);
    const auto found = known.constFind(sFontName);
    if (found != known.constEnd())
        return *found;
    bool bInstalled = false;
    if (QFontDatabase::hasFamily(sFontName)) {
        bInstalled = true;
    } else if (!sFontName.trimmed().isEmpty()) {
        static const QString sFallback =
            QFontInfo(QFont(QStringLiteral("marovane-no-such-family"))).family();
        const QString sResolved = QFontInfo(QFont(sFontName)).family();
        bInstalled = sResolved.compare(sFallback, Qt::CaseInsensitive) != 0;
    }
    known.insert(sFontName, bInstalled);
    return bInstalled;
}

// An alpha of 0..1 as a byte, rounded half to even.
int AlphaByte(double dAlfa)
{
    return int(std::clamp<qint64>(FloatFormat::roundEven(dAlfa * 255.0), 0, 255));
}

// An item colour (red in the low byte) with the alpha.
QColor ItemColor(TColor oColor, double dAlfa)
{
    return QColor(oColor & 0xFF, (oColor >> 8) & 0xFF, (oColor >> 16) & 0xFF, AlphaByte(dAlfa));
}

// The font of a text item, sized in pixels; throws for a family that is not installed or a size
// below 1.
QFont ItemFont(const QString& sFontName, int iFontSize, bool bBold, bool bItalic)
{
    if (iFontSize < 1)
        throw EMarovaneError(QStringLiteral("Font size %1").arg(iFontSize));
    if (!FontInstalled(sFontName))
        throw EMarovaneError(QStringLiteral("No font family \"%1\"").arg(sFontName));
    QFont font(sFontName);
    font.setPixelSize(iFontSize);
    font.setBold(bBold);
    font.setItalic(bItalic);
    return font;
}

using TextLayouts = std::vector<std::unique_ptr<QTextLayout>>;

// The text laid out in the font, one layout per line, without wrapping, lines stacked from
// y = 0 each at its own height (ascent plus descent, not rounded: Qt's line height is rounded
// up, which would make a text measure up to a pixel too high). *pSize receives the laid-out
// width and height.
TextLayouts LayOut(const QString& sText, const QFont& font, QSizeF* pSize)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    TextLayouts layouts;
    double y = 0, width = 0;
    for (const QString& line : sText.split(QLatin1Char('\n'))) {
        QString paragraph = line;
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine textLine = layout->createLine(); textLine.isValid();
             textLine = layout->createLine()) {
            textLine.setLineWidth(kUnlimitedLineWidth);
            textLine.setPosition(QPointF(0, y));
            y += textLine.ascent() + textLine.descent();
            width = std::max(width, textLine.naturalTextWidth());
        }
        layout->endLayout();
        layouts.push_back(std::move(layout));
    }
    *pSize = QSizeF(width, y);
    return layouts;
}

// The pixels the laid-out glyphs may touch, relative to the layouts' origin: the glyphs' own
// bounds, widened for antialiasing and for glyphs the font engine emboldens or slants itself.
QRect InkRect(const TextLayouts& layouts, int iFontSize)
{
    QRectF ink;
    for (const auto& layout : layouts) {
        for (const QGlyphRun& run : layout->glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                ink |= font.boundingRect(glyphs[i]).translated(positions[i]);
        }
    }
    if (ink.isEmpty())
        return QRect();
    const int iMargin = 2 + iFontSize / 16;
    return ink.toAlignedRect().adjusted(-iMargin, -iMargin, iMargin, iMargin);
}

// Gradients blend in linear light, as the drawing this replaces did with gamma correction on:
// the two colours are mixed in linear light at a number of stops and the painter interpolates
// between those.
void SetGammaCorrectedStops(QGradient& gradient, const QColor& first, const QColor& second)
{
    constexpr int kStops = 16;
    constexpr double kGamma = 2.2;
    const auto toLinear = [](int c) { return std::pow(c / 255.0, kGamma); };
    const auto toByte = [](double l) {
        return int(std::lround(std::pow(std::clamp(l, 0.0, 1.0), 1.0 / kGamma) * 255.0));
    };
    for (int i = 0; i <= kStops; ++i) {
        const double t = double(i) / kStops;
        const auto mix = [&](int a, int b) {
            return toByte(toLinear(a) * (1.0 - t) + toLinear(b) * t);
        };
        gradient.setColorAt(t, QColor(mix(first.red(), second.red()),
                                      mix(first.green(), second.green()),
                                      mix(first.blue(), second.blue()), first.alpha()));
    }
}

} // namespace

// ---- Drawing primitives ----------------------------------------------------------------------

QSize TGDICGRenderer::MeasureText(QPainter&, const QString& sText, int iFontSize,
                                  const QString& sFontName, bool bBold, bool bItalic)
{
    try {
        QSizeF size;
        LayOut(sText, ItemFont(sFontName, iFontSize, bBold, bItalic), &size);
        return QSize(int(FloatFormat::roundEven(size.width())),
                     int(FloatFormat::roundEven(size.height())));
    } catch (const EMarovaneError& e) {
        qCWarning(lcComposition).noquote() << "Measuring a text failed:" << e.message();
        return QSize(0, 0);
    }
}

int TGDICGRenderer::FitFontSize(QPainter& oGraphics, int iWidth, int iHeight, const QString& sText,
                                const QString& sFontName, bool bBold, bool bItalic, bool bByHeight)
{
    if (!FontInstalled(sFontName)) {
        qCWarning(lcComposition).noquote() << "No font family" << sFontName << "to fit";
        return 0;
    }
    int iBest = 0;
    qint64 iSmallest = 100000;
    for (int iSize = 1; iSize <= kMaxFontSize; ++iSize) {
        const QSize size = MeasureText(oGraphics, sText, iSize, sFontName, bBold, bItalic);
        const qint64 iDifference =
            bByHeight ? qAbs(qint64(iHeight) - size.height()) : qAbs(qint64(iWidth) - size.width());
        if (iDifference < iSmallest) {
            iBest = iSize;
            iSmallest = iDifference;
        }
    }
    return iBest;
}

void TGDICGRenderer::DrawItemText(QPainter& oGraphics, const QString& sText, int iFontSize, int iX,
                                  int iY, TColor oColor, double dAlfa, const QString& sFontName,
                                  bool bBold, bool bItalic)
{
    QFont font = ItemFont(sFontName, iFontSize, bBold, bItalic);
    // Without the painter's text smoothing (the economy mode) glyphs are drawn aliased.
    if (!oGraphics.testRenderHint(QPainter::TextAntialiasing))
        font.setStyleStrategy(QFont::NoAntialias);
    QSizeF size;
    const TextLayouts layouts = LayOut(sText, font, &size);
    const int iAlpha = AlphaByte(dAlfa);
    if (iAlpha == 0)
        return;
    if (iAlpha == 255) {
        oGraphics.setPen(ItemColor(oColor, 1.0));
        for (const auto& layout : layouts)
            layout->draw(&oGraphics, QPointF(iX, iY));
        return;
    }
    // A see-through text is drawn opaque on a layer of its own, as large as its glyphs, and the
    // layer is laid with the alpha, as a picture is: so a pixel a glyph covers fully gets the
    // alpha a box gets. The glyph blending is not asked to mix a translucent pen, whose result
    // depends on the platform's font smoothing (a gamma on the coverage can brighten it).
    // The layer is offset by whole pixels, so the glyphs fall on the pixels they would cover
    // drawn straight on the frame.
    const QPaintDevice* pDevice = oGraphics.device();
    const QRect area = InkRect(layouts, iFontSize).translated(iX, iY) &
                       QRect(0, 0, pDevice->width(), pDevice->height());
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        throw EMarovaneError(
            QStringLiteral("No layer of %1 x %2 for a text").arg(area.width()).arg(area.height()));
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHints(oGraphics.renderHints());
        painter.setPen(ItemColor(oColor, 1.0));
        for (const auto& layout : layouts)
            layout->draw(&painter, QPointF(iX - area.x(), iY - area.y()));
    }
    oGraphics.save();
    oGraphics.setOpacity(iAlpha / 255.0);
    oGraphics.drawImage(area.topLeft(), layer);
    oGraphics.restore();
}

void TGDICGRenderer::FillItemRectangle(QPainter& oGraphics, int iX, int iY, int iWidth, int iHeight,
                                       TColor oColor1, TColor oColor2, double dAlfa,
                                       TItemGC::TGradientType oGradient)
{
    const QRect fill(iX, iY, iWidth, iHeight);
    // Both ends have the one alpha; the brush spans one pixel more on every side than the fill.
    const QColor first = ItemColor(oColor1, dAlfa), second = ItemColor(oColor2, dAlfa);
    const QRectF span(iX - 1, iY - 1, iWidth + 2, iHeight + 2);
    switch (oGradient) {
    case TItemGC::Horizontal:
    case TItemGC::Vertical:
    case TItemGC::Diagonal: {
        QLinearGradient gradient;
        if (oGradient == TItemGC::Horizontal)
            gradient = QLinearGradient(span.left(), 0, span.right(), 0);
        else if (oGradient == TItemGC::Vertical)
            gradient = QLinearGradient(0, span.top(), 0, span.bottom());
        else
            gradient = QLinearGradient(span.topLeft(), span.bottomRight());
        SetGammaCorrectedStops(gradient, first, second);
        oGraphics.fillRect(fill, gradient);
        break;
    }
    case TItemGC::Radial: {
        // Colour 1 at the centre, colour 2 at the corners, as the character generator draws it.
        QRadialGradient gradient(span.center(),
                                 std::hypot(span.width() / 2.0, span.height() / 2.0));
        SetGammaCorrectedStops(gradient, first, second);
        oGraphics.fillRect(fill, gradient);
        break;
    }
    default:
        oGraphics.fillRect(fill, first);
        break;
    }
}

void TGDICGRenderer::DrawImageFile(QPainter& oGraphics, const QString& sFileName, int iX, int iY,
                                   int& iWidth, int& iHeight, double dAlfa)
{
    const QImage picture = m_oImageCache->picture(sFileName);
    if (iWidth == 0 && iHeight == 0) {
        iWidth = picture.width();
        iHeight = picture.height();
    }
    // The alpha scales every pixel's alpha, as a colour matrix with the alpha on its diagonal.
    oGraphics.save();
    oGraphics.setOpacity(dAlfa);
    oGraphics.drawImage(QRect(iX, iY, iWidth, iHeight), picture);
    oGraphics.restore();
}

void TGDICGRenderer::DrawOutline(QPainter& oGraphics, int iX, int iY, int iWidth, int iHeight,
                                 double dPenWidth, TColor oColor, double dAlfa, bool bDashed)
{
    QPen pen(ItemColor(oColor, dAlfa), dPenWidth);
    if (bDashed)
        pen.setDashPattern({3, 1}); // dashes three pen widths long, gaps of one
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    oGraphics.save();
    oGraphics.setPen(pen);
    oGraphics.setBrush(Qt::NoBrush);
    oGraphics.drawRect(QRectF(iX, iY, iWidth, iHeight));
    oGraphics.restore();
}
