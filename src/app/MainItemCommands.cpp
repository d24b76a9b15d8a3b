// The main window's item commands (ItemCommands): clipboard, delete, stacking, transparency and
// the rules of the preview's popup menu, with the list, the inspector and the cursor following.
#include "app/EditorCommand.h"
#include "app/ItemCommands.h"
#include "app/Main.h"
#include "app/PreviewEditing.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QMenu>

namespace {

// The clipboard item's rename check: the window's.
TNotifyEventName renameHandler(TfrmMarovane* pWindow)
{
    // The handler keeps a raw window pointer, so the window must outlive every clipboard item that
    // holds it.
    return [pWindow](QObject* pSender, const QString& sName, const QString& sOldName) {
        pWindow->ItemChangeName(pSender, sName, sOldName);
    };
}

} // namespace

void TfrmMarovane::ConnectItemCommands()
{
    connect(ui->Copiar1, &QAction::triggered, this, &TfrmMarovane::Copiar1Click);
    connect(ui->Colar1, &QAction::triggered, this, &TfrmMarovane::Colar1Click);
    connect(ui->Recortar1, &QAction::triggered, this, &TfrmMarovane::Recortar1Click);
    connect(ui->Excluir1, &QAction::triggered, this, &TfrmMarovane::Excluir1Click);
    connect(ui->Trazerparafrente1, &QAction::triggered, this,
            &TfrmMarovane::Trazerparafrente1Click);
    connect(ui->Enviarparatrs1, &QAction::triggered, this, &TfrmMarovane::Enviarparatrs1Click);
    connect(ui->EditarTexto1, &QAction::triggered, this, &TfrmMarovane::EditarTexto1Click);
    connect(ui->btItemUp, &QToolButton::clicked, this, &TfrmMarovane::btItemUpClick);
    connect(ui->btItemDown, &QToolButton::clicked, this, &TfrmMarovane::btItemDownClick);
    // The ten transparency entries share one handler. Each passes itself, so the handler reads the
    // entry's own "Tag" property.
    for (QAction* pEntry : {ui->N0pct1, ui->N10pct1, ui->N20pct1, ui->N30pct1, ui->N40pct1,
                            ui->N50pct1, ui->N60pct1, ui->N70pct1, ui->N80pct1, ui->N90pct1})
        connect(pEntry, &QAction::triggered, this, [this, pEntry] { N02Click(pEntry); });
    // The menu's entries are recomputed each time, just before it opens.
    connect(m_pPopupMenuObjects, &QMenu::aboutToShow, this, &TfrmMarovane::PopupMenuObjectsPopup);
}

// Each command reports an error to the application's handler from here, as the other event
// handlers do: an exception must not unwind through Qt's event dispatch.
void TfrmMarovane::Copiar1Click()
{
    EditorCommand::swallow(
        "Copy", [this] { m_pItemCommands->copySelected(renameHandler(this)); },
        [this](const QString& sMessage) { AppException(ui->Copiar1, sMessage); });
}

void TfrmMarovane::Recortar1Click()
{
    // Without a selection, a cut neither copies nor deletes.
    if (GetSelectedItemIndex() < 0)
        return;
    // The item goes only once it is on the clipboard.
    bool bCopied = false;
    // bCopied stays false if the copy throws or returns false, so nothing is deleted then.
    EditorCommand::swallow(
        "Cut", [this, &bCopied] { bCopied = m_pItemCommands->copySelected(renameHandler(this)); },
        [this](const QString& sMessage) { AppException(ui->Recortar1, sMessage); });
    if (bCopied)
        btExcluirClick();
}

void TfrmMarovane::Colar1Click()
{
    EditorCommand::swallow(
        "Paste",
        [this] {
            // With an empty clipboard, a paste does nothing.
            if (!m_pItemCommands->clipBoard())
                return;
            // The point was stored in panel coordinates when the menu opened; here it becomes a
            // position in the video.
            const QPoint point =
                PanelToVideo(QPoint(m_pPreviewEditing->m_iPopupX, m_pPreviewEditing->m_iPopupY));
            // The list is rebuilt only when the paste returns a non-empty result.
            if (!m_pItemCommands->pasteAt(point).isEmpty())
                RefreshItemList();
        },
        [this](const QString& sMessage) { AppException(ui->Colar1, sMessage); });
}

