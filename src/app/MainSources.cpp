// The main window's methods for the picture behind the composition: the format list, opening
// sources in the reader, the preview's fixed properties and proportions, and the safe-area
// frame. Each hands its work to VideoSources, PreviewLayout or SafeAreaFrame.
#include "app/ColorBox.h"
#include "app/EditorCommand.h"
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "app/PreviewLayout.h"
#include "app/SettingsKeys.h"
#include "app/ThreadComponent.h"
#include "app/VideoSources.h"
#include "app/untAuxiliarSafeArea.h"
#include "platform/ColorNames.h"
#include "platform/Handover.h"
#include "shared/SaveDesktop.h"
#include "ui_Main.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QFileDialog>
#include <QFileInfo>

// ---- Video formats and sources ----

void TfrmMarovane::LoadCheckerboard()
{
    // The work runs inside EditorCommand::swallow, so a failure while opening the checkerboard is
    // reported there and does not leave this method as an exception.
    EditorCommand::swallow("Loading the checkerboard", [this] {
        const QString sPath = VideoSources::checkerboardPath();
        // Only an existing regular file is opened; when the path names nothing or a folder, the
        // reader keeps whatever it already shows.
        if (QFileInfo(sPath).isFile()) {
            // The program's own picture: the user's last source stays remembered.
            m_pVideoSources->openInReader(sPath, VideoSources::SourceKind::Program);
            // The name label is emptied because the checkerboard has no title of its own to show.
            ui->lbNome->clear();
        }
    });
}

void TfrmMarovane::OpenInReader(const QString& sFileName)
{
    m_pVideoSources->openInReader(sFileName, VideoSources::SourceKind::User);
}

void TfrmMarovane::OpenBackground(const QString& sFileName, const QString& sTitle, bool bWarn)
{
    // The request is remembered before the open, so that SourceOpened or SourceNotOpened can match
    // the reported name against it; a new request replaces one still pending.
    m_oAskedBackground = {sFileName, sTitle, bWarn};
    OpenInReader(sFileName);
}

void TfrmMarovane::SourceOpened(const QString& sFileName, double dDuration, bool bUserSource)
{
    // A report can arrive after the window has begun to close; then nothing is touched.
    if (m_bDestroyed)
        return;
    EditorCommand::swallow("Playing the opened source", [&] {
        // Without a playback state the duration, name and loop switch are skipped, but playback is
        // still enabled and started.
        if (const std::shared_ptr<TState> pState = MainPlaybackState()) {
            pState->setDblDuration(dDuration);
            pState->setStrFileName(sFileName);
            pState->setBLoop(ui->checkBoxLoop->isChecked());
        }
        m_pThreadPlayback->SetEnabled(true);
        PlayForward();
        // Only a user source becomes the last file read, so the checkerboard never replaces it.
        if (bUserSource)
            m_sLastFileReader = sFileName;
        // std::exchange takes the title and clears the request in one step, so a second report for
        // the same file sets no title again.
        if (bUserSource && sFileName == m_oAskedBackground.sFileName)
            ui->lbNome->setText(std::exchange(m_oAskedBackground, {}).sTitle);
    });
}

void TfrmMarovane::SourceNotOpened(const QString& sFileName)
{
    // Only a failure for the background last asked for is handled; a report for any other file,
    // such as an older request, is ignored.
    if (m_bDestroyed || sFileName != m_oAskedBackground.sFileName)
        return;
    // The request is cleared before any warning, so each request is answered once.
    const AskedBackground asked = std::exchange(m_oAskedBackground, {});
    if (asked.bWarn)
        ShowWarning(VideoSources::notOpenedWarning(sFileName, Reader() != nullptr));
}

