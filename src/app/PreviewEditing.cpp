/*
 * Turns pointer and keyboard input on the preview into edits of the composition's items. Panel
 * coordinates are scaled to video pixels, hit-testing splits an item into its inside and four edge
 * bands of width g, and a drag either moves the item or pulls one edge. Item geometry lives in the
 * renderer store; the mirror supplies the selected index and, after each change, pushes that
 * item's geometry to the character generator and moves the selector onto it. A drag records its
 * starting offset and geometry on its first call after releaseGrab, so each drag has to end with
 * releaseGrab.
 */
#include "app/PreviewEditing.h"

#include "app/CharGenMirror.h"
#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"
#include "platform/FloatFormat.h"

#include <limits>

namespace {

// One coordinate: the product in 32 bits (as the original arithmetic), the quotient in double.
int scaled(int iPanel, int iVideo, int iPanelExtent)
{
    // A panel with no extent on this axis maps every point to 0.
    if (iPanelExtent <= 0)
        return 0;
    const qint32 iProduct = qint32(quint32(iPanel) * quint32(iVideo));
    const qint64 iRounded = FloatFormat::roundEven(double(iProduct) / double(iPanelExtent));
    if (iRounded > std::numeric_limits<int>::max() || iRounded < std::numeric_limits<int>::min())
        return 0;
    return int(iRounded);
}

constexpr PreviewEditing::TSelectionType kPartOrder[] = {
    PreviewEditing::stInside, PreviewEditing::stTop, PreviewEditing::stBottom,
    PreviewEditing::stLeft, PreviewEditing::stRight};

} // namespace

PreviewEditing::PreviewEditing(TGDICGRenderer* pStore, CharGenMirror* pMirror,
                               SelectByName selectByName)
    : m_pStore(pStore), m_pMirror(pMirror), m_selectByName(std::move(selectByName)),
      m_now(&Clock::now)
{
    m_dLastClick = m_now();
}

// Each axis is scaled on its own; e.g. a 400x225 panel showing 1920x1080 video maps (100, 50) to
// (100*1920/400, 50*1080/225) = (480, 240).
QPoint PreviewEditing::panelToVideo(QPoint panelPoint, QSize panelSize, QSize videoSize)
{
    return QPoint(scaled(panelPoint.x(), videoSize.width(), panelSize.width()),
                  scaled(panelPoint.y(), videoSize.height(), panelSize.height()));
}

bool PreviewEditing::HitTestItem(int x, int y, int PosX, int PosY, int Width, int Height, int g,
                                 TSelectionType part)
{
    // The open spans between the corner squares, and the closed edge bands.
    const bool bInnerX = PosX + g < x && x < PosX + Width - g;
    const bool bInnerY = PosY + g < y && y < PosY + Height - g;
    switch (part) {
    case stInside:
        return bInnerX && bInnerY;
    case stTop:
        return bInnerX && PosY <= y && y <= PosY + g;
    case stBottom:
        return bInnerX && PosY + Height - g <= y && y <= PosY + Height;
    case stLeft:
        return PosX <= x && x <= PosX + g && bInnerY;
    case stRight:
        return PosX + Width - g <= x && x <= PosX + Width && bInnerY;
    case stNone:
        break;
    }
    return false;
}

PreviewEditing::TSelectionType PreviewEditing::partAt(int x, int y, const TItemGC& item, int g)
{
    // The first part in kPartOrder that contains the point wins; stNone when the point is outside
    // the item or in a corner square.
    for (const TSelectionType part : kPartOrder) {
        if (HitTestItem(x, y, item.PosX(), item.PosY(), item.Width(), item.Height(), g, part))
            return part;
    }
    return stNone;
}

int PreviewEditing::cursorIdOf(TSelectionType part)
{
    switch (part) {
    case stInside:
        return kCursorMove;
    case stTop:
    case stBottom:
        return kCursorNorthSouth;
    case stLeft:
    case stRight:
        return kCursorWestEast;
    case stNone:
        break;
    }
    return kCursorArrow;
}

void PreviewEditing::SelectAtPoint(int x, int y, int g)
{
    // Walks the queue from the last item to the first, so where items overlap, the one with the
    // highest index takes the click.
    for (int i = m_pStore->GetCount() - 1; i >= 0; --i) {
        const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(i);
        const TSelectionType part = partAt(x, y, *pItem, g);
        if (part == stNone)
            continue;
        // An edge band keeps the selection: a later drag works that edge of the item already
        // selected.
        if (part == stInside)
            m_selectByName(pItem->Name());
        m_oCurrenteSelection = part;
        return;
    }
    // A click on no item clears both the part and the selection (an empty name).
    m_oCurrenteSelection = stNone;
    m_selectByName(QString());
}

int PreviewEditing::cursorIdAt(int x, int y, int g) const
{
    const int iIndex = m_pMirror->GetSelectedItemIndex();
    // -1 means no item is selected; a point off the selected item gives the arrow cursor.
    if (iIndex < 0)
        return -1;
    return cursorIdOf(partAt(x, y, *m_pStore->GetItemFormQueue(iIndex), g));
}

