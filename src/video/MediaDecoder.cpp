#include "video/MediaDecoder.h"

#include "video/VideoLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

using namespace Ffmpeg;

namespace {

// The most work one request may do: packets read, pictures decoded and their pixels. Far more
// than any real file needs for one request (a seek decodes one group of pictures); a request that
// runs out gives up as at the end of the stream.
constexpr int MaxPacketsPerRequest = 200000;
constexpr int MaxPicturesPerRequest = 20000;
constexpr qint64 MaxPixelsPerRequest = qint64(1) << 33; // about 4000 pictures of 1920 x 1080

} // namespace

MediaDecoder::MediaDecoder(int threads) : m_threads(threads)
{
    resetWork();
}

// The packets go before the decoder and the demuxer (m_input) that made them.
MediaDecoder::~MediaDecoder()
{
    m_videoPackets.clear();
}

FramePtr MediaDecoder::open(const QString& fileName)
{
    m_fileName = fileName;
    const bool opened = m_input.open(fileName, [&](AVCodecContext& codec, const AVStream& stream) {
        codec.thread_count = m_threads; // 0: FFmpeg picks one per processor
        codec.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        codec.pkt_timebase = stream.time_base;
        m_buffers.attach(codec);
    });
    if (!opened)
        return nullptr;
    const AVStream* video = m_input.stream();
    if (video->time_base.num <= 0 || video->time_base.den <= 0) {
        warnFailed("the video stream has no time base", fileName, AVERROR_INVALIDDATA);
        return nullptr;
    }
    m_timeBase = video->time_base;
    AVRational rate = video->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = video->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    m_frameRate = av_q2d(rate);
    m_frameStep =
        qBound(qint64(1), qint64(av_rescale_q(1, av_inv_q(rate), m_timeBase)), PtsLimit >> 16);

    m_sound.open(m_input.format(), m_input.streamIndex(), fileName);

    // The first picture proves the file decodes and fixes the time origin.
    resetWork();
    FramePtr first = decodeNext();
    if (!first) {
        qCWarning(lcVideo).noquote().nospace()
            << "no picture could be decoded from \"" << fileName << "\"";
        return nullptr;
    }
    m_firstPts = first->best_effort_timestamp;
    findDuration();
    return first;
}

void MediaDecoder::findDuration()
{
    const AVStream* video = m_input.stream();
    if (video->duration > 0)
        m_duration = double(video->duration) * av_q2d(m_timeBase);
    else if (m_input.format()->duration > 0)
        m_duration = double(m_input.format()->duration) / AV_TIME_BASE;
    if (video->start_time != NoPts && video->duration > 0)
        m_duration -= double(m_firstPts - video->start_time) * av_q2d(m_timeBase);
    m_duration = qMax(0.0, m_duration);
}

void MediaDecoder::resetWork()
{
    m_packetsLeft = MaxPacketsPerRequest;
    m_picturesLeft = MaxPicturesPerRequest;
    m_pixelsLeft = MaxPixelsPerRequest;
    m_workWarned = false;
}

bool MediaDecoder::outOfWork()
{
    const bool out = m_packetsLeft <= 0 || m_picturesLeft <= 0 || m_pixelsLeft <= 0;
    if (out && !m_workWarned) {
        qCWarning(lcVideo).noquote().nospace()
            << "a request read or decoded too much of \"" << m_fileName << "\"; it gives up";
        m_workWarned = true;
    }
    return out;
}

bool MediaDecoder::readPacket()
{
    if (m_demuxEnded || outOfWork())
        return false;
    --m_packetsLeft;
    PacketPtr packet(av_packet_alloc());
    const int read = packet ? av_read_frame(m_input.format(), packet.get()) : AVERROR(ENOMEM);
    if (read < 0) {
        // The end of the file, or data that cannot be read on: what came before plays.
        if (read != AVERROR_EOF)
            warnFailed("reading stopped: av_read_frame", m_fileName, read);
        m_demuxEnded = true;
        return false;
    }
    if (packet->stream_index == m_input.streamIndex())
        m_videoPackets.push_back(std::move(packet));
    else if (packet->stream_index == m_sound.streamIndex())
        m_sound.decode(packet.get(), double(m_firstPts) * av_q2d(m_timeBase));
    return true;
}

qint64 MediaDecoder::runPts(qint64 pts) const
{
    // Positions are told apart by their times, so the pictures of a run must come with rising
    // ones: a missing or absurd time, or one not after the previous picture's (damaged files:
    // pictures that share a time, times that jump back), becomes one frame after the previous.
    const bool usable = pts != NoPts && pts > -PtsLimit && pts < PtsLimit;
    if (m_runLastPts == NoPts)
        return usable ? pts : m_firstPts;
    return usable && pts > m_runLastPts ? pts : m_runLastPts + m_frameStep;
}

