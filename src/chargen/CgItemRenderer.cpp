/*
 * Draws one item into a CgLayer, which holds a premultiplied ARGB image, the item's box size and a
 * reason when nothing could be drawn. render() picks a body by kind: a filled and outlined
 * rectangle, laid-out text or a loaded picture. Tickers and picture sequences get only a size.
 * Over that, render() paints the `cg-props` background under the body and then adds a shadow
 * through CgShadow when it is enabled. Sizes are checked against withinLimits() before any image
 * is allocated. Numbers in attributes are parsed leniently, with fallbacks.
 */
#include "chargen/CgItemRenderer.h"

#include "chargen/CgClock.h"
#include "chargen/CgColor.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CgShadow.h"
#include "chargen/CgTickerMotion.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>
#include <cmath>

using namespace CgItemKeys;

namespace {

using CgItemRenderer::doubleValue;
using CgItemRenderer::intValue;

// A horizontal gradient runs from the left edge to the right edge, a vertical one from top to
// bottom, a diagonal one from corner to corner. Any other non-solid type is radial from the
// centre, with a radius reaching the corners: a 200×100 box gives hypot(100, 50) ≈ 111.8.
QBrush brushFor(const CgFill& fill, const QRectF& box)
{
    if (fill.type == CgFill::Type::Solid)
        return QBrush(fill.first);
    QGradient gradient;
    switch (fill.type) {
    case CgFill::Type::Horizontal:
        gradient = QLinearGradient(box.left(), 0, box.right(), 0);
        break;
    case CgFill::Type::Vertical:
        gradient = QLinearGradient(0, box.top(), 0, box.bottom());
        break;
    case CgFill::Type::Diagonal:
        gradient = QLinearGradient(box.topLeft(), box.bottomRight());
        break;
    default: {
        const double radius = std::hypot(box.width() / 2.0, box.height() / 2.0);
        gradient = QRadialGradient(box.center(), radius);
        break;
    }
    }
    gradient.setColorAt(0.0, fill.first);
    gradient.setColorAt(1.0, fill.second);
    return QBrush(gradient);
}

bool drawable(QSize size)
{
    // Fails both for an empty size (a side of zero or less) and for one beyond the limits.
    return !size.isEmpty() && CgItemRenderer::withinLimits(size);
}

// A transparent layer; null when the size is empty or too large.
QImage emptyImage(QSize size)
{
    if (!drawable(size))
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The allocation itself can fail and give a null image.
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    return image;
}

QImage drawRect(const CgItemData& item, QSize size, QString* why)
{
    // An empty box draws nothing and gives no reason; only a box beyond the limits records why.
    if (size.isEmpty())
        return {};
    if (!CgItemRenderer::withinLimits(size)) {
        *why = CgItemRenderer::tooLargeText();
        return {};
    }
    const CgFill fill = CgColor::parseFill(item.attribute(kGraphicsElement, kColorAttribute));
    // A negative or unparsable radius or outline becomes 0, which turns rounding or the outline
    // off.
    const double radius = std::max(
        0.0, doubleValue(item.attribute(kGraphicsElement, QStringLiteral("round-corners"))));
    const double outline =
        std::max(0.0, doubleValue(item.attribute(kGraphicsElement, QStringLiteral("outline"))));
    const QColor outlineColor =
        CgColor::parse(item.attribute(kGraphicsElement, QStringLiteral("outline-color")));

    QImage image = emptyImage(size);
    if (image.isNull())
        return {};
    QPainter painter(&image);
    const QRectF box(0, 0, size.width(), size.height());
    // An invalid fill leaves the box transparent; the outline may still be drawn.
    if (fill.isValid()) {
        if (radius > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(brushFor(fill, box));
            painter.drawRoundedRect(box, radius, radius);
        } else {
            painter.fillRect(box, brushFor(fill, box));
        }
    }
    if (outline > 0 && outlineColor.isValid() && outlineColor.alpha() > 0) {
        // The outline lies inside the box, so the box stays the item's extent.
        painter.setRenderHint(QPainter::Antialiasing, radius > 0);
        QPen pen(outlineColor, outline);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so the path is moved in by half the pen: an outline of 4
        // on a 100-wide box is stroked along x = 2 and x = 98 and covers 0..100.
        const QRectF inner = box.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
        if (radius > 0)
            painter.drawRoundedRect(inner, radius, radius);
        else
            painter.drawRect(inner);
    }
    return image;
}

// A text laid out in lines. The box is the laid-out text: as wide as its widest line (lines wrap
// at the given width when word-break is on) and as high as its lines; empty for no text.
struct LaidOutText
{
    // One layout per paragraph, stacked by their line positions; each layout is held by pointer so
    // the vector can grow without moving it.
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    QSize size{0, 0};
};

LaidOutText layOutText(const CgItemData& item, const QString& content, QSize given)
{
    LaidOutText text;
    // Sizes above 4096 are capped. Zero, negative or unparsable sizes give the empty box.
    const int pixelSize =
        std::min(intValue(item.attribute(kTextElement, kFontSizeAttribute)), 4096);
    if (pixelSize <= 0 || content.isEmpty())
        return text;
    const QString wordBreak = item.attribute(kTextElement, QStringLiteral("word-break"));
    // Wrapping is on for "yes" or "true" in any letter case.
    const bool wrap = wordBreak.compare(kYes, Qt::CaseInsensitive) == 0 ||
                      wordBreak.compare(u"true", Qt::CaseInsensitive) == 0;
    const QFont font =
        CgItemRenderer::fontFor(item.attribute(kTextElement, kFontAttribute), pixelSize);
    // Wrapping also needs a positive given width. Otherwise each line gets a width of 1e6 pixels,
    // so that only line feeds break lines.
    const double wrapWidth = wrap && given.width() > 0 ? given.width() : -1.0;

    QTextOption option;
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                     : QTextOption::NoWrap);
    double y = 0;
    double width = 0;
    // Each paragraph continues at the running y, so the text's height is the sum of all its line
    // heights.
    for (const QString& paragraph : content.split(u'\n')) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1e6);
            line.setPosition(QPointF(0, y));
            y += line.height();
            // naturalTextWidth() is what the glyphs use, not the set line width, so the box fits
            // the widest line.
            width = std::max(width, line.naturalTextWidth());
        }
        layout->endLayout();
        text.layouts.push_back(std::move(layout));
    }
    // Fractional sizes round up so the image never cuts off the last column or row.
    text.size = QSize(int(std::ceil(width)), int(std::ceil(y)));
    return text;
}

