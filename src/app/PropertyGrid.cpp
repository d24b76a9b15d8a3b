/*
 * Shows the properties of one QObject in a two-column table: captions on the left, and on the
 * right values read from the object each time they are shown. TInspector holds the object and the
 * row list built from its meta-object through an optional name filter. The model reads both
 * through the inspector, and the delegate makes the editors. Writes go through the model's setData
 * into the object, after which the whole value column is refreshed and the inspector emits
 * editValueChanged. It emits editing as an edit starts, and clicked on left releases over the
 * grid.
 */
#include "app/PropertyGrid.h"

#include "app/AppLog.h"
#include "app/ColorBox.h"
#include "app/PropertyEditors.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

// The grid's model: column 0 the captions, column 1 the values read from the object each time
// they are shown.
class InspectorModel : public QAbstractTableModel
{
public:
    // Parented to the inspector, so it is deleted with it.
    explicit InspectorModel(TInspector* pInspector)
        : QAbstractTableModel(pInspector), m_pInspector(pInspector)
    {
    }

    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_pInspector->rowCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex& index, int iRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int iRole) override;

    // The change runs between the start and end of a model reset, so the view drops its indexes
    // before the rows are replaced and asks for everything anew after.
    void resetRows(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    // Repaints both columns without rebuilding rows; the count must be unchanged. With no rows,
    // index(0, 0) would be invalid, hence the check.
    void captionsChanged()
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    }

private:
    TInspector* m_pInspector;
};

namespace {

// A 28x12 swatch with a grey frame; the -1 adjustment keeps the rectangle's right and bottom lines
// inside the pixmap.
QPixmap swatch(quint32 iColor)
{
    QPixmap pixmap(28, 12);
    pixmap.fill(ColorBox::toQColor(iColor));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

} // namespace

QVariant InspectorModel::data(const QModelIndex& index, int iRole) const
{
    using PropertyRows::Kind;
    const QObject* pObject = m_pInspector->inspectedObject();
    if (!pObject || !index.isValid() || index.row() >= m_pInspector->rowCount())
        return {};
    const PropertyRows::Row& row = m_pInspector->rows().at(index.row());
    // The caption column carries text only.
    if (index.column() == 0)
        return iRole == Qt::DisplayRole ? QVariant(row.caption) : QVariant();
    switch (iRole) {
    case Qt::DisplayRole:
        // Colours show as a swatch and Booleans as a check, without words.
        if (row.kind == Kind::Color || (row.kind == Kind::Boolean && !row.readOnly))
            return {};
        return PropertyRows::text(*pObject, row);
    case Qt::DecorationRole:
        if (row.kind == Kind::Color)
            return swatch(quint32(PropertyRows::value(*pObject, row).toInt()));
        return {};
    case Qt::CheckStateRole:
        if (row.kind == Kind::Boolean && !row.readOnly)
            return PropertyRows::value(*pObject, row).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

// Editable Booleans are checkable, not editable, so the view opens no editor and the delegate's
// editorEvent turns them. Every other value cell, read-only included, is editable so that
// read-only rows still open their read-only line.
Qt::ItemFlags InspectorModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_pInspector->rowCount())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    const PropertyRows::Row& row = m_pInspector->rows().at(index.row());
    if (row.kind == PropertyRows::Kind::Boolean && !row.readOnly)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// EditRole values come from the delegate's editors and CheckStateRole from editorEvent. For
// example, Qt::Checked (2) becomes true, while Unchecked and PartiallyChecked become false.
bool InspectorModel::setData(const QModelIndex& index, const QVariant& value, int iRole)
{
    QObject* pObject = m_pInspector->inspectedObject();
    if (!pObject || index.column() != 1 || index.row() >= m_pInspector->rowCount())
        return false;
    const int iRow = index.row();
    // A copy, so the row stays valid across the editing signal emitted below.
    const PropertyRows::Row row = m_pInspector->rows().at(iRow);
    if (row.readOnly)
        return false;
    QVariant newValue;
    if (iRole == Qt::CheckStateRole && row.kind == PropertyRows::Kind::Boolean)
        newValue = value.toInt() == Qt::Checked;
    else if (iRole == Qt::EditRole)
        newValue = value;
    else
        return false;
    // An equal value writes and emits nothing, so no editValueChanged fires for an edit that
    // changed nothing.
    if (PropertyRows::value(*pObject, row) == newValue)
        return false;
    // A check turns in one step: its edit starts and ends here.
    if (iRole == Qt::CheckStateRole)
        m_pInspector->notifyEditing(iRow);
    // A throwing setter is logged and reported as not written; nothing is emitted, so the views
    // keep showing the old value.
    try {
        PropertyRows::setValue(*pObject, row, newValue);
    } catch (...) {
        qCWarning(lcApp).noquote() << swallowedText(
            QStringLiteral("Writing the inspector's row \"%1\"").arg(row.property));
        return false;
    }
    // One value may change others (a transparency and its alpha): every value is shown again.
    emit dataChanged(this->index(0, 1), this->index(rowCount() - 1, 1));
    // Emitted after the views are told to refresh, so listeners read the new value.
    m_pInspector->notifyEditValueChanged(iRow);
    return true;
}

TInspector::TInspector(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("cxRTTIInspector1"));
    m_pModel = new InspectorModel(this);
    m_pGrid = new QTableView(this);
    m_pGrid->setObjectName(QStringLiteral("InspectorGrid"));
    m_pGrid->setModel(m_pModel);
    m_pDelegate = new InspectorDelegate(this);
    m_pGrid->setItemDelegate(m_pDelegate);
    m_pGrid->horizontalHeader()->hide();
    m_pGrid->verticalHeader()->hide();
    // Column 0 keeps a fixed width and column 1 takes the rest; rows keep fixed heights.
    m_pGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_pGrid->horizontalHeader()->setStretchLastSection(true);
    m_pGrid->setColumnWidth(0, kRowHeaderWidth);
    m_pGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With CurrentChanged and AnyKeyPressed, moving to a value cell or typing in it opens its
    // editor at once.
    m_pGrid->setEditTriggers(QAbstractItemView::CurrentChanged |
                             QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_pGrid->setWordWrap(false);
    // The content style: white text on black. The black ground also blackens the colours Fusion
    // derives the check box's frame from, so an unticked box (a frame alone) would vanish: it
    // gets a grey frame of its own (8 : 1 on black), on black as the ticked box is (which keeps
    // Fusion's look: the white mark).
    m_pGrid->setStyleSheet(
        QStringLiteral("QTableView#InspectorGrid { background-color: black; color: white; "
                       "gridline-color: #505050; } "
                       "QTableView#InspectorGrid::indicator:unchecked { border: 1px solid #a0a0a0; "
                       "background-color: black; }"));
    m_pGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no menu set, a right click does nothing.
    connect(m_pGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_pMenu)
            m_pMenu->popup(m_pGrid->viewport()->mapToGlobal(pos));
    });
    // Mouse events reach the viewport, not the view itself, hence the filter there.
    m_pGrid->viewport()->installEventFilter(this);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pGrid);
}

