#pragma once

#include "app/PropertyRows.h"

#include <QComboBox>
#include <QStyledItemDelegate>
#include <functional>

class TInspector;

// The inspector's colour editor: the sixteen basic colours as swatches without names (a colour
// outside them is added as a swatch of its own), values $00BBGGRR as the entries' data. Its
// drop-down list is as wide as dropDownWidth() says when it opens, not sized to its content.
// UI thread only.
class InspectorColorBox : public QComboBox
{
    Q_OBJECT
public:
    explicit InspectorColorBox(QWidget* pParent = nullptr);

    void setColor(quint32 iColor);
    quint32 color() const;
    // The width of the drop-down list in pixels, asked each time it opens (0 or less: Qt's own).
    void setDropDownWidth(std::function<int()> width) { m_dropDownWidth = std::move(width); }

    void showPopup() override;

private:
    void clearCaptions();

    std::function<int()> m_dropDownWidth;
};

// Makes, fills and reads the editor of a value cell by the row's kind: spin boxes for integers
// and doubles, a list of names for enumerations, the colour box, the installed font families
// (any other name can be typed), a line of text, a time of day to the millisecond, and a
// read-only line for read-only rows. Boolean cells have no editor: a click anywhere in the cell
// (or Space) turns the check. Lists commit as soon as an entry is picked; the others on Enter,
// Tab or when the focus leaves. Tells the inspector when an edit starts. UI thread only.
class InspectorDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit InspectorDelegate(TInspector* pInspector);

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override;
    void setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* pEditor, const QModelIndex& index) const override;
    // Commits the editor's value and closes it.
    void post(QWidget* pEditor);

protected:
    bool editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QWidget* makeEditor(QWidget* pParent, const PropertyRows::Row& row) const;
    // Lists commit their value as soon as an entry is picked.
    void commitOnActivated(QComboBox* pBox) const;

    TInspector* m_pInspector;
};
