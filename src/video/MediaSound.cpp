/*
 * Decodes a media file's sound stream, converts it to stereo 16-bit samples at
 * AudioFifo::SampleRate and stores them in a FIFO by sample position from the video's time origin.
 * open() finds the stream and opens its decoder and a resampler. decode() then takes each sound
 * packet, rebuilding the resampler whenever decoded samples differ from what it was set up for.
 * flush() empties decoder and FIFO after a seek. slice() cuts the span of each output frame,
 * joining it to the previous slice when they nearly meet.
 */
#include "video/MediaSound.h"

#include "video/Ffmpeg.h"
#include "video/FfmpegEnums.h"
#include "video/VideoLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <cmath>

using namespace Ffmpeg;

namespace {

// Rounds to the nearest sample rather than truncating, so a time a hair short of a sample boundary
// lands on it.
qint64 samplesAt(double seconds)
{
    return qint64(std::llround(seconds * AudioFifo::SampleRate));
}

} // namespace

MediaSound::~MediaSound()
{
    // These FFmpeg frees accept null contexts, which is what is left when open() found no sound or
    // failed.
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_resamplerLayout);
    avcodec_free_context(&m_codec);
}

bool MediaSound::open(AVFormatContext* format, int videoIndex, const QString& fileName)
{
    m_format = format;
    m_fileName = fileName;
    const AVCodec* decoder = nullptr;
    // Passing videoIndex as the related stream prefers the sound that belongs with the video; the
    // decoder for it is returned through `decoder`.
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, &decoder, 0);
    // Absence of sound is told apart from real failures, which are logged below.
    if (index == AVERROR_STREAM_NOT_FOUND)
        return false; // no sound: nothing failed
    if (index < 0 || !decoder) {
        warnFailed("the sound is left out: av_find_best_stream", fileName,
                   index < 0 ? index : AVERROR_DECODER_NOT_FOUND);
        return false;
    }
    m_codec = avcodec_alloc_context3(decoder);
    int result = m_codec ? avcodec_parameters_to_context(m_codec, format->streams[index]->codecpar)
                         : AVERROR(ENOMEM);
    if (result >= 0)
        result = avcodec_open2(m_codec, decoder, nullptr);
    if (result < 0) {
        warnFailed("the sound is left out: opening its decoder", fileName, result);
        avcodec_free_context(&m_codec);
        return false;
    }
    // Lets the decoder read packet timestamps in the stream's time base.
    m_codec->pkt_timebase = format->streams[index]->time_base;
    if (!setUpResampler(m_codec->ch_layout, Ffmpeg::sampleFormatOf(m_codec->sample_fmt),
                        m_codec->sample_rate)) {
        avcodec_free_context(&m_codec);
        return false;
    }
    // Set only on full success, so isOpen() stays false after any failure above.
    m_index = index;
    return true;
}

bool MediaSound::setUpResampler(const AVChannelLayout& layout, int sampleFormat, int sampleRate)
{
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_resamplerLayout);
    // Cleared first so that, if set-up fails, every later decoded frame still looks unlike and
    // set-up is retried on it.
    m_resamplerFormat = -1;
    m_resamplerRate = 0;
    // The output side is fixed; only the input's layout, format and rate vary between calls.
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int result = swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16,
                                     AudioFifo::SampleRate, const_cast<AVChannelLayout*>(&layout),
                                     AVSampleFormat(sampleFormat), sampleRate, 0, nullptr);
    if (result >= 0)
        result = swr_init(m_resampler);
    if (result >= 0)
        result = av_channel_layout_copy(&m_resamplerLayout, &layout);
    if (result < 0) {
        warnFailed("sound cannot be converted: swresample set-up", m_fileName, result);
        swr_free(&m_resampler);
        return false;
    }
    m_resamplerFormat = sampleFormat;
    m_resamplerRate = sampleRate;
    return true;
}

void MediaSound::decode(const AVPacket* packet, double originSeconds)
{
    // One packet may give several frames, so the loop below drains frames until EAGAIN (more input
    // needed) or EOF.
    const int sent = avcodec_send_packet(m_codec, packet);
    if (sent < 0) {
        warnFailed("a sound packet was skipped: avcodec_send_packet", m_fileName, sent);
        return;
    }
    FramePtr samples(av_frame_alloc());
    if (!samples) {
        warnFailed("av_frame_alloc", m_fileName, AVERROR(ENOMEM));
        return;
    }
    const AVRational base = m_format->streams[m_index]->time_base;
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, samples.get());
        if (received < 0) {
            if (received != AVERROR(EAGAIN) && received != AVERROR_EOF)
                warnFailed("sound decoding stopped: avcodec_receive_frame", m_fileName, received);
            return;
        }
        // Sound unlike what the resampler takes is converted with one set up for it; sound that
        // cannot be converted is dropped, the pictures play on.
        const bool unlike = samples->format != m_resamplerFormat ||
                            samples->sample_rate != m_resamplerRate ||
                            av_channel_layout_compare(&samples->ch_layout, &m_resamplerLayout) != 0;
        if (unlike && !setUpResampler(samples->ch_layout, samples->format, samples->sample_rate)) {
            av_frame_unref(samples.get());
            continue;
        }
        // An upper bound that also counts samples the resampler still buffers from earlier calls.
        const int outCount = swr_get_out_samples(m_resampler, samples->nb_samples);
        if (outCount <= 0) {
            if (outCount < 0)
                warnFailed("sound was dropped: swr_get_out_samples", m_fileName, outCount);
            av_frame_unref(samples.get());
            continue;
        }
        QByteArray pcm(qsizetype(outCount) * AudioFifo::BytesPerSample, Qt::Uninitialized);
        uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data());
        const int made =
            swr_convert(m_resampler, &out, outCount,
                        const_cast<const uint8_t**>(samples->extended_data), samples->nb_samples);
        if (made < 0)
            warnFailed("sound was dropped: swr_convert", m_fileName, made);
        const qint64 ts = samples->best_effort_timestamp;
        // Samples without a timestamp have no position and are not stored. Example: ts 90000 in
        // base 1/90000 is 1.0 s; with an origin of 0.5 s the samples go in at 0.5 s.
        if (made > 0 && ts != AV_NOPTS_VALUE) {
            // Position in samples from the video's time origin.
            const double seconds = double(ts) * av_q2d(base) - originSeconds;
            m_fifo.append(samplesAt(seconds), pcm.constData(),
                          qsizetype(made) * AudioFifo::BytesPerSample);
            m_fifo.limit(AudioFifo::SampleRate * 5); // never more than 5 s ahead
        }
        av_frame_unref(samples.get());
    }
}

void MediaSound::flush()
{
    if (m_codec)
        avcodec_flush_buffers(m_codec);
    m_fifo.clear();
    // -1 makes the next slice start at its own position instead of joining the last one.
    m_sliceEnd = -1;
}

bool MediaSound::holdsUntil(double seconds) const
{
    return !m_fifo.isEmpty() && m_fifo.end() >= samplesAt(seconds);
}

QByteArray MediaSound::slice(double start, double length)
{
    qint64 from = samplesAt(start);
    const qint64 to = samplesAt(start + length);
    // Rounding start and start + length separately can drift by a sample: if the last slice ended
    // at 1601 and this one starts at 1600, it starts at 1601, so no sample is repeated or skipped.
    if (m_sliceEnd >= 0 && qAbs(from - m_sliceEnd) <= 2)
        from = m_sliceEnd;
    m_sliceEnd = to;
    return m_fifo.take(from, to);
}
