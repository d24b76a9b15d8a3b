// The main window's item list and property inspector: the list's rows and its clicks, the
// inspector's rows for the selected item, and what an edit in it sends to the generator.
#include "app/AppLog.h"
#include "app/CharGenMirror.h"
#include "app/EditorCommand.h"
#include "app/ItemList.h"
#include "app/Main.h"
#include "app/PreviewEditing.h"
#include "app/PropertyGrid.h"
#include "app/PropertyRows.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"

#include <QGuiApplication>
#include <QLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace {

const QString kNameCaption = QStringLiteral("Nome");
const QString kDetailsCaption = QStringLiteral("Descrição");

} // namespace

void TfrmMarovane::SetupInspector()
{
    m_pInspector = new TInspector(ui->pnInspector);
    ui->pnInspector->layout()->addWidget(m_pInspector);
    m_pInspector->setOnFilterProperty([this](const QString& sName, bool& bAccept) {
        cxRTTIInspector1FilterProperty(sName, bAccept);
    });
    m_pInspector->hide();
}

void TfrmMarovane::ConnectInspector()
{
    m_pInspector->setPopupMenu(m_pPopupMenuInspector);
    connect(ui->ListBoxListaObjetos, &QListWidget::itemClicked, this,
            [this] { ListBoxListaObjetosClick(); });
    // The keys move the list's row as a click does; rows set by the window itself and the press
    // of a click (its release follows) are not clicks.
    connect(ui->ListBoxListaObjetos, &QListWidget::currentRowChanged, this, [this] {
        if (!m_bSyncingList && QGuiApplication::mouseButtons() == Qt::NoButton)
            ListBoxListaObjetosClick();
    });
    connect(m_pInspector, &TInspector::clicked, this, &TfrmMarovane::cxRTTIInspector1Click);
    connect(m_pInspector, &TInspector::editing, this, &TfrmMarovane::cxRTTIInspector1Editing);
    connect(m_pInspector, &TInspector::editValueChanged, this,
            &TfrmMarovane::cxRTTIInspector1EditValueChanged);
    connect(ui->AplicarInOuIncioFimatodacomposio1, &QAction::triggered, this,
            &TfrmMarovane::AplicarInOuIncioFimatodacomposio1Click);
}

void TfrmMarovane::RefreshItemList()
{
    // Painting is suspended while the rows change, and resumed also on an error.
    QListWidget* pList = ui->ListBoxListaObjetos;
    pList->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([pList] { pList->setUpdatesEnabled(true); });
    const QScopedValueRollback<bool> syncing(m_bSyncingList, true);
    pList->clear();
    pList->addItems(ItemList::rows(*m_oGDIPlusRenderer));
    SyncListSelection();
}

void TfrmMarovane::SyncListSelection()
{
    // With nothing selected the row is one past the last: no row is selected.
    const QScopedValueRollback<bool> syncing(m_bSyncingList, true);
    QListWidget* pList = ui->ListBoxListaObjetos;
    pList->setCurrentRow(ItemList::rowOfIndex(pList->count(), GetSelectedItemIndex()));
    pList->update();
}

void TfrmMarovane::ListBoxListaObjetosClick()
{
    const QListWidgetItem* pRow = ui->ListBoxListaObjetos->currentItem();
    if (!pRow)
        return;
    SelectItemByName(ItemList::nameOfRow(pRow->text()));
    ShowSelectedInInspector(false);
}

void TfrmMarovane::ShowSelectedInInspector(bool bNoUndo)
{
    const int iIndex = GetSelectedItemIndex();
    if ((m_pPreviewEditing && m_pPreviewEditing->m_bResizingOverlay) || iIndex < 0) {
        // Nothing is left to edit: an edit under way is dropped with the rows.
        m_pInspector->setInspectedObject(nullptr);
        m_pInspector->hide();
        ui->pnTempoRepeticao->hide();
        return;
    }
    m_pInspector->setInspectedObject(nullptr);
    m_pInspector->setInspectedObject(m_oGDIPlusRenderer->GetItemFormQueue(iIndex));
    m_pInspector->show();
    ui->pnTempoRepeticao->show();
    SetupInspectorRows();
    if (!bNoUndo)
        PushUndoState(true);
}

void TfrmMarovane::RequestInspectorRefresh()
{
    if (m_bInspectorRefreshPending)
        return;
    m_bInspectorRefreshPending = true;
    QMetaObject::invokeMethod(this, &TfrmMarovane::RefreshInspector, Qt::QueuedConnection);
}

