#include "video/MediaSource.h"

#include "video/AheadWorker.h"
#include "video/AudioFifo.h"
#include "video/Ffmpeg.h"
#include "video/MediaDecoder.h"
#include "video/MediaPosition.h"
#include "video/VideoFormats.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>

using namespace Ffmpeg;

struct MediaSource::Impl
{
    Settings settings;
    std::unique_ptr<MediaDecoder> decoder;
    std::unique_ptr<MediaPosition> position; // refers to *decoder
    std::unique_ptr<Converter> converter;

    // What the last request delivered. The frame itself is not kept: the caller owns it and may
    // draw on it (it is the only holder). Its picture is made again from the current decoded
    // picture when a pause asks for it.
    struct Delivered
    {
        quint64 serial = 0; // 0: nothing delivered
        double aspect = 0;
        VideoProps props;
        FrameTime time;
    };
    bool started = false; // a frame has been delivered since the open
    Delivered lastOutput;
    quint64 lastSerial = 0;
    VideoProps lastRequestProps;
    // The last output's picture without its sound, given while the pause lasts, and the serial
    // of the output it was made from.
    std::shared_ptr<IVideoFrame> pausedOutput;
    quint64 pausedFrom = 0;

    // Every call into FFmpeg for this file (opening, decoding, converting, closing) runs on this
    // one worker thread, never on the caller's: the caller serialises its requests with a lock of
    // its own, and FFmpeg's codec and scaler threads lock mutexes of theirs, so keeping the two
    // on different threads means no thread ever holds one while taking the other.
    // The worker also reads ahead in forward and backward play: the next frame is made while the
    // caller works on the last one (backward, that may decode the stretch before the cached one).
    // Only one of them touches this object at a time: the caller waits for the worker before
    // anything else.
    // Set while the caller waits for the worker: decoding ahead for backward play gives way
    // (after the picture in progress).
    std::atomic<bool> stopAhead{false};
    AheadWorker ahead;
    std::shared_ptr<IVideoFrame> aheadResult;
    FrameRequest aheadRequest;
    struct Shown
    {
        MediaPosition::Place place;
        Delivered lastOutput;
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
    // On the worker, after a request: a pause that has lasted giveBackAfterPauseMs since the
    // last request that moved lets go of what backward play or a seek held beyond forward
    // play's keep.
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    void giveBackWhenPaused(const FrameRequest& request);
    // On the worker, after the frame made ahead: in backward play, the stretch before the cached
    // one, until the caller comes back.
    void decodeAhead(const FrameRequest& request);
    std::shared_ptr<IVideoFrame> deliver(const FrameRequest& request, const VideoProps& target,
                                         bool endOfStream, bool withSound);

    explicit Impl(const Settings& s)
        : settings(s), decoder(std::make_unique<MediaDecoder>(s.threads)),
          position(std::make_unique<MediaPosition>(*decoder, s.cacheLimitBytes, s.forwardKeepBytes))
    {
    }

    ~Impl()
    {
        stopAhead = true;
        ahead.run([this] { release(); });
    }

    // On the worker: opens the file and stands on its first frame.
    bool open(const QString& fileName)
    {
        // The conversion always uses every processor, as the ffmpeg command's scaler does; the
        // thread setting is the decoder's.
        converter = std::make_unique<Converter>(qMax(1, QThread::idealThreadCount()), fileName);
        const FramePtr first = decoder->open(fileName);
        if (!first)
            return false;
        const qsizetype picture = pictureBytes(first.get());
        if (settings.cacheLimitBytes <= 0)
            position->setCacheLimit(automaticCacheBytes(picture, decoder->frameRate()));
        position->setSeekKeep(settings.seekKeepBytes > 0
                                  ? settings.seekKeepBytes
                                  : automaticSeekBytes(picture, decoder->frameRate()));
        return position->start(first);
    }

