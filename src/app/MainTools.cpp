// The main window's tools: the tool buttons and their options pages, adding an item at a point
// of the preview with its follow-up, the names of new items, the rename and font handlers, the
// font list and the picture's own size (ItemTools does the work).
#include "app/CharGenMirror.h"
#include "app/ColorBox.h"
#include "app/EditorCommand.h"
#include "app/FileDialogs.h"
#include "app/FontNameBox.h"
#include "app/ItemTools.h"
#include "app/Main.h"
#include "composition/untGDICGRenderer.h"
#include "shared/ui/untZoltDialog.h"
#include "shared/untUtilitario.h"
#include "ui_Main.h"

#include <QFileDialog>

namespace {

// Returns the first checked button's tool in the table's order, or the selection tool when none is
// checked; for example, with Text and Image both checked, Text wins.
ItemTools::Tool pressedTool(const Ui::TfrmMarovane& form)
{
    using Tool = ItemTools::Tool;
    // In the order the tools are tested when an item is added.
    const std::pair<QToolButton*, Tool> tools[] = {{form.btRectangle, Tool::Rectangle},
                                                   {form.btTexto, Tool::Text},
                                                   {form.btTextoEspecial, Tool::SpecialText},
                                                   {form.btImagem, Tool::Image},
                                                   {form.btScroll, Tool::Ticker},
                                                   {form.btImgSeq, Tool::ImageSequence}};
    for (const auto& [pButton, tool] : tools)
        if (pButton->isChecked())
            return tool;
    return Tool::Selection;
}

// The options pages' values as a new item takes them.
ItemTools::Options toolOptions(const Ui::TfrmMarovane& form, int iVideoWidth)
{
    ItemTools::Options options;
    // The colour boxes' values are converted to TColor, the form the item's options take.
    options.iRectangleColor1 = TColor(ColorBox::selected(form.cxColorComboBoxRectangleInicio));
    options.iRectangleColor2 = TColor(ColorBox::selected(form.cxColorComboBoxRectangleFinal));
    options.iRectangleWidth = form.SpinEditRectangleLargura->value();
    options.iRectangleHeight = form.SpinEditRectangleAltura->value();
    options.iRectangleTransp = form.SpinEditRectangleTransp->value();
    // An editable list: a typed text that is no entry has no index.
    options.iGradientIndex =
        form.ComboRetangleTipoGradiente->findText(form.ComboRetangleTipoGradiente->currentText());
    options.iImageWidth = form.SpinEditImagemLargura->value();
    options.iImageHeight = form.SpinEditImagemAltura->value();
    options.iImageTransp = form.SpinEditImagemTransp->value();
    options.sText = form.EditTexto->text();
    options.sMacroText = form.ComboBoxTextoEspecial->currentText();
    options.iFontColor = TColor(ColorBox::selected(form.cxColorComboBoxTextoCorFonte));
    options.sFontName = form.cxFontNameTexto->currentText();
    options.iFontSize = form.SpinEditTextoTamanho->value();
    options.iTextTransp = form.SpinEditTextoTransp->value();
    options.bBold = form.CheckBoxTextoNegrito->isChecked();
    options.bItalic = form.CheckBoxTextoItalico->isChecked();
    options.bShadow = form.CheckBoxTextoSombra->isChecked();
    // The video width travels with the options so the new item can be sized against the picture.
    options.iVideoWidth = iVideoWidth;
    return options;
}

QWidget* pageWidget(const Ui::TfrmMarovane& form, ItemTools::Page page)
{
    // The Selection case breaks out of the switch, so it and any value outside the three other
    // cases end on the selection sheet; the function always returns a widget.
    switch (page) {
    case ItemTools::Page::Text:
        return form.TabSheetTexto;
    case ItemTools::Page::Image:
        return form.TabSheetImagem;
    case ItemTools::Page::Rectangle:
        return form.TabSheetRectangle;
    case ItemTools::Page::Selection:
        break;
    }
    return form.TabSheetSelecao;
}

// A tool's button was clicked: its page, the selection dropped, the text page's mode.
void showToolPage(TfrmMarovane& window, ItemTools::Tool tool)
{
    // pageOf decides, per tool, which page shows, whether the selection is dropped and whether the
    // text page changes its mode.
    const ItemTools::ToolPage page = ItemTools::pageOf(tool);
    window.form()->PageControl1->setCurrentWidget(pageWidget(*window.form(), page.page));
    if (page.bDeselect)
        window.DeselectUnlessSelecting();
    // UpdateTextToolPage reads the mode again from the checked buttons, not from the tool passed
    // here.
    if (page.textMode != ItemTools::TextMode::Keep)
        window.UpdateTextToolPage();
}

} // namespace

