#pragma once

// Private to the video library: helpers over FFmpeg shared by its sources. FFmpeg's own headers
// are included by the .cpp files only; here its types are merely declared.

#include "video/IVideoFrame.h"

#include <QRect>
#include <QString>
#include <memory>

struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace Ffmpeg {

// Quietens the libraries' console log once per process (errors are handled by return codes).
void initialise();

struct FrameDeleter
{
    void operator()(AVFrame* frame) const;
};
struct PacketDeleter
{
    void operator()(AVPacket* packet) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// A new reference to the same decoded picture.
FramePtr ref(const AVFrame* frame);

// Display aspect (width / height) of a decoded picture, honouring its sample aspect ratio (or the
// stream's, num / den, when the picture has none).
double pictureAspect(const AVFrame* frame, int streamAspectNum, int streamAspectDen);

// Bytes a decoded picture holds (for bounding caches).
qsizetype pictureBytes(const AVFrame* frame);

// Converts decoded pictures into BGRA frames with swscale: one cached context, straight into the
// frame's buffer, optionally with slice threads. Not thread-safe: one per user.
class Converter
{
public:
    explicit Converter(int threads = 1);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // A frame of `props` (already resolved to a size) with `source` scaled into the rectangle
    // that keeps `aspect`, opaque black bars around it.
    std::shared_ptr<IVideoFrame> convert(const AVFrame* source, double aspect,
                                         const VideoProps& props, FrameTime time);
    // Writes `source` scaled into `target` (a rectangle of `frame`).
    bool convertInto(const AVFrame* source, IVideoFrame& frame, const QRect& target);

private:
    SwsContext* context(const AVFrame* source, int width, int height);

    int m_threads;
    SwsContext* m_context = nullptr;
    int m_srcW = 0, m_srcH = 0, m_srcFormat = -1, m_dstW = 0, m_dstH = 0;
    int m_colorspace = -1, m_range = -1;
};

// The picture of an image file (PNG, JPEG, BMP, TGA, ... as FFmpeg decodes them) at its own
// size, alpha kept; null when the file holds no picture.
std::shared_ptr<IVideoFrame> decodePicture(const QString& fileName);

// Fills a rectangle of a frame with opaque black.
void fillBlack(IVideoFrame& frame, const QRect& rect);

} // namespace Ffmpeg