void TfrmMarovane::RefreshInspector()
{
    m_bInspectorRefreshPending = false;
    if (m_bDestroyed || !m_oGDIPlusRenderer || !m_pInspector)
        return;
    if (m_pPreviewEditing && m_pPreviewEditing->m_bResizingOverlay) {
        RequestInspectorRefresh(); // once the wheel's steps are done
        return;
    }
    const int iIndex = GetSelectedItemIndex();
    if (iIndex < 0) {
        if (m_pInspector->inspectedObject() || m_pInspector->isVisible())
            ShowSelectedInInspector(true); // drops the item and hides
        return;
    }
    if (m_pInspector->inspectedObject() != m_oGDIPlusRenderer->GetItemFormQueue(iIndex).get()) {
        ShowSelectedInInspector(true);
        return;
    }
    // The same item: its values are read again, unless the user is typing one.
    if (!m_pInspector->isEditing())
        m_pInspector->rowsChanged();
}

void TfrmMarovane::SetupInspectorRows()
{
    PropertyRows::setupRows(m_pInspector->rows());
    m_pInspector->rowsChanged();
}

void TfrmMarovane::cxRTTIInspector1FilterProperty(const QString& sName, bool& bAccept)
{
    if (!PropertyRows::acceptProperty(sName, m_bTimeInspectorMSec))
        bAccept = false;
}

void TfrmMarovane::cxRTTIInspector1Click()
{
    EditorCommand::swallow("Selecting the inspected item", [this] {
        const int iRow = m_pInspector->rowOfCaption(kNameCaption);
        if (iRow < 0)
            return;
        const QString sName = m_pInspector->rowText(iRow);
        if (!sName.isEmpty())
            SelectItemByName(sName);
    });
}

void TfrmMarovane::cxRTTIInspector1Editing(int iRow)
{
    const QString sCaption = m_pInspector->rows().value(iRow).caption;
    if (sCaption == kNameCaption) {
        if (QListWidgetItem* pRow = ui->ListBoxListaObjetos->currentItem())
            pRow->setText(m_pInspector->rowText(iRow));
    }
    m_bEditingDetails = sCaption == kDetailsCaption;
}

void TfrmMarovane::cxRTTIInspector1EditValueChanged(int)
{
    // An item no longer in the store (deleted, cleared) takes no edit: the inspector lets it go.
    if (m_oGDIPlusRenderer->GetItemIndex(m_pInspector->inspectedObject()) < 0) {
        qCInfo(lcApp) << "An edit of an item no longer in the composition was dropped";
        RefreshInspector();
        return;
    }
    EditorCommand::swallow(
        "Applying an inspector edit",
        [this] {
            // The generator first: a text's box is measured there, and the undo state holds
            // the measured box.
            ApplyInspectorToCG();
            PushUndoState(true);
            SetupInspectorRows();
            if (m_bEditingDetails) {
                RefreshItemList();
                SyncListSelection();
            }
        },
        [this](const QString& sMessage) { AppException(m_pInspector, sMessage); });
}

void TfrmMarovane::ApplyInspectorToCG()
{
    if (m_oGDIPlusRenderer->GetSelectedObjectName().isEmpty())
        return;
    // A selected name that names no item raises the store's range error here.
    const int iIndex = GetSelectedItemIndex();
    const TGDICGRenderer::ItemPtr pItem = m_oGDIPlusRenderer->GetItemFormQueue(iIndex);
    if (PropertyRows::needsWholeDocument(*pItem)) {
        // These kinds are not updated key by key; a special text is then measured anew.
        m_pCharGenMirror->loadStoreInChargen(VideoWidth(), VideoHeight());
        if (m_pCharGenMirror->MeasureText(iIndex))
            ShowSelectorOnItem(iIndex);
        return;
    }
    if (const std::shared_ptr<CharGen> pCG = CharGenerator())
        PropertyRows::sendToCharGen(*pCG, *pItem, m_pInspector->rows());
    ShowSelectorOnItem(iIndex);
}

void TfrmMarovane::AplicarInOuIncioFimatodacomposio1Click()
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, QStringLiteral("Aplicar"),
        QStringLiteral("Deseja aplicar as definições de In/Out/Início/Fim para todos os itens da "
                       "composição atual?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    // An edit under way is posted first, so that its value is the one copied.
    EditorCommand::swallow("Posting the inspector's edit", [this] { m_pInspector->postEdit(); });
    EditorCommand::swallow(
        "Applying In/Out to the composition",
        [this] { PropertyRows::copyTimingToAll(*m_oGDIPlusRenderer, GetSelectedItemIndex()); },
        [this](const QString& sMessage) { AppException(this, sMessage); });
}
