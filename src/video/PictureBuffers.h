#pragma once

// Private to the video library (includes FFmpeg): the memory a video decoder decodes into.

#include <QtGlobal>

#include <mutex>

struct AVBufferPool;
struct AVCodecContext;
struct AVFrame;

// The buffers one video decoder decodes its pictures into. Pictures of one layout come from pools
// kept here, so that decoding reuses buffers as FFmpeg's own pools do; unlike those, these can be
// let go of while the decoder stays open: giveBack() frees every buffer not in use at once and
// each one in use when its last picture is released. Buffers are mapped from the system one by
// one, so freed memory goes back to it at once (it never stays in the allocator's heap).
// Thread-safe: the decoder's threads take buffers while the owner may give them back.
class PictureBuffers
{
public:
    PictureBuffers() = default;
    ~PictureBuffers(); // after the decoder that uses them is freed
    PictureBuffers(const PictureBuffers&) = delete;
    PictureBuffers& operator=(const PictureBuffers&) = delete;

    // Makes `codec` (before it is opened) take its pictures' buffers from here. Decoders that
    // cannot use buffers of the caller's (and hardware formats) keep FFmpeg's own.
    void attach(AVCodecContext& codec);

    // Frees the buffers not in use now and the others when they are released; later pictures
    // come from new pools.
    void giveBack();

    // Bytes of picture buffers mapped by every decoder of the process, in use or pooled (for
    // measurements).
    static qsizetype mappedBytes();

private:
    static int getBuffer(AVCodecContext* codec, AVFrame* frame, int flags);
    int take(AVCodecContext* codec, AVFrame* frame, int flags);
    bool prepare(AVCodecContext* codec, const AVFrame* frame);
    void releasePools();

    std::mutex m_mutex;
    // The layout the pools are for.
    int m_format = -1;
    int m_width = 0;
    int m_height = 0;
    int m_linesize[4] = {};
    qsizetype m_sizes[4] = {};
    AVBufferPool* m_pools[4] = {};
};
