#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>

namespace Ui {
class TfrmMarovane;
}
class QButtonGroup;
class QMenu;

// The editor's main window. Owns its controls and the three popup menus. UI thread only.
class TfrmMarovane : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMarovane(QWidget* pParent = nullptr);
    ~TfrmMarovane() override;

    Ui::TfrmMarovane* form() const { return ui.get(); }
    QMenu* PopupMenuObjects() const { return m_pPopupMenuObjects; }
    QMenu* PopupMenuInspector() const { return m_pPopupMenuInspector; }
    QMenu* PopupMenuOpcoes() const { return m_pPopupMenuOpcoes; }

private:
    void FormCreate();
    void SetupControls();
    void SetupPopupMenus();

    std::unique_ptr<Ui::TfrmMarovane> ui;
    QButtonGroup* m_pToolGroup = nullptr;
    QMenu* m_pPopupMenuObjects = nullptr;
    QMenu* m_pPopupMenuInspector = nullptr;
    QMenu* m_pPopupMenuOpcoes = nullptr;
};
