#include "app/FileDialogs.h"

#include "app/AppLog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace FileDialogs {

namespace {

// Widens each visible column of the details view to its title's size hint: the title in the
// header's font, the style's margins and the sort arrow's room (a click on any title sorts by
// that column). Wider columns stay as they are, unless the first must narrow for all titles to
// show in the view.
void widenColumns(QHeaderView& header)
{
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        const int iNeeded = header.sectionSizeHint(i);
        if (header.sectionSize(i) < iNeeded) {
            qCDebug(lcApp).noquote() << "The file dialog's column" << i << "is widened from"
                                     << header.sectionSize(i) << "to" << iNeeded << "px";
            header.resizeSection(i, iNeeded);
        }
    }
    // The titles are read without scrolling: what the columns take beyond the view comes out of
    // the first (the name's, Qt's widest), down to its own title's room.
    const int iExcess = header.length() - header.viewport()->width();
    const int iFirst = header.logicalIndexAt(-header.offset()); // at the view's left end
    if (iExcess <= 0 || header.viewport()->width() <= 0 || iFirst < 0)
        return;
    const int iSize = qMax(header.sectionSizeHint(iFirst), header.sectionSize(iFirst) - iExcess);
    qCDebug(lcApp).noquote() << "The file dialog's column" << iFirst << "gives up"
                             << header.sectionSize(iFirst) - iSize << "px to fit the view";
    header.resizeSection(iFirst, iSize);
}

// Widens the side bar (the splitter's pane that holds it) to its widest place: the place's
// icon, name and margins as its list lays it out, plus the list's frame and scroll bar. The
// pane beside it gives the room.
void widenSidebar(QSplitter& splitter, QAbstractItemView& sidebar)
{
    const int iPane = splitter.indexOf(&sidebar);
    if (iPane < 0 || splitter.count() < 2)
        return;
    const int iNeeded =
        sidebar.sizeHintForColumn(0) + sidebar.width() - sidebar.viewport()->width();
    QList<int> sizes = splitter.sizes();
    if (sizes.at(iPane) >= iNeeded)
        return;
    const int iOther = iPane == 0 ? 1 : iPane - 1;
    qCDebug(lcApp).noquote() << "The file dialog's side bar is widened from" << sizes.at(iPane)
                             << "to" << iNeeded << "px";
    sizes[iOther] = qMax(0, sizes.at(iOther) - (iNeeded - sizes.at(iPane)));
    sizes[iPane] = iNeeded;
    splitter.setSizes(sizes);
}

// Gives the texts their room each time the dialog shows: by then Qt has brought back the widths
// it remembers from earlier dialogs, and laid the dialog out at its size.
class TextRoomOnShow : public QObject
{
public:
    explicit TextRoomOnShow(QFileDialog& dialog) : QObject(&dialog), m_dialog(dialog)
    {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == &m_dialog && pEvent->type() == QEvent::Show)
            giveTextsRoom(m_dialog);
        return false;
    }

private:
    QFileDialog& m_dialog;
};

// Each time the dialog shows, the name it fills in is selected and its box has the focus, so
// that what the operator types replaces it. Qt fills the box in again as it reads the folder
// and chooses the named file in the list: until the operator types or clicks in the box, the
// name is selected again then.
class NameSelectedOnShow : public QObject
{
public:
    NameSelectedOnShow(QFileDialog& dialog, QLineEdit& name)
        : QObject(&dialog), m_dialog(dialog), m_name(name)
    {
        dialog.installEventFilter(this);
        name.installEventFilter(this);
        connect(&name, &QLineEdit::textEdited, this, [this] { m_bOperatorActed = true; });
        if (auto* pModel = dialog.findChild<QFileSystemModel*>())
            connect(pModel, &QFileSystemModel::directoryLoaded, this, [this] { reselect(); });
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pWatched == &m_dialog && pEvent->type() == QEvent::Show) {
            m_bOperatorActed = false;
            reselect();
            // Qt sets the box's text and focus again once the dialog is up.
            QTimer::singleShot(0, this, [this] { reselect(); });
        } else if (pWatched == &m_name && (pEvent->type() == QEvent::MouseButtonPress ||
                                           pEvent->type() == QEvent::KeyPress)) {
            m_bOperatorActed = true;
        }
        return false;
    }

private:
    void reselect()
    {
        if (m_bOperatorActed || !m_dialog.isVisible() || !m_name.isVisible())
            return;
        m_name.setFocus(Qt::OtherFocusReason);
        if (!m_name.text().isEmpty() && m_name.selectedText() != m_name.text())
            m_name.selectAll();
    }

    QFileDialog& m_dialog;
    QLineEdit& m_name;
    bool m_bOperatorActed = false;
};

} // namespace

QString existingStartFolder(const QString& sWanted)
{
    if (!sWanted.isEmpty() && QFileInfo(sWanted).isDir())
        return sWanted;
    // Qt would show the nearest folder above with the missing name typed in as a file name.
    qCInfo(lcApp).noquote() << "The folder"
                            << (sWanted.isEmpty() ? QStringLiteral("\"\"") : sWanted)
                            << "does not exist; the dialog starts in the user's home";
    return QDir::homePath();
}

void giveTextsRoom(QFileDialog& dialog)
{
    if (auto* pTree = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        widenColumns(*pTree->header());
    auto* pSplitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* pSidebar = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    if (pSplitter && pSidebar)
        widenSidebar(*pSplitter, *pSidebar);
}

void prepare(QFileDialog& dialog, const QString& sStartFolder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!sStartFolder.isEmpty())
        dialog.setDirectory(existingStartFolder(sStartFolder));
    // The completion list is a window of its own, outside the dialog's style: named for it.
    for (QLineEdit* pEdit : dialog.findChildren<QLineEdit*>())
        if (QCompleter* pCompleter = pEdit->completer())
            pCompleter->popup()->setObjectName(QStringLiteral("FileNameCompletion"));
    new TextRoomOnShow(dialog);
    if (auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        new NameSelectedOnShow(dialog, *pName);
    // Hiding the dialog leaves that window on screen, where it takes the next click; Enter in
    // the name box chooses the file and closes the dialog while the list is still showing.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [pDialog = &dialog] {
        const QList<QLineEdit*> edits = pDialog->findChildren<QLineEdit*>();
        for (QLineEdit* pEdit : edits)
            if (QCompleter* pCompleter = pEdit->completer())
                if (pCompleter->popup() && pCompleter->popup()->isVisible())
                    pCompleter->popup()->hide();
    });
}

} // namespace FileDialogs
