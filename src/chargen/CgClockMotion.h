#pragma once

#include "chargen/CgMotion.h"

#include <QString>
#include <mutex>

// A special text that shows a running clock: the value follows the engine's clock from the
// item's start, and the text is laid out again only when the shown value changes.
class CgClockMotion : public CgMotion
{
public:
    CgClockMotion(const CgItemData& item, qint64 start);

    void restart(qint64 t) override;
    std::shared_ptr<const CgLayer> frameLayer(qint64 t, bool* endOfClip) override;

private:
    std::mutex m_mutex; // guards everything below
    CgItemData m_item;  // drawn as a plain text with the shown value
    qint64 m_start;
    QString m_shown;
    std::shared_ptr<const CgLayer> m_layer;
};
