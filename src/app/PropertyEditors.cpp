/*
 * Supplies the inspector grid's value-cell editing: a colour combo box with caption-less swatches
 * and a caller-sized drop-down, and a delegate that builds, fills and reads one editor per row
 * kind. The delegate looks up each row in the inspector by the index's row. It reads the current
 * value from the inspected object through PropertyRows and hands the edited value to the model's
 * setData. createEditor tells the inspector that an edit starts and registers the editor as
 * active, and destroyEditor clears it again. Editable Boolean cells get no editor; editorEvent
 * turns their check state directly.
 */
#include "app/PropertyEditors.h"

#include "app/AppLog.h"
#include "app/ColorBox.h"
#include "app/PropertyGrid.h"
#include "app/TimeOfDayEdit.h"

#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <limits>

namespace {

// Doubles edited in the inspector (a ticker's speed): three decimals over a wide range.
constexpr int kDoubleDecimals = 3;
// Bounds of the double spin box; QDoubleSpinBox clamps a value set outside ±kDoubleLimit.
constexpr double kDoubleLimit = 1e9;

} // namespace

// ---- Colour box ----

InspectorColorBox::InspectorColorBox(QWidget* pParent) : QComboBox(pParent)
{
    // The entries keep their colour as item data; clearing every text afterwards leaves only the
    // swatches visible.
    ColorBox::fill(this, false);
    clearCaptions();
    // No automatic width: the list is sized when it opens.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

// Selecting a colour outside the fixed list can add an entry with a caption, so the captions are
// cleared again after each selection.
void InspectorColorBox::setColor(quint32 iColor)
{
    ColorBox::select(this, iColor);
    clearCaptions();
}

quint32 InspectorColorBox::color() const
{
    return ColorBox::selected(this);
}

// Only the display text goes; the colour stays in each entry's data, where color() reads it.
void InspectorColorBox::clearCaptions()
{
    for (int i = 0; i < count(); ++i)
        setItemText(i, QString());
}

// The base class opens and sizes the popup first; only after that is its window resized to the
// asked width, keeping its position and height.
void InspectorColorBox::showPopup()
{
    QComboBox::showPopup();
    // A missing callback, or a width of 0 or less, leaves Qt's own sizing in place.
    const int iWidth = m_dropDownWidth ? m_dropDownWidth() : 0;
    if (iWidth <= 0)
        return;
    QWidget* pPopup = view()->window();
    // The minimum width is dropped so that a width narrower than Qt's content-based one can still
    // take effect.
    pPopup->setMinimumWidth(0);
    pPopup->setGeometry(pPopup->x(), pPopup->y(), iWidth, pPopup->height());
}

// ---- Delegate ----

InspectorDelegate::InspectorDelegate(TInspector* pInspector)
    : QStyledItemDelegate(pInspector), m_pInspector(pInspector)
{
}

// activated fires only on a user's pick, not on the setCurrentIndex done by setEditorData, so
// filling the editor commits nothing. The cast is needed because Qt's editor methods are const
// while the slot belongs to the delegate.
void InspectorDelegate::commitOnActivated(QComboBox* pBox) const
{
    auto* pSelf = const_cast<InspectorDelegate*>(this);
    connect(pBox, &QComboBox::activated, pSelf, [pSelf, pBox] { emit pSelf->commitData(pBox); });
}

// Read-only rows get a read-only line whatever their kind; editable Booleans fall through to
// nullptr.
QWidget* InspectorDelegate::makeEditor(QWidget* pParent, const PropertyRows::Row& row) const
{
    using PropertyRows::Kind;
    if (row.readOnly) {
        auto* pLine = new QLineEdit(pParent);
        pLine->setReadOnly(true);
        return pLine;
    }
    switch (row.kind) {
    case Kind::Integer: {
        auto* pSpin = new QSpinBox(pParent);
        // The full int range, so the spin box never clamps a stored integer.
        pSpin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        return pSpin;
    }
    case Kind::Double: {
        auto* pSpin = new QDoubleSpinBox(pParent);
        pSpin->setDecimals(kDoubleDecimals);
        pSpin->setRange(-kDoubleLimit, kDoubleLimit);
        return pSpin;
    }
    case Kind::Enumeration: {
        auto* pBox = new QComboBox(pParent);
        pBox->addItems(row.enumNames);
        commitOnActivated(pBox);
        return pBox;
    }
    case Kind::Color: {
        auto* pBox = new InspectorColorBox(pParent);
        if (row.colorRow) {
            TInspector* pInspector = m_pInspector;
            // The inspector is asked at every opening, not once here; the lambda holds the
            // inspector by pointer.
            pBox->setDropDownWidth([pInspector] { return pInspector->dropDownWidth(); });
        }
        commitOnActivated(pBox);
        return pBox;
    }
    case Kind::FontName: {
        auto* pBox = new QComboBox(pParent);
        pBox->setEditable(true); // a font this machine lacks stays named
        // A typed name is committed as text, never added to the list.
        pBox->setInsertPolicy(QComboBox::NoInsert);
        pBox->addItems(QFontDatabase::families());
        commitOnActivated(pBox);
        return pBox;
    }
    case Kind::TimeOfDay:
        return new TimeOfDayEdit(pParent);
    case Kind::Text:
        return new QLineEdit(pParent);
    case Kind::Boolean:
        break;
    }
    return nullptr;
}

// Only column 1 of an existing row gets an editor, and editable Boolean rows get none because
// editorEvent turns their check instead.
QWidget* InspectorDelegate::createEditor(QWidget* pParent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    if (index.column() != 1 || index.row() >= m_pInspector->rowCount())
        return nullptr;
    // A copy, so the row stays valid whatever listeners of the editing signal do to the row list.
    const PropertyRows::Row row = m_pInspector->rows().at(index.row());
    if (row.kind == PropertyRows::Kind::Boolean && !row.readOnly)
        return nullptr;
    // The edit starts: whoever listens sees the value as it is before it.
    m_pInspector->notifyEditing(index.row());
    QWidget* pEditor = makeEditor(pParent, row);
    if (pEditor) {
        // The editor paints its own background, so the cell's text does not show through it.
        pEditor->setAutoFillBackground(true);
        m_pInspector->setActiveEditor(pEditor);
    }
    return pEditor;
}

// The value is read fresh from the object. Each static_cast relies on makeEditor having built this
// editor for the same row's kind and read-only flag.
void InspectorDelegate::setEditorData(QWidget* pEditor, const QModelIndex& index) const
{
    using PropertyRows::Kind;
    const QObject* pObject = m_pInspector->inspectedObject();
    if (!pObject || index.row() >= m_pInspector->rowCount())
        return;
    const PropertyRows::Row& row = m_pInspector->rows().at(index.row());
    const QVariant current = PropertyRows::value(*pObject, row);
    if (row.readOnly) {
        static_cast<QLineEdit*>(pEditor)->setText(PropertyRows::text(*pObject, row));
        return;
    }
    switch (row.kind) {
    case Kind::Integer:
        static_cast<QSpinBox*>(pEditor)->setValue(current.toInt());
        break;
    case Kind::Double:
        static_cast<QDoubleSpinBox*>(pEditor)->setValue(current.toDouble());
        break;
    case Kind::Enumeration:
        static_cast<QComboBox*>(pEditor)->setCurrentIndex(current.toInt());
        break;
    case Kind::Color:
        static_cast<InspectorColorBox*>(pEditor)->setColor(quint32(current.toInt()));
        break;
    case Kind::FontName: {
        auto* pBox = static_cast<QComboBox*>(pEditor);
        // findText gives -1 for a family this machine lacks, which clears the selection;
        // setEditText then still shows the stored name.
        pBox->setCurrentIndex(pBox->findText(current.toString()));
        pBox->setEditText(current.toString());
        break;
    }
    case Kind::TimeOfDay:
        static_cast<TimeOfDayEdit*>(pEditor)->setTime(current.toTime());
        break;
    case Kind::Text:
        static_cast<QLineEdit*>(pEditor)->setText(current.toString());
        break;
    case Kind::Boolean:
        break;
    }
}

// Writes nothing for read-only rows or Booleans. For a time that does not parse, it logs and keeps
// the old value.
void InspectorDelegate::setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                                     const QModelIndex& index) const
{
    using PropertyRows::Kind;
    if (index.row() >= m_pInspector->rowCount())
        return;
    const PropertyRows::Row& row = m_pInspector->rows().at(index.row());
    if (row.readOnly)
        return;
    QVariant edited;
    switch (row.kind) {
    case Kind::Integer: {
        auto* pSpin = static_cast<QSpinBox*>(pEditor);
        // A number typed but not yet accepted counts before value() is read.
        pSpin->interpretText();
        edited = pSpin->value();
        break;
    }
    case Kind::Double: {
        auto* pSpin = static_cast<QDoubleSpinBox*>(pEditor);
        pSpin->interpretText();
        edited = pSpin->value();
        break;
    }
    case Kind::Enumeration:
        edited = static_cast<QComboBox*>(pEditor)->currentIndex();
        break;
    case Kind::Color:
        // Stored as int, matching the toInt with which the model reads colours back.
        edited = int(static_cast<InspectorColorBox*>(pEditor)->color());
        break;
    case Kind::FontName:
        edited = static_cast<QComboBox*>(pEditor)->currentText();
        break;
    case Kind::TimeOfDay: {
        // A text that reads no time leaves the row as it was.
        const auto* pTime = static_cast<TimeOfDayEdit*>(pEditor);
        edited = pTime->time();
        if (!edited.toTime().isValid()) {
            qCInfo(lcApp).noquote() << "The row" << row.property << "kept its value: the text"
                                    << pTime->displayText() << "reads no time of day";
            return;
        }
        break;
    }
    case Kind::Text:
        edited = static_cast<QLineEdit*>(pEditor)->text();
        break;
    case Kind::Boolean:
        return;
    }
    // The model compares the value first and writes the object only when it differs.
    pModel->setData(index, edited, Qt::EditRole);
}

