#include "app/PlaybackLoop.h"

#include "app/AppLog.h"
#include "app/State.h"
#include "chargen/CharGen.h"
#include "video/VideoFormats.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QThread>
#include <algorithm>
#include <cstring>

struct PlaybackLoop::Shared
{
    std::shared_ptr<VideoReader> reader;
    std::shared_ptr<CharGen> charGen;
    VideoPreview* preview = nullptr;
    VideoProps videoProps;
    std::shared_ptr<IVideoFrame> frameSafeArea;
    // The guide with its visible pixels, found once when the guide is set: the preview lays
    // only these over each frame (a guide of thin lines covers a few percent of the picture).
    std::shared_ptr<const FrameOverlay> safeAreaOverlay;
    std::shared_ptr<IVideoFrame> transpFrame;
    bool useSafeArea = true;
    QString fileSnapshot;
    int videoWidth = 0;
    int videoHeight = 0;
    int borderCoef = 1;
    RequestObserver requestObserver;
};

struct PlaybackLoop::PassInputs
{
    std::shared_ptr<VideoReader> reader;
    std::shared_ptr<CharGen> charGen;
    VideoPreview* preview = nullptr;
    VideoProps videoProps;
    RequestObserver requestObserver;
};

PlaybackLoop::PlaybackLoop(StateSource stateSource, QObject* pParent)
    : QObject(pParent), m_stateSource(std::move(stateSource)), m_shared(std::make_unique<Shared>()),
      m_rest([](std::chrono::microseconds length) { QThread::usleep(quint64(length.count())); })
{
}

void PlaybackLoop::setRestFunction(RestFunction rest)
{
    m_rest = std::move(rest);
}

PlaybackLoop::~PlaybackLoop() = default;

template <typename T>
void PlaybackLoop::replace(std::shared_ptr<T> Shared::*slot, std::shared_ptr<T> value)
{
    // The old object is released after the lock (declared first, destroyed last), or by the
    // pass still holding its copy.
    std::shared_ptr<T> old;
    QMutexLocker lock(&m_lock);
    old = std::exchange((*m_shared).*slot, std::move(value));
}

template <typename T> T PlaybackLoop::read(T Shared::*slot) const
{
    QMutexLocker lock(&m_lock);
    return (*m_shared).*slot;
}

std::shared_ptr<VideoReader> PlaybackLoop::reader() const
{
    return read(&Shared::reader);
}

void PlaybackLoop::setReader(std::shared_ptr<VideoReader> pReader)
{
    replace(&Shared::reader, std::move(pReader));
}

std::shared_ptr<CharGen> PlaybackLoop::charGen() const
{
    return read(&Shared::charGen);
}

void PlaybackLoop::setCharGen(std::shared_ptr<CharGen> pCharGen)
{
    replace(&Shared::charGen, std::move(pCharGen));
}

void PlaybackLoop::setPreview(VideoPreview* pPreview)
{
    QMutexLocker lock(&m_lock);
    m_shared->preview = pPreview;
}

VideoProps PlaybackLoop::videoProps() const
{
    return read(&Shared::videoProps);
}

void PlaybackLoop::updateVideoProps(const std::function<void(VideoProps&)>& change)
{
    QMutexLocker lock(&m_lock);
    change(m_shared->videoProps);
}

void PlaybackLoop::setSafeAreaFrame(std::shared_ptr<IVideoFrame> pFrame)
{
    // Found outside the lock; the frame is not written to any more, so its runs stay true.
    std::shared_ptr<const FrameOverlay> pOverlay = FrameOverlay::of(pFrame);
    std::shared_ptr<IVideoFrame> pOld;
    std::shared_ptr<const FrameOverlay> pOldOverlay;
    QMutexLocker lock(&m_lock);
    pOld = std::exchange(m_shared->frameSafeArea, std::move(pFrame));
    pOldOverlay = std::exchange(m_shared->safeAreaOverlay, std::move(pOverlay));
}