void TfrmMarovane::bfLoadFundoClick()
{
    m_pOpenDialog->setWindowTitle(QStringLiteral("Selecione Arquivo de Fundo"));
    if (m_pOpenDialog->exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty string when nothing was selected, which the next check turns into a
    // return.
    const QString sFileName = m_pOpenDialog->selectedFiles().value(0);
    if (sFileName.isEmpty())
        return;
    // The file's name without its folder becomes the title shown once it opens, and a failed open
    // warns.
    OpenBackground(sFileName, QFileInfo(sFileName).fileName(), true);
}

std::shared_ptr<VideoReader> TfrmMarovane::Reader() const
{
    return m_pPlaybackLoop->reader();
}

VideoSources* TfrmMarovane::Sources() const
{
    return m_pVideoSources.get();
}

void TfrmMarovane::FillVideoFormats()
{
    ui->comboBoxVidFormat->clear();
    for (const VideoFormatEntry& entry : VideoSources::formats())
        ui->comboBoxVidFormat->addItem(QString::fromLatin1(entry.name));
    // Refilling leaves the first entry current, so the remembered index is put back and the
    // reader's properties are reset to that format.
    ui->comboBoxVidFormat->setCurrentIndex(m_iFormatIndex);
    m_pVideoSources->resetVideoProps(m_iFormatIndex);
}

void TfrmMarovane::comboBoxVidFormatChange()
{
    m_iFormatIndex = ui->comboBoxVidFormat->currentIndex();
    m_pVideoSources->selectVideoFormat(m_iFormatIndex);
    // The new index is also written to the saved desktop settings under its key.
    m_pSaveDesktop1->ExportaControle(SettingsKeys::kFormatIndex);
}

void TfrmMarovane::LoadImageFrame(const QString& sFileName, std::shared_ptr<IVideoFrame>& oFrame)
{
    // oFrame keeps its previous value when the path is no regular file.
    if (QFileInfo(sFileName).isFile())
        oFrame = VideoSources::LoadImageFrame(sFileName);
}

VideoProps TfrmMarovane::CurrentVideoProps() const
{
    return m_pPlaybackLoop->videoProps();
}

// ---- Preview proportions ----

void TfrmMarovane::SetPreviewProperties(VideoPreview* pPreview)
{
    // A null preview is ignored.
    if (pPreview)
        VideoSources::SetPreviewProperties(*pPreview);
}

void TfrmMarovane::UpdatePreviewProportions()
{
    // The central panel's inset: its frame and its layout's margin.
    const int iInset = ui->pnCentral->frameWidth() + ui->layoutCentral->contentsMargins().left();
    // Without a layout from compute, the padding panels keep their current sizes.
    const std::optional<PreviewLayout> layout =
        PreviewLayout::compute(ui->pnCentral->size(), iInset, VideoWidth(), VideoHeight());
    if (!layout)
        return;
    // One margin goes above and below and another to each side, so the preview stays centred in
    // the panel.
    ui->pnAjusteSuperior->setFixedHeight(layout->topBottom);
    ui->pnAjusteInferior->setFixedHeight(layout->topBottom);
    ui->pnAjusteDireita->setFixedWidth(layout->leftRight);
    ui->pnAjusteEsquerda->setFixedWidth(layout->leftRight);
    if (m_pPreview) {
        // Output is enabled again after the resize with the audio checkbox's state, the second
        // argument going false and then true in that order.
        const bool bAudio = ui->checkBoxAudio->isChecked();
        m_pPreview->enableOutput(bAudio, false);
        m_pPreview->enableOutput(bAudio, true);
    }
}

void TfrmMarovane::ExecutaTaskProporcoes()
{
    // Widgets are sized on the UI thread; the caller (the playback thread) does not wait.
    Handover::post(this, [this] {
        EditorCommand::swallow("Updating the preview's proportions",
                               [this] { UpdatePreviewProportions(); });
    });
}

void TfrmMarovane::FormResize()
{
    // A resize can come before the playback loop exists or after the window began closing; both
    // skip the layout.
    if (!m_bDestroyed && m_pPlaybackLoop)
        UpdatePreviewProportions();
}

void TfrmMarovane::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    FormResize();
}

// ---- Safe-area frame ----

void TfrmMarovane::RebuildSafeAreaFrame()
{
    m_pSafeArea->RebuildSafeAreaFrame();
}

void TfrmMarovane::CheckBoxSafeAreaClick()
{
    // The playback thread reads the switch on its next pass; the frame is kept.
    m_bUseSafeArea = ui->CheckBoxSafeArea->isChecked();
    // The switch goes to the window's field, the playback loop and the saved settings.
    m_pPlaybackLoop->setUseSafeArea(m_bUseSafeArea);
    m_pSaveDesktop1->ExportaControle(SettingsKeys::kUseSafeArea);
}

void TfrmMarovane::ColorBoxSafeAreaChange()
{
    const quint32 iColor = ColorBox::selected(ui->ColorBoxSafeArea);
    // The colour is kept as a name for the settings and as a QColor for the frame, which is then
    // rebuilt so the new colour shows.
    m_sColorSafeArea = ColorNames::colorToString(iColor);
    m_pSafeArea->setColor(ColorBox::toQColor(iColor));
    RebuildSafeAreaFrame();
    m_pSaveDesktop1->ExportaControle(SettingsKeys::kColorSafeArea);
}

std::shared_ptr<IVideoFrame> TfrmMarovane::FrameSafeArea() const
{
    return m_pPlaybackLoop->safeAreaFrame();
}
