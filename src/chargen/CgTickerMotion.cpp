/*
 * Renders a ticker item frame by frame from the elapsed clock time rather than a frame count. The
 * constructor reads every setting and the content once. frameLayer then, under the mutex, polls
 * the file through checkFile and runs either fillTrack and drawTrack for a crawl or roll, or
 * drawVertical for the one-at-a-time ticker. Crawl and roll keep a queue of drawn segments, each
 * pinned to the distance travelled when it entered. The vertical ticker keeps one cached picture
 * and the start of its cycle. Rewritten content waits in m_pending until a segment boundary, where
 * takePending swaps it in. restart and resetTrack rewind both modes to a new origin.
 */
#include "chargen/CgTickerMotion.h"

#include "chargen/CgColor.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CgItemRenderer.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

using CgItemKeys::kTickerElement;
using CgItemRenderer::doubleValue;

namespace {

const QString kDefaultTextElement = QStringLiteral("ticker::default-text");

// Longest segment drawn, in pixels; a longer one is cut off.
constexpr int kMaxSegmentWidth = 16384;
// Most segments put on the track for one frame (a guard against a clock that jumps far).
constexpr int kMaxPlacementsPerFrame = 4096;

qint64 seconds(const QString& text, double fallback)
{
    // Seconds clamped to 0..86400 and rounded to milliseconds, so "1.25" gives 1250 and a negative
    // value gives 0.
    return qint64(std::lround(std::clamp(doubleValue(text, fallback), 0.0, 86400.0) * 1000.0));
}

// A content path as written; tries "\" as the folder separator too.
QString resolvedPath(const QString& path)
{
    // The backslashes are swapped only when the path, as written, does not exist.
    if (path.contains(u'\\') && !QFileInfo(path).exists())
        return QString(path).replace(u'\\', u'/');
    return path;
}

// Blurs premultiplied pixels along the columns with a box of 2 * radius + 1 rows.
QImage blurredVertically(const QImage& source, int radius)
{
    if (radius <= 0 || source.isNull())
        return source;
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    const int span = 2 * radius + 1;
    std::vector<int> sum(size_t(w) * 4);
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(source.constScanLine(y)); };
    // A running sum for each column and channel: at row y it covers rows y - radius .. y + radius.
    // Rows outside the picture add nothing, yet the sum is still divided by the full span, so the
    // top and bottom edges fade toward transparent. With radius 1 the span is 3, and each output
    // row is the mean of its own row and its two neighbours.
    for (int y = -radius; y < h + radius; ++y) {
        // Add the row entering the box, take away the one leaving it.
        const int in = y + radius;
        const int outRow = y - radius - 1;
        if (in >= 0 && in < h) {
            const QRgb* p = row(in);
            for (int x = 0; x < w; ++x) {
                sum[x * 4] += qAlpha(p[x]);
                sum[x * 4 + 1] += qRed(p[x]);
                sum[x * 4 + 2] += qGreen(p[x]);
                sum[x * 4 + 3] += qBlue(p[x]);
            }
        }
        if (outRow >= 0 && outRow < h) {
            const QRgb* p = row(outRow);
            for (int x = 0; x < w; ++x) {
                sum[x * 4] -= qAlpha(p[x]);
                sum[x * 4 + 1] -= qRed(p[x]);
                sum[x * 4 + 2] -= qGreen(p[x]);
                sum[x * 4 + 3] -= qBlue(p[x]);
            }
        }
        if (y >= 0 && y < h) {
            QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                o[x] = qRgba(sum[x * 4 + 1] / span, sum[x * 4 + 2] / span, sum[x * 4 + 3] / span,
                             sum[x * 4] / span);
        }
    }
    return out;
}

} // namespace

