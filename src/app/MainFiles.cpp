// The main window's composition files: the "Abrir", "Salvar" and "Limpar" buttons, and the
// loading routine the auto-start shares. The save's decisions, its files and the thumbnail are
// CompositionFiles'.
#include "app/CharGenMirror.h"
#include "app/CompositionFiles.h"
#include "app/EditorCommand.h"
#include "app/FileDialogs.h"
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "app/UndoHistory.h"
#include "composition/untGDICGRenderer.h"
#include "platform/AppFolders.h"
#include "ui_Main.h"
#include "video/VideoFormats.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTemporaryDir>

namespace {

bool askYesNo(QWidget* pParent, const QString& sTitle, const QString& sQuestion)
{
    return QMessageBox::question(pParent, sTitle, sQuestion, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

} // namespace

void TfrmMarovane::ConnectCompositionFiles()
{
    connect(ui->btAbrir, &QToolButton::clicked, this, [this] { btAbrirClick(); });
    connect(ui->btSalvar, &QToolButton::clicked, this, [this] { btSalvarClick(); });
    connect(ui->btLimpar, &QToolButton::clicked, this, [this] { btLimparClick(); });
}

void TfrmMarovane::btAbrirClick()
{
    OpenCompositionDialog();
}

void TfrmMarovane::OpenCompositionDialog()
{
    QFileDialog dialog(this, QStringLiteral("Abrir Composição"));
    dialog.setObjectName(QStringLiteral("FileOpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Arquivo XML (*.XML *.xml)"));
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (m_sLastFileName.isEmpty()) {
        FileDialogs::prepare(dialog, m_sSavePath);
    } else {
        const QFileInfo last(m_sLastFileName);
        FileDialogs::prepare(dialog, last.absolutePath());
        // The last file is chosen already, in the folder that still holds it.
        if (last.absoluteDir().exists())
            dialog.selectFile(last.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LoadComposition(dialog.selectedFiles().constFirst(), true);
}

bool TfrmMarovane::LoadComposition(const QString& sFileName, bool bOnlyUndoState)
{
    const CompositionFiles::OpenResult result =
        CompositionFiles::open(*m_oGDIPlusRenderer, bOnlyUndoState ? m_pUndoHistory.get() : nullptr,
                               sFileName, [&] { ShowOpenedComposition(sFileName); });
    if (!result.bOpened)
        ShowWarning(result.sWarning);
    return result.bOpened;
}

void TfrmMarovane::ShowOpenedComposition(const QString& sFileName)
{
    EditorCommand::swallow("Showing an opened composition", [&] {
        SelectItemByName(QString());
        RefreshItemList();
        m_sLastFileName = sFileName;
        m_pCharGenMirror->loadStoreInChargen(VideoWidth(), VideoHeight());
        if (m_oGDIPlusRenderer->GetCount() > 0) {
            const TGDICGRenderer::ItemPtr pFirst = m_oGDIPlusRenderer->GetItemFormQueue(0);
            // A format the list does not have keeps the current one rather than none.
            const int iFormat = pFirst->VideoFormat();
            if (iFormat >= 0 && iFormat < ui->comboBoxVidFormat->count()) {
                ui->comboBoxVidFormat->setCurrentIndex(iFormat);
                comboBoxVidFormatChange();
            } else {
                qCWarning(lcApp).noquote()
                    << "The composition" << sFileName << "names no known video format:" << iFormat;
            }
            ui->SpinEditTempoReiniciar->setValue(pFirst->CGRestartTime());
        }
    });
}

void TfrmMarovane::btLimparClick()
{
    if (!askYesNo(this, QStringLiteral("Limpar Composição"),
                  QStringLiteral("Deseja eliminar todos os itens da composição atual?")))
        return;
    EditorCommand::swallow(
        "Clearing the composition",
        [this] {
            SelectItemByName(QString());
            m_oGDIPlusRenderer->LimparListaComposicao();
            ui->ListBoxListaObjetos->clear();
            m_sLastFileName.clear();
            m_pCharGenMirror->loadStoreInChargen(VideoWidth(), VideoHeight());
            m_pUndoHistory->clear();
        },
        [this](const QString& sMessage) { AppException(ui->btLimpar, sMessage); });
}

std::optional<QString> TfrmMarovane::ChooseSaveFile(const QString& sFolder,
                                                    const QString& sFileName)
{
    QFileDialog dialog(this, QStringLiteral("Salvar Composição"));
    dialog.setObjectName(QStringLiteral("FileSaveDialog1"));
    FileDialogs::prepare(dialog, sFolder);
    // The replace question is the editor's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Arquivos XML (*.xml)"));
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    if (!sFileName.isEmpty())
        dialog.selectFile(sFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void TfrmMarovane::btSalvarClick()
{
    // The snapshot wait handles events: a second click meanwhile does not start another save.
    if (m_bSaving || m_oGDIPlusRenderer->GetCount() == 0)
        return;
    const QScopedValueRollback<bool> saving(m_bSaving, true);
    CompositionFiles::SaveDialogs dialogs;
    dialogs.chooseFile = [this](const QString& sFolder, const QString& sName) {
        return ChooseSaveFile(sFolder, sName);
    };
    dialogs.confirmReplace = [this] {
        return askYesNo(this, QStringLiteral("Salvar Compisição"),
                        QStringLiteral("Já existe um arquivo de composição com o mesmo nome "
                                       "neste local. Deseja substituir o arquivo?"));
    };
    const QString sFile = CompositionFiles::chooseSaveFile(m_sLastFileName, m_sSavePath, dialogs);
    if (!sFile.isEmpty() && !SaveCompositionAs(sFile))
        return; // the failure was shown; no notice
    SendUpdaterMessage(1);
}

void TfrmMarovane::RequestSnapshot(const QString& sFileName)
{
    m_pPlaybackLoop->requestSnapshot(sFileName);
}

bool TfrmMarovane::SaveCompositionAs(const QString& sFile)
{
    // The values of the whole composition travel in its first item.
    const TGDICGRenderer::ItemPtr pFirst = m_oGDIPlusRenderer->GetItemFormQueue(0);
    pFirst->SetVideoFormat(ui->comboBoxVidFormat->currentIndex());
    pFirst->SetCGRestartTime(ui->SpinEditTempoReiniciar->value());
    // Every item shows in the snapshot.
    btItemRestartClick();
    // The snapshot goes where no file of the user can be, and goes away with the folder.
    QTemporaryDir snapshotFolder(AppFolders::temporaryFolderTemplate());
    QString sSnapshot;
    if (snapshotFolder.isValid()) {
        // The thumbnail is the output: the selection frame comes back after the snapshot.
        const CharGenMirror::OutputOnly outputOnly(*m_pCharGenMirror);
        const QString sBitmap = snapshotFolder.filePath(QStringLiteral("snapshot.bmp"));
        RequestSnapshot(sBitmap);
        if (CompositionFiles::waitForFile(sBitmap, CompositionFiles::kSnapshotWait))
            sSnapshot = sBitmap;
        // A request still pending would write into a folder that is gone.
        RequestSnapshot(QString());
    }
    // Without a frame (nothing plays) the thumbnail is the composition drawn in the output's
    // size: that of the source playing, else that of the chosen format.
    QSize frameSize(VideoWidth(), VideoHeight());
    if (frameSize.isEmpty()) {
        const VideoProps format = VideoFormats::resolve(m_pPlaybackLoop->videoProps(), 0, 0, 0);
        frameSize = QSize(format.width, format.absHeight());
    }
    if (sSnapshot.isEmpty())
        qCInfo(lcApp).noquote() << "No frame for the thumbnail of" << sFile
                                << "- it is drawn from the composition";
    const CompositionFiles::SaveResult result =
        CompositionFiles::save(*m_oGDIPlusRenderer, sFile, sSnapshot, frameSize);
    if (result.bSaved)
        m_sLastFileName = sFile;
    if (!result.sError.isEmpty()) {
        const QString sMessage = result.bSaved
                                     ? QStringLiteral("A miniatura de %1 não pôde ser salva: %2")
                                     : QStringLiteral("A composição %1 não pôde ser salva: %2");
        AppException(ui->btSalvar, result.sError);
        ShowWarning(sMessage.arg(QDir::toNativeSeparators(sFile), result.sReason));
    }
    return result.bSaved;
}
