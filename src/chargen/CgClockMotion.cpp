/*
 * Keeps the rendered layer of a clock text and reuses it while the string from CgClock::text is
 * unchanged; one mutex covers restart and frameLayer together.
 */
#include "chargen/CgClockMotion.h"

#include "chargen/CgClock.h"
#include "chargen/CgItemRenderer.h"
#include "platform/Clock.h"

CgClockMotion::CgClockMotion(const CgItemData& item, qint64 start) : m_item(item), m_start(start) {}

void CgClockMotion::restart(qint64 t)
{
    std::lock_guard lock(m_mutex);
    m_start = t;
}

std::shared_ptr<const CgLayer> CgClockMotion::frameLayer(qint64 t, bool* endOfClip)
{
    Q_UNUSED(endOfClip);
    std::lock_guard lock(m_mutex);
    const QString shown = CgClock::text(m_item, t - m_start, Clock::localNow());
    if (!m_layer || shown != m_shown) {
        // A copy with kind Text and the shown string renders like any plain text.
        CgItemData plain = m_item;
        plain.kind = CgItemKind::Text;
        plain.text = shown;
        m_layer = std::make_shared<const CgLayer>(CgItemRenderer::render(plain));
        m_shown = shown;
    }
    return m_layer;
}
