// The main window's use of the video component: the preview, the reader and the playback pass
// that moves frames from the reader through the character generator to the preview.
#include "app/AppLog.h"
#include "app/Main.h"
#include "app/ThreadComponent.h"
#include "chargen/CharGen.h"
#include "ui_Main.h"
#include "video/FrameFactory.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QFileInfo>
#include <QLayout>
#include <QThread>

void TfrmMarovane::CreatePreview()
{
    // The preview is parented to the panel here but joins the panel's layout only in
    // AttachPreview.
    m_pPreview = new VideoPreview(ui->panelPreview);
    m_pPreview->setObjectName(QStringLiteral("VideoPreview"));
}

void TfrmMarovane::AttachPreview()
{
    // Its fixed properties are set and its output switched on only after it is in the layout.
    ui->panelPreview->layout()->addWidget(m_pPreview);
    SetPreviewProperties();
    m_pPreview->enableOutput(true, true);
}

void TfrmMarovane::CloseReader()
{
    // Reader() copies the pointer under the lock, so close runs without holding it.
    if (const std::shared_ptr<VideoReader> pReader = Reader())
        pReader->close();
}

void TfrmMarovane::ReleaseReaderAndPreview()
{
    {
        // Only the pointer is reset under the lock; a playback pass that already took its own copy
        // keeps that reader until the pass ends.
        QMutexLocker lock(&m_oReaderLock);
        m_pReader.reset();
    }
    if (m_pPreview) {
        // Output is switched off before the preview is deleted, and the pointer is nulled so later
        // resizes and passes see no preview.
        m_pPreview->enableOutput(false, false);
        delete m_pPreview;
        m_pPreview = nullptr;
    }
}

std::shared_ptr<VideoReader> TfrmMarovane::Reader() const
{
    QMutexLocker lock(&m_oReaderLock);
    return m_pReader;
}

