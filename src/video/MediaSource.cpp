#include "video/MediaSource.h"

#include "video/AheadWorker.h"
#include "video/AudioFifo.h"
#include "video/Ffmpeg.h"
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
#include <QThread>
#include <algorithm>
#include <deque>
#include <limits>

using namespace Ffmpeg;

namespace {

constexpr qint64 NoPts = AV_NOPTS_VALUE;
// Timestamps beyond this (in stream units) are taken as damaged; it keeps every sum of times
// and steps far from overflowing.
constexpr qint64 PtsLimit = qint64(1) << 52;

// The most work one request may do, so that no file, however damaged, holds the reader for long:
// packets read, pictures decoded and their pixels. Far more than any real file needs for one
// request (a seek decodes one group of pictures); a request that runs out gives up as at the end
// of the stream.
constexpr int MaxPacketsPerRequest = 200000;
constexpr int MaxPicturesPerRequest = 20000;
constexpr qint64 MaxPixelsPerRequest = qint64(1) << 33; // about 4000 pictures of 1920 x 1080
// Keyframe seeks one positioning tries, each starting further back, before it decodes from the
// very start of the file.
constexpr int MaxSeekAttempts = 8;

QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

struct CacheEntry
{
    qint64 pts;
    FramePtr picture;
    qsizetype bytes;
};

} // namespace

struct MediaSource::Impl
{
    Settings settings;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* stream = nullptr;
    int videoIndex = -1;
    AVRational timeBase{1, 1};
    qint64 frameStep = 1; // one frame's duration in stream units
    double frameRate = 25.0;
    double durationSeconds = 0.0;
    qint64 firstPts = 0;    // pts of the first frame; the time origin
    qint64 earliestPts = 0; // the first frame backward play can reach (firstPts unless damaged)
    qint64 lastPts = NoPts; // pts of the last frame, once decoding has reached the end

    // Demuxing and decoding.
    std::deque<PacketPtr> videoPackets; // demuxed ahead of the decoder
    bool demuxEnded = false;
    bool drainSent = false;
    qint64 runLastPts = NoPts; // pts of the decoder's latest picture since the last seek
    int seeks = 0;             // keyframe seeks made

    // Work left to the request in progress (see MaxPacketsPerRequest).
    int packetsLeft = MaxPacketsPerRequest;
    int picturesLeft = MaxPicturesPerRequest;
    qint64 pixelsLeft = MaxPixelsPerRequest;
    bool workWarned = false;
    void resetWork()
    {
        packetsLeft = MaxPacketsPerRequest;
        picturesLeft = MaxPicturesPerRequest;
        pixelsLeft = MaxPixelsPerRequest;
        workWarned = false;
    }
    bool outOfWork()
    {
        const bool out = packetsLeft <= 0 || picturesLeft <= 0 || pixelsLeft <= 0;
        if (out && !workWarned) {
            qCWarning(lcVideo) << "a request read or decoded too much of the file; it gives up";
            workWarned = true;
        }
        return out;
    }

    // Decoded pictures of one contiguous run, ascending pts.
    std::deque<CacheEntry> cache;
    qsizetype cacheBytes = 0;

    // What the last request delivered.
    FramePtr current;
    qint64 currentPts = NoPts;
    bool started = false; // a frame has been delivered since the open
    std::shared_ptr<IVideoFrame> lastOutput;
    VideoProps lastRequestProps;

    // Sound.
    int audioIndex = -1;
    AVCodecContext* audio = nullptr;
    SwrContext* resampler = nullptr;
    // What the resampler was set up to take: a damaged file's decoded sound may differ from
    // what its stream declares, and may change along the way.
    AVChannelLayout resamplerLayout{};
    int resamplerFormat = -1;
    int resamplerRate = 0;
    AudioFifo audioFifo;
    qint64 audioSliceEnd = -1; // where the last frame's sound ended, for seamless slices

    std::unique_ptr<Converter> converter;

