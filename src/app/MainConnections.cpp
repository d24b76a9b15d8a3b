// Routines of the editor's other commands that start-up, the settings and the auto-start call:
// the media source, the video format, the composition load, the item list, the undo history and
// the playback pass that moves frames from the reader through the generator to the preview.
#include "app/AppLog.h"
#include "app/Main.h"
#include "app/ThreadComponent.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/AppFolders.h"
#include "platform/FloatFormat.h"
#include "shared/SaveDesktop.h"
#include "ui_Main.h"

#include <QFileInfo>
#include <array>

namespace {

// The video formats, in the list's order; the index is what the settings and the items store.
constexpr std::array<const char*, 35> kVideoFormats{"360p",
                                                    "480p",
                                                    "NTSC",
                                                    "NTSC 23.98",
                                                    "NTSC_16x9",
                                                    "PAL",
                                                    "PAL 16x9",
                                                    "HD720 50p",
                                                    "HD720 5994p",
                                                    "HD720 60p",
                                                    "HD1080 23.98p",
                                                    "HD1080 24p",
                                                    "HD1080 25p",
                                                    "HD1080 29.97p",
                                                    "HD1080 30p",
                                                    "HD1080_50i",
                                                    "eMVF_HD1080_5994i",
                                                    "HD1080 60i",
                                                    "HD1080_50p",
                                                    "eMVF_HD1080_5994p",
                                                    "HD1080 60p",
                                                    "2K 23.98p",
                                                    "2K 24p",
                                                    "2K 25p",
                                                    "4K DCI 2398p",
                                                    "4K DCI 24p",
                                                    "4K DCI 25p",
                                                    "4K UHD 50i",
                                                    "4K UHD 59.94i",
                                                    "4K UHD 60i",
                                                    "4K UHD 50p",
                                                    "4K UHD 59.94p",
                                                    "4K UHD 60p",
                                                    "HD720 INV",
                                                    "HD1080 INV"};

} // namespace

void TfrmMarovane::LoadCheckerboard()
{
    try {
        // The checkerboard image is looked for beside the executable and opened only if it is a
        // regular file.
        const QString sPath = AppFolders::executableFolder() + QStringLiteral("/checkerboard.png");
        if (QFileInfo(sPath).isFile()) {
            OpenInReader(sPath);
            // The name label is cleared so that the checkerboard does not show as a named source.
            ui->lbNome->clear();
        }
    } catch (...) {
        logSwallowed(lcApp(), "Loading the checkerboard");
    }
}

void TfrmMarovane::PlayForward()
{
    // Nothing happens without a playback state; the rate is set to normal speed before the state
    // switches to forward play.
    if (const std::shared_ptr<TState> pState = MainPlaybackState()) {
        pState->setDblRate(1.0);
        pState->setState(eST_PlayFwd);
    }
}

void TfrmMarovane::LoadComposition(const QString& sFileName)
{
    try {
        // The selection is cleared first, which hides the generator's selector before the old
        // items are replaced.
        SelectItemByName(QString());
        m_oGDIPlusRenderer->LoadComposicaoByFile(sFileName);
        RefreshItemList();
        m_sLastFileName = sFileName;
        // The generator document is rebuilt from the newly loaded store, using the current video
        // size read once from each atomic.
        LoadXMLInChargen(m_pCharGen.get(), m_oGDIPlusRenderer->GenerateXMLChargen(true, false),
                         m_iVideoWidth.load(), m_iVideoheight.load());
        // The first item carries the composition-wide values: the video format index and the
        // restart time.
        if (m_oGDIPlusRenderer->GetCount() > 0) {
            const TGDICGRenderer::ItemPtr pFirst = m_oGDIPlusRenderer->GetItemFormQueue(0);
            ui->comboBoxVidFormat->setCurrentIndex(pFirst->VideoFormat());
            // The change handler is called directly, so the format is applied and stored in the
            // settings even if the index did not change.
            comboBoxVidFormatChange();
            ui->SpinEditTempoReiniciar->setValue(pFirst->CGRestartTime());
        }
    } catch (...) {
        logSwallowed(lcApp(), "Loading a composition");
    }
}

void TfrmMarovane::FillVideoFormats()
{
    ui->comboBoxVidFormat->clear();
    // The rows are added in table order, so a row's index is the format index that the settings
    // and the items store.
    for (const char* pName : kVideoFormats)
        ui->comboBoxVidFormat->addItem(QString::fromLatin1(pName));
    ui->comboBoxVidFormat->setCurrentIndex(m_iFormatIndex);
    {
        // The properties are reset under the same lock that ApplyVideoFormat takes.
        QMutexLocker lock(&m_oFrameLock);
        m_oVideoProps = VideoProps();
    }
    // ApplyVideoFormat locks m_oFrameLock itself, so it runs after the scope above has released
    // it; QMutex is not recursive by default.
    ApplyVideoFormat(m_iFormatIndex);
}