// The inspector's active editor is cleared before Qt deletes the widget, so isEditing turns false
// and postEdit has nothing to post.
void InspectorDelegate::destroyEditor(QWidget* pEditor, const QModelIndex& index) const
{
    m_pInspector->setActiveEditor(nullptr);
    QStyledItemDelegate::destroyEditor(pEditor, index);
}

// commitData makes the view call setModelData; closeEditor then makes it destroy the editor
// through destroyEditor.
void InspectorDelegate::post(QWidget* pEditor)
{
    emit commitData(pEditor);
    emit closeEditor(pEditor, QAbstractItemDelegate::NoHint);
}

// Only editable Boolean value cells carry ItemIsUserCheckable (set by the model's flags); every
// other cell goes to the base class.
bool InspectorDelegate::editorEvent(QEvent* pEvent, QAbstractItemModel* pModel,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool bCheckCell = index.column() == 1 && index.row() < m_pInspector->rowCount() &&
                            (index.flags() & Qt::ItemIsUserCheckable);
    if (!bCheckCell)
        return QStyledItemDelegate::editorEvent(pEvent, pModel, option, index);
    // The whole value cell is the check: a click anywhere in it, or Space, turns it.
    const Qt::CheckState current = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    // Checked turns to Unchecked; Unchecked or PartiallyChecked turns to Checked.
    const QVariant turned = current == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    switch (pEvent->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // A release of another button, or one outside the cell, is not handled.
        if (pMouse->button() != Qt::LeftButton ||
            !option.rect.contains(pMouse->position().toPoint()))
            return false;
        return pModel->setData(index, turned, Qt::CheckStateRole);
    }
    // Consumed so the base class does not act on it; only the releases turn the check.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const int iKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (iKey != Qt::Key_Space && iKey != Qt::Key_Select)
            return false;
        return pModel->setData(index, turned, Qt::CheckStateRole);
    }
    default:
        return false;
    }
}