    // Every call into FFmpeg for this file (opening, decoding, converting, closing) runs on this
    // one worker thread, never on the caller's: the caller serialises its requests with a lock of
    // its own, and FFmpeg's codec and scaler threads lock mutexes of theirs, so keeping the two
    // on different threads means no thread ever holds one while taking the other.
    // The worker also reads ahead in forward play: the next frame is made while the caller works
    // on the last one. Only one of them touches this object at a time: the caller waits for the
    // worker before anything else.
    AheadWorker ahead;
    std::shared_ptr<IVideoFrame> aheadResult;
    FrameRequest aheadRequest;
    struct Shown
    {
        FramePtr current;
        qint64 currentPts = 0;
        double outputTime = 0.0;
        std::shared_ptr<IVideoFrame> lastOutput;
        VideoProps lastRequestProps;
    } shown; // what the caller was given, to go back to when the next request is another one
    void keepShown(const FrameRequest& request);
    bool sameAsAhead(const FrameRequest& request) const;
    void restoreShown();
    // On the worker: the answer to a request (`madeAhead`: a frame was made ahead since the last
    // one); *readAhead tells whether the next frame is to be made ahead now.
    std::shared_ptr<IVideoFrame> answer(const FrameRequest& request, bool madeAhead,
                                        bool* readAhead);
    std::shared_ptr<IVideoFrame> serve(const FrameRequest& request);

    explicit Impl(const Settings& s)
        // The conversion always uses every processor, as the ffmpeg command's scaler does; the
        // thread setting is the decoder's.
        : settings(s), converter(std::make_unique<Converter>(qMax(1, QThread::idealThreadCount())))
    {
    }

    ~Impl()
    {
        ahead.run([this] { release(); });
    }

    // On the worker: lets go of everything FFmpeg made (pictures included: their buffers return
    // to the decoder's pools under its locks).
    void release()
    {
        cache.clear();
        current.reset();
        shown.current.reset();
        videoPackets.clear();
        converter.reset();
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        avformat_close_input(&format);
    }

    bool open(const QString& fileName);
    void openAudio();
    bool setUpResampler(const AVChannelLayout& layout, int sampleFormat, int sampleRate);

    // --- demuxing and decoding
    bool readPacket();
    void decodeAudio(const AVPacket* packet);
    FramePtr decodeNext();
    qint64 runPts(qint64 pts) const;
    void seekKeyframe(qint64 target);

    // --- the cache
    void clearCache();
    // Adds a picture at the end; pictures before `keepFrom` go from the front while the cache
    // holds more than `limit` bytes (the frame shown and what follows it always stay).
    void pushBack(const FramePtr& picture, qsizetype limit, qint64 keepFrom);
    qsizetype indexOf(qint64 pts) const;

    // --- positioning; each leaves `current` on a frame or returns false
    bool seekTo(qint64 target);
    bool seekFromCache(qint64 target);
    bool stepForward(bool repositioned = false);
    bool stepBackward();
    bool hasNext(bool repositioned = false);

    // --- delivery
    std::shared_ptr<IVideoFrame> deliver(const FrameRequest& request, const VideoProps& target,
                                         bool endOfStream, bool withSound);
    QByteArray soundFor(double start, double length);

    // --- the output clock (seconds from the first frame)
    double outputTime = 0.0;
    // Where the last frame is: at the duration, or anywhere when the duration is unknown.
    qint64 endTarget() const
    {
        return durationSeconds > 0.0 ? toPts(durationSeconds)
                                     : std::numeric_limits<qint64>::max() / 2;
    }
    double currentSeconds() const { return double(currentPts - firstPts) * av_q2d(timeBase); }
    double frameSeconds() const { return double(frameStep) * av_q2d(timeBase); }
    double tolerance() const { return frameSeconds() / 8.0; }
    void moveForward(double seconds, double step);
    void moveBackward(double seconds);
    bool atEnd(double step);

    // Forward play keeps only a short tail for steps back; backward play fills the cache.
    qsizetype forwardKeepBytes() const
    {
        return qMin(settings.cacheLimitBytes, settings.forwardKeepBytes);
    }

    qint64 toPts(double seconds) const
    {
        const double units = seconds / av_q2d(timeBase);
        return firstPts + (units >= double(PtsLimit)    ? PtsLimit
                           : units <= -double(PtsLimit) ? -PtsLimit
                                                        : qint64(std::llround(units)));
    }
    qint64 toTime100ns(qint64 pts) const
    {
        return av_rescale_q(pts - firstPts, timeBase, AVRational{1, 10000000});
    }
};

