#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

// One item drawn once: the picture of everything the item shows (shadow included) in
// premultiplied ARGB, where its top-left corner lies relative to the item's position, and the
// size the item measures (its box). Immutable once made; shared between threads by
// std::shared_ptr<const CgLayer>.
struct CgLayer
{
    QImage image; // null when the item draws nothing
    QPoint origin;
    QSize size;
    QString notDrawn; // why an item that should show draws nothing; empty when it draws
};