std::shared_ptr<IVideoFrame> PlaybackLoop::safeAreaFrame() const
{
    return read(&Shared::frameSafeArea);
}

void PlaybackLoop::setUseSafeArea(bool bUse)
{
    QMutexLocker lock(&m_lock);
    m_shared->useSafeArea = bUse;
}

void PlaybackLoop::setTranspFrame(std::shared_ptr<IVideoFrame> pFrame)
{
    replace(&Shared::transpFrame, std::move(pFrame));
}

std::shared_ptr<IVideoFrame> PlaybackLoop::transpFrame() const
{
    return read(&Shared::transpFrame);
}

void PlaybackLoop::setRequestObserver(RequestObserver observer)
{
    QMutexLocker lock(&m_lock);
    m_shared->requestObserver = std::move(observer);
}

void PlaybackLoop::requestSnapshot(const QString& sFileName)
{
    QMutexLocker lock(&m_lock);
    m_shared->fileSnapshot = sFileName;
}

int PlaybackLoop::videoWidth() const
{
    return read(&Shared::videoWidth);
}

int PlaybackLoop::videoHeight() const
{
    return read(&Shared::videoHeight);
}

int PlaybackLoop::borderCoef() const
{
    return read(&Shared::borderCoef);
}

void PlaybackLoop::resetVideoSize()
{
    QMutexLocker lock(&m_lock);
    m_shared->videoWidth = 0;
    m_shared->videoHeight = 0;
    m_shared->borderCoef = 1;
}

PlaybackLoop::PassInputs PlaybackLoop::takePassInputs()
{
    QMutexLocker lock(&m_lock);
    return {m_shared->reader, m_shared->charGen, m_shared->preview, m_shared->videoProps,
            m_shared->requestObserver};
}

void PlaybackLoop::runPass()
{
    const PassInputs inputs = takePassInputs();
    const std::shared_ptr<TState> pState = m_stateSource ? m_stateSource() : nullptr;
    std::shared_ptr<IVideoFrame> pFrame;
    std::chrono::nanoseconds waited{0};
    if (inputs.preview && pState && inputs.charGen) {
        const TState::TPassRequest request = pState->takeRequest();
        QString sOptions;
        if (request.state == eST_Pause)
            sOptions = QStringLiteral(" pause=true");
        else if (request.state == eST_PlayRev || request.state == eST_StepRev)
            sOptions = QStringLiteral(" reverse=true");
        if (inputs.requestObserver)
            inputs.requestObserver(request.dblFrameRequest, sOptions);
        // Without a source the composition is shown over black, so that it still follows edits.
        pFrame = inputs.reader
                     ? inputs.reader->frame(inputs.videoProps, request.dblFrameRequest, sOptions)
                     : blackFrame(inputs.videoProps);
        if (pFrame) {
            // The step ends in a pause, the request becomes the relative step and the end of
            // the stream pauses or loops, each unless the user changed it meanwhile.
            const FrameTime oTime = pFrame->time();
            const VideoProps props = pFrame->videoProps();
            pState->frameDelivered(request, oTime.endOfStream());
            // A snapshot asked for until now is of the frame the generator draws next: every
            // change sent to the generator before the request is in it.
            QString sSnapshot;
            {
                QMutexLocker lock(&m_lock);
                sSnapshot = std::exchange(m_shared->fileSnapshot, QString());
            }
            // Handed over: a frame nobody else holds is drawn on in place.
            waited = present(inputs.charGen->processFrame(std::move(pFrame)), inputs, sSnapshot);
            noteVideoSize(props);
            if (++m_iPassCounter >= 5) {
                m_iPassCounter = 0;
                emit positionReached(oTime);
            }
        }
    }
    pFrame.reset();
    // The rest keeps the loop from spinning; time already spent waiting for the frame's moment
    // counts towards it, so at 50 frames/s the pass keeps most of its 20 ms period.
    const auto rest =
        std::max(std::chrono::microseconds::zero(),
                 std::chrono::duration_cast<std::chrono::microseconds>(kRest - waited));
    if (m_rest && rest.count() > 0)
        m_rest(rest);
}