void TfrmMarovane::ConnectItemTools()
{
    connect(ui->btSelecao, &QToolButton::clicked, this, &TfrmMarovane::btSelecaoClick);
    connect(ui->btTexto, &QToolButton::clicked, this, &TfrmMarovane::btTextoClick);
    // Both text buttons share one handler, which tells them apart by which one is checked.
    connect(ui->btTextoEspecial, &QToolButton::clicked, this, &TfrmMarovane::btTextoClick);
    connect(ui->btImagem, &QToolButton::clicked, this, &TfrmMarovane::btImagemClick);
    connect(ui->btImgSeq, &QToolButton::clicked, this, &TfrmMarovane::btImgSeqClick);
    connect(ui->btRectangle, &QToolButton::clicked, this, &TfrmMarovane::btRectangleClick);
    connect(ui->btScroll, &QToolButton::clicked, this, &TfrmMarovane::btScrollClick);
    // The font list is pruned each time its popup is about to open, so fonts added meanwhile are
    // filtered too.
    connect(ui->cxFontNameTexto, &FontNameBox::popupAboutToShow, this,
            &TfrmMarovane::cxFontNameTextoPropertiesPopup);
    connect(ui->TamanhoOriginal1, &QAction::triggered, this, &TfrmMarovane::TamanhoOriginal1Click);
}

void TfrmMarovane::btSelecaoClick()
{
    showToolPage(*this, ItemTools::Tool::Selection);
}

void TfrmMarovane::btTextoClick()
{
    // The special-text button is tested first here, so it decides the tool when both text buttons
    // are checked.
    showToolPage(*this, ui->btTextoEspecial->isChecked() ? ItemTools::Tool::SpecialText
                                                         : ItemTools::Tool::Text);
}

void TfrmMarovane::btImagemClick()
{
    showToolPage(*this, ItemTools::Tool::Image);
}

void TfrmMarovane::btImgSeqClick()
{
    showToolPage(*this, ItemTools::Tool::ImageSequence);
}

void TfrmMarovane::btRectangleClick()
{
    showToolPage(*this, ItemTools::Tool::Rectangle);
}

void TfrmMarovane::btScrollClick()
{
    showToolPage(*this, ItemTools::Tool::Ticker);
}

void TfrmMarovane::DeselectUnlessSelecting()
{
    // An empty name clears the selection; with the selection tool active the current selection
    // stays.
    if (!ui->btSelecao->isChecked())
        SelectItemByName(QString());
}

void TfrmMarovane::UpdateTextToolPage()
{
    // The mode comes from the buttons now checked, the same test pressedTool makes when an item is
    // added, so the page matches the tool that will be used.
    const ItemTools::TextMode mode = ItemTools::pageOf(pressedTool(*ui)).textMode;
    if (mode == ItemTools::TextMode::Keep)
        return;
    const bool bMacro = mode == ItemTools::TextMode::Macro;
    ui->lbTituloTexto->setText(bMacro ? QStringLiteral("Macro:") : QStringLiteral("Texto:"));
    // Plain text shows the line edit and hides the macro list; macro mode does the opposite, and
    // the label changes with it.
    ui->EditTexto->setVisible(!bMacro);
    ui->ComboBoxTextoEspecial->setVisible(bMacro);
}

QString TfrmMarovane::GenerateItemName(const QString& sClass) const
{
    return m_pItemTools->GenerateItemName(sClass);
}

bool TfrmMarovane::ItemNameExists(const QString& sName) const
{
    return m_pItemTools->ItemNameExists(sName);
}

int TfrmMarovane::CountItemsOfClass(const QString& sClass) const
{
    return m_pItemTools->CountItemsOfClass(sClass);
}

void TfrmMarovane::ItemChangeName(QObject* Sender, const QString& sName, const QString& sOldName)
{
    m_pItemTools->ItemChangeName(Sender, sName, sOldName);
}

