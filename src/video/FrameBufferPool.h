#pragma once

#include <QMutex>
#include <QtGlobal>
#include <vector>

// Recycles the pixel buffers of frames that were released, so that a reader producing frames of
// one size does not map and fault in fresh memory for every frame. Keeps a bounded number of
// bytes; buffers are 64-byte aligned. Thread-safe.
class FrameBufferPool
{
public:
    static FrameBufferPool& instance();

    // A buffer of `size` bytes with undefined content; null for a size of 0.
    uchar* take(qsizetype size);
    // Returns a buffer obtained from take() with the same size.
    void give(uchar* data, qsizetype size);

    // Upper bound of the bytes kept for reuse.
    static constexpr qsizetype MaxKeptBytes = 128 * 1024 * 1024;

private:
    struct Entry
    {
        uchar* data;
        qsizetype size;
    };
    QMutex m_mutex;
    std::vector<Entry> m_free;
    qsizetype m_keptBytes = 0;
};