CgTickerMotion::CgTickerMotion(const CgItemData& item, qint64 start)
{
    const QString type = item.attribute(kTickerElement, CgItemKeys::kTypeAttribute);
    // "roll", anything starting with "ticker-vert", and everything else, which crawls.
    m_type = type == u"roll"                                  ? Type::Roll
             : type.startsWith(QStringLiteral("ticker-vert")) ? Type::Vertical
                                                              : Type::Crawl;
    // The box holds at least one whole line of text: a lower one would cut the letters.
    m_box = drawnSize(item);
    m_font = fontOf(item);
    const int pixelSize = m_font.pixelSize();
    m_color = CgColor::parse(item.attribute(kDefaultTextElement, CgItemKeys::kColorAttribute));
    if (!m_color.isValid())
        m_color = Qt::white;
    // A font without size gets a transparent colour, which makes drawSegment return no picture.
    if (pixelSize <= 0)
        m_color = Qt::transparent;
    m_background =
        CgColor::parse(item.attribute(CgItemKeys::kPropsElement, CgItemKeys::kBgColorAttribute));
    m_uppercase = CgItemKeys::isYes(item.attribute(kDefaultTextElement, "uppercase"));

    const QFontMetricsF metrics(m_font);
    const double fontHeight = metrics.height();
    // Hundreds of pixels per second; the sign gives the direction.
    m_speed =
        std::clamp(doubleValue(item.attribute(kTickerElement, "speed"), -1.0), -1000.0, 1000.0) *
        100.0;
    const double distance =
        std::clamp(doubleValue(item.attribute(kTickerElement, "distance"), 1.0), 0.0, 100.0);
    // The gap is in font heights (the default 1 is one line height), and it applies to the crawl
    // only; a roll's segments touch.
    m_gap = m_type == Type::Crawl ? distance * fontHeight : 0.0;
    const QString gapless = item.attribute(kTickerElement, "gapless-crawl");
    // An empty attribute counts as gapless.
    m_gapless = gapless.isEmpty() || CgItemKeys::isYes(gapless);
    m_startDelayMs = seconds(item.attribute(kTickerElement, CgItemKeys::kStartTimeAttribute), 0.5);
    m_introMs = seconds(item.attribute(kTickerElement, "intro-time"), 0.2);
    m_showMs = seconds(item.attribute(kTickerElement, "show-time"), 2.0);
    m_exitMs = seconds(item.attribute(kTickerElement, "exit-time"), 0.2);

    const QString content = QStringLiteral("ticker::content::content-item");
    m_path = resolvedPath(item.attribute(content, CgItemKeys::kPathAttribute));
    m_trackFile = CgItemKeys::isYes(item.attribute(content, "track-file"));
    m_colors.title = CgColor::parse(item.attribute(
        QStringLiteral("ticker::rss::rss-item::block::title"), CgItemKeys::kColorAttribute));
    m_colors.description = CgColor::parse(item.attribute(
        QStringLiteral("ticker::rss::rss-item::block::description"), CgItemKeys::kColorAttribute));

    // The stamp is taken before the read, so a rewrite between the two leaves a stamp that differs
    // later and is read again, never missed.
    m_stamp = CgTickerContent::stamp(m_path);
    m_segments = CgTickerContent::read(m_path, m_colors);
    // The first look at the file comes kFileCheckMs after start.
    m_lastCheck = start;
    m_origin = start;
    resetTrack();
}

QFont CgTickerMotion::fontOf(const CgItemData& item)
{
    const double scale =
        std::clamp(doubleValue(item.attribute(kDefaultTextElement, "size"), 1.0), 0.01, 100.0);
    const int fontSize = CgItemRenderer::intValue(
        item.attribute(kDefaultTextElement, CgItemKeys::kFontSizeAttribute));
    // For example, a font size of 40 at scale 1.5 gives 60 pixels. The result is clamped to
    // 0..4096.
    const int pixelSize = std::clamp(int(std::lround(fontSize * scale)), 0, 4096);
    QFont font = CgItemRenderer::fontFor(
        item.attribute(kDefaultTextElement, CgItemKeys::kFontAttribute), pixelSize);
    if (CgItemKeys::isYes(item.attribute(kDefaultTextElement, "bold")))
        font.setBold(true);
    if (CgItemKeys::isYes(item.attribute(kDefaultTextElement, "italic")))
        font.setItalic(true);
    return font;
}

int CgTickerMotion::lineHeight(const CgItemData& item)
{
    const QFont font = fontOf(item);
    if (font.pixelSize() <= 0)
        return 0;
    return int(std::ceil(QFontMetricsF(font).height()));
}

QSize CgTickerMotion::drawnSize(const CgItemData& item)
{
    QSize box = CgItemRenderer::givenSize(item);
    const bool roll = item.attribute(kTickerElement, CgItemKeys::kTypeAttribute) == u"roll";
    const int line = lineHeight(item);
    // A roll without a height gets its line count, clamped to 1..100, times the font height: 3
    // lines of 22.4 pixels gives ceil(67.2) = 68.
    if (box.height() <= 0 && roll) {
        const int lines =
            std::clamp(CgItemRenderer::intValue(item.attribute(kTickerElement, "lines")), 1, 100);
        box.setHeight(int(std::ceil(lines * QFontMetricsF(fontOf(item)).height())));
    }
    box.setHeight(std::max(box.height(), line));
    return box;
}

void CgTickerMotion::restart(qint64 t)
{
    std::lock_guard lock(m_mutex);
    // A restart shows the newest content rather than waiting for the old to run out.
    takePending();
    m_origin = t;
    resetTrack();
}

bool CgTickerMotion::takePending()
{
    if (!m_pending)
        return false;
    m_segments = std::move(*m_pending);
    m_pending.reset();
    return true;
}

