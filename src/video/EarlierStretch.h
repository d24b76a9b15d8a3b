#pragma once

// Private to the video library (includes FFmpeg): the pictures backward play shows next.

#include "video/MediaDecoder.h"
#include "video/PictureCache.h"

#include <deque>

// Decodes the pictures just before a given one (the `limit`, a pts), the stretch backward play
// shows after the cached one: from the keyframe at or before the stretch's start up to the limit,
// keeping only the pictures nearest the limit within a bound in bytes (at least one). The work
// goes one picture a step, so that it can be done ahead, between requests, and finished when a
// request needs it. It shares the file's decoder with the position: when anybody else moved the
// decoder between two steps, the stretch starts again. Used by one thread at a time (the media
// source's worker).
class EarlierStretch
{
public:
    enum class Progress
    {
        Going,     // more steps to go
        Finished,  // done (with pictures) or failed (nothing decodable before the limit)
        OutOfWork, // the request's work is used up; a later step goes on where this one stopped
    };

    explicit EarlierStretch(MediaDecoder& decoder) : m_decoder(decoder) {}

    // Starts on the stretch before `limit` of about `pictures` pictures (0: from the keyframe
    // nearest before the limit), letting go of what an earlier stretch held.
    void begin(qint64 limit, qsizetype pictures);
    void clear();
    // Begun for `limit` (going, finished or out of work).
    bool isFor(qint64 limit) const { return m_state != State::Idle && m_limit == limit; }
    // Decodes one more picture, keeping at most `capacity` bytes (the following one included).
    Progress step(qsizetype capacity);

    bool hasPictures() const { return !m_pictures.empty(); }
    qsizetype pictureCount() const { return qsizetype(m_pictures.size()); }
    qsizetype bytes() const { return m_bytes; } // held, the following picture included
    // The longest run of pictures from one keyframe seen on the way (a lower bound on the
    // length of the group of pictures when the way started inside it).
    qsizetype longestGroup() const { return m_longestGroup; }

    // The pictures held (ascending pts) and the first picture at or after the limit (null when
    // decoding ended before it); the stretch is left empty.
    std::deque<PictureCache::Entry> takePictures();
    Ffmpeg::FramePtr takeFollowing();

private:
    enum class State
    {
        Idle,
        Seeking,
        Decoding,
        Done,
        Failed,
    };

    Progress seek();
    Progress endOfAttempt();
    void trim(qsizetype capacity);
    void noteDecoder();
    bool decoderMoved() const;

    MediaDecoder& m_decoder;
    State m_state = State::Idle;
    qint64 m_limit = 0;
    qint64 m_backoff = 1;
    int m_attempt = 0;
    bool m_fromStart = false;
    std::deque<PictureCache::Entry> m_pictures;
    Ffmpeg::FramePtr m_following;
    qsizetype m_bytes = 0;
    qsizetype m_run = 0;
    qsizetype m_longestGroup = 0;
    // The decoder as the last step left it.
    int m_seeksSeen = 0;
    qint64 m_runSeen = MediaDecoder::NoPts;
};
