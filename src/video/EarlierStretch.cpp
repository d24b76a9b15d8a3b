#include "video/EarlierStretch.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <limits>

using namespace Ffmpeg;

namespace {

// Keyframe seeks one stretch tries, each starting further back, before it decodes from the very
// start of the file.
constexpr int MaxSeekAttempts = 8;

} // namespace

void EarlierStretch::begin(qint64 limit, qsizetype pictures)
{
    clear();
    m_state = State::Seeking;
    m_limit = limit;
    const qint64 span =
        qint64(qBound<qsizetype>(0, pictures, qsizetype(1) << 20)) * m_decoder.frameStep();
    m_backoff = qMax<qint64>(1, qMin(span, MediaDecoder::PtsLimit));
    m_attempt = 0;
}

void EarlierStretch::clear()
{
    m_state = State::Idle;
    m_pictures.clear();
    m_following.reset();
    m_bytes = 0;
    m_run = 0;
    m_longestGroup = 0;
}

bool EarlierStretch::decoderMoved() const
{
    return m_decoder.keyframeSeeks() != m_seeksSeen || m_decoder.runLastPts() != m_runSeen;
}

void EarlierStretch::noteDecoder()
{
    m_seeksSeen = m_decoder.keyframeSeeks();
    m_runSeen = m_decoder.runLastPts();
}

EarlierStretch::Progress EarlierStretch::step(qsizetype capacity)
{
    switch (m_state) {
    case State::Idle:
    case State::Done:
    case State::Failed:
        return Progress::Finished;
    case State::Seeking:
        return seek();
    case State::Decoding:
        break;
    }
    if (decoderMoved()) {
        // Another use of the decoder came between two steps: this attempt starts again.
        --m_attempt;
        return seek();
    }
    FramePtr picture = m_decoder.decodeNext();
    noteDecoder();
    if (!picture) {
        if (m_decoder.outOfWork())
            return Progress::OutOfWork; // the decoder stays where it is, ready to go on
        return endOfAttempt();
    }
    const qint64 pts = picture->best_effort_timestamp;
    if (pts >= m_limit) {
        m_bytes += pictureBytes(picture.get());
        m_following = std::move(picture);
        trim(capacity);
        return endOfAttempt();
    }
    m_run = picture->key_frame ? 1 : m_run + 1;
    m_longestGroup = qMax(m_longestGroup, m_run);
    const qsizetype bytes = pictureBytes(picture.get());
    m_pictures.push_back({pts, std::move(picture), bytes});
    m_bytes += bytes;
    trim(capacity);
    return Progress::Going;
}

EarlierStretch::Progress EarlierStretch::seek()
{
    ++m_attempt;
    m_fromStart = m_limit - m_backoff <= m_decoder.firstPts() || m_attempt >= MaxSeekAttempts;
    m_decoder.seekKeyframe(m_fromStart ? std::numeric_limits<qint64>::min() / 2
                                       : m_limit - m_backoff);
    noteDecoder();
    m_pictures.clear();
    m_following.reset();
    m_bytes = 0;
    m_run = 0;
    m_state = State::Decoding;
    return Progress::Going;
}

EarlierStretch::Progress EarlierStretch::endOfAttempt()
{
    if (!m_pictures.empty()) {
        m_state = State::Done;
        return Progress::Finished;
    }
    if (m_fromStart) {
        m_state = State::Failed; // nothing decodable lies before the limit
        return Progress::Finished;
    }
    // The keyframe seek landed at or after the limit (or where nothing decodes): further back.
    m_backoff = qMax(m_backoff * 2, qint64(m_decoder.secondInUnits()));
    m_state = State::Seeking;
    return Progress::Going;
}

void EarlierStretch::trim(qsizetype capacity)
{
    // The pictures nearest the limit stay; earlier ones are decoded again for a later stretch.
    while (m_pictures.size() > 1 && m_bytes > capacity) {
        m_bytes -= m_pictures.front().bytes;
        m_pictures.pop_front();
    }
}

std::deque<PictureCache::Entry> EarlierStretch::takePictures()
{
    std::deque<PictureCache::Entry> pictures;
    pictures.swap(m_pictures);
    m_bytes = m_following ? pictureBytes(m_following.get()) : 0;
    return pictures;
}

FramePtr EarlierStretch::takeFollowing()
{
    m_bytes = 0;
    return std::move(m_following);
}
