#pragma once

// Private to the video library: decoded pictures kept for steps and backward play.

#include "video/Ffmpeg.h"

#include <deque>

// Decoded pictures of one contiguous run of a media file, ascending pts, with the bytes they
// hold (for bounding the cache). Used by one thread at a time (the media source's worker).
class PictureCache
{
public:
    struct Entry
    {
        qint64 pts;
        Ffmpeg::FramePtr picture;
        qsizetype bytes;
    };

    void clear();
    bool isEmpty() const { return m_entries.empty(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    qsizetype bytes() const { return m_bytes; }
    const Entry& at(qsizetype index) const { return m_entries[size_t(index)]; }
    const Entry& front() const { return m_entries.front(); }
    const Entry& back() const { return m_entries.back(); }

    // Adds a reference to `picture` at the end; pictures before `keepFrom` go from the front
    // while the cache holds more than `limit` bytes (the frame shown and what follows it always
    // stay).
    void pushBack(const Ffmpeg::FramePtr& picture, qsizetype limit, qint64 keepFrom);
    // Lets go of the last picture.
    void popBack();
    // Lets go of pictures before `keepFrom` from the front while more than `limit` bytes are
    // held.
    void trimFront(qsizetype limit, qint64 keepFrom);
    // Adds an entry at the end as it is.
    void append(Entry entry);
    // The index of the picture of `pts`, or -1.
    qsizetype indexOf(qint64 pts) const;
    // The index of the last picture at or before `pts`, or -1.
    qsizetype lastAtOrBefore(qint64 pts) const;

private:
    std::deque<Entry> m_entries;
    qsizetype m_bytes = 0;
};
