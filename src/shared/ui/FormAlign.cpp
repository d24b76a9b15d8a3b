/*
 * Lays out a form's child widgets from their dynamic properties. install parents one aligner to
 * the root, watches the root and each descendant that exists at that moment, records the anchored
 * gaps as the two private properties below and does a first layout. realign makes two passes over
 * a container's direct children: edge-aligned children first, then anchored ones, recursing into
 * each child it places. Later Resize and Show events on a watched widget re-run realign on that
 * widget.
 */
#include "shared/ui/FormAlign.h"

#include <QEvent>
#include <QWidget>

namespace {

const char* const kAlign = "align";
const char* const kAnchors = "anchors";
const char* const kBorderWidth = "borderWidth";
const char* const kRightGap = "_anchorRightGap";
const char* const kBottomGap = "_anchorBottomGap";

QList<QWidget*> childWidgets(QWidget* pContainer)
{
    QList<QWidget*> widgets;
    for (QObject* pChild : pContainer->children()) {
        // Top-level windows parented to the container are not laid out.
        if (auto* pWidget = qobject_cast<QWidget*>(pChild); pWidget && !pWidget->isWindow())
            widgets.append(pWidget);
    }
    return widgets;
}

} // namespace

void FormAlign::install(QWidget* pRoot)
{
    auto* pAligner = new FormAlign(pRoot);
    // The list is taken once, so widgets created after install are neither watched nor recorded.
    const QList<QWidget*> all = pRoot->findChildren<QWidget*>();
    pRoot->installEventFilter(pAligner);
    for (QWidget* pWidget : all) {
        pWidget->installEventFilter(pAligner);
        // Gaps come from the current geometry, so install must run once the form has its designed
        // size.
        recordAnchors(pWidget);
    }
    realign(pRoot);
}

void FormAlign::recordAnchors(QWidget* pWidget)
{
    const QString sAnchors = pWidget->property(kAnchors).toString();
    QWidget* pParent = pWidget->parentWidget();
    if (sAnchors.isEmpty() || !pParent)
        return;
    const QRect g = pWidget->geometry();
    // Example: parent width 400, child at x 300 with width 80 gives a right gap of 20.
    pWidget->setProperty(kRightGap, pParent->width() - (g.x() + g.width()));
    pWidget->setProperty(kBottomGap, pParent->height() - (g.y() + g.height()));
}

void FormAlign::realign(QWidget* pContainer)
{
    const int iBorder = pContainer->property(kBorderWidth).toInt();
    // Example: borderWidth 8 on a 200x100 container leaves a free rect at (8,8) of 184x84.
    QRect free = pContainer->rect().adjusted(iBorder, iBorder, -iBorder, -iBorder);
    const QList<QWidget*> children = childWidgets(pContainer);

    // Stacked edges first in the order top, bottom, left, right, then the client area.
    for (const char* side : {"top", "bottom", "left", "right", "client"}) {
        for (QWidget* pChild : children) {
            // Only an explicitly hidden child is skipped; one that is merely not shown yet because
            // its parent is hidden still takes room.
            if (pChild->isHidden() && pChild->testAttribute(Qt::WA_WState_ExplicitShowHide))
                continue; // a hidden child takes no room
            if (pChild->property(kAlign).toString() != QLatin1String(side))
                continue;
            QRect r;
            const QString s = QLatin1String(side);
            if (s == QLatin1String("top")) {
                r = QRect(free.left(), free.top(), free.width(), pChild->height());
                // QRect::bottom is top + height - 1, so the next free row starts one below.
                // Example: free top 8, height 20 gives bottom 27 and a new free top of 28.
                free.setTop(r.bottom() + 1);
            } else if (s == QLatin1String("bottom")) {
                r = QRect(free.left(), free.bottom() + 1 - pChild->height(), free.width(),
                          pChild->height());
                free.setBottom(r.top() - 1);
            } else if (s == QLatin1String("left")) {
                r = QRect(free.left(), free.top(), pChild->width(), free.height());
                free.setLeft(r.right() + 1);
            } else if (s == QLatin1String("right")) {
                r = QRect(free.right() + 1 - pChild->width(), free.top(), pChild->width(),
                          free.height());
                free.setRight(r.left() - 1);
            } else {
                r = free;
            }
            // setGeometry sends the child a Resize event, which realigns it again through the
            // filter; the comparison avoids resizing unchanged children.
            if (pChild->geometry() != r)
                pChild->setGeometry(r);
            realign(pChild);
        }
    }

    for (QWidget* pChild : children) {
        const QString sAnchors = pChild->property(kAnchors).toString();
        // An aligned child ignores its anchors.
        if (sAnchors.isEmpty() || !pChild->property(kAlign).toString().isEmpty())
            continue;
        QRect g = pChild->geometry();
        const int iRight = pChild->property(kRightGap).toInt();
        const int iBottom = pChild->property(kBottomGap).toInt();
        if (sAnchors.contains(QLatin1Char('R'))) {
            // Example: right gap 20 in a container now 500 wide gives 480; with 'L' the width
            // becomes 480 - x, without it x becomes 480 - width.
            const int iNewRight = pContainer->width() - iRight; // one past the right edge
            if (sAnchors.contains(QLatin1Char('L')))
                g.setWidth(qMax(0, iNewRight - g.x()));
            else
                g.moveLeft(iNewRight - g.width());
        }
        if (sAnchors.contains(QLatin1Char('B'))) {
            const int iNewBottom = pContainer->height() - iBottom;
            if (sAnchors.contains(QLatin1Char('T')))
                g.setHeight(qMax(0, iNewBottom - g.y()));
            else
                g.moveTop(iNewBottom - g.height());
        }
        if (pChild->geometry() != g)
            pChild->setGeometry(g);
        realign(pChild);
    }
}

void FormAlign::setSize(QWidget* pWidget, int iWidth, int iHeight)
{
    pWidget->resize(iWidth < 0 ? pWidget->width() : iWidth,
                    iHeight < 0 ? pWidget->height() : iHeight);
    // The new size becomes the reference for this widget's anchors; its parent is not realigned
    // here.
    recordAnchors(pWidget);
    realign(pWidget);
}

bool FormAlign::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The event is passed on unchanged after the watched widget's own children are laid out again.
    if (pEvent->type() == QEvent::Resize || pEvent->type() == QEvent::Show) {
        if (auto* pWidget = qobject_cast<QWidget*>(pWatched))
            realign(pWidget);
    }
    return QObject::eventFilter(pWatched, pEvent);
}
