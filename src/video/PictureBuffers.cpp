#include "video/PictureBuffers.h"

#include "video/Ffmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace {

std::atomic<qsizetype> g_mapped{0};

// Decoders may read a little past a plane's end (never write): the margin FFmpeg's own buffers
// have, for the widest vector alignment.
constexpr size_t PlanePadding = 16 + 64 - 1;

size_t pageRounded(size_t size)
{
    const long page = sysconf(_SC_PAGESIZE);
    const size_t unit = page > 0 ? size_t(page) : 4096;
    return (size + unit - 1) / unit * unit;
}

// The mapped length rides in the buffer's opaque pointer.
void unmapBuffer(void* opaque, uint8_t* data)
{
    const size_t mapped = size_t(reinterpret_cast<uintptr_t>(opaque));
    munmap(data, mapped);
    g_mapped -= qsizetype(mapped);
}

// A new buffer of a pool: mapped zeroed from the system, page-aligned (more than any vector
// alignment needs).
AVBufferRef* mapBuffer(void*, size_t size)
{
    const size_t mapped = pageRounded(size);
    void* data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        Ffmpeg::warnFailed("mapping a picture buffer", QString(), AVERROR(errno));
        return nullptr;
    }
    AVBufferRef* buffer = av_buffer_create(static_cast<uint8_t*>(data), size, unmapBuffer,
                                           reinterpret_cast<void*>(uintptr_t(mapped)), 0);
    if (!buffer) {
        munmap(data, mapped);
        Ffmpeg::warnFailed("av_buffer_create", QString(), AVERROR(ENOMEM));
        return nullptr;
    }
    g_mapped += qsizetype(mapped);
    return buffer;
}

} // namespace

PictureBuffers::~PictureBuffers()
{
    std::lock_guard lock(m_mutex);
    releasePools();
}

qsizetype PictureBuffers::mappedBytes()
{
    return g_mapped.load();
}

void PictureBuffers::attach(AVCodecContext& codec)
{
    if (!codec.codec || !(codec.codec->capabilities & AV_CODEC_CAP_DR1))
        return;
    codec.opaque = this;
    codec.get_buffer2 = getBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // getBuffer() may be called from any decoding thread (it locks): frame threads keep going
    // without handing each request to the caller's thread.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    codec.thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

void PictureBuffers::giveBack()
{
    std::lock_guard lock(m_mutex);
    releasePools();
}

void PictureBuffers::releasePools()
{
    for (AVBufferPool*& pool : m_pools)
        av_buffer_pool_uninit(&pool); // frees the pool's free buffers; the others as released
}

int PictureBuffers::getBuffer(AVCodecContext* codec, AVFrame* frame, int flags)
{
    auto* self = static_cast<PictureBuffers*>(codec->opaque);
    return self ? self->take(codec, frame, flags)
                : avcodec_default_get_buffer2(codec, frame, flags);
}

bool PictureBuffers::prepare(AVCodecContext* codec, const AVFrame* frame)
{
    if (frame->format != m_format || frame->width != m_width || frame->height != m_height) {
        releasePools();
        m_format = -1;
        // The size the decoder needs (its blocks) and line lengths each a multiple of the
        // alignment it asks for, found by widening the picture: the planes' lines keep their
        // proportions (4:2:2 chroma lines half the luma's, which some decoders rely on).
        int width = frame->width;
        int height = frame->height;
        int align[AV_NUM_DATA_POINTERS] = {};
        avcodec_align_dimensions2(codec, &width, &height, align);
        const auto format = AVPixelFormat(frame->format);
        int linesize[4] = {};
        for (int attempt = 0;; ++attempt) {
            if (attempt > 32 || av_image_fill_linesizes(linesize, format, width) < 0)
                return false;
            bool aligned = true;
            for (int i = 0; i < 4; ++i)
                aligned = aligned && (align[i] <= 0 || linesize[i] % align[i] == 0);
            if (aligned)
                break;
            width += width & ~(width - 1); // to the next multiple of a larger power of two
        }
        const ptrdiff_t strides[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
        size_t sizes[4] = {};
        if (av_image_fill_plane_sizes(sizes, format, height, strides) < 0)
            return false;
        for (int i = 0; i < 4; ++i) {
            if (sizes[i] > size_t(INT_MAX) - PlanePadding)
                return false;
            m_linesize[i] = linesize[i];
            m_sizes[i] = sizes[i] > 0 ? qsizetype(sizes[i] + PlanePadding) : 0;
        }
        m_format = frame->format;
        m_width = frame->width;
        m_height = frame->height;
    }
    for (int i = 0; i < 4; ++i) {
        if (m_sizes[i] > 0 && !m_pools[i]) {
            m_pools[i] = av_buffer_pool_init2(size_t(m_sizes[i]), nullptr, mapBuffer, nullptr);
            if (!m_pools[i])
                return false;
        }
    }
    return true;
}

int PictureBuffers::take(AVCodecContext* codec, AVFrame* frame, int flags)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    const bool ours = desc &&
                      !(desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL |
                                       AV_PIX_FMT_FLAG_BITSTREAM)) &&
                      !codec->hw_frames_ctx && frame->format == codec->pix_fmt &&
                      frame->width > 0 && frame->height > 0;
    if (!ours)
        return avcodec_default_get_buffer2(codec, frame, flags);
    std::lock_guard lock(m_mutex);
    if (!prepare(codec, frame))
        return AVERROR(EINVAL);
    frame->extended_data = frame->data;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        frame->data[i] = nullptr;
        frame->linesize[i] = 0;
        if (i >= 4 || m_sizes[i] <= 0)
            continue;
        frame->buf[i] = av_buffer_pool_get(m_pools[i]);
        if (!frame->buf[i]) {
            for (int j = 0; j <= i; ++j) {
                av_buffer_unref(&frame->buf[j]);
                frame->data[j] = nullptr;
            }
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = m_linesize[i];
    }
    return 0;
}
