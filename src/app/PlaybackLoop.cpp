#include "app/PlaybackLoop.h"

#include "app/State.h"
#include "chargen/CharGen.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QThread>

struct PlaybackLoop::Shared
{
    std::shared_ptr<VideoReader> reader;
    std::shared_ptr<CharGen> charGen;
    VideoPreview* preview = nullptr;
    VideoProps videoProps;
    std::shared_ptr<IVideoFrame> frameSafeArea;
    std::shared_ptr<IVideoFrame> transpFrame;
    bool useSafeArea = true;
    QString fileSnapshot;
    int videoWidth = 0;
    int videoHeight = 0;
    int borderCoef = 1;
};

struct PlaybackLoop::PassInputs
{
    std::shared_ptr<VideoReader> reader;
    std::shared_ptr<CharGen> charGen;
    VideoPreview* preview = nullptr;
    VideoProps videoProps;
};

PlaybackLoop::PlaybackLoop(StateSource stateSource, QObject* pParent)
    : QObject(pParent), m_stateSource(std::move(stateSource)), m_shared(std::make_unique<Shared>())
{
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
    replace(&Shared::frameSafeArea, std::move(pFrame));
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
    return {m_shared->reader, m_shared->charGen, m_shared->preview, m_shared->videoProps};
}

void PlaybackLoop::runPass()
{
    const PassInputs inputs = takePassInputs();
    const std::shared_ptr<TState> pState = m_stateSource ? m_stateSource() : nullptr;
    std::shared_ptr<IVideoFrame> pFrame;
    if (inputs.reader && inputs.preview && pState && inputs.charGen) {
        const eState state = pState->state();
        QString sOptions;
        if (state == eST_Pause)
            sOptions = QStringLiteral(" pause=true");
        else if (state == eST_PlayRev || state == eST_StepRev)
            sOptions = QStringLiteral(" reverse=true");
        const double dRequest = pState->dblFrameRequest();
        pFrame = inputs.reader->frame(inputs.videoProps, dRequest, sOptions);
        if (pFrame) {
            // A step ends in a pause, and the request becomes the relative step back, unless
            // the user pressed a button or sought meanwhile.
            if (state == eST_StepFwd || state == eST_StepRev)
                pState->replaceState(state, eST_Pause);
            pState->replaceFrameRequest(dRequest, -double(qint64(pState->dblRate())));
            const FrameTime oTime = pFrame->time();
            present(inputs.charGen->processFrame(pFrame), inputs);
            noteVideoSize(pFrame->videoProps());
            if (oTime.endOfStream())
                handleEndOfStream(*pState);
            if (++m_iPassCounter >= 5) {
                m_iPassCounter = 0;
                emit positionReached(oTime);
            }
        }
    }
    pFrame.reset();
    QThread::msleep(10);
}

void PlaybackLoop::present(const std::shared_ptr<IVideoFrame>& pOutput, const PassInputs& inputs)
{
    std::shared_ptr<IVideoFrame> pSafeArea;
    QString sSnapshot;
    {
        QMutexLocker lock(&m_lock);
        if (m_shared->useSafeArea)
            pSafeArea = m_shared->frameSafeArea;
        sSnapshot = std::exchange(m_shared->fileSnapshot, QString());
    }
    bool bShown = false;
    if (pSafeArea && pOutput) {
        // The guide goes on a copy: the generator's frame and the snapshot stay without it.
        std::shared_ptr<IVideoFrame> pCopy = pOutput->clone(IVideoFrame::CloneOutput);
        pCopy->overlay(*pSafeArea, 0, 0, 1.0);
        bShown = inputs.preview->receiveFrame(pCopy, -1);
    } else {
        bShown = inputs.preview->receiveFrame(pOutput, -1);
    }
    if (!sSnapshot.isEmpty() && pOutput)
        pOutput->saveToFile(sSnapshot);
    if (bShown)
        emit framePresented();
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

void PlaybackLoop::handleEndOfStream(TState& state)
{
    if (!state.bLoop()) {
        state.setDblRate(1.0);
        state.setState(eST_Pause);
    }
    const double dDuration = state.dblDuration();
    if (state.state() == eST_PlayRev)
        state.setDblFrameRequest(qBound(0.0, dDuration, dDuration));
    else if (state.state() == eST_PlayFwd)
        state.setDblFrameRequest(0.0);
}
