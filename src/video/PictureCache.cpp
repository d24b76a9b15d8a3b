/*
 * Holds decoded pictures in a deque ordered by pts, with a running byte total that each add and
 * removal keeps in step. pushBack adds a new reference, then trims the front; the lookups
 * binary-search, so entries must arrive in ascending pts.
 */
#include "video/PictureCache.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>

void PictureCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

void PictureCache::pushBack(const Ffmpeg::FramePtr& picture, qsizetype limit, qint64 keepFrom)
{
    Ffmpeg::FramePtr copy = Ffmpeg::ref(picture.get());
    if (!copy)
        return;
    const qsizetype bytes = Ffmpeg::pictureBytes(copy.get());
    const qint64 pts = copy->best_effort_timestamp;
    m_entries.push_back({pts, std::move(copy), bytes});
    m_bytes += bytes;
    trimFront(limit, keepFrom);
}

void PictureCache::trimFront(qsizetype limit, qint64 keepFrom)
{
    // At least one picture always stays, and trimming stops at the first picture at or after
    // keepFrom, whatever bytes it holds.
    while (m_entries.size() > 1 && m_bytes > limit && m_entries.front().pts < keepFrom) {
        m_bytes -= m_entries.front().bytes;
        m_entries.pop_front();
    }
}

void PictureCache::popBack()
{
    if (m_entries.empty())
        return;
    m_bytes -= m_entries.back().bytes;
    m_entries.pop_back();
}

void PictureCache::append(Entry entry)
{
    m_bytes += entry.bytes;
    m_entries.push_back(std::move(entry));
}

qsizetype PictureCache::indexOf(qint64 pts) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), pts,
                                     [](const Entry& e, qint64 p) { return e.pts < p; });
    if (it == m_entries.end() || it->pts != pts)
        return -1;
    return qsizetype(it - m_entries.begin());
}

qsizetype PictureCache::lastAtOrBefore(qint64 pts) const
{
    const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), pts,
                                     [](qint64 p, const Entry& e) { return p < e.pts; });
    // The first entry after pts, minus one: for entries 10, 20 and pts 5 this gives -1.
    return qsizetype(it - m_entries.begin()) - 1;
}