// What a plain or special text shows: its text, or what the clock reads now.
QString textContent(const CgItemData& item)
{
    // Special texts read the local time at each call, so textSize() and render() may lay out
    // different strings.
    return item.kind == CgItemKind::SpecialText ? CgClock::text(item, 0, Clock::localNow())
                                                : item.text;
}

// Lays out and draws a text; *drawn is its box.
QImage drawText(const CgItemData& item, const QString& content, QSize given, QSize* drawn,
                QString* why)
{
    const LaidOutText text = layOutText(item, content, given);
    *drawn = text.size;
    const QColor color = CgColor::parse(item.attribute(kTextElement, kColorAttribute));
    // An empty text or an invalid colour draws nothing and gives no reason.
    if (text.size.isEmpty() || !color.isValid())
        return {};
    if (!CgItemRenderer::withinLimits(text.size)) {
        *why = CgItemRenderer::tooLargeText();
        return {};
    }
    QImage image = emptyImage(text.size);
    if (image.isNull())
        return {};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    for (const auto& layout : text.layouts)
        layout->draw(&painter, QPointF(0, 0));
    return image;
}

QImage drawPicture(const CgItemData& item, QSize given, QSize* drawn, QString* why)
{
    QImage picture =
        CgItemRenderer::loadPicture(item.attribute(kImageElement, kPathAttribute), why);
    // A picture that cannot be loaded keeps the given box, so the layer still has a size; why
    // holds loadPicture's reason.
    if (picture.isNull()) {
        *drawn = given;
        return {};
    }
    const QSize natural = picture.size();
    // A zero side falls back to the picture's own: given 300×0 and a 640×480 picture, the box is
    // 300×480.
    const QSize box(given.width() > 0 ? given.width() : natural.width(),
                    given.height() > 0 ? given.height() : natural.height());
    *drawn = box;
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool stretch = item.attribute(kPropsElement, QStringLiteral("scale")) == u"exact-fit";
    if (!drawable(box)) {
        // A box that is empty because the picture itself has no pixels gives no reason.
        if (!box.isEmpty())
            *why = CgItemRenderer::tooLargeText();
        return {};
    }
    // Without exact-fit the picture keeps its own size even when the box differs; render() then
    // places it at the top-left of the box.
    if (stretch && box != natural)
        picture = picture.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace

double CgItemRenderer::doubleValue(const QString& text, double fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Leading and trailing spaces are allowed; text that is not a number and infinite or NaN
    // results give the fallback.
    return ok && std::isfinite(value) ? value : fallback;
}

int CgItemRenderer::intValue(const QString& text)
{
    bool ok = false;
    // Whole numbers parse exactly. "12.6" fails toInt() and becomes 13 through doubleValue(). The
    // clamp to ±1e9 keeps the rounded value within int.
    const int whole = text.trimmed().toInt(&ok);
    if (ok)
        return whole;
    const double value = doubleValue(text);
    return int(std::lround(std::clamp(value, -1e9, 1e9)));
}

QSize CgItemRenderer::givenSize(const CgItemData& item)
{
    // Negative sizes become 0, which later means the side is not set.
    return {std::max(0, intValue(item.attribute(kPropsElement, kWidthAttribute))),
            std::max(0, intValue(item.attribute(kPropsElement, kHeightAttribute)))};
}

bool CgItemRenderer::withinLimits(QSize size)
{
    // The product is taken in 64 bits so that two large sides cannot overflow int.
    return size.width() <= kMaxSide && size.height() <= kMaxSide &&
           qint64(size.width()) * size.height() <= kMaxPixels;
}

QFont CgItemRenderer::fontFor(const QString& fontText, int pixelSize)
{
    QString family = fontText.trimmed();
    bool bold = false;
    bool italic = false;
    // Style words are taken off the end again and again, in any order: "Arial Bold Italic" gives
    // family "Arial", bold and italic.
    for (;;) {
        if (family.endsWith(QStringLiteral(" Bold"), Qt::CaseInsensitive)) {
            bold = true;
            family.chop(5);
        } else if (family.endsWith(QStringLiteral(" Italic"), Qt::CaseInsensitive)) {
            italic = true;
            family.chop(7);
        } else {
            break;
        }
        family = family.trimmed();
    }
    const QString fallback = QStringLiteral("sans-serif");
    QFont font;
    // The generic family comes after the named one, so an unknown name still gets a sans-serif
    // font; an empty name uses the fallback alone.
    font.setFamilies({family.isEmpty() ? fallback : family, fallback});
    font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QString CgItemRenderer::tooLargeText()
{
    return QStringLiteral("it is larger than the drawing limit (%1 pixels a side, %2 in all)")
        .arg(kMaxSide)
        .arg(kMaxPixels);
}

QImage CgItemRenderer::loadPicture(const QString& path, QString* why)
{
    QString reason = QStringLiteral("it names no picture");
    if (path.isEmpty()) {
        if (why)
            *why = reason;
        return {};
    }
    QStringList candidates{path};
    // A path with backslashes is tried as written first, then with forward slashes.
    if (path.contains(u'\\'))
        candidates.append(QString(path).replace(u'\\', u'/'));
    // The reason of the first name tried that exists, else of the first.
    bool found = false;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.exists()) {
            // Only the written name's absence is reported; a missing slash-converted name keeps
            // the earlier reason.
            if (!found && candidate == path)
                reason = QStringLiteral("the picture \"%1\" does not exist").arg(path);
            continue;
        }
        if (!info.isFile()) {
            // A folder, a device (/dev/zero) or a pipe is never read: it may never end.
            if (!found)
                reason = QStringLiteral("\"%1\" is no file").arg(candidate);
            found = true;
            continue;
        }
        QImageReader reader(candidate);
        // Applies the orientation stored in the file, such as an EXIF rotation, while reading.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
        if (!found)
            reason = QStringLiteral("the picture \"%1\" cannot be read: %2")
                         .arg(candidate, reader.errorString());
        found = true;
    }
    if (why)
        *why = reason;
    return {};
}

