#include "video/MediaPosition.h"

#include "video/VideoLog.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>
#include <limits>

using namespace Ffmpeg;

namespace {

constexpr qint64 NoPts = MediaDecoder::NoPts;
// Keyframe seeks one positioning tries, each starting further back, before it decodes from the
// very start of the file.
constexpr int MaxSeekAttempts = 8;

} // namespace

MediaPosition::MediaPosition(MediaDecoder& decoder, qsizetype cacheLimit, qsizetype forwardKeep)
    : m_decoder(decoder), m_cacheLimit(cacheLimit), m_forwardKeep(forwardKeep), m_earlier(decoder)
{
}

bool MediaPosition::start(const FramePtr& first)
{
    m_earliestPts = m_decoder.firstPts();
    m_cache.pushBack(first, m_cacheLimit, m_decoder.firstPts());
    m_currentPts = m_decoder.firstPts();
    m_current = ref(first.get());
    return m_current != nullptr;
}

MediaPosition::Place MediaPosition::place() const
{
    return {ref(m_current.get()), m_currentPts, m_outputTime};
}

void MediaPosition::restore(Place&& place)
{
    m_current = std::move(place.current);
    m_currentPts = place.currentPts;
    m_outputTime = place.outputTime;
}

qint64 MediaPosition::endTarget() const
{
    return m_decoder.duration() > 0.0 ? m_decoder.ptsShownAt(m_decoder.duration())
                                      : std::numeric_limits<qint64>::max() / 2;
}

bool MediaPosition::move(const FrameRequest& request, double step, bool started, bool* sound,
                         bool* end)
{
    *sound = false;
    if (request.time >= 0.0) {
        // Past the end (when the duration is known) means the last frame.
        const double duration = m_decoder.duration();
        const bool pastEnd = duration > 0.0 && request.time >= duration;
        if (!seekTo(pastEnd ? endTarget() : m_decoder.ptsShownAt(request.time), request.reverse))
            return false;
        // Past the end the clock stops at the last frame.
        const double shown = currentSeconds();
        m_outputTime = request.time < shown + m_decoder.frameSeconds() ? request.time : shown;
    } else if (!started) {
        // Nothing shown yet: the first frame in playing order (the last one backward).
        if (request.reverse && !request.pause) {
            if (!seekTo(endTarget(), true))
                return false;
        }
        m_outputTime = currentSeconds();
        *sound = !request.reverse && !request.pause && request.time == -1.0;
    } else {
        // (A count beyond any file's frames is cut, so that the clock stays a finite time.)
        const double count = request.time < -1.0 ? std::floor(qMin(-request.time, 1e7)) : 1.0;
        if (request.reverse) {
            moveBackward(count * step);
        } else {
            moveForward(count * step, step);
            // Forward play needs no more than its keep: what backward play or a seek held
            // goes back to the system.
            if (holdsMoreThanForward())
                giveBack();
        }
        *sound = !request.reverse && !request.pause && request.time == -1.0;
    }
    *end = request.reverse ? m_currentPts <= m_earliestPts &&
                                 m_outputTime - step < currentSeconds() - tolerance()
                           : atEnd(step);
    noteHeld();
    return true;
}

bool MediaPosition::holdsMoreThanForward() const
{
    // Forward play holds its keep, the picture shown and the one after it.
    const qsizetype picture = m_current ? pictureBytes(m_current.get()) : 0;
    return m_heldPeak > forwardKeepBytes() + 2 * picture;
}

void MediaPosition::giveBack()
{
    m_earlier.clear();
    const qsizetype index = m_cache.indexOf(m_currentPts);
    if (index < 0) {
        m_cache.clear();
    } else {
        // Pictures after the next one go first (forward play decodes them again, right after
        // the ones it has), then the earliest.
        while (m_cache.size() > index + 2 && m_cache.bytes() > forwardKeepBytes())
            m_cache.popBack();
        m_cache.trimFront(forwardKeepBytes(), m_currentPts);
    }
    m_decoder.giveBackBuffers();
    m_heldPeak = cachedBytes();
    qCDebug(lcVideo).nospace() << "pictures held beyond forward play's keep were let go at "
                               << currentSeconds() << " s";
}

