#pragma once

#include <QColor>
#include <QFlags>
#include <QList>
#include <QWidget>
#include <functional>

class QPainter;

// How a grid cell is being drawn.
enum TGridDrawStateFlag
{
    gdSelected = 0x1,
    gdFocused = 0x2,
    gdFixed = 0x4
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

using TNotifyEvent = std::function<void(QObject* Sender)>;
// Key is the typed character; a handler may change it, 0 discards it.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

// A grid without its own data: fixed leading rows and columns, a current cell, column widths
// and row heights (pixels), mouse and keyboard movement of the current cell and a drawing pass
// that hands every cell to DrawCell. Subclasses refuse cells in SelectCell and react in Click,
// DblClick, KeyDown and MouseUp. The grid lines are 0 pixels wide. UI thread only.
class CustomGrid : public QWidget
{
    Q_OBJECT
public:
    explicit CustomGrid(QWidget* pParent = nullptr);

    int colCount() const { return m_colWidths.size(); }
    int rowCount() const { return m_rowHeights.size(); }
    void setColCount(int iCount);
    void setRowCount(int iCount);
    int fixedCols() const { return m_iFixedCols; }
    int fixedRows() const { return m_iFixedRows; }
    void setFixedCols(int iCount);
    void setFixedRows(int iCount);
    int colWidth(int iCol) const { return m_colWidths.value(iCol); }
    int rowHeight(int iRow) const { return m_rowHeights.value(iRow); }
    void setColWidth(int iCol, int iWidth);
    void setRowHeight(int iRow, int iHeight);
    int gridLineWidth() const { return 0; }

    // The current cell.
    int col() const { return m_iCol; }
    int row() const { return m_iRow; }
    // Moves the current cell as a user would (SelectCell decides), then runs Click.
    void focusCell(int iCol, int iRow);
    // Moves the current cell without Click; false when SelectCell refuses or it is outside.
    bool moveColRow(int iCol, int iRow);

    QRect cellRect(int iCol, int iRow) const;
    // The cell under a point; false when the point lies outside every cell.
    bool mouseToCell(const QPoint& point, int& iCol, int& iRow) const;

    // The colour of fixed cells.
    QColor fixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor& color);
    // The background colour: the parent's (its palette's window colour).
    QColor color() const;
    // Whether the current cell is drawn as selected.
    bool drawFocusSelected() const { return m_bDrawFocusSelected; }
    void setDrawFocusSelected(bool bOn);

    // The painter of the running drawing pass; null outside it.
    QPainter* Canvas() const { return m_pCanvas; }

    // Repaints one cell.
    void invalidateCell(int iCol, int iRow);

    TKeyPressEvent OnKeyPress;

protected:
    virtual bool SelectCell(int ACol, int ARow);
    virtual void DrawCell(int ACol, int ARow, const QRect& Rect, TGridDrawState State);
    // Draws every cell through DrawCell.
    virtual void Paint();
    virtual void Click() {}
    virtual void DblClick() {}
    // Key is a Qt key code; setting it to 0 keeps it from the grid's own movement.
    virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& pos);

    void paintEvent(QPaintEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    QList<int> m_colWidths;
    QList<int> m_rowHeights;
    int m_iFixedCols = 1;
    int m_iFixedRows = 1;
    int m_iCol = 1;
    int m_iRow = 1;
    QColor m_fixedColor = QColor(0xC0, 0xC0, 0xC0);
    bool m_bDrawFocusSelected = false;
    bool m_bClickOnRelease = false;
    QPainter* m_pCanvas = nullptr;
};
