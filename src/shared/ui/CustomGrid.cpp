/*
 * Implements a grid widget that holds no data of its own. Per-column widths and per-row heights
 * define cell rectangles laid out from the top-left with no gap. Mouse and key handlers turn input
 * into moves of the current cell through moveColRow, which asks the virtual SelectCell before
 * moving. paintEvent sets Canvas() for one pass in which Paint hands each non-empty cell to
 * DrawCell with a clip and its draw state. Click fires after keyboard moves and on the release
 * that follows a press on a cell; a double click cancels that pending Click and calls DblClick.
 */
#include "shared/ui/CustomGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kDefaultColWidth = 64;
constexpr int kDefaultRowHeight = 24;
constexpr int kDefaultCount = 5;
} // namespace

CustomGrid::CustomGrid(QWidget* pParent) : QWidget(pParent)
{
    // Starts as a 5 by 5 grid of 64 by 24 pixel cells. With one fixed row and one fixed column and
    // the current cell at (1,1), the first movable cell is current.
    m_colWidths.fill(kDefaultColWidth, kDefaultCount);
    m_rowHeights.fill(kDefaultRowHeight, kDefaultCount);
    setFocusPolicy(Qt::StrongFocus);
}

void CustomGrid::setColCount(int iCount)
{
    // Growing keeps the existing widths and gives new columns the default width; a negative count
    // clears all columns. The current cell is not adjusted here.
    m_colWidths.resize(qMax(0, iCount), kDefaultColWidth);
    update();
}

void CustomGrid::setRowCount(int iCount)
{
    m_rowHeights.resize(qMax(0, iCount), kDefaultRowHeight);
    update();
}

void CustomGrid::setFixedCols(int iCount)
{
    m_iFixedCols = qMax(0, iCount);
    update();
}

void CustomGrid::setFixedRows(int iCount)
{
    m_iFixedRows = qMax(0, iCount);
    update();
}

void CustomGrid::setColWidth(int iCol, int iWidth)
{
    // An out-of-range column is ignored, though a repaint is still queued.
    if (iCol >= 0 && iCol < m_colWidths.size())
        m_colWidths[iCol] = iWidth;
    update();
}

void CustomGrid::setRowHeight(int iRow, int iHeight)
{
    if (iRow >= 0 && iRow < m_rowHeights.size())
        m_rowHeights[iRow] = iHeight;
    update();
}

void CustomGrid::setFixedColor(const QColor& color)
{
    m_fixedColor = color;
    update();
}

QColor CustomGrid::color() const
{
    // Without a parent, the grid uses its own palette.
    const QWidget* pSource = parentWidget() ? parentWidget() : this;
    return pSource->palette().color(QPalette::Window);
}

void CustomGrid::setDrawFocusSelected(bool bOn)
{
    m_bDrawFocusSelected = bOn;
    update();
}

bool CustomGrid::moveColRow(int iCol, int iRow)
{
    // Fixed cells and cells outside the grid are refused before SelectCell is asked, so SelectCell
    // only ever sees movable cells.
    if (iCol < m_iFixedCols || iRow < m_iFixedRows || iCol >= colCount() || iRow >= rowCount())
        return false;
    if (!SelectCell(iCol, iRow))
        return false;
    // Both the old and the new cell are repainted so the highlight moves. Reselecting the current
    // cell repaints nothing.
    if (iCol != m_iCol || iRow != m_iRow) {
        invalidateCell(m_iCol, m_iRow);
        m_iCol = iCol;
        m_iRow = iRow;
        invalidateCell(m_iCol, m_iRow);
    }
    return true;
}

void CustomGrid::focusCell(int iCol, int iRow)
{
    // Click runs even when the move is refused or the cell lies outside, so it then sees the
    // unchanged current cell.
    moveColRow(iCol, iRow);
    Click();
}

QRect CustomGrid::cellRect(int iCol, int iRow) const
{
    if (iCol < 0 || iRow < 0 || iCol >= colCount() || iRow >= rowCount())
        return QRect();
    int x = 0, y = 0;
    // Each preceding column adds its width plus the grid line. With the default 64-pixel widths,
    // cell (2,0) starts at x = 128.
    for (int c = 0; c < iCol; ++c)
        x += m_colWidths[c] + gridLineWidth();
    for (int r = 0; r < iRow; ++r)
        y += m_rowHeights[r] + gridLineWidth();
    return QRect(x, y, m_colWidths[iCol], m_rowHeights[iRow]);
}

