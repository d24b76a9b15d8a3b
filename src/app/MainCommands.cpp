// The main window's methods that hand their work to a feature object: the generator mirror, the
// video sources, the playback loop and the undo history. The item list and the inspector are in
// MainProperties.cpp.
#include "app/CharGenMirror.h"
#include "app/EditorCommand.h"
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "app/SettingsKeys.h"
#include "app/ThreadComponent.h"
#include "app/Transport.h"
#include "app/UndoHistory.h"
#include "app/VideoSources.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Handover.h"
#include "shared/SaveDesktop.h"
#include "ui_Main.h"
#include "video/VideoReader.h"

#include <QFileDialog>
#include <QFileInfo>

// ---- Character-generator document and item mirror ----

std::shared_ptr<CharGen> TfrmMarovane::CharGenerator() const
{
    return m_pCharGenMirror ? m_pCharGenMirror->charGen() : nullptr;
}

QString TfrmMarovane::ChargenDocumentPath()
{
    return CharGenMirror::ChargenDocumentPath();
}

void TfrmMarovane::LoadXMLInChargen(CharGen* oCG, const QString& sItemsXML, int iWidth, int iHeight)
{
    CharGenMirror::LoadXMLInChargen(oCG, sItemsXML, iWidth, iHeight);
}

void TfrmMarovane::PushItemGeometryToCG(int iIndex)
{
    m_pCharGenMirror->PushItemGeometryToCG(iIndex);
}

void TfrmMarovane::ReadItemSizeFromCG(int iIndex)
{
    m_pCharGenMirror->ReadItemSizeFromCG(iIndex);
}

int TfrmMarovane::GetSelectedItemIndex() const
{
    return m_pCharGenMirror ? m_pCharGenMirror->GetSelectedItemIndex() : -1;
}

void TfrmMarovane::SelectItemByName(const QString& sName)
{
    if (!m_oGDIPlusRenderer)
        return;
    m_oGDIPlusRenderer->SetSelectedObjectName(sName);
    SyncListSelection();
    m_pCharGenMirror->showSelectorFor(sName);
}

void TfrmMarovane::ShowSelectorOnItem(int iIndex)
{
    m_pCharGenMirror->ShowSelectorOnItem(iIndex);
}

// ---- Playback ----

void TfrmMarovane::PlayForward()
{
    m_pTransport->PlayForward();
}

void TfrmMarovane::ShowSeekPosition(const FrameTime& oTime)
{
    // Called on the playback thread: the bar is sized on the UI thread, without waiting.
    Handover::post(this, [this, oTime] {
        ui->labelPos->setFixedWidth(
            m_pTransport->positionBarWidth(oTime, ui->trackBarSeek->width()));
    });
}

void TfrmMarovane::ThreadPlaybackExecute()
{
    m_pPlaybackLoop->runPass();
}

void TfrmMarovane::trackBarSeekChange()
{
    m_pTransport->trackBarSeekChange(ui->trackBarSeek->value(), ui->trackBarSeek->maximum());
}

void TfrmMarovane::ApplyAudioVideo()
{
    m_pTransport->ApplyAudioVideo(ui->checkBoxAudio->isChecked(), ui->checkBoxVideo->isChecked());
}

void TfrmMarovane::trackBarVolumeChange()
{
    m_pTransport->trackBarVolumeChange(ui->trackBarVolume->value());
}

int TfrmMarovane::VideoWidth() const
{
    return m_pPlaybackLoop->videoWidth();
}

int TfrmMarovane::VideoHeight() const
{
    return m_pPlaybackLoop->videoHeight();
}

std::shared_ptr<IVideoFrame> TfrmMarovane::TranspFrame() const
{
    return m_pPlaybackLoop->transpFrame();
}

// ---- Composition, item list and undo ----

void TfrmMarovane::PushUndoState(bool bClearRedo)
{
    // The store is read within the history's step: an undo or redo on another thread is not
    // half done meanwhile.
    m_pUndoHistory->PushUndoState([this] { return m_oGDIPlusRenderer->GetXMLCode(); }, bClearRedo);
}

QStringList TfrmMarovane::UndoStack() const
{
    return m_pUndoHistory->undoStack();
}

QStringList TfrmMarovane::RedoStack() const
{
    return m_pUndoHistory->redoStack();
}

void TfrmMarovane::CheckBoxImagemAltLargAutoClick()
{
    const bool bManual = !ui->CheckBoxImagemAltLargAuto->isChecked();
    ui->SpinEditImagemAltura->setEnabled(bManual);
    ui->SpinEditImagemLargura->setEnabled(bManual);
}
