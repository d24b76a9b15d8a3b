#include "video/PngDecoder.h"

#include "video/Ffmpeg.h"
#include "video/VideoLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/crc.h>
#include <libavutil/imgutils.h>
}

#include <QImageReader>
#include <QtEndian>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uchar Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr quint32 tag(const char (&name)[5])
{
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 |
           quint32(uchar(name[2])) << 8 | quint32(uchar(name[3]));
}

quint32 bigEndian(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The byte at column x of a row that has not been written yet. Before decoding, the picture's last
// row is filled with this pattern: a decode that leaves it there stopped short of the end (or
// wrote exactly the pattern, and the file is then read the usual way, which costs time only).
uchar unwritten(int x)
{
    return uchar(x * 37 + 11);
}

int rowBytes(const AVFrame* frame)
{
    return av_image_get_linesize(AVPixelFormat(frame->format), frame->width, 0);
}

int markedBuffer(AVCodecContext* codec, AVFrame* frame, int flags)
{
    const int result = avcodec_default_get_buffer2(codec, frame, flags);
    if (result < 0 || frame->height <= 0 || !frame->data[0])
        return result;
    uchar* last = frame->data[0] + qsizetype(frame->height - 1) * frame->linesize[0];
    const int bytes = rowBytes(frame);
    for (int x = 0; x < bytes; ++x)
        last[x] = unwritten(x);
    return result;
}

bool lastRowUnwritten(const AVFrame* frame)
{
    const uchar* last = frame->data[0] + qsizetype(frame->height - 1) * frame->linesize[0];
    const int bytes = rowBytes(frame);
    for (int x = 0; x < bytes; ++x)
        if (last[x] != unwritten(x))
            return false;
    return true;
}

// Pixels of R, G, B, A bytes to 0xAARRGGBB words, the fully transparent ones to 0 (what
// premultiplying makes of them); true when some pixel is partly transparent and still has to be
// premultiplied (opaque pixels stay as they are).
bool swapRedBlue(const uchar* in, QRgb* out, int width)
{
    int x = 0;
    bool partial = false;
#if defined(__SSE2__)
    // Four pixels at a time: in each little-endian word 0xAABBGGRR, swap the B and R bytes.
    const __m128i greenAlpha = _mm_set1_epi32(int(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i zero = _mm_setzero_si128();
    __m128i between = zero; // lanes of partly transparent pixels
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * x));
        const __m128i swapped = _mm_or_si128(
            _mm_and_si128(v, greenAlpha), _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, low), 16),
                                                       _mm_and_si128(_mm_srli_epi32(v, 16), low)));
        const __m128i alpha = _mm_srli_epi32(v, 24);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const __m128i solid = _mm_cmpeq_epi32(alpha, low);
        between = _mm_or_si128(between, _mm_andnot_si128(_mm_or_si128(clear, solid), low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_andnot_si128(clear, swapped));
    }
    partial = _mm_movemask_epi8(_mm_cmpeq_epi32(between, zero)) != 0xFFFF;
#endif
    for (; x < width; ++x) {
        quint32 v;
        std::memcpy(&v, in + 4 * x, 4);
        v = qFromLittleEndian(v);
        const quint32 alpha = v >> 24;
        out[x] = alpha == 0 ? 0u : (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
        partial = partial || (alpha != 0 && alpha != 255);
    }
    return partial;
}

} // namespace

struct PngDecoder::Impl
{
    AVCodecContext* codec = nullptr;
    bool failed = false; // the decoder could not be opened: every file goes the usual way

    ~Impl() { avcodec_free_context(&codec); }

    bool open()
    {
        if (codec || failed)
            return codec != nullptr;
        const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_PNG);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (!codec) {
            Ffmpeg::warnFailed("the PNG decoder: avcodec_alloc_context3", QString(),
                               decoder ? AVERROR(ENOMEM) : AVERROR_DECODER_NOT_FOUND);
            failed = true;
            return false;
        }
        codec->thread_count = 1; // pictures are decoded in parallel one per thread instead
        codec->get_buffer2 = markedBuffer;
        codec->err_recognition = AV_EF_EXPLODE;
        const int result = avcodec_open2(codec, decoder, nullptr);
        if (result < 0) {
            Ffmpeg::warnFailed("the PNG decoder: avcodec_open2", QString(), result);
            avcodec_free_context(&codec);
            failed = true;
            return false;
        }
        return true;
    }
};

PngDecoder::PngDecoder() : d(std::make_unique<Impl>())
{
    Ffmpeg::initialise();
}

PngDecoder::~PngDecoder() = default;