QSize CgItemRenderer::textSize(const CgItemData& item)
{
    // Kinds other than texts have no text box.
    if (item.kind != CgItemKind::Text && item.kind != CgItemKind::SpecialText)
        return {0, 0};
    // Uses the same layout as render(), so the size matches the drawn text for the same content.
    return layOutText(item, textContent(item), givenSize(item)).size;
}

CgLayer CgItemRenderer::render(const CgItemData& item)
{
    CgLayer layer;
    const QSize given = givenSize(item);
    QImage body;
    switch (item.kind) {
    case CgItemKind::Rect:
        // A rectangle's layer keeps the given size even when drawRect() draws nothing.
        layer.size = given;
        body = drawRect(item, given, &layer.notDrawn);
        break;
    case CgItemKind::Text:
    case CgItemKind::SpecialText:
        body = drawText(item, textContent(item), given, &layer.size, &layer.notDrawn);
        break;
    case CgItemKind::Image:
        body = drawPicture(item, given, &layer.size, &layer.notDrawn);
        break;
    case CgItemKind::Ticker:
        // What moves in a ticker is drawn by its motion, in a box that holds its line of text.
        layer.size = CgTickerMotion::drawnSize(item);
        if (!withinLimits(layer.size))
            layer.notDrawn = tooLargeText();
        break;
    default:
        // Picture sequences keep their box; what moves in them is drawn elsewhere, and nothing
        // at all beyond the limits.
        layer.size = given;
        if (!withinLimits(given))
            layer.notDrawn = tooLargeText();
        break;
    }

    // The background colour fills the box behind what the item draws.
    const QString bgText = item.attribute(kPropsElement, kBgColorAttribute);
    const QColor background = CgColor::parse(bgText);
    // A background is painted only for a non-empty box and a visible colour. For tickers and
    // sequences, which have no body, it becomes the layer's whole image.
    if (background.isValid() && background.alpha() > 0 && !layer.size.isEmpty()) {
        QImage withBackground = emptyImage(layer.size);
        // If the box cannot be allocated, the layer keeps its size and any reason but gets no
        // image.
        if (withBackground.isNull())
            return layer;
        QPainter painter(&withBackground);
        painter.fillRect(withBackground.rect(), background);
        // A body smaller than the box stays at the top-left; one larger is clipped to the box.
        if (!body.isNull())
            painter.drawImage(0, 0, body);
        painter.end();
        body = withBackground;
    }
    if (body.isNull())
        return layer;

    // Only "yes", in any letter case, enables the shadow; "true" and "1" do not.
    const bool shadow = item.attribute(kShadowElement, QStringLiteral("enabled"))
                            .compare(kYes, Qt::CaseInsensitive) == 0;
    if (shadow) {
        QColor color = CgColor::parse(item.attribute(kShadowElement, kColorAttribute));
        if (!color.isValid())
            color = Qt::black;
        const QString alphaText = item.attribute(kShadowElement, kAlphaAttribute);
        // An empty alpha means full strength. The colour's own alpha is scaled by it: a colour
        // with alpha 255 and strength 128 gives 128.
        const int strength = alphaText.isEmpty() ? 255 : std::clamp(intValue(alphaText), 0, 255);
        color.setAlpha(color.alpha() * strength / 255);
        const int blur =
            std::clamp(intValue(item.attribute(kShadowElement, QStringLiteral("blur"))), 0, 200);
        const QPoint offset(
            std::clamp(intValue(item.attribute(kShadowElement, QStringLiteral("offset-x"))), -4096,
                       4096),
            std::clamp(intValue(item.attribute(kShadowElement, QStringLiteral("offset-y"))), -4096,
                       4096));
        // The shadowed image grows by the offset and twice the blur margin. If that would pass the
        // limits, or the shadow colour is fully transparent, the body is used without a shadow.
        const QSize withShadow(body.width() + std::abs(offset.x()) + 2 * CgShadow::blurMargin(blur),
                               body.height() + std::abs(offset.y()) +
                                   2 * CgShadow::blurMargin(blur));
        if (color.alpha() > 0 && drawable(withShadow)) {
            // CgShadow::withShadow also sets layer.origin for the larger image.
            layer.image = CgShadow::withShadow(body, color, blur, offset, &layer.origin);
            return layer;
        }
    }
    layer.image = body;
    return layer;
}
