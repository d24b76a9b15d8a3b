#include "chargen/CgPictureReader.h"

#include <QImageReader>
#include <algorithm>
#include <chrono>

CgPictureReader::CgPictureReader(QStringList files, QSize size, bool bLoop, int iAhead,
                                 int iThreads)
    : m_files(std::move(files)), m_size(size), m_bLoop(bLoop), m_iAhead(size_t(std::max(1, iAhead)))
{
    for (int i = 0; i < std::max(1, iThreads); ++i)
        m_threads.emplace_back([this]() { run(); });
}

CgPictureReader::~CgPictureReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

QImage CgPictureReader::load(const QString& path) const
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    if (!m_size.isEmpty() && picture.size() != m_size)
        picture = picture.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CgPictureReader::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_bStop) {
        if (m_files.isEmpty() || m_slots.size() >= m_iAhead || m_iNextRead >= m_files.size()) {
            m_changed.wait(lock);
            continue;
        }
        // Claim the next picture, read it without the lock, and put it in its slot unless the
        // frame thread has started over meanwhile (the slot is gone then).
        const qsizetype index = m_iNextRead;
        const quint64 ticket = m_iNextTicket++;
        m_slots.push_back({ticket, index, false, QImage()});
        m_iNextRead = index + 1;
        if (m_iNextRead >= m_files.size() && m_bLoop)
            m_iNextRead = 0;
        lock.unlock();
        QImage picture = load(m_files.at(index));
        lock.lock();
        const auto slot = std::find_if(m_slots.begin(), m_slots.end(),
                                       [&](const Slot& s) { return s.iTicket == ticket; });
        if (slot != m_slots.end()) {
            slot->picture = std::move(picture);
            slot->bDone = true;
            m_changed.notify_all();
        }
    }
}

bool CgPictureReader::take(qsizetype iIndex, int iTimeoutMs, QImage* pPicture)
{
    if (iIndex < 0 || iIndex >= m_files.size())
        return false;
    std::unique_lock lock(m_mutex);
    const bool bFollows =
        m_slots.empty() ? m_iNextRead == iIndex : m_slots.front().iIndex == iIndex;
    if (!bFollows) {
        // Not the picture that follows: start reading over from the one asked for.
        m_slots.clear();
        m_iNextRead = iIndex;
        m_changed.notify_all();
    }
    const bool bReady = m_changed.wait_for(lock, std::chrono::milliseconds(iTimeoutMs), [&]() {
        return !m_slots.empty() && m_slots.front().iIndex == iIndex && m_slots.front().bDone;
    });
    if (!bReady)
        return false;
    *pPicture = std::move(m_slots.front().picture);
    m_slots.pop_front();
    m_changed.notify_all();
    return true;
}