bool MediaPosition::seekFromCache(qint64 target, qsizetype limit)
{
    if (m_cache.isEmpty())
        return false;
    if (target < m_cache.front().pts)
        return false;
    if (target >= m_cache.back().pts) {
        // Shortly after the cached run, with the decoder right behind it: decode on to it.
        const qint64 second = qint64(m_decoder.secondInUnits());
        if (m_decoder.runLastPts() != m_cache.back().pts || target - m_cache.back().pts > second)
            return false;
        qint64 keep = m_cache.back().pts;
        while (FramePtr picture = m_decoder.decodeNext()) {
            const qint64 pts = picture->best_effort_timestamp;
            if (pts <= target)
                keep = pts;
            m_cache.pushBack(picture, limit, keep);
            if (pts > target)
                break;
        }
    }
    // The last cached frame at or before the target (the cache is contiguous and ascending).
    const qsizetype index = m_cache.lastAtOrBefore(target);
    if (index < 0)
        return false;
    m_current = ref(m_cache.at(index).picture.get());
    m_currentPts = m_cache.at(index).pts;
    return m_current != nullptr;
}

bool MediaPosition::seekTo(qint64 target, bool backward)
{
    if (m_decoder.lastPts() != NoPts && target > m_decoder.lastPts())
        target = m_decoder.lastPts(); // nothing decodes after the known end
    // Backward play shows the pictures before the target next; other seeks keep what steps
    // back and nearby seeks use.
    const qsizetype limit = backward ? m_cacheLimit : seekKeepBytes();
    if (seekFromCache(target, limit))
        return true;
    const qint64 firstPts = m_decoder.firstPts();
    const qint64 second = qMax<qint64>(1, qint64(m_decoder.secondInUnits()));
    // The demuxer's keyframe seek may land after the target, or where nothing decodes (a cut
    // file): then start earlier, twice as far back each time, finally from the very beginning.
    qint64 backoff = 0;
    for (int attempt = 1;; ++attempt) {
        // (The first frame is decoded from the very start: a keyframe seek to it may land on a
        // later group, as in transport streams, whose seeks go by decoding times.)
        const bool fromStart = target <= firstPts ||
                               (backoff > 0 && target - backoff <= firstPts) ||
                               attempt >= MaxSeekAttempts;
        m_cache.clear();
        m_earlier.clear(); // a stretch decoded ahead for backward play is of no use here
        m_decoder.seekKeyframe(fromStart ? std::numeric_limits<qint64>::min() / 2
                                         : target - backoff);
        FramePtr chosen;
        bool tooLate = false;
        qsizetype run = 0; // pictures since the last keyframe
        while (FramePtr picture = m_decoder.decodeNext()) {
            run = picture->key_frame ? 1 : run + 1;
            m_groupSeen = qMax(m_groupSeen, run);
            const qint64 pts = picture->best_effort_timestamp;
            const bool candidate = pts <= target;
            m_cache.pushBack(picture, limit,
                             candidate || !chosen ? pts : chosen->best_effort_timestamp);
            if (candidate) {
                chosen = std::move(picture);
                continue;
            }
            if (!chosen) {
                if (!fromStart) {
                    tooLate = true;
                    break;
                }
                chosen = std::move(picture); // target before the first frame
            }
            break;
        }
        if (!chosen && m_decoder.outOfWork())
            return false;
        if (!chosen && !fromStart)
            tooLate = true;
        if (tooLate) {
            backoff = backoff == 0 ? second : backoff * 2;
            continue;
        }
        if (!chosen)
            return false;
        m_currentPts = chosen->best_effort_timestamp;
        m_current = std::move(chosen);
        return true;
    }
}

MediaPosition::Following MediaPosition::following(bool repositioned, qsizetype* index)
{
    const qint64 lastPts = m_decoder.lastPts();
    if (lastPts != NoPts && m_currentPts >= lastPts)
        return Following::None;
    *index = m_cache.indexOf(m_currentPts);
    if (*index >= 0 && *index + 1 < m_cache.size())
        return Following::Cached;
    if (m_decoder.runLastPts() != m_currentPts) {
        // The decoder is elsewhere (after backward play): decode up to here again.
        const qint64 here = m_currentPts;
        if (repositioned || !seekTo(here, false) || m_currentPts != here)
            return Following::None;
        return following(true, index);
    }
    return Following::Decoder;
}

