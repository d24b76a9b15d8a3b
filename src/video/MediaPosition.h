#pragma once

// Private to the video library (includes FFmpeg): where a media file's output stands.

#include "video/EarlierStretch.h"
#include "video/FrameSource.h"
#include "video/MediaDecoder.h"
#include "video/PictureCache.h"

#include <functional>

// The frame a media file's output shows and the output clock (seconds from the first frame):
// frame-accurate seeks (keyframe seek, then decoding forward), steps both ways, and backward play
// served from a cache of decoded pictures (in the decoder's own format) that holds at most
// `cacheLimit` bytes, forward play keeping at most `forwardKeep` bytes for steps back and a seek
// that is not for backward play at most the seek's bound (setSeekKeep()). Once forward play
// resumes (or after giveBack()), what backward play or a seek held beyond forward play's keep is
// let go and its memory given back to the system. Backward play goes by stretches of at most half
// the bound (twice the longest group of pictures seen, so that files with short groups take
// less): while one is shown, the one before it can be decoded ahead (decodeAhead()) into the
// other half; a group of pictures larger than the bound is decoded in more parts, from its
// keyframe each time (logged once). Used by one thread at a time (the media source's worker).
class MediaPosition
{
public:
    MediaPosition(MediaDecoder& decoder, qsizetype cacheLimit, qsizetype forwardKeep);

    // Starts at the file's first picture.
    bool start(const Ffmpeg::FramePtr& first);

    // Moves for a request whose output frames last `step` seconds (`started`: a frame has been
    // delivered since the open); false when no frame can be reached. *sound tells whether the
    // frame is one of forward play at normal speed, *end whether it is the last output frame in
    // playing order.
    bool move(const FrameRequest& request, double step, bool started, bool* sound, bool* end);

    // In backward play: decodes the stretch before the cached one for as long as `keepGoing`
    // says so (asked before each picture), once shown pictures leave it room within the bound.
    void decodeAhead(const std::function<bool()>& keepGoing);

    const AVFrame* current() const { return m_current.get(); }
    qint64 currentPts() const { return m_currentPts; }
    double outputTime() const { return m_outputTime; }
    // Decoded pictures held: the cache and the stretch decoded ahead.
    qsizetype cachedBytes() const { return m_cache.bytes() + m_earlier.bytes(); }
    qsizetype cacheLimit() const { return m_cacheLimit; }
    // Sets the cache's bound before start().
    void setCacheLimit(qsizetype bytes) { m_cacheLimit = bytes; }
    // Sets what a seek that is not for backward play keeps (within the cache's bound).
    void setSeekKeep(qsizetype bytes) { m_seekKeep = bytes; }

    // Whether pictures were held (since memory was last given back) beyond what forward play
    // keeps: the decoder's buffers may hold as much.
    bool holdsMoreThanForward() const;
    // Keeps only what forward play keeps (the current picture, the one after it, and pictures
    // before it within the forward keep), lets go of the stretch decoded ahead, and gives the
    // memory of the pictures let go back to the system.
    void giveBack();

    // What the output shows, to come back to after frames made ahead are not taken.
    struct Place
    {
        Ffmpeg::FramePtr current;
        qint64 currentPts = 0;
        double outputTime = 0.0;
    };
    Place place() const;
    void restore(Place&& place);

private:
    // Each leaves the current frame on a frame or returns false. A seek's target is the latest
    // pts it may show: it shows the last frame at or before it (the first frame when none is).
    // `backward`: the seek is for backward play, which keeps up to the cache's bound.
    bool seekTo(qint64 target, bool backward);
    bool seekFromCache(qint64 target, qsizetype limit);
    bool stepForward(bool repositioned = false);
    bool stepBackward();
    bool hasNext();

    // Where the frame after the current one is.
    enum class Following
    {
        Cached,  // in the cache, at the returned index + 1
        Decoder, // the decoder's next picture (it stands right after the current frame)
        None,    // nowhere: the current frame is the last
    };
    Following following(bool repositioned, qsizetype* index);
    // The decoder's next picture; null at the end of the file, which then ends at the current
    // frame.
    Ffmpeg::FramePtr decodeAfterCurrent();

    void moveForward(double seconds, double step);
    void moveBackward(double seconds);
    bool atEnd(double step);

    // Where the last frame is: at the duration, or anywhere when the duration is unknown.
    qint64 endTarget() const;
    double currentSeconds() const { return m_decoder.toSeconds(m_currentPts); }
    double tolerance() const { return m_decoder.frameSeconds() / 8.0; }
    // Forward play keeps only a short tail for steps back; backward play fills the cache.
    qsizetype forwardKeepBytes() const { return qMin(m_cacheLimit, m_forwardKeep); }
    qsizetype seekKeepBytes() const { return qMin(m_cacheLimit, qMax(m_seekKeep, m_forwardKeep)); }
    void noteHeld() { m_heldPeak = qMax(m_heldPeak, cachedBytes()); }
    // Backward play's stretches: at most half the bound, sized by the groups of pictures seen,
    // and about how many pictures that is.
    static constexpr double StretchSeconds = 2.0;
    qsizetype stretchBytes() const;
    qsizetype stretchPictures() const;
    // Room left within the bound for the stretch decoded ahead, once the pictures shown
    // backward (after the current one and the one after it) have been let go.
    qsizetype roomAhead();
    // Logs once when a group of pictures is longer than the stretch just decoded.
    void noteLongGroup();

    MediaDecoder& m_decoder;
    qsizetype m_cacheLimit;
    qsizetype m_forwardKeep;
    qsizetype m_seekKeep = 0;
    // The most bytes of pictures held since memory was last given back.
    qsizetype m_heldPeak = 0;
    PictureCache m_cache;
    EarlierStretch m_earlier;
    bool m_longGroupLogged = false;
    qsizetype m_groupSeen = 0; // the longest run of pictures from a keyframe decoded so far
    Ffmpeg::FramePtr m_current;
    qint64 m_currentPts = MediaDecoder::NoPts;
    // The first frame backward play can reach (the first frame unless the file is damaged).
    qint64 m_earliestPts = 0;
    double m_outputTime = 0.0;
};