void CgTickerMotion::resetTrack()
{
    m_placed.clear();
    m_nextStart = 0;
    m_nextSegment = 0;
    m_currentSegment = 0;
    // The vertical ticker waits out the start delay from the new origin. m_enterNow is left as it
    // is.
    m_cycleStart = m_origin + m_startDelayMs;
    m_drawnSegment = -1;
    m_currentImage = QImage();
}

void CgTickerMotion::checkFile(qint64 t)
{
    // A clock that went back (t before the last check) forces a look as well.
    if (!m_trackFile || (t >= m_lastCheck && t - m_lastCheck < kFileCheckMs))
        return;
    m_lastCheck = t;
    const CgTickerContent::Stamp now = CgTickerContent::stamp(m_path);
    if (now == m_stamp)
        return;
    m_stamp = now;
    QList<CgTickerSegment> segments = CgTickerContent::read(m_path, m_colors);
    if (m_segments.isEmpty()) {
        // Nothing is running (a placeholder, or no file yet): the new content starts at once.
        m_segments = std::move(segments);
        m_pending.reset();
        m_nextSegment = 0;
        m_enterNow = true;
        m_currentSegment = 0;
        m_drawnSegment = -1;
        // std::max keeps a vertical cycle from starting in the past, where drawVertical would skip
        // periods at once.
        m_cycleStart = std::max(m_cycleStart, t);
    } else {
        m_pending = std::move(segments);
    }
}

QImage CgTickerMotion::drawSegment(const CgTickerSegment& segment) const
{
    const QFontMetricsF metrics(m_font);
    QStringList texts;
    double width = 0;
    const QString separator = QStringLiteral("  ");
    for (qsizetype i = 0; i < segment.size(); ++i) {
        QString text = segment.at(i).text;
        if (m_uppercase)
            text = text.toUpper();
        if (i > 0)
            text.prepend(separator);
        width += metrics.horizontalAdvance(text);
        texts.append(text);
    }
    const QSize size(std::clamp(int(std::ceil(width)), 0, kMaxSegmentWidth),
                     int(std::ceil(metrics.height())));
    if (size.isEmpty() || m_color.alpha() == 0)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    double x = 0;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QColor color = segment.at(i).color.isValid() ? segment.at(i).color : m_color;
        painter.setPen(color);
        painter.drawText(QPointF(x, metrics.ascent()), texts.at(i));
        x += metrics.horizontalAdvance(texts.at(i));
    }
    return image;
}

void CgTickerMotion::fillTrack(double travelled)
{
    const double length = m_type == Type::Crawl ? m_box.width() : m_box.height();
    if (m_enterNow) {
        // New content starts entering at the box's edge now, not where an empty track would have
        // placed it.
        m_nextStart = std::max(m_nextStart, travelled);
        m_enterNow = false;
    }
    // After a long pause of the frames, segments that would have passed unseen are skipped.
    const double stale = travelled - length - kMaxSegmentWidth - m_gap;
    if (m_nextStart < stale)
        m_nextStart = travelled - length;
    for (int placements = 0; placements < kMaxPlacementsPerFrame; ++placements) {
        if (m_nextStart > travelled)
            break;
        // The segment before has run out: rewritten content takes over from here.
        if (takePending())
            m_nextSegment = 0;
        if (m_segments.isEmpty()) {
            m_nextStart = travelled; // content that comes later enters at once
            break;
        }
        if (m_nextSegment >= m_segments.size())
            m_nextSegment = 0;
        QImage image = drawSegment(m_segments.at(m_nextSegment));
        const double extent = m_type == Type::Crawl ? image.width() : image.height();
        m_placed.push_back({std::move(image), m_nextStart});
        // At least one pixel per placement, so a segment with no picture and no gap still moves
        // m_nextStart on and the loop ends.
        m_nextStart += std::max(1.0, extent + m_gap);
        if (++m_nextSegment >= m_segments.size()) {
            m_nextSegment = 0;
            if (!m_gapless)
                m_nextStart += std::max(0.0, length - m_gap);
        }
    }
    // Segments that have left the box go.
    while (!m_placed.empty()) {
        const Placed& first = m_placed.front();
        const double extent = m_type == Type::Crawl ? first.image.width() : first.image.height();
        // A segment placed at start s has fully left once it has run past length + extent. The
        // queue is ordered by start, so the removal stops at the first one still visible.
        if (travelled - first.start <= length + extent)
            break;
        m_placed.pop_front();
    }
}

