#pragma once

// Private to the video library: helpers over FFmpeg shared by its sources. FFmpeg's own headers
// are included by the .cpp files only; here its types are merely declared.

#include "video/IVideoFrame.h"

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace Ffmpeg {

// Quietens the libraries' console log once per process (errors are handled by return codes, and
// the failures that matter are logged on lcVideo through warnFailed()).
void initialise();

// Logs a warning on lcVideo: `what` failed for the file `fileName` (empty when no file is known),
// with FFmpeg's text for `code`. Thread-safe.
void warnFailed(const char* what, const QString& fileName, int code);

// A file opened for decoding its best video stream: the demuxer and that stream's decoder, both
// freed with this object. Used by one thread at a time.
class VideoInput
{
public:
    VideoInput() = default;
    ~VideoInput();
    VideoInput(const VideoInput&) = delete;
    VideoInput& operator=(const VideoInput&) = delete;

    // Opens the file and the decoder of its best video stream; `configure` (may be empty) sets
    // up the decoder before it is opened. False, with a warning naming the failed step, the file
    // and FFmpeg's error, when either cannot be opened.
    bool open(const QString& fileName,
              const std::function<void(AVCodecContext&, const AVStream&)>& configure = {});

    AVFormatContext* format() const { return m_format; }
    AVCodecContext* codec() const { return m_codec; }
    AVStream* stream() const { return m_stream; }
    int streamIndex() const { return m_streamIndex; }

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVStream* m_stream = nullptr;
    int m_streamIndex = -1;
};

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
// frame's buffer, optionally with slice threads. Not thread-safe: one per user. `source` names
// the file the pictures come from in the warnings of failed conversions.
class Converter
{
public:
    explicit Converter(int threads = 1, const QString& source = {});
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
    QString m_source;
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