void TfrmMarovane::ApplyVideoFormat(int iIndex)
{
    // Three interlaced 1080-line formats share one value.
    if (iIndex == 16 || iIndex == 17)
        iIndex = 15;
    QMutexLocker lock(&m_oFrameLock);
    VideoProps& props = m_oVideoProps;
    // The formats without a number of their own get explicit sizes, aspect ratio, 30 frames per
    // second and format 0.
    auto custom = [&props](int iWidth, int iHeight, int iAspectX, int iAspectY) {
        props.width = iWidth;
        props.height = iHeight;
        props.reserved1 = 0;
        props.aspectX = qint16(iAspectX);
        props.aspectY = qint16(iAspectY);
        props.frameRate = 30.0;
        props.reserved2 = 0;
        props.format = 0;
    };
    switch (iIndex) {
    case 0:
        custom(640, 360, 16, 9);
        break;
    case 1:
        custom(854, 480, 16, 9);
        break;
    case 33:
        // Indices 33 and 34 are portrait: the width is smaller than the height, with a 9:16 aspect
        // ratio.
        custom(720, 1280, 9, 16);
        break;
    case 34:
        custom(1080, 1920, 9, 16);
        break;
    default:
        // Every other index sets only the format field, as the index minus one. PAL (5) gives 4,
        // and 15, 16 and 17 all give 14. The size and aspect fields keep their earlier values.
        props.format = iIndex - 1;
        break;
    }
}

void TfrmMarovane::comboBoxVidFormatChange()
{
    // The index is kept in the member before it is applied, and then exported under the
    // "FormatIndex" setting.
    m_iFormatIndex = ui->comboBoxVidFormat->currentIndex();
    ApplyVideoFormat(m_iFormatIndex);
    m_pSaveDesktop1->ExportaControle(QStringLiteral("FormatIndex"));
}

void TfrmMarovane::RefreshItemList()
{
    // Repainting is off during the rebuild. The catch turns it back on before rethrowing, so the
    // list is not left frozen.
    ui->ListBoxListaObjetos->setUpdatesEnabled(false);
    try {
        ui->ListBoxListaObjetos->clear();
        // The queue is walked from its end, so the last item is the top row. With 3 items, item 2
        // is row 0 and item 0 is row 2.
        for (int i = m_oGDIPlusRenderer->GetCount() - 1; i >= 0; --i) {
            const TGDICGRenderer::ItemPtr pItem = m_oGDIPlusRenderer->GetItemFormQueue(i);
            // A row shows "Name | Details", or just the name when the details are empty.
            ui->ListBoxListaObjetos->addItem(pItem->Details().isEmpty()
                                                 ? pItem->Name()
                                                 : pItem->Name() + QStringLiteral(" | ") +
                                                       pItem->Details());
        }
        SyncListSelection();
    } catch (...) {
        ui->ListBoxListaObjetos->setUpdatesEnabled(true);
        throw;
    }
    ui->ListBoxListaObjetos->setUpdatesEnabled(true);
}

void TfrmMarovane::SyncListSelection()
{
    // With nothing selected the row is one past the last: no row is selected.
    const int iRow = ui->ListBoxListaObjetos->count() - GetSelectedItemIndex() - 1;
    // With 3 rows, selected index 0 gives row 2, and no selection (-1) gives row 3.
    ui->ListBoxListaObjetos->setCurrentRow(iRow);
    ui->ListBoxListaObjetos->update();
}

void TfrmMarovane::ShowSelectedInInspector(bool bNoUndo)
{
    // The inspector's rows are filled by the inspector itself; here it is the panel beside it.
    const int iIndex = GetSelectedItemIndex();
    // While the overlay is being resized, or when nothing is selected, the panel hides and no undo
    // state is pushed.
    if (m_bResizingOverlay || iIndex < 0) {
        ui->pnTempoRepeticao->hide();
        return;
    }
    ui->pnTempoRepeticao->show();
    // Passing false pushes the current store as an undo state and clears the redo stack.
    if (!bNoUndo)
        PushUndoState(true);
}

void TfrmMarovane::PushUndoState(bool bClearRedo)
{
    const QString sState = m_oGDIPlusRenderer->GetXMLCode();
    const QString sTop = m_oUndoStack.isEmpty() ? QString() : m_oUndoStack.last();
    // A state equal to the top of the undo stack is not pushed, so repeated calls without a change
    // add only one entry.
    if (sState == sTop)
        return;
    m_oUndoStack.append(sState);
    if (bClearRedo)
        m_oRedoStack.clear();
}

void TfrmMarovane::CheckBoxImagemAltLargAutoClick()
{
    // The manual height and width spinners are enabled only when automatic sizing is unchecked.
    const bool bManual = !ui->CheckBoxImagemAltLargAuto->isChecked();
    ui->SpinEditImagemAltura->setEnabled(bManual);
    ui->SpinEditImagemLargura->setEnabled(bManual);
}

void TfrmMarovane::ShowSeekPosition(const FrameTime& oTime)
{
    // Runs on the playback thread: the bar is sized on the UI thread.
    const double dSeconds = oTime.seconds();
    // A queued connection runs the lambda later on the window's thread, and the playback thread
    // does not wait for it.
    QMetaObject::invokeMethod(
        this,
        [this, dSeconds] {
            const std::shared_ptr<TState> pState = MainPlaybackState();
            const double dDuration = pState ? pState->dblDuration() : 0.0;
            // For example, a bar 400 pixels wide at 30 s of a 120 s duration gives 100; a negative
            // result is clamped to 0.
            qint64 iWidth =
                FloatFormat::roundEven(ui->trackBarSeek->width() * dSeconds / dDuration);
            if (iWidth < 0)
                iWidth = 0;
            ui->labelPos->setFixedWidth(int(iWidth));
        },
        Qt::QueuedConnection);
}
