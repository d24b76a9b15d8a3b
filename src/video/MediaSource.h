#pragma once

#include "video/FrameSource.h"

#include <memory>

// A media file decoded with FFmpeg: frame-accurate seeks (keyframe seek, then decoding forward),
// steps both ways, and backward play served from a cache of decoded pictures that holds at most
// cacheLimitBytes, by default sized by the file's pictures (a group of pictures longer than that
// is decoded in parts). Sound of the file
// rides on the frames of forward play at normal speed. Every FFmpeg call for the file runs on a
// worker thread of its own (the caller's thread only waits for it), which in forward and backward
// play also makes the next frame ahead. Used by one thread at a time.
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
        bool readAhead = true; // make the next frame in playing order while the caller works
    };

    // The opened file, or null when it cannot be opened or holds no decodable video.
    static std::unique_ptr<MediaSource> open(const QString& fileName, const Settings& settings);
    ~MediaSource() override;

    double duration() const override;
    std::shared_ptr<IVideoFrame> frame(const FrameRequest& request) override;

    // The automatic bound of the cache for decoded pictures of `pictureBytes` each at `frameRate`
    // pictures per second: CacheSeconds of them, within [MinCacheBytes, MaxCacheBytes], so that
    // backward play decodes a group of pictures that long once and one twice as long one and a
    // half times. Up to 1080p at 25 frames/s that is the minimum; Ultra HD at 50 frames/s takes
    // about 900 MiB (75 pictures).
    static qsizetype automaticCacheBytes(qsizetype pictureBytes, double frameRate);
    static constexpr double CacheSeconds = 1.5;
    static constexpr qsizetype MinCacheBytes = qsizetype(128) * 1024 * 1024;
    static constexpr qsizetype MaxCacheBytes = qsizetype(1024) * 1024 * 1024;

    // The cache's bound in bytes, bytes of decoded pictures currently cached, and keyframe seeks
    // made since the open (for measurements).
    qsizetype cacheLimitBytes() const;
    qsizetype cachedBytes() const;
    int keyframeSeeks() const;

private:
    struct Impl;
    explicit MediaSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
