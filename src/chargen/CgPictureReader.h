#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Reads the pictures of a sequence ahead of the frame that shows them, on a thread of its own
// and a few at a time, so that a long sequence never sits in memory whole. The pictures come
// premultiplied and at the given size (their own when it is empty). One frame thread takes them
// in order; the reader owns its thread and stops it when it goes.
class CgPictureReader
{
public:
    // iAhead: how many pictures may wait read; bLoop: after the last comes the first again.
    CgPictureReader(QStringList files, QSize size, bool bLoop, int iAhead = 3);
    ~CgPictureReader();
    CgPictureReader(const CgPictureReader&) = delete;
    CgPictureReader& operator=(const CgPictureReader&) = delete;

    qsizetype count() const { return m_files.size(); }

    // The picture at iIndex, waiting at most iTimeoutMs for it to be read. False when it is not
    // read yet (ask again for the same index); true with a null picture when it is unreadable.
    // Asking for another index than the one after the last makes the reader start over there.
    bool take(qsizetype iIndex, int iTimeoutMs, QImage* pPicture);

private:
    struct Read
    {
        qsizetype iIndex;
        QImage picture;
    };

    void run();
    QImage load(const QString& path) const;

    const QStringList m_files;
    const QSize m_size;
    const bool m_bLoop;
    const size_t m_iAhead;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::deque<Read> m_queue;
    qsizetype m_iNextRead = 0;
    quint64 m_iGeneration = 0; // changes when the reading starts over elsewhere
    bool m_bStop = false;
    std::thread m_thread; // last: starts once everything above is made
};
