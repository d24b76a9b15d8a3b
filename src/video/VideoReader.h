#pragma once

#include "video/IVideoFrame.h"

#include <QMutex>
#include <QString>
#include <memory>

class FrameSource;

// Reads frames from a media file, a still picture (PNG, JPEG, BMP, TGA: duration 0, the picture
// on every request) or a live source of the program family ("live://TavrixInput<n>",
// "live://TavrixPGMOut", served as a generated signal). All calls are thread-safe; they are
// serialised, so a request on another thread waits for the one in progress.
class VideoReader
{
public:
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // Opens a source, closing the one open before. Options: " threads=N" (decoder threads,
    // 0 = one per processor). False when it cannot be opened; requests then give no frame.
    bool open(const QString& name, const QString& options = {});
    // Duration in seconds; 0 for pictures, live sources and when nothing is open.
    double duration() const;
    // A frame in the format of `props`, scaled with its aspect kept (black bars), or null.
    // time >= 0 seeks to that second (the frame showing then); -n asks for the n-th next frame in
    // playing order. Options: " pause=true" gives the current frame again, " reverse=true" makes
    // the playing order backward. The last frame in playing order carries the end-of-stream flag.
    // The frame may be given again by a later request: callers never write to it, unless they
    // are its only holder (use_count() 1, as for the frames of moving video the reader does not
    // keep), in which case it is theirs.
    std::shared_ptr<IVideoFrame> frame(const VideoProps& props, double time,
                                       const QString& options = {});
    void close();
    bool isOpen() const;

    // Bytes of decoded pictures the reader holds for backward play (for measurements).
    qsizetype cachedBytes() const;

private:
    mutable QMutex m_mutex;
    std::unique_ptr<FrameSource> m_source;
};