    // On the worker: lets go of everything FFmpeg made (pictures included: their buffers return
    // to the decoder's pools under its locks).
    void release()
    {
        position.reset();
        shown.place.current.reset();
        converter.reset();
        decoder.reset();
    }
};

MediaSource::MediaSource(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

MediaSource::~MediaSource() = default;

std::unique_ptr<MediaSource> MediaSource::open(const QString& fileName, const Settings& settings)
{
    initialise();
    if (fileName.isEmpty())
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
    return d->decoder->duration();
}

namespace {

// `seconds` of pictures of `pictureBytes` at `frameRate`, within [MinCacheBytes, MaxCacheBytes].
qsizetype picturesFor(double seconds, qsizetype pictureBytes, double frameRate)
{
    const double rate = frameRate > 0.0 && frameRate < 1000.0 ? frameRate : 25.0;
    const double bytes = seconds * rate * double(qMax<qsizetype>(0, pictureBytes));
    return bytes >= double(MediaSource::MaxCacheBytes)
               ? MediaSource::MaxCacheBytes
               : qMax(MediaSource::MinCacheBytes, qsizetype(bytes));
}

} // namespace

qsizetype MediaSource::automaticCacheBytes(qsizetype pictureBytes, double frameRate)
{
    return picturesFor(CacheSeconds, pictureBytes, frameRate);
}

qsizetype MediaSource::automaticSeekBytes(qsizetype pictureBytes, double frameRate)
{
    return picturesFor(SeekSeconds, pictureBytes, frameRate);
}

qsizetype MediaSource::cacheLimitBytes() const
{
    d->ahead.wait();
    return d->position->cacheLimit();
}

qsizetype MediaSource::cachedBytes() const
{
    d->ahead.wait();
    return d->position->cachedBytes();
}

int MediaSource::keyframeSeeks() const
{
    d->ahead.wait();
    return d->decoder->keyframeSeeks();
}

void MediaSource::Impl::keepShown(const FrameRequest& request)
{
    shown = {position->place(), lastOutput, lastRequestProps};
    aheadRequest = request;
}

bool MediaSource::Impl::sameAsAhead(const FrameRequest& request) const
{
    return request.time == aheadRequest.time && request.pause == aheadRequest.pause &&
           request.reverse == aheadRequest.reverse && request.props == aheadRequest.props;
}

void MediaSource::Impl::restoreShown()
{
    if (!shown.place.current)
        return;
    position->restore(std::move(shown.place));
    lastOutput = std::move(shown.lastOutput);
    lastRequestProps = shown.lastRequestProps;
    decoder->restartSoundSlices(); // the sound made ahead is gone; the next slice starts afresh
}

std::shared_ptr<IVideoFrame> MediaSource::frame(const FrameRequest& request)
{
    Impl& m = *d;
    m.stopAhead = true;
    const bool madeAhead = m.ahead.finish();
    m.stopAhead = false;
    std::shared_ptr<IVideoFrame> result;
    bool readAhead = false;
    m.ahead.run([&] {
        result = m.answer(request, madeAhead, &readAhead);
        m.giveBackWhenPaused(request);
    });
    if (readAhead) {
        m.ahead.start([&m, request] {
            m.aheadResult = m.serve(request);
            m.decodeAhead(request);
        });
    }
    return result;
}

void MediaSource::Impl::giveBackWhenPaused(const FrameRequest& request)
{
    const auto now = std::chrono::steady_clock::now();
    if (!request.pause || request.time >= 0.0) {
        lastMove = now;
        return;
    }
    if (now - lastMove >= std::chrono::milliseconds(settings.giveBackAfterPauseMs) &&
        position->holdsMoreThanForward())
        position->giveBack();
}

void MediaSource::Impl::decodeAhead(const FrameRequest& request)
{
    if (!request.reverse || request.pause || !aheadResult || aheadResult->time().endOfStream())
        return;
    position->decodeAhead([this] { return !stopAhead.load(std::memory_order_relaxed); });
}

std::shared_ptr<IVideoFrame> MediaSource::Impl::answer(const FrameRequest& request, bool madeAhead,
                                                       bool* readAhead)
{
    if (madeAhead) {
        // The next frame in playing order was made while the caller worked on the last one.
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
                 !result->time().endOfStream();
    if (*readAhead)
        keepShown(request);
    return result;
}

std::shared_ptr<IVideoFrame> MediaSource::Impl::serve(const FrameRequest& request)
{
    const AVFrame* current = position->current();
    if (!current)
        return nullptr;
    decoder->resetWork();
    // The output runs at the requested format's rate: each step moves the output clock by one
    // output frame and shows the source frame of that moment (source frames are repeated or
    // skipped when the rates differ, so the file plays at its real speed).
    const VideoProps target =
        VideoFormats::resolve(request.props, current->width, current->height, decoder->frameRate());
    const double step = 1.0 / (target.frameRate > 0.0 ? target.frameRate : decoder->frameRate());

    if (request.pause && request.time < 0.0 && started) {
        // The same picture again without its sound (the sound of a frame is played once): one
        // silent copy, given again for as long as the pause lasts.
        if (lastOutput.serial != 0 && lastRequestProps == request.props) {
            if (pausedFrom != lastOutput.serial) {
                // The current picture is the one last delivered: the same conversion gives the
                // same pixels.
                pausedOutput = converter->convert(position->current(), lastOutput.aspect,
                                                  lastOutput.props, lastOutput.time);
                pausedFrom = lastOutput.serial;
            }
            return pausedOutput;
        }
        return deliver(request, target, false, false);
    }

    bool sound = false;
    bool end = false;
    if (!position->move(request, step, started, &sound, &end))
        return nullptr;
    started = true;
    return deliver(request, target, end, sound);
}

std::shared_ptr<IVideoFrame> MediaSource::Impl::deliver(const FrameRequest& request,
                                                        const VideoProps& target, bool endOfStream,
                                                        bool withSound)
{
    const AVFrame* current = position->current();
    const AVStream* stream = decoder->stream();
    VideoProps props = target;
    const double aspect =
        pictureAspect(current, stream->sample_aspect_ratio.num, stream->sample_aspect_ratio.den);
    if (request.props.format == 0 && (request.props.width == 0 || request.props.height == 0)) {
        // The source's own size: its display aspect goes into the record.
        int num = 0, den = 0;
        av_reduce(&num, &den, qint64(std::llround(aspect * 10000)), 10000, 32767);
        props.aspectX = qint16(num);
        props.aspectY = qint16(den);
    }
    FrameTime time{decoder->toTime100ns(position->currentPts()),
                   endOfStream ? FrameTime::EndOfStream : 0};
    auto frame = converter->convert(current, aspect, props, time);
    if (withSound)
        frame->setAudio(decoder->soundFor(position->outputTime(), 1.0 / props.frameRate),
                        AudioFifo::SampleRate, AudioFifo::Channels);
    else
        decoder->restartSoundSlices();
    lastOutput = {++lastSerial, aspect, props, time};
    lastRequestProps = request.props;
    return frame;
}
