#pragma once

// Private to the video library (includes FFmpeg): the sound path of a media file.

#include "video/AudioFifo.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <QByteArray>
#include <QString>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;
struct SwrContext;

// The sound of a media file: its decoder, a resampler to 48 kHz stereo 16-bit, and the samples
// decoded ahead, kept by position from the video's time origin so that the sound of each
// frame's span can be cut out. Used by one thread at a time (the media source's worker).
class MediaSound
{
public:
    MediaSound() = default;
    ~MediaSound();
    MediaSound(const MediaSound&) = delete;
    MediaSound& operator=(const MediaSound&) = delete;

    // Opens the decoder of the file's best sound stream (related to `videoIndex`); false when
    // the file has none or it cannot be decoded or converted (logged; the pictures play on).
    bool open(AVFormatContext* format, int videoIndex, const QString& fileName);
    bool isOpen() const { return m_index >= 0; }
    int streamIndex() const { return m_index; }

    // Decodes one packet of the sound stream into the samples held; `originSeconds` is the
    // video's time origin in seconds.
    void decode(const AVPacket* packet, double originSeconds);
    // After a seek: the decoder and the samples held start afresh.
    void flush();

    // Whether the samples held reach the position of `seconds` from the origin.
    bool holdsUntil(double seconds) const;
    // The sound of [start, start + length) seconds from the origin; a slice that begins where
    // the last one ended follows on without a gap. Silence where nothing was decoded.
    QByteArray slice(double start, double length);
    // The next slice starts afresh (the last one was not played on).
    void restartSlices() { m_sliceEnd = -1; }

private:
    bool setUpResampler(const AVChannelLayout& layout, int sampleFormat, int sampleRate);

    QString m_fileName;
    AVFormatContext* m_format = nullptr; // not owned
    int m_index = -1;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_resampler = nullptr;
    // What the resampler was set up to take: a damaged file's decoded sound may differ from
    // what its stream declares, and may change along the way.
    AVChannelLayout m_resamplerLayout{};
    int m_resamplerFormat = -1;
    int m_resamplerRate = 0;
    AudioFifo m_fifo;
    qint64 m_sliceEnd = -1; // where the last slice ended, for seamless slices
};