void TfrmMarovane::Excluir1Click()
{
    // This menu entry checks the selection itself, while btExcluirClick relies on deleteSelected
    // to report that nothing was removed.
    if (GetSelectedItemIndex() >= 0)
        btExcluirClick();
}

void TfrmMarovane::btExcluirClick()
{
    EditorCommand::swallow(
        "Delete",
        [this] {
            if (!m_pItemCommands->deleteSelected())
                return;
            // After the delete, GetSelectedItemIndex gives -1, so ShowSelectedInInspector hides
            // the panel and pushes no undo state.
            RefreshItemList();
            // The preview may be absent; its cursor is reset only when it exists.
            if (m_pPreview)
                m_pPreview->setCursorId(PreviewEditing::kCursorArrow);
            // Nothing is selected now: the inspector lets the item go and hides.
            ShowSelectedInInspector(false);
        },
        [this](const QString& sMessage) { AppException(ui->Excluir1, sMessage); });
}

void TfrmMarovane::Trazerparafrente1Click()
{
    EditorCommand::swallow(
        "Bring to front",
        [this] {
            // The list is rebuilt only when the stacking order actually changed.
            if (m_pItemCommands->bringToFront())
                RefreshItemList();
        },
        [this](const QString& sMessage) { AppException(ui->Trazerparafrente1, sMessage); });
}

void TfrmMarovane::Enviarparatrs1Click()
{
    EditorCommand::swallow(
        "Send to back",
        [this] {
            if (m_pItemCommands->sendToBack())
                RefreshItemList();
        },
        [this](const QString& sMessage) { AppException(ui->Enviarparatrs1, sMessage); });
}

void TfrmMarovane::btItemUpClick()
{
    // The step is a queue index delta handed to moveSelected, which reports whether anything
    // moved.
    MoveSelectedItem(-1);
}

void TfrmMarovane::btItemDownClick()
{
    MoveSelectedItem(+1);
}

void TfrmMarovane::MoveSelectedItem(int iDelta)
{
    EditorCommand::swallow(
        "Moving an item in the stacking order",
        [this, iDelta] {
            if (m_pItemCommands->moveSelected(iDelta))
                RefreshItemList();
        },
        [this](const QString& sMessage) { AppException(this, sMessage); });
}

void TfrmMarovane::N02Click(QAction* Sender)
{
    // Any error is swallowed (and logged).
    EditorCommand::swallow("Setting a transparency", [this, Sender] {
        // A successful change calls ShowSelectedInInspector(false). With an item selected and no
        // resize under way, this pushes an undo state and clears the redo stack.
        if (m_pItemCommands->setTransparency(Sender->property("Tag").toInt()))
            ShowSelectedInInspector(false);
    });
}

void TfrmMarovane::EditarTexto1Click()
{
    // Editing the text goes through the preview's double-click handler.
    panelPreviewDblClick();
}

void TfrmMarovane::PopupMenuObjectsPopup()
{
    EditorCommand::swallow("Preparing the preview's menu", [this] {
        const ItemCommands::PopupState state = m_pItemCommands->popupState();
        // Copy and cut are enabled or disabled, while the stacking, original-size and edit-text
        // entries are shown or hidden.
        ui->Copiar1->setEnabled(state.bCopyCut);
        ui->Recortar1->setEnabled(state.bCopyCut);
        ui->Trazerparafrente1->setVisible(state.bStacking);
        ui->Enviarparatrs1->setVisible(state.bStacking);
        ui->Colar1->setEnabled(state.bPaste);
        ui->TamanhoOriginal1->setVisible(state.bOriginalSize);
        ui->EditarTexto1->setVisible(state.bEditText);
        UpdateUndoRedoEntries();
        // The paste point is where the menu opens.
        const QPoint point = GetCursorPosInControl(ui->panelPreview);
        // The menu's opening point is stored for Colar1Click, which pastes there.
        m_pPreviewEditing->m_iPopupX = point.x();
        m_pPreviewEditing->m_iPopupY = point.y();
    });
}