FramePtr MediaPosition::decodeAfterCurrent()
{
    FramePtr picture = m_decoder.decodeNext();
    if (!picture)
        m_decoder.setLastPts(m_currentPts);
    return picture;
}

bool MediaPosition::stepForward(bool repositioned)
{
    if (!m_current)
        return seekTo(m_decoder.firstPts(), false);
    qsizetype index = -1;
    switch (following(repositioned, &index)) {
    case Following::None:
        return false;
    case Following::Cached:
        m_current = ref(m_cache.at(index + 1).picture.get());
        m_currentPts = m_cache.at(index + 1).pts;
        return true;
    case Following::Decoder:
        break;
    }
    FramePtr picture = decodeAfterCurrent();
    if (!picture)
        return false;
    if (index < 0)
        m_cache.clear();
    m_cache.pushBack(picture, forwardKeepBytes(), picture->best_effort_timestamp);
    m_currentPts = picture->best_effort_timestamp;
    m_current = std::move(picture);
    return true;
}

bool MediaPosition::hasNext()
{
    if (!m_current)
        return true;
    qsizetype index = -1;
    switch (following(false, &index)) {
    case Following::None:
        return false;
    case Following::Cached:
        return true;
    case Following::Decoder:
        break;
    }
    // Decode one ahead; it waits in the cache for the next step.
    FramePtr picture = decodeAfterCurrent();
    if (!picture)
        return false;
    if (index < 0) {
        m_cache.clear();
        m_cache.pushBack(m_current, forwardKeepBytes(), m_currentPts);
    }
    m_cache.pushBack(picture, forwardKeepBytes(), m_currentPts);
    return true;
}

bool MediaPosition::stepBackward()
{
    if (!m_current)
        return seekTo(std::numeric_limits<qint64>::max() / 2, true);
    if (m_currentPts <= m_earliestPts)
        return false;
    const qsizetype index = m_cache.indexOf(m_currentPts);
    if (index > 0) {
        m_current = ref(m_cache.at(index - 1).picture.get());
        m_currentPts = m_cache.at(index - 1).pts;
        return true;
    }
    // The stretch that ends just before the current frame: decoded ahead already (or in part),
    // else decoded now. The pictures after it are let go first, so that memory stays within the
    // cache's bound.
    m_cache.clear();
    const qint64 limit = m_currentPts;
    if (!m_earlier.isFor(limit))
        m_earlier.begin(limit, stretchPictures());
    int waited = 0; // steps the request itself made (none when the stretch was decoded ahead)
    while (m_earlier.step(stretchBytes()) == EarlierStretch::Progress::Going)
        ++waited;
    if (waited > 0)
        qCDebug(lcVideo).nospace() << "backward play waited for " << waited
                                   << " decoding steps before " << currentSeconds() << " s";
    if (!m_earlier.hasPictures()) {
        // Nothing decodable lies before this frame (or the request's work is used up).
        m_earlier.clear();
        m_earliestPts = limit;
        return false;
    }
    noteLongGroup();
    std::deque<PictureCache::Entry> stretch = m_earlier.takePictures();
    const FramePtr following = m_earlier.takeFollowing();
    m_earlier.clear();
    const qint64 previousPts = stretch.back().pts;
    for (auto& entry : stretch)
        m_cache.append(std::move(entry));
    if (following)
        m_cache.pushBack(following, m_cacheLimit, previousPts);
    const qsizetype at = m_cache.indexOf(previousPts);
    if (at < 0)
        return false;
    m_current = ref(m_cache.at(at).picture.get());
    m_currentPts = previousPts;
    return true;
}

qsizetype MediaPosition::stretchBytes() const
{
    // Twice the longest group of pictures seen so far (at least StretchSeconds of pictures),
    // so that a stretch costs at most one and a half times its pictures in decoding; at most
    // half the bound. Before any group has been seen, half the bound.
    const qsizetype half = m_cacheLimit / 2;
    const qsizetype picture = m_current ? pictureBytes(m_current.get()) : 0;
    if (picture <= 0 || m_groupSeen <= 0)
        return half;
    const double least = StretchSeconds * m_decoder.frameRate();
    const double pictures = qMax(2.0 * double(m_groupSeen), least);
    return pictures * double(picture) >= double(half) ? half : qsizetype(pictures) * picture;
}