FramePtr MediaDecoder::decodeNext()
{
    FramePtr picture(av_frame_alloc());
    if (!picture) {
        warnFailed("av_frame_alloc", m_fileName, AVERROR(ENOMEM));
        return nullptr;
    }
    AVCodecContext* video = m_input.codec();
    bool refused = false; // the decoder refused the front packet until it gives a picture
    for (;;) {
        if (outOfWork())
            return nullptr;
        const int received = avcodec_receive_frame(video, picture.get());
        if (received == 0) {
            --m_picturesLeft;
            m_pixelsLeft -= qint64(qMax(1, picture->width)) * qMax(1, picture->height);
            const qint64 pts = runPts(picture->best_effort_timestamp);
            picture->best_effort_timestamp = pts;
            m_runLastPts = pts;
            return picture;
        }
        if (received != AVERROR(EAGAIN)) {
            // End of the stream (or a decoder that cannot go on): the last picture is known.
            if (received != AVERROR_EOF)
                warnFailed("decoding stopped: avcodec_receive_frame", m_fileName, received);
            if (m_runLastPts != NoPts && m_demuxEnded)
                m_lastPts = m_runLastPts;
            return nullptr;
        }
        while (m_videoPackets.empty() && readPacket()) {
        }
        if (m_videoPackets.empty() && !m_demuxEnded)
            return nullptr; // out of work: the decoder is left as it is, not drained
        if (!m_videoPackets.empty()) {
            const int sent = avcodec_send_packet(video, m_videoPackets.front().get());
            if (sent == AVERROR(EAGAIN) && !refused) {
                refused = true; // full: it gives a picture first, then takes the packet
                continue;
            }
            // Sent, or damaged (or refused although the decoder has nothing to give) and skipped.
            if (sent < 0)
                warnFailed("a video packet was skipped: avcodec_send_packet", m_fileName, sent);
            m_videoPackets.pop_front();
            refused = false;
        } else if (!m_drainSent) {
            const int sent = avcodec_send_packet(video, nullptr);
            if (sent < 0 && sent != AVERROR_EOF)
                warnFailed("draining the decoder: avcodec_send_packet", m_fileName, sent);
            m_drainSent = true;
        } else {
            if (m_runLastPts != NoPts)
                m_lastPts = m_runLastPts;
            return nullptr;
        }
    }
}

void MediaDecoder::seekKeyframe(qint64 target)
{
    ++m_seeks;
    const AVStream* video = m_input.stream();
    int result =
        av_seek_frame(m_input.format(), m_input.streamIndex(), target, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        // Where the demuxer cannot go, decoding starts from the beginning.
        result =
            av_seek_frame(m_input.format(), m_input.streamIndex(),
                          video->start_time != NoPts ? video->start_time : 0, AVSEEK_FLAG_BACKWARD);
        if (result < 0)
            warnFailed("av_seek_frame", m_fileName, result);
    }
    avcodec_flush_buffers(m_input.codec());
    m_sound.flush();
    m_videoPackets.clear();
    m_demuxEnded = false;
    m_drainSent = false;
    m_runLastPts = NoPts;
}

QByteArray MediaDecoder::soundFor(double start, double length)
{
    if (!m_sound.isOpen())
        return {};
    // Demux ahead until the sound of this span has been decoded (bounded: about 2 s of video).
    const size_t videoAhead = size_t(qBound(8.0, m_frameRate * 2 + 8, 512.0));
    while (!m_sound.holdsUntil(start + length) && m_videoPackets.size() < videoAhead) {
        if (!readPacket())
            break;
    }
    return m_sound.slice(start, length);
}

double MediaDecoder::toSeconds(qint64 pts) const
{
    return double(pts - m_firstPts) * av_q2d(m_timeBase);
}

qint64 MediaDecoder::ptsShownAt(double seconds) const
{
    // In stream units, as a real number: the eighth of a frame is added there, finer than any
    // unit of the time base, and the sum is rounded down.
    const double units =
        seconds * double(m_timeBase.den) / double(m_timeBase.num) + double(m_frameStep) / 8.0;
    return m_firstPts + (units >= double(PtsLimit)    ? PtsLimit
                         : units <= -double(PtsLimit) ? -PtsLimit
                                                      : qint64(std::floor(units)));
}

qint64 MediaDecoder::toTime100ns(qint64 pts) const
{
    return av_rescale_q(pts - m_firstPts, m_timeBase, AVRational{1, 10000000});
}

double MediaDecoder::frameSeconds() const
{
    return double(m_frameStep) * av_q2d(m_timeBase);
}

double MediaDecoder::secondInUnits() const
{
    return 1.0 / av_q2d(m_timeBase);
}
