#pragma once

#include "chargen/CgItemData.h"
#include "chargen/CgLayer.h"

#include <QtGlobal>
#include <memory>

// What moves in an item: the clock of a special text, the segments of a ticker, the pictures of
// a picture sequence. The engine asks it for the layer of each frame it draws the item on.
// Thread-safe: the frame thread draws while the UI and pool threads restart, hold and rewind.
// Times are milliseconds of the engine's clock.
class CgMotion
{
public:
    virtual ~CgMotion() = default;

    // The item starts over at t (it appears after a load, a show or a timing call); t may lie
    // in the future, when the item waits for its start.
    virtual void restart(qint64 t) { Q_UNUSED(t); }

    // Picture sequences: stand still on the present picture, or go back to the first.
    virtual void hold(bool held) { Q_UNUSED(held); }
    virtual void rewind() {}

    // The layer for a frame drawn at t, called once for each frame the item is drawn on; null
    // when the item shows nothing. *endOfClip becomes true on the frame where a single play
    // ends.
    virtual std::shared_ptr<const CgLayer> frameLayer(qint64 t, bool* endOfClip) = 0;

    // The motion of an item; null for items that stand still. The item starts at t. A picture
    // sequence waits at most pictureWaitMs for a picture that is not read yet.
    static std::shared_ptr<CgMotion> create(const CgItemData& item, qint64 t, int pictureWaitMs);
};
