// The painting of one day cell of the calendar's grid: its colours, number, frames and the note
// of a special day.

#include "shared/ui/QtCalendarXE7.h"

#include <QPainter>

using CalendarColors::toQColor;

namespace {

// The index of the entry equal to sText, ignoring case; -1 when none is.
int indexIgnoringCase(const QStringList& list, const QString& sText)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].compare(sText, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The colours of one cell: its background, outer and inner frames and text.
struct CellColors
{
    TColor back;
    TColor frame;
    TColor inner;
    TColor text;
};

CellColors cellColors(const TQtCalendarColors& c, TTypeOfCell eType, bool bFixed, bool bToday,
                      bool bSelected, bool bSpecial)
{
    CellColors colors{c.BackColor(), c.BackColor(), c.BackColor(), c.TextColor()};
    if (eType == dtTrailingday)
        colors.text = c.TrailingTextColor();
    if (bFixed) {
        colors.back = colors.frame = colors.inner = c.TitleBackColor();
        colors.text = c.TitleTextColor();
    }
    if (bToday) {
        colors.back = c.TodaysColor();
        colors.text = c.TodaysTextColor();
        colors.inner = c.TodaysBorderColor();
    }
    if (bSelected) {
        colors.back = c.SelectedColor();
        colors.text = c.SelectedTextColor();
        colors.inner = c.SelectedBorderColor();
    }
    if (bSpecial)
        colors.inner = c.TitleBackColor();
    return colors;
}

// A one-pixel frame along the inside of the cell's rectangle; nothing when it holds no pixel.
void drawCellFrame(QPainter* pCanvas, const QRect& r, const QColor& color)
{
    if (r.width() < 1 || r.height() < 1)
        return;
    pCanvas->setPen(QPen(color, 0));
    pCanvas->setBrush(Qt::NoBrush);
    pCanvas->drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
}

void drawFocusFrame(QPainter* pCanvas, const QRect& r, const QColor& color)
{
    pCanvas->setPen(QPen(color, 0, Qt::DotLine));
    pCanvas->setBrush(Qt::NoBrush);
    pCanvas->drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
}

// The note of a special day, one line at the cell's bottom left.
void drawNote(QPainter* pCanvas, const QRect& r, const QFont& font, const QColor& color,
              const QString& sNote)
{
    const QFontMetrics noteMetrics(font);
    const int h = noteMetrics.height(); // the line height of "a" in that font
    pCanvas->setFont(font);
    pCanvas->setPen(color);
    const int y = r.y() + r.height() - 2 - h;
    pCanvas->drawText(QPoint(r.x() + 2, y + noteMetrics.ascent()), sNote);
}

} // namespace

void TQtCalendar::GridDrawCalendarCell(QObject*, const QString& AText, int Col, int Row, QRect Rect,
                                       TGridDrawState State, TTypeOfCell AType)
{
    QPainter* pCanvas = FGrid->Canvas();
    if (!pCanvas)
        return;
    const TQtCalendarColors& c = *FCalendarColors;
    const TCalendarOptions options = Options();
    const int s = indexIgnoringCase(FSpecialDay, AText);
    const bool bSpecial = s >= 0 && AType == dtDay;
    const bool bFixed = State.testFlag(gdFixed);
    const bool bToday = FGrid->IsToday(Col, Row);
    const CellColors colors =
        cellColors(c, AType, bFixed, bToday, State.testFlag(gdSelected), bSpecial);

    // The background and the number at the top right (r: the cell, right and bottom exclusive
    // as x() + width() and y() + height()).
    QRect r = Rect;
    pCanvas->setFont(FGrid->font());
    const QFontMetrics metrics(FGrid->font());
    const int iTextWidth = metrics.horizontalAdvance(AText);
    pCanvas->fillRect(r, toQColor(colors.back));
    pCanvas->setPen(toQColor(colors.text));
    pCanvas->drawText(QPoint(r.x() + r.width() - iTextWidth - 3, r.y() + 3 + metrics.ascent()),
                      AText);

    // The frames: outer, focus, inner, then the one around the number.
    if (options.contains(coShowHorzLines))
        r.setTop(r.top() + 1);
    TColor lastFrame = colors.frame;
    if (!bFixed)
        drawCellFrame(pCanvas, r, toQColor(colors.frame));
    if (State.testFlag(gdFocused) && options.contains(coShowFocusRect))
        drawFocusFrame(pCanvas, r, toQColor(colors.text));
    if (options.contains(coShowCellFrames)) {
        r.adjust(1, 1, -1, -1);
        drawCellFrame(pCanvas, r, toQColor(colors.inner));
        lastFrame = colors.inner;
    }
    if (!bFixed) {
        TColor numberFrame = lastFrame;
        if (bToday)
            numberFrame = bSpecial ? c.TitleBackColor() : c.TodaysBorderColor();
        drawCellFrame(
            pCanvas,
            QRect(r.x() + r.width() - iTextWidth - 4, r.y(), iTextWidth + 4, metrics.height() + 3),
            toQColor(numberFrame));
    }
    if (bSpecial && s < FSpecialList.size())
        drawNote(pCanvas, r, FSpecialDayFont, m_specialDayFontColor, FSpecialList[s]);
}
