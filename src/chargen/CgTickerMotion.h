#pragma once

#include "chargen/CgMotion.h"
#include "chargen/CgTickerContent.h"

#include <QFont>
#include <QImage>
#include <deque>
#include <mutex>
#include <optional>

// A ticker: its segments run through the item's box. A crawl runs them on one line from right
// to left (or left to right for a positive speed), a roll moves them up (or down) line by line,
// and the vertical ticker shows one at a time, coming in from the bottom and leaving to the top
// with a vertical blur. The position follows the elapsed time, never the frame count, so the
// motion is smooth at any frame rate. The content file is watched when the item asks for it; new
// content is taken when the segment being shown has run out, so nothing jumps.
class CgTickerMotion : public CgMotion
{
public:
    CgTickerMotion(const CgItemData& item, qint64 start);

    void restart(qint64 t) override;
    std::shared_ptr<const CgLayer> frameLayer(qint64 t, bool* endOfClip) override;

    // The ticker's font: its default text's font, size (times its scale), bold and italic.
    static QFont fontOf(const CgItemData& item);
    // The height one line of its text needs, in pixels (0 for a text without size).
    static int lineHeight(const CgItemData& item);
    // The box it draws: its given box (a roll without a height: its lines' height), never lower
    // than one line of its text.
    static QSize drawnSize(const CgItemData& item);

    // How often the content file is looked at, in milliseconds of the engine's clock.
    static constexpr qint64 kFileCheckMs = 500;

private:
    enum class Type
    {
        Crawl,
        Roll,
        Vertical
    };
    struct Placed
    {
        QImage image;
        double start; // along the track, in pixels travelled
    };

    QImage drawSegment(const CgTickerSegment& segment) const;
    void checkFile(qint64 t);
    // Puts the content read from a rewritten file in place; false when there is none.
    bool takePending();
    void resetTrack();
    void fillTrack(double travelled);
    void drawTrack(QPainter& painter, double travelled);
    void drawVertical(QPainter& painter, qint64 t);

    // Fixed after construction.
    Type m_type = Type::Crawl;
    QSize m_box;
    QFont m_font;
    QColor m_color;
    QColor m_background;
    bool m_uppercase = false;
    double m_speed = 0;        // pixels per second; negative: right to left, or up
    double m_gap = 0;          // between segments, pixels
    bool m_gapless = true;     // the next pass follows the last segment at once
    qint64 m_startDelayMs = 0; // vertical ticker, milliseconds
    qint64 m_introMs = 0;
    qint64 m_showMs = 0;
    qint64 m_exitMs = 0;
    QString m_path;
    bool m_trackFile = false;
    CgTickerContent::Colors m_colors;

    std::mutex m_mutex; // guards everything below
    QList<CgTickerSegment> m_segments;
    std::optional<QList<CgTickerSegment>> m_pending; // read from a rewritten file
    CgTickerContent::Stamp m_stamp;
    qint64 m_lastCheck = 0;
    qint64 m_origin = 0;
    // Crawl and roll.
    std::deque<Placed> m_placed;
    double m_nextStart = 0;
    bool m_enterNow = false; // content came while none ran: it enters at the box's edge now
    qsizetype m_nextSegment = 0;
    // Vertical ticker.
    qsizetype m_currentSegment = 0;
    qint64 m_cycleStart = 0;
    QImage m_currentImage;
    qsizetype m_drawnSegment = -1;
};
