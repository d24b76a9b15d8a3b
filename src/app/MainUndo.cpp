// The main window's undo and redo commands: the history (UndoHistory) moves the states, the
// window loads the chosen one into the store through a hand-over file (UndoHandOver) and shows
// it in the list, the generator and the inspector.
#include "app/CharGenMirror.h"
#include "app/EditorCommand.h"
#include "app/Main.h"
#include "app/UndoHandOver.h"
#include "app/UndoHistory.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"
#include "platform/Handover.h"
#include "shared/untAuxiliarXE.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QDateTime>
#include <QMenu>

namespace {

// The preview's arrow cursor (Windows cursor id).
constexpr int kArrowCursor = 32512;

} // namespace

void TfrmMarovane::ConnectUndoRedo()
{
    for (QAction* pUndo : {ui->UndoVoltar1, ui->Voltar1, ui->Voltar2})
        connect(pUndo, &QAction::triggered, this, &TfrmMarovane::UndoVoltar1Click);
    for (QAction* pRedo : {ui->Refazer1, ui->Refazer2, ui->Refazer3})
        connect(pRedo, &QAction::triggered, this, &TfrmMarovane::Refazer1Click);
    for (QMenu* pMenu : {m_pPopupMenuObjects, m_pPopupMenuInspector, m_pPopupMenuOpcoes})
        connect(pMenu, &QMenu::aboutToShow, this, &TfrmMarovane::UpdateUndoRedoEntries);
    // The entries follow the stacks also while no menu is open, so that the shortcuts act as
    // soon as there is something to undo or redo; a push from a pool task is passed on to the
    // UI thread.
    m_pUndoHistory->setOnChange(
        [this] { Handover::call(this, [this] { UpdateUndoRedoEntries(); }); });
    UpdateUndoRedoEntries();
}

void TfrmMarovane::UpdateUndoRedoEntries()
{
    const bool bUndo = m_pUndoHistory->canUndo();
    const bool bRedo = m_pUndoHistory->canRedo();
    for (QAction* pUndo : {ui->UndoVoltar1, ui->Voltar1, ui->Voltar2})
        pUndo->setEnabled(bUndo);
    for (QAction* pRedo : {ui->Refazer1, ui->Refazer2, ui->Refazer3})
        pRedo->setEnabled(bRedo);
}

// A state that does not load is reported to the application's exception handler from here: an
// exception left to unwind through Qt's event dispatch (built without exception cleanup) would
// leave the objects of those frames behind.
void TfrmMarovane::UndoVoltar1Click()
{
    QObject* pSender = sender() ? sender() : this;
    EditorCommand::swallow(
        "Undo",
        [this] {
            m_pUndoHistory->undo([this](const QString& sState) { return LoadUndoState(sState); });
        },
        [this, pSender](const QString& sMessage) { AppException(pSender, sMessage); });
}

void TfrmMarovane::Refazer1Click()
{
    QObject* pSender = sender() ? sender() : this;
    EditorCommand::swallow(
        "Redo",
        [this] {
            m_pUndoHistory->redo([this](const QString& sState) { return LoadUndoState(sState); });
        },
        [this, pSender](const QString& sMessage) { AppException(pSender, sMessage); });
}

QString TfrmMarovane::LoadUndoState(const QString& sState)
{
    {
        // The file goes when the load ends, also when it fails.
        const UndoHandOver oHandOver(GetUserDataFolder(QString()), sState,
                                     QDateTime::currentDateTime());
        QString sError;
        // A state that does not load leaves the store as it was: nothing to show anew.
        if (!m_oGDIPlusRenderer->LoadComposicaoByFile(oHandOver.fileName(), &sError))
            throw EMarovaneError(sError);
    }
    ShowLoadedComposition();
    return m_oGDIPlusRenderer->GetXMLCode();
}

void TfrmMarovane::ShowLoadedComposition()
{
    RefreshItemList();
    m_pCharGenMirror->loadStoreInChargen(VideoWidth(), VideoHeight());
    if (m_pPreview)
        m_pPreview->setCursorId(kArrowCursor);
    ShowSelectedInInspector(true);
}