bool PngDecoder::takes(const QByteArray& file)
{
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const qsizetype size = file.size();
    if (size < 8 || std::memcmp(bytes, Signature, 8) != 0)
        return false;
    const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE_LE);
    qsizetype at = 8;
    quint32 previous = 0;
    bool sawData = false;
    while (size - at >= 12) {
        const quint32 length = bigEndian(bytes + at);
        if (length > 0x7FFFFFFFu || qsizetype(length) > size - at - 12)
            return false;
        const uchar* type = bytes + at + 4;
        const quint32 name = bigEndian(type);
        const quint32 crc = av_crc(table, 0xFFFFFFFFu, type, size_t(length) + 4) ^ 0xFFFFFFFFu;
        if (crc != bigEndian(type + 4 + length))
            return false;
        const uchar* data = type + 4;
        if (at == 8) {
            // The header: 8-bit RGB (2) or RGBA (6), the standard compression and filters, not
            // interlaced, of a size Qt's reader would take too.
            if (name != tag("IHDR") || length != 13)
                return false;
            const quint32 width = bigEndian(data);
            const quint32 height = bigEndian(data + 4);
            if (width == 0 || height == 0 || width > 0x7FFFu || height > 0x7FFFu || data[8] != 8 ||
                (data[9] != 2 && data[9] != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            const int limitMiB = QImageReader::allocationLimit();
            if (limitMiB > 0 && qint64(width) * height * 4 > qint64(limitMiB) * 1024 * 1024)
                return false;
        } else if (name == tag("IEND")) {
            return sawData;
        } else if (name == tag("IDAT")) {
            if (sawData && previous != tag("IDAT"))
                return false; // image data in more than one run
            sawData = true;
        } else if (name == tag("tRNS") || name == tag("eXIf") || name == tag("acTL") ||
                   name == tag("fcTL") || name == tag("fdAT")) {
            return false; // a transparent colour, an orientation, an animation
        } else if (!(type[0] & 0x20) && name != tag("PLTE")) {
            return false; // a critical chunk of another kind
        }
        previous = name;
        at += qsizetype(length) + 12;
    }
    return false; // no end chunk: the file is cut short
}

QImage PngDecoder::decode(const QByteArray& file)
{
    if (file.size() > qsizetype(INT_MAX) - AV_INPUT_BUFFER_PADDING_SIZE || !takes(file) ||
        !d->open())
        return {};
    AVCodecContext* codec = d->codec;
    Ffmpeg::PacketPtr packet(av_packet_alloc());
    Ffmpeg::FramePtr frame(av_frame_alloc());
    if (!packet || !frame || av_new_packet(packet.get(), int(file.size())) < 0) {
        Ffmpeg::warnFailed("a PNG picture: av_new_packet", QString(), AVERROR(ENOMEM));
        return {};
    }
    std::memcpy(packet->data, file.constData(), size_t(file.size()));
    // A picture of its own: without the flag the decoder takes it for the next picture of an
    // animation and adds the previous picture to it.
    packet->flags |= AV_PKT_FLAG_KEY;
    int result = avcodec_send_packet(codec, packet.get());
    if (result >= 0)
        result = avcodec_receive_frame(codec, frame.get());
    if (result < 0) {
        // Damaged image data: the usual reader decides what the file gives.
        Ffmpeg::warnFailed("a PNG picture: avcodec_send_packet / avcodec_receive_frame", QString(),
                           result);
        avcodec_flush_buffers(codec);
        return {};
    }
    const bool rgba = frame->format == AV_PIX_FMT_RGBA;
    if ((!rgba && frame->format != AV_PIX_FMT_RGB24) || frame->width <= 0 || frame->height <= 0)
        return {};
    if (lastRowUnwritten(frame.get())) {
        qCWarning(lcVideo) << "a PNG picture's image data ends before its last row";
        return {};
    }
    QImage picture(frame->width, frame->height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    const int width = frame->width;
    for (int y = 0; y < frame->height; ++y) {
        const uchar* in = frame->data[0] + qsizetype(y) * frame->linesize[0];
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        if (!rgba) {
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = qRgb(in[0], in[1], in[2]);
            continue;
        }
        // R, G, B, A in memory to 0xAARRGGBB, then premultiplied as Qt's qPremultiply does it
        // (which leaves opaque pixels as they are and makes transparent ones 0: both skipped).
        if (swapRedBlue(in, out, width)) {
            for (int x = 0; x < width; ++x) {
                const int alpha = qAlpha(out[x]);
                if (alpha != 255 && alpha != 0)
                    out[x] = qPremultiply(out[x]);
            }
        }
    }
    return picture;
}
