#include "chargen/CgClockMotion.h"

#include "chargen/CgClock.h"
#include "chargen/CgItemRenderer.h"

#include <QDateTime>

CgClockMotion::CgClockMotion(const CgItemData& item, qint64 tStart) : m_item(item), m_iStart(tStart)
{
}

void CgClockMotion::restart(qint64 t)
{
    std::lock_guard lock(m_mutex);
    m_iStart = t;
}

std::shared_ptr<const CgLayer> CgClockMotion::frameLayer(qint64 t, bool* pEndOfClip)
{
    Q_UNUSED(pEndOfClip);
    std::lock_guard lock(m_mutex);
    const QString shown = CgClock::text(m_item, t - m_iStart, QDateTime::currentDateTime());
    if (!m_layer || shown != m_sShown) {
        CgItemData plain = m_item;
        plain.kind = CgItemKind::Text;
        plain.text = shown;
        m_layer = std::make_shared<const CgLayer>(CgItemRenderer::render(plain));
        m_sShown = shown;
    }
    return m_layer;
}
