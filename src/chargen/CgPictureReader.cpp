#include "chargen/CgPictureReader.h"

#include <QImageReader>
#include <chrono>

CgPictureReader::CgPictureReader(QStringList files, QSize size, bool bLoop, int iAhead)
    : m_files(std::move(files)), m_size(size), m_bLoop(bLoop),
      m_iAhead(size_t(std::max(1, iAhead))), m_thread([this]() { run(); })
{
}

CgPictureReader::~CgPictureReader()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_changed.notify_all();
    m_thread.join();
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
        if (m_files.isEmpty() || m_queue.size() >= m_iAhead || m_iNextRead >= m_files.size()) {
            m_changed.wait(lock);
            continue;
        }
        const qsizetype index = m_iNextRead;
        const quint64 generation = m_iGeneration;
        lock.unlock();
        QImage picture = load(m_files.at(index));
        lock.lock();
        if (generation != m_iGeneration)
            continue; // the frame thread went elsewhere meanwhile
        m_queue.push_back({index, std::move(picture)});
        m_iNextRead = index + 1;
        if (m_iNextRead >= m_files.size() && m_bLoop)
            m_iNextRead = 0;
        m_changed.notify_all();
    }
}

bool CgPictureReader::take(qsizetype iIndex, int iTimeoutMs, QImage* pPicture)
{
    if (iIndex < 0 || iIndex >= m_files.size())
        return false;
    std::unique_lock lock(m_mutex);
    const bool bQueued = !m_queue.empty() && m_queue.front().iIndex == iIndex;
    const bool bComing = m_queue.empty() && m_iNextRead == iIndex;
    if (!bQueued && !bComing) {
        // Not the picture that follows: start reading over from the one asked for.
        m_queue.clear();
        m_iNextRead = iIndex;
        ++m_iGeneration;
        m_changed.notify_all();
    }
    const bool bReady = m_changed.wait_for(lock, std::chrono::milliseconds(iTimeoutMs), [&]() {
        return !m_queue.empty() && m_queue.front().iIndex == iIndex;
    });
    if (!bReady)
        return false;
    *pPicture = std::move(m_queue.front().picture);
    m_queue.pop_front();
    m_changed.notify_all();
    return true;
}
