#pragma once

#include "video/FrameSource.h"

#include <memory>

// A media file decoded with FFmpeg: frame-accurate seeks (keyframe seek, then decoding forward),
// steps both ways, and backward play served from a cache of decoded pictures, kept in the
// decoder's own format and converted when handed, that holds at most cacheLimitBytes (by
// default sized by the file's pictures). Backward play goes by stretches of half the bound: while
// one is shown, the worker decodes the one before it between requests, so that crossing into it
// waits for nothing; a group of pictures longer than a stretch is decoded in parts (logged once).
// A seek that is not for backward play keeps at most seekKeepBytes; once forward play resumes, or a
// pause has lasted, what a seek or backward play held beyond forward play's keep is let go and
// its memory (the decoder's buffers included) goes back to the system while the file stays open.
// Sound of the file rides on the frames of forward play at normal speed. Every FFmpeg call for
// the file runs on a worker thread of its own (the caller's thread only waits for it), which in
// forward and backward play also makes the next frame ahead. Used by one thread at a time.
class MediaSource : public FrameSource
{
public:
    struct Settings
    {
        int threads = 0; // decoder and converter threads; 0 = one per processor
        // Bytes of decoded pictures kept for backward play; 0: sized by the file's pictures
        // (automaticCacheBytes()).
        qsizetype cacheLimitBytes = 0;
        qsizetype forwardKeepBytes = 32 * 1024 * 1024; // what forward play keeps for steps back
        // What a seek that is not for backward play keeps (for steps back and nearby seeks);
        // 0: sized by the file's pictures (automaticSeekBytes()).
        qsizetype seekKeepBytes = 0;
        // After backward play or a seek, a pause this long lets go of what they held beyond
        // forward play's keep, as forward play does at once (milliseconds).
        int giveBackAfterPauseMs = 3000;
        // Make the next frame in playing order (and, backward, the stretch before the cached one)
        // while the caller works.
        bool readAhead = true;
    };

    // The opened file, or null when it cannot be opened or holds no decodable video.
    static std::unique_ptr<MediaSource> open(const QString& fileName, const Settings& settings);
    ~MediaSource() override;

    double duration() const override;
    std::shared_ptr<IVideoFrame> frame(const FrameRequest& request) override;

    // The automatic bound of the cache for decoded pictures of `pictureBytes` each at `frameRate`
    // pictures per second: CacheSeconds of them, within [MinCacheBytes, MaxCacheBytes]. Ten
    // seconds is the group of pictures x264 makes by default (250 at 25 frames/s): backward play
    // shows one half of it while it decodes the other, so such a group is decoded one and a half
    // times and never waited for. 1080p at 25 frames/s takes about 750 MiB; Ultra HD and 1080p at
    // 50 frames/s take the maximum (a stretch of 41 Ultra HD pictures).
    static qsizetype automaticCacheBytes(qsizetype pictureBytes, double frameRate);
    static constexpr double CacheSeconds = 10.0;
    static constexpr qsizetype MinCacheBytes = qsizetype(128) * 1024 * 1024;
    static constexpr qsizetype MaxCacheBytes = qsizetype(1024) * 1024 * 1024;
    // What a seek that is not for backward play keeps: SeekSeconds of pictures, within the same
    // bounds (128 MiB up to 1080p at 25 frames/s).
    static qsizetype automaticSeekBytes(qsizetype pictureBytes, double frameRate);
    static constexpr double SeekSeconds = 1.5;

    // The cache's bound in bytes, bytes of decoded pictures currently held (the stretch decoded
    // ahead included), and keyframe seeks made since the open (for measurements: each waits for
    // the worker, decoding ahead included).
    qsizetype cacheLimitBytes() const;
    qsizetype cachedBytes() const;
    int keyframeSeeks() const;

private:
    struct Impl;
    explicit MediaSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
