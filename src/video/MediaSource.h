#pragma once

#include "video/FrameSource.h"

#include <memory>

// A media file decoded with FFmpeg: frame-accurate seeks (keyframe seek, then decoding forward),
// steps both ways, and backward play served from a cache of decoded pictures that holds at most
// cacheLimitBytes (a group of pictures longer than that is decoded in parts). Sound of the file
// rides on the frames of forward play at normal speed. Every FFmpeg call for the file runs on a
// worker thread of its own (the caller's thread only waits for it), which in forward play also
// makes the next frame ahead. Used by one thread at a time.
class MediaSource : public FrameSource
{
public:
    struct Settings
    {
        int threads = 0; // decoder and converter threads; 0 = one per processor
        qsizetype cacheLimitBytes = 128 * 1024 * 1024;
        qsizetype forwardKeepBytes = 32 * 1024 * 1024; // what forward play keeps for steps back
        bool readAhead = true; // make the next forward frame while the caller works
    };

    // The opened file, or null when it cannot be opened or holds no decodable video.
    static std::unique_ptr<MediaSource> open(const QString& fileName, const Settings& settings);
    ~MediaSource() override;

    double duration() const override;
    std::shared_ptr<IVideoFrame> frame(const FrameRequest& request) override;

    // Bytes of decoded pictures currently cached, and keyframe seeks made since the open (for
    // measurements).
    qsizetype cachedBytes() const;
    int keyframeSeeks() const;

private:
    struct Impl;
    explicit MediaSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
