#pragma once

#include "video/FrameSource.h"

#include <memory>

// A still picture as a source of duration 0: every request gives the picture, fitted into the
// requested format with its aspect kept. Used by one thread at a time.
class StillSource : public FrameSource
{
public:
    // Null when the file holds no picture.
    static std::unique_ptr<StillSource> open(const QString& fileName);
    explicit StillSource(std::shared_ptr<IVideoFrame> picture);

    double duration() const override { return 0.0; }
    std::shared_ptr<IVideoFrame> frame(const FrameRequest& request) override;

    // File name extensions served as still pictures.
    static bool isPictureName(const QString& fileName);

private:
    std::shared_ptr<IVideoFrame> m_picture;
    std::shared_ptr<IVideoFrame> m_fitted; // the picture in the last requested format
    VideoProps m_fittedRequest;
};
