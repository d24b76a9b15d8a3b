// Stand-in for the main window's use of the video component while that component is not part of
// the build: no preview and no reader; a source that is opened is only recorded in the playback
// state, and the playback pass has nothing to do. MainVideo.cpp replaces this file as soon as the
// video libraries are built (see CMakeLists.txt).
#include "app/Main.h"
#include "app/ThreadComponent.h"
#include "ui_Main.h"

#include <QFileInfo>
#include <QImage>
#include <QThread>

void TfrmMarovane::CreatePreview() {}

void TfrmMarovane::AttachPreview() {}

void TfrmMarovane::CloseReader() {}

void TfrmMarovane::ReleaseReaderAndPreview() {}

std::shared_ptr<VideoReader> TfrmMarovane::Reader() const
{
    return {};
}

void TfrmMarovane::OpenInReader(const QString& sFileName)
{
    if (const std::shared_ptr<TState> pState = MainPlaybackState()) {
        pState->setDblDuration(0.0);
        pState->setStrFileName(sFileName);
        pState->setBLoop(ui->checkBoxLoop->isChecked());
    }
    m_pThreadPlayback->SetEnabled(true);
    PlayForward();
    m_sLastFileReader = sFileName;
}

void TfrmMarovane::LoadImageFrame(const QString& sFileName, std::shared_ptr<IVideoFrame>& oFrame)
{
    if (QFileInfo(sFileName).isFile())
        oFrame = IVideoFrame::fromImage(QImage(sFileName));
}

void TfrmMarovane::SetPreviewProperties() {}

void TfrmMarovane::ThreadPlaybackExecute()
{
    QThread::msleep(10);
}
