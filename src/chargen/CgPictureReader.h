#pragma once

#include <QImage>
#include <QSize>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class PngDecoder;

// Reads the pictures of a sequence ahead of the frame that shows them, on threads of its own and
// a few at a time, so that a long sequence never sits in memory whole: at most `ahead` pictures
// wait read or are being read. The pictures come premultiplied and at the given size (their own
// when it is empty). One frame thread takes them in order; the reader owns its threads and stops
// them when it goes.
class CgPictureReader
{
public:
    // `loop`: after the last picture comes the first again. `threadCount` threads read at once
    // (decoding a 1080p picture takes about one and a half frames at 50 frames/s, so four keep
    // well ahead of the frames; the pictures still come in order and at most `ahead` wait).
    CgPictureReader(QStringList files, QSize size, bool loop, int ahead = 6, int threadCount = 4);
    ~CgPictureReader();
    CgPictureReader(const CgPictureReader&) = delete;
    CgPictureReader& operator=(const CgPictureReader&) = delete;

    qsizetype count() const { return m_files.size(); }

    // The picture at index, waiting at most timeoutMs for it to be read. False when it is not
    // read yet (ask again for the same index); true with a null picture when it is unreadable.
    // Asking for another index than the one after the last makes the reader start over there.
    bool take(qsizetype index, int timeoutMs, QImage* picture);

    // Starts reading at index unless that picture is the one that follows already.
    void seek(qsizetype index);

    // Waits at most timeoutMs until the picture that follows is read; true when it is.
    bool waitReady(int timeoutMs);

private:
    struct Slot
    {
        quint64 ticket; // tells the slot's reader where to put the picture
        qsizetype index;
        bool done;
        QImage picture;
    };

    void run();
    // The picture of a file, premultiplied, at m_size; null when unreadable.
    QImage load(const QString& path, PngDecoder& png) const;
    // The picture of a file as Qt's reader gives it, premultiplied; null when unreadable.
    static QImage read(const QString& path);

    const QStringList m_files;
    const QSize m_size;
    const bool m_loop;
    const size_t m_ahead;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::deque<Slot> m_slots; // in the order the frame thread takes them
    qsizetype m_nextRead = 0;
    quint64 m_nextTicket = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads; // started once everything above is made
};