bool MediaSource::Impl::open(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (videoIndex < 0 || !decoder)
        return false;
    stream = format->streams[videoIndex];
    timeBase = stream->time_base;
    if (timeBase.num <= 0 || timeBase.den <= 0)
        return false;
    video = avcodec_alloc_context3(decoder);
    if (!video || avcodec_parameters_to_context(video, stream->codecpar) < 0)
        return false;
    video->thread_count = settings.threads; // 0: FFmpeg picks one per processor
    video->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    video->pkt_timebase = timeBase;
    if (avcodec_open2(video, decoder, nullptr) < 0)
        return false;

    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    frameRate = av_q2d(rate);
    frameStep =
        qBound(qint64(1), qint64(av_rescale_q(1, av_inv_q(rate), timeBase)), PtsLimit >> 16);

    openAudio();

    // The first picture proves the file decodes and fixes the time origin.
    resetWork();
    const FramePtr first = decodeNext();
    if (!first)
        return false;
    firstPts = first->best_effort_timestamp;
    earliestPts = firstPts;
    if (stream->duration > 0)
        durationSeconds = double(stream->duration) * av_q2d(timeBase);
    else if (format->duration > 0)
        durationSeconds = double(format->duration) / AV_TIME_BASE;
    if (stream->start_time != NoPts && stream->duration > 0)
        durationSeconds -= double(firstPts - stream->start_time) * av_q2d(timeBase);
    durationSeconds = qMax(0.0, durationSeconds);
    pushBack(first, settings.cacheLimitBytes, firstPts);
    currentPts = firstPts;
    current = ref(first.get());
    return current != nullptr;
}

void MediaSource::Impl::openAudio()
{
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, &decoder, 0);
    if (index < 0 || !decoder)
        return;
    audio = avcodec_alloc_context3(decoder);
    if (!audio || avcodec_parameters_to_context(audio, format->streams[index]->codecpar) < 0 ||
        avcodec_open2(audio, decoder, nullptr) < 0) {
        avcodec_free_context(&audio);
        return;
    }
    audio->pkt_timebase = format->streams[index]->time_base;
    if (!setUpResampler(audio->ch_layout, audio->sample_fmt, audio->sample_rate)) {
        avcodec_free_context(&audio);
        return;
    }
    audioIndex = index;
}

bool MediaSource::Impl::setUpResampler(const AVChannelLayout& layout, int sampleFormat,
                                       int sampleRate)
{
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    resamplerFormat = -1;
    resamplerRate = 0;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    int result = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, AudioFifo::SampleRate,
                                     const_cast<AVChannelLayout*>(&layout),
                                     AVSampleFormat(sampleFormat), sampleRate, 0, nullptr);
    if (result >= 0)
        result = swr_init(resampler);
    if (result >= 0)
        result = av_channel_layout_copy(&resamplerLayout, &layout);
    if (result < 0) {
        qCWarning(lcVideo) << "sound cannot be converted:" << errorText(result);
        swr_free(&resampler);
        return false;
    }
    resamplerFormat = sampleFormat;
    resamplerRate = sampleRate;
    return true;
}

bool MediaSource::Impl::readPacket()
{
    if (demuxEnded || outOfWork())
        return false;
    --packetsLeft;
    PacketPtr packet(av_packet_alloc());
    const int read = packet ? av_read_frame(format, packet.get()) : AVERROR(ENOMEM);
    if (read < 0) {
        // The end of the file, or data that cannot be read on: what came before plays.
        if (read != AVERROR_EOF)
            qCWarning(lcVideo) << "reading stopped:" << errorText(read);
        demuxEnded = true;
        return false;
    }
    if (packet->stream_index == videoIndex)
        videoPackets.push_back(std::move(packet));
    else if (packet->stream_index == audioIndex)
        decodeAudio(packet.get());
    return true;
}

