#include "chargen/CgSequenceMotion.h"

#include "chargen/CgItemKeys.h"
#include "chargen/CgItemRenderer.h"
#include "chargen/CgPictureFiles.h"

CgSequenceMotion::CgSequenceMotion(const CgItemData& item, int waitMs) : m_waitMs(waitMs)
{
    m_box = CgItemRenderer::givenSize(item);
    if (!CgItemRenderer::withinLimits(m_box))
        return; // a mistaken size must not exhaust the memory
    m_loop = item.attribute(CgItemKeys::kPropsElement, QStringLiteral("play-mode")) != u"onetime";
    QStringList files =
        CgPictureFiles::list(item.attribute(CgItemKeys::kImageElement, CgItemKeys::kPathAttribute));
    if (files.isEmpty())
        return;
    m_reader = std::make_unique<CgPictureReader>(std::move(files), m_box, m_loop);
    // The loading thread waits for the first picture, so the first frame finds it ready.
    m_reader->waitReady(qMax(kFirstWaitMs, m_waitMs));
}

void CgSequenceMotion::hold(bool held)
{
    std::lock_guard lock(m_requestMutex);
    m_held = held;
}

void CgSequenceMotion::rewind()
{
    std::lock_guard lock(m_requestMutex);
    ++m_rewinds;
    // The reader starts on the first picture at once; the frame thread follows at its next frame.
    if (m_reader)
        m_reader->seek(0);
}

std::shared_ptr<const CgLayer> CgSequenceMotion::frameLayer(qint64 t, bool* endOfClip)
{
    Q_UNUSED(t);
    if (!m_reader)
        return {};
    bool held = false;
    quint64 rewinds = 0;
    {
        std::lock_guard lock(m_requestMutex);
        held = m_held;
        rewinds = m_rewinds;
    }
    std::lock_guard lock(m_frameMutex);
    if (rewinds != m_rewindsSeen) {
        m_rewindsSeen = rewinds;
        m_nextPicture = 0;
        m_ended = false;
        m_current.reset(); // a held sequence shows its first picture
    }
    if ((held && m_current) || m_ended)
        return m_current;
    if (m_nextPicture >= m_reader->count()) {
        // The single play has had its last picture: it ends here, on that picture.
        m_ended = true;
        *endOfClip = true;
        return m_current;
    }
    QImage picture;
    if (!m_reader->take(m_nextPicture, m_waitMs, &picture))
        return m_current; // not read yet: the picture before stays one frame longer
    ++m_nextPicture;
    if (m_nextPicture >= m_reader->count() && m_loop)
        m_nextPicture = 0;
    if (!picture.isNull()) {
        auto layer = std::make_shared<CgLayer>();
        layer->size = m_box.isEmpty() ? picture.size() : m_box;
        layer->image = std::move(picture);
        m_current = std::move(layer);
    }
    return m_current;
}