std::chrono::nanoseconds PlaybackLoop::present(const std::shared_ptr<IVideoFrame>& pOutput,
                                               const PassInputs& inputs, const QString& sSnapshot)
{
    std::shared_ptr<const FrameOverlay> pSafeArea;
    {
        QMutexLocker lock(&m_lock);
        if (m_shared->useSafeArea)
            pSafeArea = m_shared->safeAreaOverlay;
    }
    // The preview lays the guide while it makes its picture: the generator's frame and the
    // snapshot stay without it, and no copy of the frame is made for it.
    std::shared_ptr<IVideoFrame> pShown = pOutput;
    if (pOutput && m_pLastOutput && pSafeArea == m_pLastSafeArea &&
        sameOutput(*pOutput, *m_pLastOutput)) {
        // A still background under a still composition: the frame shown last is this one.
        pShown = m_pLastShown;
    }
    m_pLastOutput = pOutput;
    m_pLastSafeArea = pSafeArea;
    m_pLastShown = pShown;
    std::chrono::nanoseconds waited{0};
    const bool bShown = inputs.preview->receiveFrame(pShown, pSafeArea, -1, &waited);
    // The request is served once, even when the file cannot be written.
    if (!sSnapshot.isEmpty() && pOutput && !pOutput->saveToFile(sSnapshot))
        qCWarning(lcApp).noquote() << "The snapshot could not be written to" << sSnapshot;
    if (bShown)
        emit framePresented();
    return waited;
}

std::shared_ptr<IVideoFrame> PlaybackLoop::blackFrame(const VideoProps& requested)
{
    // A format with no size of its own (a custom record left empty) is full HD.
    const VideoProps props = VideoFormats::resolve(requested, 1920, 1080, 25.0);
    if (props.width == 0 || props.absHeight() == 0)
        return nullptr;
    if (!m_pBlack || !(m_pBlack->videoProps() == props)) {
        m_pBlack = IVideoFrame::create(props);
        QImage view = m_pBlack->image();
        view.fill(Qt::black);
    }
    // Kept here: the generator draws on a copy, as on a still picture's frame.
    return m_pBlack;
}

bool PlaybackLoop::sameOutput(const IVideoFrame& a, const IVideoFrame& b)
{
    // Frames of moving video differ in time: their pixels are not compared. The sound goes to
    // the preview with the frame: a paused picture without sound never stands for the played
    // frame that carried it.
    if (&a == &b)
        return true;
    if (!(a.time() == b.time()) || !(a.videoProps() == b.videoProps()) ||
        a.audioSampleRate() != b.audioSampleRate() || a.audioChannels() != b.audioChannels() ||
        a.audio() != b.audio())
        return false;
    const size_t iBytes = size_t(a.rowBytes()) * size_t(a.height());
    return std::memcmp(a.constBuffer(), b.constBuffer(), iBytes) == 0;
}

void PlaybackLoop::noteVideoSize(const VideoProps& props)
{
    const int iWidth = qAbs(props.width);
    const int iHeight = props.absHeight();
    {
        QMutexLocker lock(&m_lock);
        if (m_shared->videoWidth != 0 && m_shared->videoHeight != 0 &&
            iWidth == m_shared->videoWidth && iHeight == m_shared->videoHeight)
            return;
        m_shared->videoWidth = iWidth;
        m_shared->videoHeight = iHeight;
        m_shared->borderCoef = iWidth / 500 + 2;
    }
    if (m_onVideoSizeChanged)
        m_onVideoSizeChanged();
}

void PlaybackLoop::setOnVideoSizeChanged(std::function<void()> handler)
{
    m_onVideoSizeChanged = std::move(handler);
}
