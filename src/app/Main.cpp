#include "app/Main.h"

#include "app/ColorBox.h"
#include "app/ToolIcons.h"
#include "ui_Main.h"

#include <QButtonGroup>
#include <QMenu>
#include <QTabBar>

namespace {

void setBackground(QWidget* pWidget, const QColor& color)
{
    QPalette palette = pWidget->palette();
    palette.setColor(QPalette::Window, color);
    pWidget->setPalette(palette);
    pWidget->setAutoFillBackground(true);
}

} // namespace

TfrmMarovane::TfrmMarovane(QWidget* pParent)
    : QMainWindow(pParent), ui(std::make_unique<Ui::TfrmMarovane>())
{
    ui->setupUi(this);
    SetupControls();
    SetupPopupMenus();
    FormCreate();
}

TfrmMarovane::~TfrmMarovane() = default;

void TfrmMarovane::FormCreate()
{
    // 6. The adjustment panels around the preview start empty.
    ui->pnAjusteSuperior->setFixedHeight(0);
    ui->pnAjusteInferior->setFixedHeight(0);
    ui->pnAjusteDireita->setFixedWidth(0);
    ui->pnAjusteEsquerda->setFixedWidth(0);

    // 13. The tool options: tabs hidden, the first page active.
    ui->PageControl1->tabBar()->hide();
    ui->PageControl1->setCurrentIndex(0);
}

void TfrmMarovane::SetupControls()
{
    // The seven tools form one group: exactly one is down, the selection tool at start.
    m_pToolGroup = new QButtonGroup(this);
    m_pToolGroup->setExclusive(true);
    for (QToolButton* pTool : {ui->btSelecao, ui->btTexto, ui->btTextoEspecial, ui->btImagem,
                               ui->btImgSeq, ui->btRectangle, ui->btScroll}) {
        m_pToolGroup->addButton(pTool);
        pTool->setIcon(ToolIcons::icon(pTool->objectName()));
    }
    ui->btSelecao->setChecked(true);

    // Colours of the form: the black preview area, its four grey adjustment panels, the light
    // blue lower panel and its position bar.
    setBackground(ui->pnCentral, Qt::black);
    setBackground(ui->panelPreview, Qt::black);
    for (QWidget* pPanel :
         {ui->pnAjusteSuperior, ui->pnAjusteInferior, ui->pnAjusteEsquerda, ui->pnAjusteDireita})
        setBackground(pPanel, QColor(54, 54, 56));
    setBackground(ui->Panel1, QColor(222, 232, 254));
    setBackground(ui->labelPos, QColor(128, 179, 234));

    ColorBox::fill(ui->ColorBoxSafeArea, true);
    ColorBox::fill(ui->cxColorComboBoxRectangleInicio, false);
    ColorBox::fill(ui->cxColorComboBoxRectangleFinal, false);
    ColorBox::fill(ui->cxColorComboBoxTextoCorFonte, false);
    ui->cxFontNameTexto->setFontFilters(QFontComboBox::ScalableFonts);

    ui->pnTempoRepeticao->hide();
    ui->ComboBoxTextoEspecial->hide();
}

void TfrmMarovane::SetupPopupMenus()
{
    // The preview's menu.
    m_pPopupMenuObjects = new QMenu(this);
    m_pPopupMenuObjects->setObjectName(QStringLiteral("PopupMenuObjects"));
    m_pPopupMenuObjects->addActions({ui->Copiar1, ui->Colar1, ui->Recortar1, ui->Excluir1});
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addActions({ui->UndoVoltar1, ui->Refazer1});
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addAction(ui->TamanhoOriginal1);
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addAction(ui->EditarTexto1);
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addActions({ui->Trazerparafrente1, ui->Enviarparatrs1});
    auto* pTransparencia = new QMenu(m_pPopupMenuObjects);
    pTransparencia->setObjectName(QStringLiteral("ransparncia1Menu"));
    pTransparencia->addActions({ui->N0pct1, ui->N10pct1, ui->N20pct1, ui->N30pct1, ui->N40pct1,
                                ui->N50pct1, ui->N60pct1, ui->N70pct1, ui->N80pct1, ui->N90pct1});
    ui->ransparncia1->setMenu(pTransparencia);
    m_pPopupMenuObjects->addAction(ui->ransparncia1);

    // The inspector's menu.
    m_pPopupMenuInspector = new QMenu(this);
    m_pPopupMenuInspector->setObjectName(QStringLiteral("PopupMenuInspector"));
    m_pPopupMenuInspector->addActions(
        {ui->AplicarInOuIncioFimatodacomposio1, ui->IncioFimMilisegundos1});
    m_pPopupMenuInspector->addSeparator();
    m_pPopupMenuInspector->addActions({ui->Voltar2, ui->Refazer3});

    // The central panel's menu.
    m_pPopupMenuOpcoes = new QMenu(this);
    m_pPopupMenuOpcoes->setObjectName(QStringLiteral("PopupMenuOpcoes"));
    m_pPopupMenuOpcoes->addAction(ui->SalvarPosiodaJanela1);
    m_pPopupMenuOpcoes->addSeparator();
    m_pPopupMenuOpcoes->addActions({ui->Voltar1, ui->Refazer2});

    // Each menu's shortcuts act while the focus is on the control that owns the menu.
    ui->panelPreview->addActions(m_pPopupMenuObjects->actions());
    ui->pnInspector->addActions(m_pPopupMenuInspector->actions());
    ui->pnCentral->addActions(m_pPopupMenuOpcoes->actions());

    connect(ui->panelPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                m_pPopupMenuObjects->popup(ui->panelPreview->mapToGlobal(pos));
            });
    connect(ui->pnInspector, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_pPopupMenuInspector->popup(ui->pnInspector->mapToGlobal(pos));
    });
    connect(ui->pnCentral, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_pPopupMenuOpcoes->popup(ui->pnCentral->mapToGlobal(pos));
    });
}