void MediaSource::Impl::decodeAudio(const AVPacket* packet)
{
    if (avcodec_send_packet(audio, packet) < 0)
        return;
    FramePtr samples(av_frame_alloc());
    const AVRational audioBase = format->streams[audioIndex]->time_base;
    while (avcodec_receive_frame(audio, samples.get()) == 0) {
        // Sound unlike what the resampler takes is converted with one set up for it; sound that
        // cannot be converted is dropped, the pictures play on.
        const bool unlike = samples->format != resamplerFormat ||
                            samples->sample_rate != resamplerRate ||
                            av_channel_layout_compare(&samples->ch_layout, &resamplerLayout) != 0;
        if (unlike && !setUpResampler(samples->ch_layout, samples->format, samples->sample_rate)) {
            av_frame_unref(samples.get());
            continue;
        }
        const int outCount = swr_get_out_samples(resampler, samples->nb_samples);
        if (outCount <= 0) {
            av_frame_unref(samples.get());
            continue;
        }
        QByteArray pcm(qsizetype(outCount) * AudioFifo::BytesPerSample, Qt::Uninitialized);
        uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data());
        const int made =
            swr_convert(resampler, &out, outCount,
                        const_cast<const uint8_t**>(samples->extended_data), samples->nb_samples);
        qint64 ts = samples->best_effort_timestamp;
        if (made > 0 && ts != NoPts) {
            // Position in samples from the video's time origin.
            const double seconds =
                double(ts) * av_q2d(audioBase) - double(firstPts) * av_q2d(timeBase);
            audioFifo.append(qint64(std::llround(seconds * AudioFifo::SampleRate)), pcm.constData(),
                             qsizetype(made) * AudioFifo::BytesPerSample);
            audioFifo.limit(AudioFifo::SampleRate * 5); // never more than 5 s ahead
        }
        av_frame_unref(samples.get());
    }
}

qint64 MediaSource::Impl::runPts(qint64 pts) const
{
    // Positions are told apart by their times, so the pictures of a run must come with rising
    // ones: a missing or absurd time, or one not after the previous picture's (damaged files:
    // pictures that share a time, times that jump back), becomes one frame after the previous.
    const bool usable = pts != NoPts && pts > -PtsLimit && pts < PtsLimit;
    if (runLastPts == NoPts)
        return usable ? pts : firstPts;
    return usable && pts > runLastPts ? pts : runLastPts + frameStep;
}

FramePtr MediaSource::Impl::decodeNext()
{
    FramePtr picture(av_frame_alloc());
    if (!picture)
        return nullptr;
    bool refused = false; // the decoder refused the front packet until it gives a picture
    for (;;) {
        if (outOfWork())
            return nullptr;
        const int received = avcodec_receive_frame(video, picture.get());
        if (received == 0) {
            --picturesLeft;
            pixelsLeft -= qint64(qMax(1, picture->width)) * qMax(1, picture->height);
            const qint64 pts = runPts(picture->best_effort_timestamp);
            picture->best_effort_timestamp = pts;
            runLastPts = pts;
            return picture;
        }
        if (received != AVERROR(EAGAIN)) {
            // End of the stream (or a decoder that cannot go on): the last picture is known.
            if (received != AVERROR_EOF)
                qCWarning(lcVideo) << "decoding stopped:" << errorText(received);
            if (runLastPts != NoPts && demuxEnded)
                lastPts = runLastPts;
            return nullptr;
        }
        while (videoPackets.empty() && readPacket()) {
        }
        if (videoPackets.empty() && !demuxEnded)
            return nullptr; // out of work: the decoder is left as it is, not drained
        if (!videoPackets.empty()) {
            const int sent = avcodec_send_packet(video, videoPackets.front().get());
            if (sent == AVERROR(EAGAIN) && !refused) {
                refused = true; // full: it gives a picture first, then takes the packet
                continue;
            }
            // Sent, or damaged (or refused although the decoder has nothing to give) and skipped.
            if (sent < 0)
                qCWarning(lcVideo) << "a video packet was skipped:" << errorText(sent);
            videoPackets.pop_front();
            refused = false;
        } else if (!drainSent) {
            avcodec_send_packet(video, nullptr);
            drainSent = true;
        } else {
            if (runLastPts != NoPts)
                lastPts = runLastPts;
            return nullptr;
        }
    }
}