TInspector::~TInspector()
{
    // The grid goes first: closing an open editor reaches back into this inspector. Its viewport
    // sends events while it goes, which this inspector no longer watches.
    m_pGrid->viewport()->removeEventFilter(this);
    delete m_pGrid;
    m_pGrid = nullptr;
}

// The object swap and the row rebuild happen inside the reset, so no index of the old rows is read
// after the list changes. A null object leaves no rows.
void TInspector::setInspectedObject(std::shared_ptr<QObject> pObject)
{
    m_pModel->resetRows([this, &pObject] {
        // The lambda runs inside resetRows, before this method returns, so the parameter captured
        // by reference is still alive when it is moved from.
        m_pObject = std::move(pObject);
        m_rows.clear();
        if (!m_pObject)
            return;
        // The filter gets each name with bAccept preset to true and may clear it; with no filter,
        // every property is kept.
        m_rows = PropertyRows::buildRows(m_pObject->metaObject(), [this](const QString& sName) {
            bool bAccept = true;
            if (m_filter)
                m_filter(sName, bAccept);
            return bAccept;
        });
    });
}

// For captions changed in place; the rows themselves are not rebuilt.
void TInspector::rowsChanged()
{
    m_pModel->captionsChanged();
}

// The first row with that caption wins; -1 when none matches.
int TInspector::rowOfCaption(const QString& sCaption) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].caption == sCaption)
            return i;
    }
    return -1;
}

QString TInspector::rowText(int iRow) const
{
    if (!m_pObject || iRow < 0 || iRow >= m_rows.size())
        return QString();
    return PropertyRows::text(*m_pObject, m_rows[iRow]);
}

bool TInspector::isEditing() const
{
    // m_pEditor is set by the delegate's createEditor and cleared by its destroyEditor.
    return m_pEditor != nullptr;
}

void TInspector::postEdit()
{
    // The pointer is taken first because posting leads to destroyEditor, which clears m_pEditor.
    // When no editor is open, nothing happens.
    if (QWidget* pEditor = m_pEditor)
        m_pDelegate->post(pEditor);
}

QRect TInspector::valueRect(int iRow) const
{
    // In the grid viewport's coordinates.
    return m_pGrid->visualRect(m_pModel->index(iRow, 1));
}

QRect TInspector::captionRect(int iRow) const
{
    return m_pGrid->visualRect(m_pModel->index(iRow, 0));
}

void TInspector::notifyEditing(int iRow)
{
    emit editing(iRow);
}

void TInspector::notifyEditValueChanged(int iRow)
{
    emit editValueChanged(iRow);
}

bool TInspector::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The filter runs before the view, so clicked is emitted before the grid handles the release;
    // the event is not consumed.
    if (pWatched == m_pGrid->viewport() && pEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
        emit clicked();
    return QWidget::eventFilter(pWatched, pEvent);
}
