#pragma once

#include "video/IVideoFrame.h"

#include <QString>

// What a frame request asks beyond the format: see VideoReader::frame().
struct FrameRequest
{
    VideoProps props;     // the requested format
    double time = -1;     // >= 0: seek to this second; -n: the n-th next frame in playing order
    bool pause = false;   // give the current frame again
    bool reverse = false; // playing order is backward

    // Reads the option words (" pause=true", " reverse=true"; other words are ignored).
    static FrameRequest parse(const VideoProps& props, double time, const QString& options);
};

// One opened source of frames: a media file, a still picture or a generated live signal.
// Used by one thread at a time (the reader serialises its calls).
class FrameSource
{
public:
    virtual ~FrameSource() = default;
    // Duration in seconds; 0 for pictures and live sources.
    virtual double duration() const = 0;
    // The frame for the request, or null when there is none. The frame may be one the source
    // keeps and gives again (a paused or still picture): callers read it and never write to it.
    // A frame the source does not keep (the frames of moving video) comes with the caller as
    // its only holder (use_count() 1): that one the caller may write to.
    virtual std::shared_ptr<IVideoFrame> frame(const FrameRequest& request) = 0;
};
