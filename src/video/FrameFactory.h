#pragma once

#include "video/IVideoFrame.h"

#include <QString>
#include <memory>

// Makes frames from image files. Thread-safe.
class FrameFactory
{
public:
    // The picture of an image file (PNG, JPEG, BMP, TGA, ...) as a frame of its own size with its
    // alpha kept; null when the file is missing or holds no picture.
    static std::shared_ptr<IVideoFrame> picture(const QString& fileName);
};
