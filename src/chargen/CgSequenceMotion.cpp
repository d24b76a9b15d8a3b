#include "chargen/CgSequenceMotion.h"

#include "chargen/CgItemRenderer.h"
#include "chargen/CgPictureFiles.h"

CgSequenceMotion::CgSequenceMotion(const CgItemData& item)
{
    const QString props = QStringLiteral("cg-props");
    m_box = QSize(std::max(0, CgItemRenderer::intValue(item.attribute(props, "width"))),
                  std::max(0, CgItemRenderer::intValue(item.attribute(props, "height"))));
    if (m_box.width() > 16384 || m_box.height() > 16384 ||
        qint64(m_box.width()) * m_box.height() > qint64(8192) * 4096)
        return; // a mistaken size must not exhaust the memory
    m_bLoop = item.attribute(props, "play-mode") != u"onetime";
    QStringList files = CgPictureFiles::list(item.attribute(QStringLiteral("img"), "path"));
    if (files.isEmpty())
        return;
    m_reader = std::make_unique<CgPictureReader>(std::move(files), m_box, m_bLoop);
    // The loading thread waits for the first picture, so the first frame finds it ready.
    m_reader->waitReady(kFirstWaitMs);
}

void CgSequenceMotion::hold(bool bHold)
{
    std::lock_guard lock(m_requestMutex);
    m_bHeld = bHold;
}

void CgSequenceMotion::rewind()
{
    std::lock_guard lock(m_requestMutex);
    ++m_iRewinds;
    // The reader starts on the first picture at once; the frame thread follows at its next frame.
    if (m_reader)
        m_reader->seek(0);
}

std::shared_ptr<const CgLayer> CgSequenceMotion::frameLayer(qint64 t, bool* pEndOfClip)
{
    Q_UNUSED(t);
    if (!m_reader)
        return {};
    bool bHeld = false;
    quint64 rewinds = 0;
    {
        std::lock_guard lock(m_requestMutex);
        bHeld = m_bHeld;
        rewinds = m_iRewinds;
    }
    std::lock_guard lock(m_frameMutex);
    if (rewinds != m_iRewindsSeen) {
        m_iRewindsSeen = rewinds;
        m_iNext = 0;
        m_bEnded = false;
        m_current.reset(); // a held sequence shows its first picture
    }
    if ((bHeld && m_current) || m_bEnded)
        return m_current;
    if (m_iNext >= m_reader->count()) {
        // The single play has had its last picture: it ends here, on that picture.
        m_bEnded = true;
        *pEndOfClip = true;
        return m_current;
    }
    QImage picture;
    if (!m_reader->take(m_iNext, kWaitMs, &picture))
        return m_current; // not read yet: the picture before stays one frame longer
    ++m_iNext;
    if (m_iNext >= m_reader->count() && m_bLoop)
        m_iNext = 0;
    if (!picture.isNull()) {
        auto layer = std::make_shared<CgLayer>();
        layer->size = m_box.isEmpty() ? picture.size() : m_box;
        layer->image = std::move(picture);
        m_current = std::move(layer);
    }
    return m_current;
}
