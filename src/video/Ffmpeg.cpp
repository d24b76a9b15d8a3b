/*
 * Thin wrappers around FFmpeg for opening a video file, decoding, and converting decoded frames
 * into BGRA IVideoFrame buffers. VideoInput owns the format and codec contexts; Converter keeps
 * one swscale context and rebuilds it only when the source or target geometry, format, colour
 * space or range changes. convert() letterboxes a frame into the target properties, and
 * decodePicture() chains the steps for a still image: open, decode the first picture, convert it
 * at its own size. Failures are logged through warnFailed with FFmpeg's error text and reported as
 * false or null rather than thrown.
 */
#include "video/Ffmpeg.h"

#include "video/FfmpegEnums.h"

#include "video/VideoFormats.h"
#include "video/VideoLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <cstring>
#include <mutex>

namespace Ffmpeg {

void initialise()
{
    // Only fatal messages reach FFmpeg's log; the setting is process-wide and made once however
    // many threads call in.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

void FrameDeleter::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void PacketDeleter::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

namespace {

// FFmpeg's text for an error code.
QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

void warnFailed(const char* what, const QString& fileName, int code)
{
    if (fileName.isEmpty())
        qCWarning(lcVideo).noquote().nospace() << what << " failed: " << errorText(code);
    else
        qCWarning(lcVideo).noquote().nospace()
            << what << " failed for \"" << fileName << "\": " << errorText(code);
}

VideoInput::~VideoInput()
{
    // Both calls accept a null context, so a VideoInput whose open() failed part-way is released
    // here too.
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

bool VideoInput::open(const QString& fileName,
                      const std::function<void(AVCodecContext&, const AVStream&)>& configure)
{
    const QByteArray path = QFile::encodeName(fileName);
    // On failure avformat_open_input frees the context and leaves m_format null; each later early
    // return leaves the members set for the destructor to free.
    int result = avformat_open_input(&m_format, path.constData(), nullptr, nullptr);
    if (result < 0) {
        warnFailed("avformat_open_input", fileName, result);
        return false;
    }
    result = avformat_find_stream_info(m_format, nullptr);
    if (result < 0) {
        warnFailed("avformat_find_stream_info", fileName, result);
        return false;
    }
    const AVCodec* decoder = nullptr;
    // The best video stream by FFmpeg's own choice; its index is the result, and the matching
    // decoder comes back in `decoder`.
    result = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (result < 0 || !decoder) {
        warnFailed("no decodable video stream: av_find_best_stream", fileName,
                   result < 0 ? result : AVERROR_DECODER_NOT_FOUND);
        return false;
    }
    m_streamIndex = result;
    m_stream = m_format->streams[m_streamIndex];
    m_codec = avcodec_alloc_context3(decoder);
    if (!m_codec) {
        warnFailed("avcodec_alloc_context3", fileName, AVERROR(ENOMEM));
        return false;
    }
    result = avcodec_parameters_to_context(m_codec, m_stream->codecpar);
    if (result < 0) {
        warnFailed("avcodec_parameters_to_context", fileName, result);
        return false;
    }
    // The hook runs after the stream parameters are copied and before the codec opens, so options
    // it sets take effect at open.
    if (configure)
        configure(*m_codec, *m_stream);
    result = avcodec_open2(m_codec, decoder, nullptr);
    if (result < 0) {
        warnFailed("avcodec_open2", fileName, result);
        return false;
    }
    return true;
}

FramePtr ref(const AVFrame* frame)
{
    // A new frame referencing the same data buffers as `frame`, not a copy of the pixels; null on
    // failure.
    FramePtr copy(av_frame_alloc());
    const int result = copy ? av_frame_ref(copy.get(), frame) : AVERROR(ENOMEM);
    if (result < 0) {
        warnFailed("av_frame_ref", QString(), result);
        return nullptr;
    }
    return copy;
}

double pictureAspect(const AVFrame* frame, int streamAspectNum, int streamAspectDen)
{
    const AVRational streamSampleAspect{streamAspectNum, streamAspectDen};
    // Example: a 720 by 576 frame with a sample aspect of 16/15 gives 720 × 16/15 / 576 = 1.333;
    // with no valid aspect on the frame or the stream, square pixels are assumed. A missing or
    // empty frame gives 0.
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return 0.0;
    AVRational sar = frame->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0)
        sar = streamSampleAspect;
    double ratio = (sar.num > 0 && sar.den > 0) ? av_q2d(sar) : 1.0;
    return double(frame->width) * ratio / double(frame->height);
}

qsizetype pictureBytes(const AVFrame* frame)
{
    qsizetype bytes = 0;
    // Sums the sizes of the reference-counted buffers behind the frame, stopping at the first
    // empty slot; a frame without buffers counts 0.
    for (int i = 0; i < AV_NUM_DATA_POINTERS && frame->buf[i]; ++i)
        bytes += qsizetype(frame->buf[i]->size);
    return bytes;
}

namespace {

// Maps the deprecated full-range formats onto their plain ones; swscale wants the range given
// separately.
AVPixelFormat plainFormat(int format, bool* fullRange)
{
    // fullRange is only ever set to true here; for the other formats the caller's value stands.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return AVPixelFormat(format);
    }
}

// A free callback that does nothing, so a buffer wrapped with it never releases the memory it
// points to.
void noFree(void*, uint8_t*) {}

} // namespace

Converter::Converter(int threads, const QString& source)
    : m_threads(qMax(1, threads)), m_source(source)
{
}

Converter::~Converter()
{
    sws_freeContext(m_context);
}

SwsContext* Converter::context(const AVFrame* source, int width, int height)
{
    bool fullRange = colorRangeOf(*source) == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = plainFormat(source->format, &fullRange);
    int colorspace = colorSpaceOf(*source);
    // Without a usable colour space the height chooses: 720 rows or more (1280 by 720) use BT.709,
    // fewer (720 by 576) BT.601.
    if (colorspace == AVCOL_SPC_UNSPECIFIED || colorspace == AVCOL_SPC_RGB ||
        colorspace == AVCOL_SPC_RESERVED)
        colorspace = source->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    const int range = fullRange ? 1 : 0;
    // The cached context is reused only when every parameter it was built with matches; any
    // difference rebuilds it from scratch.
    if (m_context && m_srcW == source->width && m_srcH == source->height && m_srcFormat == format &&
        m_dstW == width && m_dstH == height && m_colorspace == colorspace && m_range == range)
        return m_context;

    sws_freeContext(m_context);
    m_context = sws_alloc_context();
    if (!m_context) {
        warnFailed("sws_alloc_context", m_source, AVERROR(ENOMEM));
        return nullptr;
    }
    av_opt_set_int(m_context, "srcw", source->width, 0);
    av_opt_set_int(m_context, "srch", source->height, 0);
    av_opt_set_int(m_context, "src_format", format, 0);
    av_opt_set_int(m_context, "dstw", width, 0);
    av_opt_set_int(m_context, "dsth", height, 0);
    av_opt_set_int(m_context, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(m_context, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(m_context, "threads", m_threads, 0);
    const int result = sws_init_context(m_context, nullptr, nullptr);
    if (result < 0) {
        warnFailed("sws_init_context", m_source, result);
        sws_freeContext(m_context);
        m_context = nullptr;
        return nullptr;
    }
    // Ignored (fails harmlessly) for RGB sources.
    sws_setColorspaceDetails(m_context, sws_getCoefficients(colorspace), range,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    m_srcW = source->width;
    m_srcH = source->height;
    m_srcFormat = format;
    m_dstW = width;
    m_dstH = height;
    m_colorspace = colorspace;
    m_range = range;
    return m_context;
}

bool Converter::convertInto(const AVFrame* source, IVideoFrame& frame, const QRect& target)
{
    if (!source || target.isEmpty())
        return false;
    SwsContext* sws = context(source, target.width(), target.height());
    if (!sws)
        return false;
    const int stride = frame.rowBytes();
    // Target top-left in the frame buffer: rows by the stride, columns at 4 bytes per BGRA pixel;
    // the scaled picture is written in place with the frame's stride, leaving pixels outside the
    // target alone.
    uint8_t* dst = frame.buffer() + qsizetype(target.y()) * stride + qsizetype(target.x()) * 4;
    // One thread: the plain call scales the whole source as one slice, and success means it wrote
    // at least one row.
    if (m_threads <= 1) {
        uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
        const int strides[4] = {stride, 0, 0, 0};
        const int rows =
            sws_scale(sws, source->data, source->linesize, 0, source->height, planes, strides);
        if (rows <= 0)
            warnFailed("sws_scale", m_source, rows < 0 ? rows : AVERROR_UNKNOWN);
        return rows > 0;
    }
    // The frame API runs the slice threads; it writes into our buffer through a borrowed
    // reference that never frees it.
    AVFrame* out = av_frame_alloc();
    if (!out) {
        warnFailed("av_frame_alloc", m_source, AVERROR(ENOMEM));
        return false;
    }
    // The buffer only wraps the destination pixels so the frame API accepts them; noFree keeps
    // av_frame_free below from releasing the frame's memory.
    out->buf[0] =
        av_buffer_create(dst, size_t(stride) * size_t(target.height()), noFree, nullptr, 0);
    out->data[0] = dst;
    out->linesize[0] = stride;
    out->width = target.width();
    out->height = target.height();
    out->format = AV_PIX_FMT_BGRA;
    // swscale reads the source's format from the frame: give it the plain one.
    AVFrame* in = av_frame_clone(source);
    bool fullRange = false;
    if (in)
        in->format = plainFormat(source->format, &fullRange);
    const int result = out->buf[0] && in ? sws_scale_frame(sws, out, in) : AVERROR(ENOMEM);
    if (result < 0)
        warnFailed("sws_scale_frame", m_source, result);
    const bool ok = result >= 0;
    av_frame_free(&in);
    av_frame_free(&out);
    return ok;
}

std::shared_ptr<IVideoFrame> Converter::convert(const AVFrame* source, double aspect,
                                                const VideoProps& props, FrameTime time)
{
    auto frame = IVideoFrame::createUninitialized(props, time);
    const QRect full(0, 0, frame->width(), frame->height());
    const QRect picture = VideoFormats::fitRect(aspect, frame->videoProps());
    // Example: when fitRect places a 1440 by 1080 picture in 1920 by 1080 at x = 240, the left and
    // right bars are 240 wide and the top and bottom ones are empty and skipped by fillBlack.
    if (picture != full) {
        // Bars only where the picture does not land.
        fillBlack(*frame, QRect(0, 0, full.width(), picture.top()));
        fillBlack(*frame, QRect(0, picture.bottom() + 1, full.width(),
                                full.height() - picture.bottom() - 1));
        fillBlack(*frame, QRect(0, picture.top(), picture.left(), picture.height()));
        fillBlack(*frame, QRect(picture.right() + 1, picture.top(),
                                full.width() - picture.right() - 1, picture.height()));
    }
    // A failed conversion leaves the picture area black rather than holding uninitialised bytes.
    if (!convertInto(source, *frame, picture))
        fillBlack(*frame, picture);
    return frame;
}

void fillBlack(IVideoFrame& frame, const QRect& rect)
{
    // Clipped to the frame, so rectangles partly or wholly outside are allowed; an empty result
    // writes nothing.
    const QRect r = rect.intersected(QRect(0, 0, frame.width(), frame.height()));
    if (r.isEmpty())
        return;
    static const quint32 black = 0xFF000000u; // B, G, R = 0, A = 255 in little-endian memory
    for (int y = r.top(); y <= r.bottom(); ++y) {
        quint32* row =
            reinterpret_cast<quint32*>(frame.buffer() + qsizetype(y) * frame.rowBytes()) + r.left();
        std::fill(row, row + r.width(), black);
    }
}

namespace {

// Feeds `input`'s video packets to its decoder until it gives a picture (null when none comes:
// the reason is logged).
FramePtr firstPicture(VideoInput& input, const QString& fileName)
{
    PacketPtr packet(av_packet_alloc());
    FramePtr picture(av_frame_alloc());
    if (!packet || !picture) {
        warnFailed("av_packet_alloc / av_frame_alloc", fileName, AVERROR(ENOMEM));
        return nullptr;
    }
    AVCodecContext* codec = input.codec();
    // Each pass reads at most one packet and tries one receive, so MaxPackets bounds the packets
    // read; once the input ends, the decoder is flushed and one more receive decides.
    bool draining = false;
    // The error reported when no picture comes: end of file, unless a read, send or receive failed
    // otherwise, the latest such failure winning.
    int lastError = AVERROR_EOF;
    // A picture file holds its picture in its first packets: a file that gives none within
    // this many holds none worth waiting for.
    constexpr int MaxPackets = 4096;
    for (int packets = 0; packets < MaxPackets; ++packets) {
        if (!draining) {
            const int read = av_read_frame(input.format(), packet.get());
            if (read < 0) {
                if (read != AVERROR_EOF)
                    lastError = read;
                draining = true;
                avcodec_send_packet(codec, nullptr); // cannot fail in a way that matters here
            } else {
                if (packet->stream_index == input.streamIndex()) {
                    const int sent = avcodec_send_packet(codec, packet.get());
                    if (sent < 0 && sent != AVERROR(EAGAIN)) {
                        warnFailed("avcodec_send_packet", fileName, sent);
                        lastError = sent;
                    }
                }
                av_packet_unref(packet.get());
            }
        }
        const int received = avcodec_receive_frame(codec, picture.get());
        if (received == 0)
            return picture;
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
            lastError = received;
        // End of stream from the decoder, or a drained decoder with nothing to give, ends the
        // search.
        if (received == AVERROR_EOF || draining)
            break;
    }
    warnFailed("decoding a picture", fileName, lastError);
    return nullptr;
}

} // namespace

std::shared_ptr<IVideoFrame> decodePicture(const QString& fileName)
{
    initialise();
    // A missing file gives null without a warning; the failures below are logged by the calls that
    // meet them.
    if (!QFile::exists(fileName))
        return nullptr;
    VideoInput input;
    if (!input.open(fileName))
        return nullptr;
    const FramePtr picture = firstPicture(input, fileName);
    if (!picture)
        return nullptr;
    if (picture->width <= 0 || picture->height <= 0) {
        warnFailed("decoding a picture (no size)", fileName, AVERROR_INVALIDDATA);
        return nullptr;
    }
    // One thread and a target of the picture's own size: the picture is converted to BGRA without
    // scaling.
    Converter converter(1, fileName);
    auto frame =
        IVideoFrame::createUninitialized(VideoProps::ofSize(picture->width, picture->height));
    if (!converter.convertInto(picture.get(), *frame, QRect(0, 0, picture->width, picture->height)))
        return nullptr;
    return frame;
}

} // namespace Ffmpeg
