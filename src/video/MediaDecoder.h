#pragma once

// Private to the video library (includes FFmpeg): the demuxing and decoding run of a media file.

#include "video/Ffmpeg.h"
#include "video/MediaSound.h"
#include "video/PictureBuffers.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <QString>
#include <deque>

// A media file's demuxer and video decoder: pictures come in decoding order with times that
// always rise within a run (from one keyframe seek to the next), the sound on the way goes to the
// file's MediaSound, and each request may do only a bounded amount of work, so that no file,
// however damaged, holds the reader for long. Times are in the stream's units ("pts"); seconds
// count from the first picture's time (the origin). Used by one thread at a time (the media
// source's worker).
class MediaDecoder
{
public:
    static constexpr qint64 NoPts = AV_NOPTS_VALUE;
    // Timestamps beyond this (in stream units) are taken as damaged; it keeps every sum of times
    // and steps far from overflowing.
    static constexpr qint64 PtsLimit = qint64(1) << 52;

    // `threads`: decoder threads, 0 = one per processor.
    explicit MediaDecoder(int threads);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Opens the file, its video decoder and its sound, and decodes the first picture, which
    // fixes the time origin; null (the reason logged) when the file holds no decodable video.
    Ffmpeg::FramePtr open(const QString& fileName);

    // --- the work one request may do
    void resetWork();
    // True (and logged once per request) when the request has used up its work.
    bool outOfWork();

    // --- demuxing and decoding
    // The next picture of the run, null at the end of the stream or when out of work.
    Ffmpeg::FramePtr decodeNext();
    // Moves the demuxer to the keyframe at or before `target` and starts a new run.
    void seekKeyframe(qint64 target);
    // The sound of [start, start + length) seconds, demuxing ahead (a bounded amount) until it
    // has been decoded; empty when the file has no sound.
    QByteArray soundFor(double start, double length);
    void restartSoundSlices() { m_sound.restartSlices(); }
    // Gives the memory of the pictures no longer held back to the system (see PictureBuffers);
    // decoding goes on where it was.
    void giveBackBuffers() { m_buffers.giveBack(); }

    // --- what is known of the stream
    const QString& fileName() const { return m_fileName; }
    const AVStream* stream() const { return m_input.stream(); }
    double frameRate() const { return m_frameRate; }
    qint64 frameStep() const { return m_frameStep; } // one frame's duration in stream units
    qint64 firstPts() const { return m_firstPts; }
    double duration() const { return m_duration; } // seconds; 0 when unknown
    // The pts of the last frame once decoding has reached the end, else NoPts.
    qint64 lastPts() const { return m_lastPts; }
    void setLastPts(qint64 pts) { m_lastPts = pts; }
    // The pts of the decoder's latest picture since the last keyframe seek (NoPts: none yet).
    qint64 runLastPts() const { return m_runLastPts; }
    int keyframeSeeks() const { return m_seeks; }

    // --- times
    double toSeconds(qint64 pts) const;
    // The latest stream time shown at `seconds`: a frame that starts at or before it is shown
    // then. A frame starting less than an eighth of a frame after it counts as at it (times in
    // seconds carry rounding), in every time base, whole frames (1/25) included.
    qint64 ptsShownAt(double seconds) const;
    qint64 toTime100ns(qint64 pts) const;
    double frameSeconds() const;
    double secondInUnits() const; // one second in stream units

private:
    bool readPacket();
    qint64 runPts(qint64 pts) const;
    void findDuration();

    int m_threads;
    QString m_fileName;
    PictureBuffers m_buffers; // outlives the decoder (m_input)
    Ffmpeg::VideoInput m_input;
    AVRational m_timeBase{1, 1};
    qint64 m_frameStep = 1;
    double m_frameRate = 25.0;
    double m_duration = 0.0;
    qint64 m_firstPts = 0;
    qint64 m_lastPts = NoPts;

    std::deque<Ffmpeg::PacketPtr> m_videoPackets; // demuxed ahead of the decoder
    bool m_demuxEnded = false;
    bool m_drainSent = false;
    qint64 m_runLastPts = NoPts;
    int m_seeks = 0;

    // Work left to the request in progress.
    int m_packetsLeft = 0;
    int m_picturesLeft = 0;
    qint64 m_pixelsLeft = 0;
    bool m_workWarned = false;

    MediaSound m_sound;
};