void CgTickerMotion::drawTrack(QPainter& painter, double travelled)
{
    // A positive speed enters from the left or top edge; otherwise from the right or bottom.
    // travelled is always a positive distance.
    const bool backwards = m_speed > 0; // left to right, or down
    for (const Placed& placed : m_placed) {
        if (placed.image.isNull())
            continue;
        const double run = travelled - placed.start;
        if (m_type == Type::Crawl) {
            const double x = backwards ? run - placed.image.width() : m_box.width() - run;
            const int y = (m_box.height() - placed.image.height()) / 2;
            painter.drawImage(QPoint(int(std::lround(x)), y), placed.image);
        } else {
            const double y = backwards ? run - placed.image.height() : m_box.height() - run;
            painter.drawImage(QPoint(0, int(std::lround(y))), placed.image);
        }
    }
}

void CgTickerMotion::drawVertical(QPainter& painter, qint64 t)
{
    // Pending content alone is enough to go on, since it is taken at the next period boundary.
    if (t < m_cycleStart || (m_segments.isEmpty() && !m_pending))
        return;
    // At least 1 ms, so a ticker with all three times 0 does not divide by zero.
    const qint64 period = std::max<qint64>(1, m_introMs + m_showMs + m_exitMs);
    if (t >= m_cycleStart + period) {
        // The segment shown has left: the next one, from new content when there is any.
        m_cycleStart += period;
        ++m_currentSegment;
        if (takePending()) {
            m_currentSegment = 0;
            m_drawnSegment = -1;
        }
        if (t >= m_cycleStart + period && !m_segments.isEmpty()) {
            // After frames stall, whole periods are skipped. With a period of 2400 ms and 7500 ms
            // elapsed, three are skipped, the cycle start moves on by 7200 ms and the segment
            // index moves on by 3.
            const qint64 skipped = (t - m_cycleStart) / period;
            m_cycleStart += skipped * period;
            m_currentSegment += skipped;
        }
    }
    if (m_segments.isEmpty())
        return;
    // The index may have run past the end or onto shorter pending content; the modulo brings it
    // back inside.
    m_currentSegment %= m_segments.size();
    // The picture is redrawn only when the index changes; m_drawnSegment = -1 forces a redraw.
    if (m_drawnSegment != m_currentSegment) {
        QImage image = drawSegment(m_segments.at(m_currentSegment));
        // Too wide a segment is made to fit the box.
        if (!image.isNull() && image.width() > m_box.width() && m_box.width() > 0)
            image = image.scaled(m_box.width(), image.height(), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
        m_currentImage = image;
        m_drawnSegment = m_currentSegment;
    }
    if (m_currentImage.isNull())
        return;
    const int h = m_currentImage.height();
    const double centre = (m_box.height() - h) / 2.0;
    const qint64 p = t - m_cycleStart;
    // The strongest blur is a quarter of the picture's height, and at least 1.
    const int maxBlur = std::max(1, h / 4);
    double y = centre;
    int blur = 0;
    // This branch is taken only when m_introMs > 0, so the division is safe. With a 100-pixel box,
    // h 40 (centre 30), intro 200 ms and p 50, f is 0.25, y = 100 - 70 * 0.25 = 82.5 and is drawn
    // at 83, and a blur of 10 falls to 8.
    if (p < m_introMs) {
        const double f = double(p) / double(m_introMs);
        y = m_box.height() + (centre - m_box.height()) * f;
        blur = int(std::lround(maxBlur * (1.0 - f)));
    } else if (p >= m_introMs + m_showMs) {
        // The exit moves from the centre to fully above the box (-h), and its blur grows as it
        // goes.
        const double f = m_exitMs > 0 ? double(p - m_introMs - m_showMs) / double(m_exitMs) : 1.0;
        y = centre + (-h - centre) * f;
        blur = int(std::lround(maxBlur * f));
    }
    painter.drawImage(QPoint(0, int(std::lround(y))), blurredVertically(m_currentImage, blur));
}

std::shared_ptr<const CgLayer> CgTickerMotion::frameLayer(qint64 t, bool* endOfClip)
{
    Q_UNUSED(endOfClip);
    auto layer = std::make_shared<CgLayer>();
    layer->size = m_box;
    // A mistaken size must not make every frame allocate a huge picture.
    if (m_box.isEmpty() || !CgItemRenderer::withinLimits(m_box))
        return layer;
    std::lock_guard lock(m_mutex);
    checkFile(t);
    QImage image(m_box, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return layer;
    image.fill(m_background.isValid() ? m_background : QColor(Qt::transparent));
    QPainter painter(&image);
    if (m_type == Type::Vertical) {
        drawVertical(painter, t);
    } else {
        const double travelled =
            std::abs(m_speed) * double(std::max<qint64>(0, t - m_origin)) / 1000.0;
        fillTrack(travelled);
        drawTrack(painter, travelled);
    }
    // Painting has to end before the picture is moved into the layer.
    painter.end();
    layer->image = std::move(image);
    return layer;
}
