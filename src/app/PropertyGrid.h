#pragma once

#include "app/PropertyRows.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class InspectorDelegate;
class InspectorModel;
class QMenu;
class QTableView;

// The property inspector: a two-column grid over one object's published properties, in declared
// order, the caption on the left (79 pixels) and the value on the right, white on black. The
// value cells edit in place with an editor by the row's kind (see InspectorDelegate); an edit is
// written into the object at once. The rows' captions and editor settings are the caller's to
// change (rows(), then rowsChanged()). Shares the inspected object while it shows it. UI thread
// only.
class TInspector : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeaderWidth = 79;

    // Asked once per published property while the rows are built; clearing bAccept leaves the
    // property out.
    using FilterProperty = std::function<void(const QString& sName, bool& bAccept)>;

    explicit TInspector(QWidget* pParent = nullptr);
    ~TInspector() override;

    void setOnFilterProperty(FilterProperty filter) { m_filter = std::move(filter); }
    // The object shown; null shows no rows. The rows are built anew (the filter runs) and an edit
    // under way is dropped.
    void setInspectedObject(std::shared_ptr<QObject> pObject);
    QObject* inspectedObject() const { return m_pObject.get(); }

    QList<PropertyRows::Row>& rows() { return m_rows; }
    const QList<PropertyRows::Row>& rows() const { return m_rows; }
    // Shows the rows' captions and settings again after the caller changed them.
    void rowsChanged();
    int rowCount() const { return int(m_rows.size()); }
    // The first row with that caption; -1 when none.
    int rowOfCaption(const QString& sCaption) const;
    // The row's current value as text (PropertyRows::text); empty without an object.
    QString rowText(int iRow) const;

    // True while a value editor is open.
    bool isEditing() const;
    // Writes the open editor's value into the object (as leaving the editor does) and closes it.
    void postEdit();
    // The open value editor; null when none.
    QWidget* activeEditor() const { return m_pEditor; }
    // The grid (for focus and for tests that click its cells).
    QTableView* grid() const { return m_pGrid; }
    // The value cell and the caption cell of a row, in the grid's viewport coordinates.
    QRect valueRect(int iRow) const;
    QRect captionRect(int iRow) const;
    // The width of a colour row's drop-down list: half the inspector's width.
    int dropDownWidth() const { return width() / 2; }
    // The menu a right click on the grid opens (not owned; null: none).
    void setPopupMenu(QMenu* pMenu) { m_pMenu = pMenu; }

    // Called by the delegate and the model.
    void notifyEditing(int iRow);
    void notifyEditValueChanged(int iRow);
    void setActiveEditor(QWidget* pEditor) { m_pEditor = pEditor; }

signals:
    // A click anywhere on the grid.
    void clicked();
    // An edit of the row starts (the object still holds the value before the edit).
    void editing(int iRow);
    // The row's value changed and was written into the object.
    void editValueChanged(int iRow);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QTableView* m_pGrid = nullptr;
    InspectorModel* m_pModel = nullptr;
    InspectorDelegate* m_pDelegate = nullptr;
    QMenu* m_pMenu = nullptr;
    QPointer<QWidget> m_pEditor;
    FilterProperty m_filter;
    std::shared_ptr<QObject> m_pObject;
    QList<PropertyRows::Row> m_rows;
};