void PreviewEditing::DragSelectedItem(int x, int y)
{
    const int iIndex = m_pMirror->GetSelectedItemIndex();
    if (iIndex < 0)
        return;
    const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
    // Only the first call after releaseGrab records the pointer's offset and the original
    // geometry; later calls of the same drag measure against these values.
    if (m_iDownDeltaPosX == kNotTaken || m_iDownDeltaPosY == kNotTaken) {
        m_iDownDeltaPosX = pItem->PosX() - x;
        m_iDownDeltaPosY = pItem->PosY() - y;
        m_iDownOldPosX = pItem->PosX();
        m_iDownOldPosY = pItem->PosY();
        m_iDownOldWidth = pItem->Width();
        m_iDownOldHeight = pItem->Height();
    }
    if (m_oCurrenteSelection != stNone)
        m_bResizeMove = true;

    // An edge follows the pointer only while the extent stays at least 2 pixels.
    switch (m_oCurrenteSelection) {
    case stInside:
        pItem->SetPosX(x + m_iDownDeltaPosX);
        pItem->SetPosY(y + m_iDownDeltaPosY);
        break;
    case stTop:
        // The bottom stays fixed at the original PosY + Height. E.g. PosY 100 and Height 50 give a
        // bottom of 150: y = 120 yields Height 30 at PosY 120, while y = 149 would give 1 and is
        // ignored.
        if (m_iDownOldPosY + m_iDownOldHeight - y > 1) {
            pItem->SetHeight(m_iDownOldPosY + m_iDownOldHeight - y);
            pItem->SetPosY(y);
        }
        break;
    case stBottom:
        // The bottom and right edges measure from the item's current position, which a drag of
        // these edges leaves unchanged.
        if (y - pItem->PosY() > 1)
            pItem->SetHeight(y - pItem->PosY());
        break;
    case stLeft:
        if (m_iDownOldPosX + m_iDownOldWidth - x > 1) {
            pItem->SetPosX(x);
            pItem->SetWidth(m_iDownOldPosX + m_iDownOldWidth - x);
        }
        break;
    case stRight:
        if (x - pItem->PosX() > 1)
            pItem->SetWidth(x - pItem->PosX());
        break;
    case stNone:
        break;
    }
    // Runs on every call, even when no case changed the item.
    m_pMirror->PushItemGeometryToCG(iIndex);
    m_pMirror->ShowSelectorOnItem(iIndex);
}

void PreviewEditing::releaseGrab()
{
    // Resetting the offsets makes the next drag record its own starting geometry.
    m_bPreviewMouseDown = false;
    m_iDownDeltaPosX = kNotTaken;
    m_iDownDeltaPosY = kNotTaken;
}

bool PreviewEditing::RequestFontFit(int iIndex)
{
    // Only an edge drag of a text item asks for a fit; true goes to the store for a top or bottom
    // edge and false for a left or right edge.
    if (m_oCurrenteSelection == stInside || m_oCurrenteSelection == stNone)
        return false;
    const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
    if (!qobject_cast<TItemGCText*>(pItem.get()))
        return false;
    m_pStore->SetForceFontSizeFitWidthHeight(pItem->Name(), m_oCurrenteSelection == stTop ||
                                                                m_oCurrenteSelection == stBottom);
    return true;
}

bool PreviewEditing::nudgeSelected(int dx, int dy, bool bShift, bool bCtrl)
{
    const int iIndex = m_pMirror->GetSelectedItemIndex();
    if (iIndex < 0)
        return false;
    const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
    // Shift resizes by dx and dy (never below 1) without the Ctrl step; otherwise the item moves
    // by 1 pixel, or by kCtrlStep with Ctrl.
    if (bShift) {
        pItem->SetWidth(qMax(1, pItem->Width() + dx));
        pItem->SetHeight(qMax(1, pItem->Height() + dy));
    } else {
        const int iStep = bCtrl ? kCtrlStep : 1;
        pItem->SetPosX(pItem->PosX() + iStep * dx);
        pItem->SetPosY(pItem->PosY() + iStep * dy);
    }
    m_pMirror->ShowSelectorOnItem(iIndex);
    m_pMirror->PushItemGeometryToCG(iIndex);
    return true;
}

bool PreviewEditing::GrowShrinkItem(int iIndex, int s)
{
    if (iIndex < 0 || iIndex >= m_pStore->GetCount())
        return false;
    const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
    // The height may reach 0, the width not below 1.
    if (pItem->Width() + 2 * s < 1 || pItem->Height() + 2 * s < 0)
        return false;
    pItem->SetPosX(pItem->PosX() - s);
    pItem->SetPosY(pItem->PosY() - s);
    pItem->SetWidth(pItem->Width() + 2 * s);
    pItem->SetHeight(pItem->Height() + 2 * s);
    showChange(iIndex);
    return true;
}

bool PreviewEditing::isDoubleClick() const
{
    // Compares the clock values of now and of the last reset with kDoubleClickDays; the
    // constructor sets the last click, so the window also counts from construction.
    return m_now() - m_dLastClick < kDoubleClickDays;
}

void PreviewEditing::resetLastClick()
{
    m_dLastClick = m_now();
}

void PreviewEditing::showChange(int iIndex)
{
    m_pMirror->PushItemGeometryToCG(iIndex);
    m_pMirror->ShowSelectorOnItem(iIndex);
}