void TfrmMarovane::OpenInReader(const QString& sFileName)
{
    std::shared_ptr<VideoReader> pReader;
    try {
        // A reader that cannot be created ends the application: the warning shows, and quit is
        // queued so it runs once control returns to the event loop.
        pReader = std::make_shared<VideoReader>();
    } catch (const std::exception& e) {
        logSwallowed(lcApp(), "Creating the reader");
        ShowWarning(QStringLiteral("Can't create VideoReader object: \r\n") +
                    QString::fromUtf8(e.what()));
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    {
        // The previous reader stays alive while the playback thread still uses it.
        QMutexLocker lock(&m_oReaderLock);
        m_pReader = pReader;
    }
    try {
        // Any failure of the open or of the steps after it is only logged; the new reader stays
        // current even when its open failed.
        pReader->open(sFileName);
        if (const std::shared_ptr<TState> pState = MainPlaybackState()) {
            pState->setDblDuration(pReader->duration());
            pState->setStrFileName(sFileName);
            pState->setBLoop(ui->checkBoxLoop->isChecked());
        }
        m_pThreadPlayback->SetEnabled(true);
        PlayForward();
        m_sLastFileReader = sFileName;
    } catch (...) {
        logSwallowed(lcApp(), "Opening a source in the reader");
    }
}

void TfrmMarovane::LoadImageFrame(const QString& sFileName, std::shared_ptr<IVideoFrame>& oFrame)
{
    try {
        if (!QFileInfo(sFileName).isFile())
            return;
        oFrame = FrameFactory::picture(sFileName);
    } catch (...) {
        logSwallowed(lcApp(), "Loading a picture");
    }
}

void TfrmMarovane::SetPreviewProperties()
{
    // A throw from any call skips the properties after it and is only logged.
    try {
        m_pPreview->setPreviewProperty(QStringLiteral("preview.downscale"), QStringLiteral("2"));
        m_pPreview->setPreviewProperty(QStringLiteral("preview.drop_frames"),
                                       QStringLiteral("true"));
        m_pPreview->setPreviewProperty(QStringLiteral("audio.buffer_size_msec"),
                                       QStringLiteral("4000"));
        m_pPreview->setPreviewProperty(QStringLiteral("deinterlace"), QStringLiteral("false"));
        m_pPreview->setPreviewProperty(QStringLiteral("maintain_ar"), QStringLiteral("true"));
    } catch (...) {
        logSwallowed(lcApp(), "Setting the preview's properties");
    }
}

void TfrmMarovane::ThreadPlaybackExecute()
{
    // Each shared object is copied once at the start, so the whole pass works on one set even if
    // the window replaces the reader meanwhile.
    const std::shared_ptr<VideoReader> pReader = Reader();
    const std::shared_ptr<TState> pState = MainPlaybackState();
    const std::shared_ptr<CharGen> pCG = m_pCharGen;
    VideoPreview* pPreview = m_pPreview;
    std::shared_ptr<IVideoFrame> pFrame;
    // With any of the four missing, the pass only sleeps.
    if (pReader && pPreview && pState && pCG) {
        const eState state = pState->state();
        QString sOptions;
        // Pause asks for a paused frame and both reverse states for a reverse one; other states
        // add no option.
        if (state == eST_Pause)
            sOptions = QStringLiteral(" pause=true");
        else if (state == eST_PlayRev || state == eST_StepRev)
            sOptions = QStringLiteral(" reverse=true");
        const double dRequest = pState->dblFrameRequest();
        pFrame = pReader->frame(CurrentVideoProps(), dRequest, sOptions);
        if (pFrame) {
            // A step shows one frame and then pauses.
            if (state == eST_StepFwd || state == eST_StepRev)
                pState->replaceState(state, eST_Pause);
            pState->replaceFrameRequest(dRequest, -double(qint64(pState->dblRate())));
            const FrameTime oTime = pFrame->time();
            const std::shared_ptr<IVideoFrame> pOutput = pCG->processFrame(pFrame);

            std::shared_ptr<IVideoFrame> pSafeArea;
            QString sSnapshot;
            {
                // The safe-area frame and the snapshot name are taken together under the frame
                // lock; the name is cleared so each request saves exactly one frame.
                QMutexLocker lock(&m_oFrameLock);
                if (m_bUseSafeAreaShared.load())
                    pSafeArea = m_pFrameSafeArea;
                sSnapshot = m_sFileSnapshot;
                m_sFileSnapshot.clear();
            }
            bool bShown = false;
            if (pSafeArea && pOutput) {
                // The overlay goes on a copy, so the generator's output, and any snapshot saved
                // from it below, stays without the frame.
                std::shared_ptr<IVideoFrame> pCopy = pOutput->clone(IVideoFrame::CloneOutput);
                pCopy->overlay(*pSafeArea, 0, 0, 1.0);
                bShown = pPreview->receiveFrame(pCopy, -1);
            } else {
                bShown = pPreview->receiveFrame(pOutput, -1);
            }
            if (!sSnapshot.isEmpty() && pOutput)
                pOutput->saveToFile(sSnapshot);
            // framePresented is emitted only when the preview accepted the frame.
            if (bShown)
                emit framePresented();

            const VideoProps props = pFrame->videoProps();
            const int iWidth = qAbs(props.width);
            const int iHeight = props.absHeight();
            if (m_iVideoWidth.load() == 0 || m_iVideoheight.load() == 0 ||
                iWidth != m_iVideoWidth.load() || iHeight != m_iVideoheight.load()) {
                m_iVideoWidth.store(iWidth);
                m_iVideoheight.store(iHeight);
                // The size is stored when first seen or when it changes; the border coefficient is
                // width/500+2 in integer division, so 1920 gives 3+2=5 and 720 gives 1+2=3.
                m_iBorderCoef.store(iWidth / 500 + 2);
            }

            if (oTime.endOfStream()) {
                // At the end of the stream, without loop, the rate returns to 1 and playback
                // pauses; a state still playing forward then rewinds its request to 0.
                if (!pState->bLoop()) {
                    pState->setDblRate(1.0);
                    pState->setState(eST_Pause);
                }
                const double dDuration = pState->dblDuration();
                if (pState->state() == eST_PlayRev)
                    pState->setDblFrameRequest(qBound(0.0, dDuration, dDuration));
                else if (pState->state() == eST_PlayFwd)
                    pState->setDblFrameRequest(0.0);
            }
            // The seek position is shown on every fifth pass that produced a frame.
            if (++m_iPassCounter >= 5) {
                m_iPassCounter = 0;
                ShowSeekPosition(oTime);
            }
        }
    }
    // The frame is released before the 10 ms sleep that paces the loop.
    pFrame.reset();
    QThread::msleep(10);
}
