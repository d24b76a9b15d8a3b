#include "video/FrameBufferPool.h"

#include <new>

namespace {
constexpr std::align_val_t Alignment{64};
}

FrameBufferPool& FrameBufferPool::instance()
{
    // Never destroyed: frames held by other static objects may be released after main() ends.
    static FrameBufferPool* pool = new FrameBufferPool;
    return *pool;
}

uchar* FrameBufferPool::take(qsizetype size)
{
    if (size <= 0)
        return nullptr;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (it->size == size) {
                uchar* data = it->data;
                m_keptBytes -= size;
                m_free.erase(it);
                return data;
            }
        }
    }
    return static_cast<uchar*>(::operator new[](size_t(size), Alignment));
}

void FrameBufferPool::give(uchar* data, qsizetype size)
{
    if (!data)
        return;
    {
        QMutexLocker lock(&m_mutex);
        // Drop the oldest buffers (of other sizes first in practice) to stay within the bound.
        while (!m_free.empty() && m_keptBytes + size > MaxKeptBytes) {
            ::operator delete[](m_free.front().data, Alignment);
            m_keptBytes -= m_free.front().size;
            m_free.erase(m_free.begin());
        }
        if (size <= MaxKeptBytes) {
            m_free.push_back({data, size});
            m_keptBytes += size;
            return;
        }
    }
    ::operator delete[](data, Alignment);
}