void MediaSource::Impl::seekKeyframe(qint64 target)
{
    ++seeks;
    if (av_seek_frame(format, videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format, videoIndex, stream->start_time != NoPts ? stream->start_time : 0,
                      AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(video);
    if (audio)
        avcodec_flush_buffers(audio);
    videoPackets.clear();
    demuxEnded = false;
    drainSent = false;
    runLastPts = NoPts;
    audioFifo.clear();
    audioSliceEnd = -1;
}

void MediaSource::Impl::clearCache()
{
    cache.clear();
    cacheBytes = 0;
}

void MediaSource::Impl::pushBack(const FramePtr& picture, qsizetype limit, qint64 keepFrom)
{
    FramePtr copy = ref(picture.get());
    if (!copy)
        return;
    const qsizetype bytes = pictureBytes(copy.get());
    cache.push_back({copy->best_effort_timestamp, std::move(copy), bytes});
    cacheBytes += bytes;
    while (cache.size() > 1 && cacheBytes > limit && cache.front().pts < keepFrom) {
        cacheBytes -= cache.front().bytes;
        cache.pop_front();
    }
}

qsizetype MediaSource::Impl::indexOf(qint64 pts) const
{
    const auto it = std::lower_bound(cache.begin(), cache.end(), pts,
                                     [](const CacheEntry& e, qint64 p) { return e.pts < p; });
    if (it == cache.end() || it->pts != pts)
        return -1;
    return qsizetype(it - cache.begin());
}

bool MediaSource::Impl::seekFromCache(qint64 target)
{
    if (cache.empty())
        return false;
    const qint64 limit = target + qMax<qint64>(1, frameStep / 8);
    if (limit < cache.front().pts)
        return false;
    if (limit >= cache.back().pts) {
        // Shortly after the cached run, with the decoder right behind it: decode on to it.
        const qint64 second = qint64(1.0 / av_q2d(timeBase));
        if (runLastPts != cache.back().pts || target - cache.back().pts > second)
            return false;
        qint64 keep = cache.back().pts;
        while (FramePtr picture = decodeNext()) {
            const qint64 pts = picture->best_effort_timestamp;
            if (pts <= limit)
                keep = pts;
            pushBack(picture, settings.cacheLimitBytes, keep);
            if (pts > limit)
                break;
        }
    }
    // The last cached frame at or before the target (the cache is contiguous and ascending).
    auto it = std::upper_bound(cache.begin(), cache.end(), limit,
                               [](qint64 p, const CacheEntry& e) { return p < e.pts; });
    if (it == cache.begin())
        return false;
    --it;
    current = ref(it->picture.get());
    currentPts = it->pts;
    return current != nullptr;
}

bool MediaSource::Impl::seekTo(qint64 target)
{
    if (lastPts != NoPts && target > lastPts)
        target = lastPts; // nothing decodes after the known end
    if (seekFromCache(target))
        return true;
    const qint64 tolerance = qMax<qint64>(1, frameStep / 8);
    const qint64 second = qMax<qint64>(1, qint64(1.0 / av_q2d(timeBase)));
    // The demuxer's keyframe seek may land after the target, or where nothing decodes (a cut
    // file): then start earlier, twice as far back each time, finally from the very beginning.
    qint64 backoff = 0;
    for (int attempt = 1;; ++attempt) {
        const bool fromStart =
            (backoff > 0 && target - backoff <= firstPts) || attempt >= MaxSeekAttempts;
        clearCache();
        seekKeyframe(fromStart ? std::numeric_limits<qint64>::min() / 2 : target - backoff);
        FramePtr chosen;
        bool tooLate = false;
        while (FramePtr picture = decodeNext()) {
            const qint64 pts = picture->best_effort_timestamp;
            const bool candidate = pts <= target + tolerance;
            pushBack(picture, settings.cacheLimitBytes,
                     candidate || !chosen ? pts : chosen->best_effort_timestamp);
            if (candidate) {
                chosen = std::move(picture);
                continue;
            }
            if (!chosen) {
                if (!fromStart && target > firstPts) {
                    tooLate = true;
                    break;
                }
                chosen = std::move(picture); // target before the first frame
            }
            break;
        }
        if (!chosen && outOfWork())
            return false;
        if (!chosen && !fromStart)
            tooLate = true;
        if (tooLate) {
            backoff = backoff == 0 ? second : backoff * 2;
            continue;
        }
        if (!chosen)
            return false;
        currentPts = chosen->best_effort_timestamp;
        current = std::move(chosen);
        return true;
    }
}

bool MediaSource::Impl::stepForward(bool repositioned)
{
    if (!current)
        return seekTo(firstPts);
    if (lastPts != NoPts && currentPts >= lastPts)
        return false;
    const qsizetype index = indexOf(currentPts);
    if (index >= 0 && index + 1 < qsizetype(cache.size())) {
        current = ref(cache[size_t(index + 1)].picture.get());
        currentPts = cache[size_t(index + 1)].pts;
        return true;
    }
    if (runLastPts != currentPts) {
        // The decoder is elsewhere (after backward play): decode up to here again.
        const qint64 here = currentPts;
        if (repositioned || !seekTo(here) || currentPts != here)
            return false;
        return stepForward(true);
    }
    FramePtr picture = decodeNext();
    if (!picture) {
        lastPts = currentPts;
        return false;
    }
    if (index < 0)
        clearCache();
    pushBack(picture, forwardKeepBytes(), picture->best_effort_timestamp);
    currentPts = picture->best_effort_timestamp;
    current = std::move(picture);
    return true;
}

bool MediaSource::Impl::hasNext(bool repositioned)
{
    if (!current)
        return true;
    if (lastPts != NoPts && currentPts >= lastPts)
        return false;
    const qsizetype index = indexOf(currentPts);
    if (index >= 0 && index + 1 < qsizetype(cache.size()))
        return true;
    if (runLastPts != currentPts) {
        const qint64 here = currentPts;
        if (repositioned || !seekTo(here) || currentPts != here)
            return false;
        return hasNext(true);
    }
    // Decode one ahead; it waits in the cache for the next step.
    FramePtr picture = decodeNext();
    if (!picture) {
        lastPts = currentPts;
        return false;
    }
    if (index < 0) {
        clearCache();
        pushBack(current, forwardKeepBytes(), currentPts);
    }
    pushBack(picture, forwardKeepBytes(), currentPts);
    return true;
}

bool MediaSource::Impl::stepBackward()
{
    if (!current)
        return seekTo(std::numeric_limits<qint64>::max() / 2);
    if (currentPts <= earliestPts)
        return false;
    const qsizetype index = indexOf(currentPts);
    if (index > 0) {
        current = ref(cache[size_t(index - 1)].picture.get());
        currentPts = cache[size_t(index - 1)].pts;
        return true;
    }
    // Decode the stretch that ends just before the current frame, from the keyframe before it.
    // The pictures after it are let go first, so that memory stays within the cache's bound.
    clearCache();
    const qint64 limit = currentPts;
    const double secondInUnits = 1.0 / av_q2d(timeBase);
    qint64 backoff = 1;
    std::deque<CacheEntry> stretch;
    qsizetype stretchBytes = 0;
    FramePtr following; // the first picture at or after `limit`
    for (int attempt = 1;; ++attempt) {
        const bool fromStart = limit - backoff <= firstPts || attempt >= MaxSeekAttempts;
        seekKeyframe(fromStart ? std::numeric_limits<qint64>::min() / 2 : limit - backoff);
        stretch.clear();
        stretchBytes = 0;
        following.reset();
        while (FramePtr picture = decodeNext()) {
            if (picture->best_effort_timestamp >= limit) {
                following = std::move(picture);
                break;
            }
            const qsizetype bytes = pictureBytes(picture.get());
            const qint64 pts = picture->best_effort_timestamp;
            stretch.push_back({pts, std::move(picture), bytes});
            stretchBytes += bytes;
            // Keep only the part nearest the limit; earlier parts are decoded again later.
            while (stretch.size() > 1 && stretchBytes > settings.cacheLimitBytes) {
                stretchBytes -= stretch.front().bytes;
                stretch.pop_front();
            }
        }
        if (!stretch.empty())
            break;
        if (fromStart || outOfWork()) {
            earliestPts = limit; // nothing decodable lies before this frame
            return false;
        }
        backoff = qMax<qint64>(backoff * 2, qint64(secondInUnits));
    }
    const qint64 previousPts = stretch.back().pts;
    for (auto& entry : stretch) {
        cacheBytes += entry.bytes;
        cache.push_back(std::move(entry));
    }
    if (following)
        pushBack(following, settings.cacheLimitBytes, previousPts);
    const qsizetype at = indexOf(previousPts);
    if (at < 0)
        return false;
    current = ref(cache[size_t(at)].picture.get());
    currentPts = previousPts;
    return true;
}

void MediaSource::Impl::moveForward(double seconds, double step)
{
    outputTime += seconds;
    for (;;) {
        if (!hasNext()) {
            // At the last frame the clock stops where that frame's last output moment is.
            const double last = currentSeconds() + frameSeconds() - step;
            outputTime = qMin(outputTime, qMax(currentSeconds(), last));
            return;
        }
        const qsizetype index = indexOf(currentPts);
        const qint64 nextPts = cache[size_t(index + 1)].pts;
        if (double(nextPts - firstPts) * av_q2d(timeBase) > outputTime + tolerance())
            return;
        // Each step moves on to a later picture (a guard: one that does not ends the move).
        const qint64 before = currentPts;
        if (!stepForward() || currentPts <= before)
            return;
    }
}

void MediaSource::Impl::moveBackward(double seconds)
{
    outputTime = qMax(0.0, outputTime - seconds);
    while (currentSeconds() > outputTime + tolerance()) {
        const qint64 before = currentPts;
        if (!stepBackward() || currentPts >= before) {
            outputTime = currentSeconds(); // nothing earlier can be reached
            break;
        }
    }
}

bool MediaSource::Impl::atEnd(double step)
{
    // The last output frame: nothing follows the current frame and the next output moment would
    // fall after its span.
    return !hasNext() && outputTime + step >= currentSeconds() + frameSeconds() - tolerance();
}

QByteArray MediaSource::Impl::soundFor(double start, double length)
{
    if (audioIndex < 0)
        return {};
    qint64 from = qint64(std::llround(start * AudioFifo::SampleRate));
    const qint64 to = qint64(std::llround((start + length) * AudioFifo::SampleRate));
    if (audioSliceEnd >= 0 && qAbs(from - audioSliceEnd) <= 2)
        from = audioSliceEnd;
    // Demux ahead until the sound of this span has been decoded (bounded: about 2 s of video).
    const size_t videoAhead = size_t(qBound(8.0, frameRate * 2 + 8, 512.0));
    while ((audioFifo.isEmpty() || audioFifo.end() < to) && videoPackets.size() < videoAhead) {
        if (!readPacket())
            break;
    }
    audioSliceEnd = to;
    return audioFifo.take(from, to);
}

std::shared_ptr<IVideoFrame> MediaSource::Impl::deliver(const FrameRequest& request,
                                                        const VideoProps& target, bool endOfStream,
                                                        bool withSound)
{
    VideoProps props = target;
    const double aspect = pictureAspect(current.get(), stream->sample_aspect_ratio.num,
                                        stream->sample_aspect_ratio.den);
    if (request.props.format == 0 && (request.props.width == 0 || request.props.height == 0)) {
        // The source's own size: its display aspect goes into the record.
        int num = 0, den = 0;
        av_reduce(&num, &den, qint64(std::llround(aspect * 10000)), 10000, 32767);
        props.aspectX = qint16(num);
        props.aspectY = qint16(den);
    }
    FrameTime time{toTime100ns(currentPts), endOfStream ? FrameTime::EndOfStream : 0};
    auto frame = converter->convert(current.get(), aspect, props, time);
    if (withSound)
        frame->setAudio(soundFor(outputTime, 1.0 / props.frameRate), AudioFifo::SampleRate,
                        AudioFifo::Channels);
    else
        audioSliceEnd = -1;
    lastOutput = frame;
    lastRequestProps = request.props;
    return frame;
}

MediaSource::MediaSource(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

MediaSource::~MediaSource() = default;

std::unique_ptr<MediaSource> MediaSource::open(const QString& fileName, const Settings& settings)
{
    initialise();
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return nullptr;
    auto impl = std::make_unique<Impl>(settings);
    bool opened = false;
    impl->ahead.run([&] { opened = impl->open(fileName); });
    if (!opened)
        return nullptr;
    return std::unique_ptr<MediaSource>(new MediaSource(std::move(impl)));
}

double MediaSource::duration() const
{
    return d->durationSeconds;
}

qsizetype MediaSource::cachedBytes() const
{
    d->ahead.wait();
    return d->cacheBytes;
}

int MediaSource::keyframeSeeks() const
{
    d->ahead.wait();
    return d->seeks;
}

void MediaSource::Impl::keepShown(const FrameRequest& request)
{
    shown = {ref(current.get()), currentPts, outputTime, lastOutput, lastRequestProps};
    aheadRequest = request;
}

bool MediaSource::Impl::sameAsAhead(const FrameRequest& request) const
{
    return request.time == aheadRequest.time && request.pause == aheadRequest.pause &&
           request.reverse == aheadRequest.reverse && request.props == aheadRequest.props;
}

void MediaSource::Impl::restoreShown()
{
    if (!shown.current)
        return;
    current = std::move(shown.current);
    currentPts = shown.currentPts;
    outputTime = shown.outputTime;
    lastOutput = std::move(shown.lastOutput);
    lastRequestProps = shown.lastRequestProps;
    audioSliceEnd = -1; // the sound made ahead is gone; the next slice starts afresh
}

std::shared_ptr<IVideoFrame> MediaSource::frame(const FrameRequest& request)
{
    Impl& m = *d;
    const bool madeAhead = m.ahead.finish();
    std::shared_ptr<IVideoFrame> result;
    bool readAhead = false;
    m.ahead.run([&] { result = m.answer(request, madeAhead, &readAhead); });
    if (readAhead)
        m.ahead.start([&m, request] { m.aheadResult = m.serve(request); });
    return result;
}

std::shared_ptr<IVideoFrame> MediaSource::Impl::answer(const FrameRequest& request, bool madeAhead,
                                                       bool* readAhead)
{
    if (madeAhead) {
        // The next frame of forward play was made while the caller worked on the last one.
        std::shared_ptr<IVideoFrame> next = std::move(aheadResult);
        if (next && sameAsAhead(request)) {
            *readAhead = !next->time().endOfStream();
            if (*readAhead)
                keepShown(request);
            return next;
        }
        restoreShown(); // another request: as if the frame made ahead never was
    }
    std::shared_ptr<IVideoFrame> result = serve(request);
    *readAhead = result && settings.readAhead && request.time < 0.0 && !request.pause &&
                 !request.reverse && !result->time().endOfStream();
    if (*readAhead)
        keepShown(request);
    return result;
}

std::shared_ptr<IVideoFrame> MediaSource::Impl::serve(const FrameRequest& request)
{
    Impl& m = *this;
    if (!m.current)
        return nullptr;
    m.resetWork();
    // The output runs at the requested format's rate: each step moves the output clock by one
    // output frame and shows the source frame of that moment (source frames are repeated or
    // skipped when the rates differ, so the file plays at its real speed).
    const VideoProps target =
        VideoFormats::resolve(request.props, m.current->width, m.current->height, m.frameRate);
    const double step = 1.0 / (target.frameRate > 0.0 ? target.frameRate : m.frameRate);
    const bool seek = request.time >= 0.0;

    if (request.pause && !seek && m.started) {
        // The same picture again, as a frame of its own (callers draw on frames).
        if (m.lastOutput && m.lastRequestProps == request.props) {
            auto again = m.lastOutput->clone();
            again->setAudio({}, 0, 0);
            return again;
        }
        return m.deliver(request, target, false, false);
    }

    bool sound = false;
    if (seek) {
        // Past the end (when the duration is known) means the last frame.
        const bool pastEnd = m.durationSeconds > 0.0 && request.time >= m.durationSeconds;
        const qint64 pts = pastEnd ? m.endTarget() : m.toPts(request.time);
        if (!m.seekTo(pts))
            return nullptr;
        // Past the end the clock stops at the last frame.
        const double shown = m.currentSeconds();
        m.outputTime = request.time < shown + m.frameSeconds() ? request.time : shown;
    } else if (!m.started) {
        // Nothing shown yet: the first frame in playing order (the last one backward).
        if (request.reverse && !request.pause) {
            if (!m.seekTo(m.endTarget()))
                return nullptr;
        }
        m.outputTime = m.currentSeconds();
        sound = !request.reverse && !request.pause && request.time == -1.0;
    } else {
        // (A count beyond any file's frames is cut, so that the clock stays a finite time.)
        const double count = request.time < -1.0 ? std::floor(qMin(-request.time, 1e7)) : 1.0;
        if (request.reverse)
            m.moveBackward(count * step);
        else
            m.moveForward(count * step, step);
        sound = !request.reverse && !request.pause && request.time == -1.0;
    }
    m.started = true;
    const bool end = request.reverse ? m.currentPts <= m.earliestPts &&
                                           m.outputTime - step < m.currentSeconds() - m.tolerance()
                                     : m.atEnd(step);
    return m.deliver(request, target, end, sound);
}