qsizetype MediaPosition::stretchPictures() const
{
    const qsizetype picture = m_current ? pictureBytes(m_current.get()) : 0;
    return picture > 0 ? stretchBytes() / picture : 0;
}

qsizetype MediaPosition::roomAhead()
{
    while (m_cache.size() > 2 && m_cache.bytes() > m_cacheLimit - stretchBytes() &&
           m_cache.at(m_cache.size() - 2).pts > m_currentPts)
        m_cache.popBack();
    return m_cacheLimit - m_cache.bytes();
}

void MediaPosition::decodeAhead(const std::function<bool()>& keepGoing)
{
    if (m_cache.isEmpty() || m_cache.indexOf(m_currentPts) < 0)
        return;
    const qint64 limit = m_cache.front().pts;
    if (limit <= m_earliestPts)
        return;
    if (!m_earlier.isFor(limit)) {
        m_earlier.clear();
        // It starts once the pictures shown leave it a whole stretch: a smaller one would be
        // decoded at the same cost and shown for less time.
        if (roomAhead() < stretchBytes() || stretchBytes() <= 0)
            return;
        m_earlier.begin(limit, stretchPictures());
    }
    while (keepGoing()) {
        const EarlierStretch::Progress progress = m_earlier.step(qMin(stretchBytes(), roomAhead()));
        if (progress == EarlierStretch::Progress::Finished && m_earlier.hasPictures())
            noteLongGroup();
        if (progress != EarlierStretch::Progress::Going)
            break;
    }
    noteHeld();
}

void MediaPosition::noteLongGroup()
{
    // A group that fits the bound is decoded at most twice over (in two stretches, the one
    // shown and the one decoded ahead); a longer one once more for each further stretch.
    const qsizetype picture = m_current ? pictureBytes(m_current.get()) : 0;
    const qsizetype group = m_earlier.longestGroup();
    m_groupSeen = qMax(m_groupSeen, group);
    if (m_longGroupLogged || group * picture <= m_cacheLimit)
        return;
    m_longGroupLogged = true;
    const double mib = 1024.0 * 1024.0;
    qCWarning(lcVideo).noquote().nospace()
        << "backward play of \"" << m_decoder.fileName() << "\": a group of pictures of at least "
        << group << " pictures (" << QString::number(double(group * picture) / mib, 'f', 0)
        << " MiB decoded) is larger than the picture cache's bound of "
        << QString::number(double(m_cacheLimit) / mib, 'f', 0)
        << " MiB; it is decoded in stretches of " << m_earlier.pictureCount()
        << " pictures, each from its keyframe, so backward play may fall behind the frame rate";
}

void MediaPosition::moveForward(double seconds, double step)
{
    m_outputTime += seconds;
    for (;;) {
        if (!hasNext()) {
            // At the last frame the clock stops where that frame's last output moment is.
            const double last = currentSeconds() + m_decoder.frameSeconds() - step;
            m_outputTime = qMin(m_outputTime, qMax(currentSeconds(), last));
            return;
        }
        const qint64 nextPts = m_cache.at(m_cache.indexOf(m_currentPts) + 1).pts;
        if (m_decoder.toSeconds(nextPts) > m_outputTime + tolerance())
            return;
        // Each step moves on to a later picture (a guard: one that does not ends the move).
        const qint64 before = m_currentPts;
        if (!stepForward() || m_currentPts <= before)
            return;
    }
}

void MediaPosition::moveBackward(double seconds)
{
    m_outputTime = qMax(0.0, m_outputTime - seconds);
    while (currentSeconds() > m_outputTime + tolerance()) {
        const qint64 before = m_currentPts;
        if (!stepBackward() || m_currentPts >= before) {
            m_outputTime = currentSeconds(); // nothing earlier can be reached
            break;
        }
    }
}

bool MediaPosition::atEnd(double step)
{
    // The last output frame: nothing follows the current frame and the next output moment would
    // fall after its span.
    return !hasNext() &&
           m_outputTime + step >= currentSeconds() + m_decoder.frameSeconds() - tolerance();
}
