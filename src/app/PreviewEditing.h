#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>

class CharGenMirror;
class TGDICGRenderer;
class TItemGC;

// Editing the items on the preview, without widgets: the panel-to-video mapping, the hit test of
// an item's parts, selecting at a point, dragging an item or one of its edges, nudging with the
// keys, growing and shrinking about the centre, the double-click timing and the editing state
// the window's mouse and key handlers share. Positions and sizes are pixels of the video frame,
// panel points pixels of the preview panel's client area. Every change is written into the store's
// item and sent to the generator through the mirror (both not owned, set before use and
// outliving this object). UI thread only.
class PreviewEditing
{
public:
    // The part of an item a selecting click hit (stored by ordinal: the order is fixed).
    enum TSelectionType
    {
        stInside,
        stTop,
        stBottom,
        stLeft,
        stRight,
        stNone
    };

    // The grab offsets before the first move of a drag.
    static constexpr int kNotTaken = -99999;
    // The preview's cursors by Windows cursor id.
    static constexpr int kCursorArrow = 32512;
    static constexpr int kCursorWestEast = 32644;
    static constexpr int kCursorNorthSouth = 32645;
    static constexpr int kCursorMove = 32646;
    // Two left releases closer than this (half a second, in days) make a double click.
    static constexpr double kDoubleClickDays = 5.787037037037037E-6;
    // The step of Ctrl with an arrow key, in pixels.
    static constexpr int kCtrlStep = 5;

    // Makes the item named sName the selection ("" selects nothing) and frames it; the window's
    // own SelectItemByName, which also keeps the item list in step.
    using SelectByName = std::function<void(const QString& sName)>;
    // The current local date-time in days (Clock::now unless a test gives its own).
    using NowFunction = std::function<double()>;

    PreviewEditing(TGDICGRenderer* pStore, CharGenMirror* pMirror, SelectByName selectByName);

    // ---- Arithmetic ----
    // A panel point in video pixels: each coordinate times the video extent over the panel
    // extent (the product as a 32-bit integer, the quotient in double precision), rounded with
    // halves to even; (0, 0) while the video size is 0, and for an empty panel.
    static QPoint panelToVideo(QPoint panelPoint, QSize panelSize, QSize videoSize);
    // Whether (x, y) lies in the part of the item at (PosX, PosY) of Width x Height whose edge
    // bands are g wide. The corner squares of side g belong to no part; stNone never hits.
    static bool HitTestItem(int x, int y, int PosX, int PosY, int Width, int Height, int g,
                            TSelectionType part);
    // The first part of the item hit, in the order inside, top, bottom, left, right; stNone.
    static TSelectionType partAt(int x, int y, const TItemGC& item, int g);
    // The preview's cursor id for a part: move inside, north-south on the top and bottom edges,
    // west-east on the left and right edges, the arrow elsewhere.
    static int cursorIdOf(TSelectionType part);

    // ---- Commands ----
    // Tests the items from the top of the stacking order down: the first hit sets the current
    // part and, inside an item, selects it; nothing hit selects nothing. g: the band width.
    void SelectAtPoint(int x, int y, int g);
    // The cursor id for the point over the selected item; -1 when no item is selected.
    int cursorIdAt(int x, int y, int g) const;
    // One move of a drag with the button held: the grab is taken at the first move, then the
    // current part follows the pointer (an edge only while the extent stays at least 2 pixels,
    // the opposite edge staying put). Sends the geometry and moves the frame.
    void DragSelectedItem(int x, int y);
    // The button went up: no grab any more.
    void releaseGrab();
    // After a drag of an edge of a text (static, special or ticker), the store is asked to fit
    // the font to the new extent. Returns whether it asked.
    bool RequestFontFit(int iIndex);
    // The arrow-key nudge of the selected item (dx, dy each -1, 0 or 1): with bShift the size
    // changes (each extent at least 1), else with bCtrl the position by kCtrlStep, else by 1.
    // Sends the geometry and moves the frame. False when no item is selected.
    bool nudgeSelected(int dx, int dy, bool bShift, bool bCtrl);
    // One wheel step on the item at iIndex: s pixels out on every side (s < 0: in). Refused when
    // the index is invalid, the width would fall below 1 or the height below 0. True when done.
    bool GrowShrinkItem(int iIndex, int s);
    // A left release now would be a double click: the last one was less than half a second ago.
    bool isDoubleClick() const;
    // The last left release is now (after the double click, if any, was handled).
    void resetLastClick();

    void setNowFunction(NowFunction now) { m_now = std::move(now); }

    // ---- Editing state ----
    TSelectionType m_oCurrenteSelection = stNone;
    int m_iDownDeltaPosX = kNotTaken;
    int m_iDownDeltaPosY = kNotTaken;
    int m_iDownOldPosX = 0;
    int m_iDownOldPosY = 0;
    int m_iDownOldWidth = 0;
    int m_iDownOldHeight = 0;
    bool m_bResizeMove = false;
    bool m_bPreviewMouseDown = false;
    double m_dLastClick = 0.0;
    bool m_bClikText = false;
    bool m_bResizingOverlay = false;
    int m_iPopupX = 0;
    int m_iPopupY = 0;

private:
    // Sends the item's geometry to the generator and moves the frame over it.
    void showChange(int iIndex);

    TGDICGRenderer* m_pStore;
    CharGenMirror* m_pMirror;
    SelectByName m_selectByName;
    NowFunction m_now;
};
