#pragma once

#include <QObject>

class QWidget;

// Places child widgets the way the dialog form is designed: each child may carry the dynamic
// property "align" ("top", "bottom", "left", "right" or "client") and a container may carry
// "borderWidth" (pixels kept free on every side). Aligned children are stacked against the
// container's edges in child order, a "client" child takes what is left. A child with the
// property "anchors" (letters of "LTRB") keeps its distance to the right and bottom edges of its
// container when that container is resized. Everything else keeps its absolute geometry.
// UI thread only. The aligner is owned by the root widget it is installed on.
class FormAlign : public QObject
{
public:
    // Watches pRoot and every descendant, and records the anchored distances as they are now.
    static void install(QWidget* pRoot);
    // Lays out the direct children of pContainer, then their children, at once.
    static void realign(QWidget* pContainer);
    // Resizes pWidget (width and/or height, -1 keeps one), realigns its children, and records
    // the new distances of an anchored pWidget to its container's edges.
    static void setSize(QWidget* pWidget, int iWidth, int iHeight);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    using QObject::QObject;
    static void recordAnchors(QWidget* pWidget);
};