void TfrmMarovane::VerificaAdicionarItem(int iPosX, int iPosY)
{
    ItemTools::Choosers choosers;
    // The choosers let ItemTools ask the user without knowing the window; askText fills sText in
    // place.
    choosers.askText = [](QString& sText) {
        return InputTextDialog(QStringLiteral("Inserir Texto"), QStringLiteral("Texto:"), sText, 1);
    };
    choosers.choosePicture = [this] { return ChooseToolPicture(); };
    choosers.chooseFolder = [this] { return ChooseToolFolder(); };

    EditorCommand::swallow(
        "Adding an item",
        [&] {
            // The tool and all options are read at the moment of the click, so later changes to
            // the pages do not reach this item.
            const ItemTools::NewItem added = m_pItemTools->AddItem(
                pressedTool(*ui), iPosX, iPosY, toolOptions(*ui, VideoWidth()), choosers);
            // An abandoned add changed nothing, so no undo state is recorded.
            if (added.bAbandoned)
                return;
            // Without an item and not abandoned, only an undo state is recorded and no follow-up
            // starts.
            if (!added.pItem) {
                PushUndoState(true);
                return;
            }
            // Renames of the new item are routed back through the window to ItemTools, which keeps
            // the names.
            added.pItem->OnChangeName = [this](QObject* pSender, QString sName, QString sOld) {
                ItemChangeName(pSender, sName, sOld);
            };
            // The list is refreshed before the follow-up, so the item shows at once with its first
            // size.
            RefreshItemList();

            // The follow-up gets the document and the store's state as they are now; it
            // measures on a pool thread, and the item is written here again.
            ItemTools::FollowUp followUp;
            followUp.pItem = added.pItem;
            followUp.sItemId = added.pItem->Name();
            followUp.sItemsXML = m_oGDIPlusRenderer->GenerateXMLChargen(true, false);
            followUp.sStoreState = m_oGDIPlusRenderer->GetXMLCode();
            followUp.iVideoWidth = VideoWidth();
            followUp.iVideoHeight = VideoHeight();
            followUp.bUpdateWidth = added.bUpdateWidth;
            followUp.bUpdateImageWidth = added.bUpdateImageWidth;
            followUp.sSampleImageFile = added.sSampleImageFile;
            // The completion runs later and captures this, so it first checks that the window and
            // its tools still exist.
            m_pItemTools->StartFollowUp(
                std::move(followUp), CharGenerator(), this,
                [this](const ItemTools::FollowUp& done, const ItemTools::Measured& measured) {
                    if (m_bDestroyed || !m_pItemTools)
                        return;
                    // Every error of the follow-up is swallowed.
                    EditorCommand::swallow("Finishing an added item", [&] {
                        bool bStoreChanged = false;
                        // ApplyMeasured returns the item's index, negative when the item is gone,
                        // and reports whether the store changed.
                        const int iIndex =
                            m_pItemTools->ApplyMeasured(done, measured, &bStoreChanged);
                        // The document loaded on the pool may be older than the store now:
                        // the store's is loaded, and a text measured in it.
                        if (bStoreChanged) {
                            m_pCharGenMirror->loadStoreInChargen(VideoWidth(), VideoHeight());
                            // The size is read back from the generator only after the store's
                            // document has been loaded there, so it is measured in the current
                            // document.
                            if (iIndex >= 0 && done.bUpdateWidth)
                                ReadItemSizeFromCG(iIndex);
                        }
                        if (iIndex < 0)
                            return; // the item has gone: nothing to record
                        if (done.bUpdateImageWidth)
                            PushItemGeometryToCG(iIndex);
                        // A selected item's frame (and so the inspector) takes its new box.
                        if (iIndex == GetSelectedItemIndex())
                            ShowSelectorOnItem(iIndex);
                        // One undo state is recorded at the end, after the measured sizes are
                        // applied.
                        PushUndoState(true);
                    });
                });
        },
        [this](const QString& sMessage) { AppException(this, sMessage); });
}

QString TfrmMarovane::ChooseToolPicture()
{
    QFileDialog dialog(this, QStringLiteral("Abrir"));
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    FileDialogs::prepare(dialog, m_sInicialPath);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Picture files and the two movie types can be chosen; the filter names map to the extensions
    // in brackets.
    dialog.setNameFilters({QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("PNG (*.png)"),
                           QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("TGA (*.tga)"),
                           QStringLiteral("AVI (*.AVI)"), QStringLiteral("MOV (*.MOV)")});
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // An empty string is returned on cancel, and also when the dialog returns no file.
    return dialog.selectedFiles().value(0);
}

QString TfrmMarovane::ChooseToolFolder()
{
    QFileDialog dialog(this, QStringLiteral("Selecione a pasta"));
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    FileDialogs::prepare(dialog, m_sInicialPath);
    // With ShowDirsOnly in Directory mode only folders are listed, and the chosen folder itself is
    // returned.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void TfrmMarovane::cxFontNameTextoPropertiesPopup()
{
    QComboBox* pList = ui->cxFontNameTexto;
    // Updates are off while entries are removed, so the list is repainted once rather than per
    // removal.
    pList->setUpdatesEnabled(false);
    ItemTools::RemoveVerticalFonts(*pList->model());
    pList->setUpdatesEnabled(true);
}

void TfrmMarovane::TamanhoOriginal1Click()
{
    EditorCommand::swallow(
        "Giving an image its file's size",
        [this] {
            const int iIndex = GetSelectedItemIndex();
            // Nothing selected: nothing to resize.
            if (iIndex < 0)
                return;
            const TGDICGRenderer::ItemPtr pItem = m_oGDIPlusRenderer->GetItemFormQueue(iIndex);
            // qobject_cast gives null for any item that is not a TItemGCFile, such as a text item.
            auto* pImage = qobject_cast<TItemGCFile*>(pItem.get());
            if (!pImage)
                return; // only image items have a file of their own
            quint16 wWidth = 0;
            quint16 wHeight = 0;
            // Both sizes start at zero and are applied as GetImageSize leaves them.
            GetImageSize(pImage->FileName(), wWidth, wHeight);
            pImage->SetWidth(wWidth);
            pImage->SetHeight(wHeight);
            // The inspector and then the generator are brought up to date with the new size, in
            // that order.
            ApplyInspectorToCG();
            m_pCharGenMirror->loadStoreInChargen(VideoWidth(), VideoHeight());
        },
        [this](const QString& sMessage) { AppException(this, sMessage); });
}