bool CustomGrid::mouseToCell(const QPoint& point, int& iCol, int& iRow) const
{
    iCol = iRow = -1;
    int x = 0;
    // Columns and rows are scanned separately. A point to the right of the last column leaves iCol
    // at -1 and the result false, even when the row matched.
    for (int c = 0; c < colCount(); ++c) {
        if (point.x() >= x && point.x() < x + m_colWidths[c]) {
            iCol = c;
            break;
        }
        x += m_colWidths[c] + gridLineWidth();
    }
    int y = 0;
    for (int r = 0; r < rowCount(); ++r) {
        if (point.y() >= y && point.y() < y + m_rowHeights[r]) {
            iRow = r;
            break;
        }
        y += m_rowHeights[r] + gridLineWidth();
    }
    return iCol >= 0 && iRow >= 0;
}

void CustomGrid::invalidateCell(int iCol, int iRow)
{
    const QRect r = cellRect(iCol, iRow);
    if (r.isValid())
        update(r);
}

bool CustomGrid::SelectCell(int, int)
{
    return true;
}

void CustomGrid::DrawCell(int, int, const QRect&, TGridDrawState) {}

void CustomGrid::Paint()
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < colCount(); ++c) {
            const QRect rect = cellRect(c, r);
            if (rect.isEmpty())
                continue;
            TGridDrawState state;
            if (c < m_iFixedCols || r < m_iFixedRows)
                state |= gdFixed;
            // With focus, the current cell is drawn focused, and also selected only when
            // drawFocusSelected is on. Without focus, it is drawn selected.
            if (c == m_iCol && r == m_iRow) {
                if (hasFocus())
                    state |= gdFocused;
                if (m_bDrawFocusSelected || !hasFocus())
                    state |= gdSelected;
            }
            // The clip keeps DrawCell inside its own cell. Save and restore stop one cell's
            // painter changes from reaching the next cell.
            m_pCanvas->save();
            m_pCanvas->setClipRect(rect);
            DrawCell(c, r, rect, state);
            m_pCanvas->restore();
        }
    }
}

void CustomGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color());
    // Canvas() points at this stack painter only while Paint runs, and is null again afterwards.
    m_pCanvas = &painter;
    Paint();
    m_pCanvas = nullptr;
}

void CustomGrid::KeyDown(int& Key, Qt::KeyboardModifiers)
{
    int iCol = m_iCol, iRow = m_iRow;
    switch (Key) {
    case Qt::Key_Up:
        --iRow;
        break;
    case Qt::Key_Down:
        ++iRow;
        break;
    case Qt::Key_Left:
        --iCol;
        break;
    case Qt::Key_Right:
        ++iCol;
        break;
    // Home and End move within the row to the first movable column and the last column. PageUp and
    // PageDown jump within the column to the first movable row and the last row.
    case Qt::Key_Home:
        iCol = m_iFixedCols;
        break;
    case Qt::Key_End:
        iCol = colCount() - 1;
        break;
    case Qt::Key_PageUp:
        iRow = m_iFixedRows;
        break;
    case Qt::Key_PageDown:
        iRow = rowCount() - 1;
        break;
    // Other keys leave the current cell alone and fire no Click.
    default:
        return;
    }
    // Click fires only when the move succeeded, so an arrow key refused at an edge stays silent.
    if (moveColRow(iCol, iRow))
        Click();
}

void CustomGrid::keyPressEvent(QKeyEvent* pEvent)
{
    int iKey = pEvent->key();
    KeyDown(iKey, pEvent->modifiers());
    // OnKeyPress gets the first character of the typed text, so keys without text, such as arrows,
    // reach only KeyDown.
    if (!pEvent->text().isEmpty() && OnKeyPress) {
        QChar key = pEvent->text().at(0);
        OnKeyPress(this, key);
    }
    // Every key is accepted, so none propagates to the parent widget.
    pEvent->accept();
}

void CustomGrid::mousePressEvent(QMouseEvent* pEvent)
{
    // Any button takes focus and cancels a pending click. Only a left press on a movable cell
    // moves the current cell and arms the Click for the release.
    setFocus(Qt::MouseFocusReason);
    m_bClickOnRelease = false;
    if (pEvent->button() != Qt::LeftButton)
        return;
    int iCol, iRow;
    if (mouseToCell(pEvent->position().toPoint(), iCol, iRow) && iCol >= m_iFixedCols &&
        iRow >= m_iFixedRows) {
        moveColRow(iCol, iRow);
        m_bClickOnRelease = true;
    }
}

void CustomGrid::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)
{
    if (m_bClickOnRelease) {
        m_bClickOnRelease = false;
        Click();
    }
}

void CustomGrid::mouseReleaseEvent(QMouseEvent* pEvent)
{
    MouseUp(pEvent->button(), pEvent->modifiers(), pEvent->position().toPoint());
}

void CustomGrid::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // Clearing the flag keeps the second release of a double click from firing Click after
    // DblClick.
    m_bClickOnRelease = false;
    if (pEvent->button() == Qt::LeftButton)
        DblClick();
}
