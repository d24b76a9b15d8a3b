// The form's controls: binding the designed controls to the form's members, the design of the
// date panel's calendar and the wiring of their events.

#include "shared/ui/untZoltDialog.h"

#include "shared/ui/QtCalendarXE7.h"

#include "ui_untZoltDialog.h"

#include <QMenu>

// Copies each designed control's pointer from ui into the public member of the same name. It must
// run after ui is set up and before wireEvents, because wireEvents passes these members to
// connect() and reads them into its lists straight away. PopupMenu1 is not assigned here.
void TfrmZoltDialog::bindControls()
{
    pInputPanel = ui->pInputPanel;
    SpeedButton2 = ui->SpeedButton2;
    SpeedButton8 = ui->SpeedButton8;
    GroupBox1 = ui->GroupBox1;
    lInputNome = ui->lInputNome;
    eInputEdit = ui->eInputEdit;
    PInputComboBox = ui->PInputComboBox;
    SpeedButton1 = ui->SpeedButton1;
    SpeedButton3 = ui->SpeedButton3;
    GroupBox2 = ui->GroupBox2;
    lInputComboNome = ui->lInputComboNome;
    eInputComboEdit = ui->eInputComboEdit;
    pInputSpinPanel = ui->pInputSpinPanel;
    SpeedButton4 = ui->SpeedButton4;
    SpeedButton5 = ui->SpeedButton5;
    GroupBox3 = ui->GroupBox3;
    lInputSpinNome = ui->lInputSpinNome;
    eInputSpinEdit = ui->eInputSpinEdit;
    pInputDatePanel = ui->pInputDatePanel;
    SpeedButton6 = ui->SpeedButton6;
    SpeedButton7 = ui->SpeedButton7;
    SpeedButton25 = ui->SpeedButton25;
    lInputDateNome = ui->lInputDateNome;
    eInputDateEdit = ui->eInputDateEdit;
    pInputTimePanel = ui->pInputTimePanel;
    SpeedButton9 = ui->SpeedButton9;
    SpeedButton10 = ui->SpeedButton10;
    GroupBox5 = ui->GroupBox5;
    lInputTimeNome = ui->lInputTimeNome;
    eInputTimeEdit = ui->eInputTimeEdit;
    lbHoraMinSec = ui->lbHoraMinSec;
    pInputMemoPanel = ui->pInputMemoPanel;
    SpeedButton11 = ui->SpeedButton11;
    SpeedButton12 = ui->SpeedButton12;
    GroupBox4 = ui->GroupBox4;
    lInputMemoNome = ui->lInputMemoNome;
    eInputMemoEditPanel = ui->eInputMemoEditPanel;
    eInputMemoEdit = ui->eInputMemoEdit;
    pnInputColorPanel = ui->pnInputColorPanel;
    SpeedButton13 = ui->SpeedButton13;
    SpeedButton14 = ui->SpeedButton14;
    GroupBox6 = ui->GroupBox6;
    lbInputColorNome = ui->lbInputColorNome;
    cbCor = ui->cbCor;
    pInputBetweenTimePanel = ui->pInputBetweenTimePanel;
    SpeedButton15 = ui->SpeedButton15;
    SpeedButton16 = ui->SpeedButton16;
    GroupBox7 = ui->GroupBox7;
    lbInputTimeBetInicio = ui->lbInputTimeBetInicio;
    eInputTimeEditBetInicio = ui->eInputTimeEditBetInicio;
    lbInputTimeBetFim = ui->lbInputTimeBetFim;
    eInputTimeEditBetFim = ui->eInputTimeEditBetFim;
    pInputBetweenDatePanel = ui->pInputBetweenDatePanel;
    SpeedButton17 = ui->SpeedButton17;
    SpeedButton18 = ui->SpeedButton18;
    GroupBox8 = ui->GroupBox8;
    lbInputDateBetInicio = ui->lbInputDateBetInicio;
    eInputDateEditBetInicio = ui->eInputDateEditBetInicio;
    lbInputDateBetFim = ui->lbInputDateBetFim;
    eInputDateEditBetFim = ui->eInputDateEditBetFim;
    pnInputSlider = ui->pnInputSlider;
    SpeedButton19 = ui->SpeedButton19;
    SpeedButton20 = ui->SpeedButton20;
    PanelSlider = ui->PanelSlider;
    PanelSliderPrincipal = ui->PanelSliderPrincipal;
    pnInputItemList = ui->pnInputItemList;
    SpeedButton21 = ui->SpeedButton21;
    SpeedButton22 = ui->SpeedButton22;
    lbInputItemListNome = ui->lbInputItemListNome;
    pnItemListMoldura = ui->pnItemListMoldura;
    eInputItemCheckListBox = ui->eInputItemCheckListBox;
    SpeedButton26 = ui->SpeedButton26;
    SpeedButton27 = ui->SpeedButton27;
    SpeedButton28 = ui->SpeedButton28;
    pnRadioItemList = ui->pnRadioItemList;
    SpeedButton23 = ui->SpeedButton23;
    SpeedButton24 = ui->SpeedButton24;
    eInputRadioGroup = ui->eInputRadioGroup;
    pInputMesAno = ui->pInputMesAno;
    SpeedButton29 = ui->SpeedButton29;
    SpeedButton30 = ui->SpeedButton30;
    GroupBox9 = ui->GroupBox9;
    Label2 = ui->Label2;
    eInputSpinMes = ui->eInputSpinMes;
    Label3 = ui->Label3;
    eInputSpinAno = ui->eInputSpinAno;
    pInputQuestionPanel = ui->pInputQuestionPanel;
    pButtonQuestion01 = ui->pButtonQuestion01;
    pButtonQuestion02 = ui->pButtonQuestion02;
    Image1 = ui->Image1;
    Image2 = ui->Image2;
    lInputQuestionNome = ui->lInputQuestionNome;
    PInputComboBoxNovo = ui->PInputComboBoxNovo;
    JvXPButton1 = ui->JvXPButton1;
    JvXPButton2 = ui->JvXPButton2;
    JvXPButton3 = ui->JvXPButton3;
    GroupBox10 = ui->GroupBox10;
    Label4 = ui->Label4;
    ComboBox1 = ui->ComboBox1;
    pInputPanelCurrency = ui->pInputPanelCurrency;
    JvXPButton5 = ui->JvXPButton5;
    JvXPButton4 = ui->JvXPButton4;
    GroupBox13 = ui->GroupBox13;
    lInputNomeCurrency = ui->lInputNomeCurrency;
    eInputEditCurrency = ui->eInputEditCurrency;
    pInputTimeDesc = ui->pInputTimeDesc;
    JvXPButton6 = ui->JvXPButton6;
    JvXPButton7 = ui->JvXPButton7;
    GroupBox11 = ui->GroupBox11;
    lInputTimeDescNome1 = ui->lInputTimeDescNome1;
    eInputTimeDescEdit1 = ui->eInputTimeDescEdit1;
    lInputTimeDescNome2 = ui->lInputTimeDescNome2;
    eInputTimeDescEdit2 = ui->eInputTimeDescEdit2;
    SelecionarTodos1 = ui->SelecionarTodos1;
    DesmarcarTodos1 = ui->DesmarcarTodos1;
    InverterSeleo1 = ui->InverterSeleo1;
    N1 = ui->N1;
    Sele1 = ui->Sele1;
    CustomizarSeleoIniciais1 = ui->CustomizarSeleoIniciais1;
}

// The settings of the date panel's calendar; colours not named here keep the calendar's own.
void TfrmZoltDialog::setDateCalendarDesign()
{
    TQtCalendar* pCalendar = eInputDateEdit;
    // The caption the calendar shows in its whole-year view.
    pCalendar->setCaption4Year(QString::fromUtf8("Calendário Anual"));
    QFont specialDayFont(QStringLiteral("MS Sans Serif"));
    specialDayFont.setPixelSize(11);
    pCalendar->setSpecialDayFont(specialDayFont);
    pCalendar->setSpecialDayFontColor(Qt::black);
    pCalendar->setStartOfWeek(Sunday);
    pCalendar->setViewStyle(cvMonthView);
    // Colors() hands out the calendar's own colour set, so each setter below changes the calendar
    // directly.
    TQtCalendarColors* pColors = pCalendar->Colors();
    pColors->setBackColor(14732734);
    pColors->setTextColor(0x808080);
    pColors->setTitleBackColor(12887682);
    pColors->setTitleTextColor(0x000000);
    pColors->setMonthBackColor(0x000000);
    pColors->setTrailingTextColor(0x808080);
    pColors->setTodaysBorderColor(0xFF0000);
    pColors->setTodaysTextColor(8421440);
    pColors->setSelectedBorderColor(0xC0C0C0);
    pCalendar->setOptions({coAllowViewChange, coPerformTrailingDay, coShowTrailingDays,
                           coShowHorzLines, coShowHeading, coAcceptHoliday, coShowFocusRect,
                           coShowFrame, coShowCellFrames, coShowWeekNumbers, coShowNavButtons,
                           coShowTitle});
}

// Connects every button, menu action and list signal to its handler. The control that raised the
// event is passed as Sender, so one handler can serve many controls.
void TfrmZoltDialog::wireEvents()
{
    // The sixteen Cancel buttons, one or more per panel, all reach SpeedButton2Click. pCancel is
    // captured by value, so each connection keeps its own button; a reference to the loop variable
    // would dangle once the loop ends.
    for (QPushButton* pCancel :
         {SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton6, SpeedButton9, SpeedButton11,
          SpeedButton13, SpeedButton15, SpeedButton17, SpeedButton19, SpeedButton21, SpeedButton23,
          SpeedButton29, JvXPButton1, JvXPButton5, JvXPButton6})
        connect(pCancel, &QPushButton::clicked, this,
                [this, pCancel] { SpeedButton2Click(pCancel); });
    // The fifteen OK buttons share SpeedButton8Click. The time panel's OK, SpeedButton10, is not
    // in this list and goes to its own handler.
    for (QPushButton* pOk :
         {SpeedButton3, SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton12, SpeedButton14,
          SpeedButton16, SpeedButton18, SpeedButton20, SpeedButton22, SpeedButton24, SpeedButton30,
          JvXPButton2, JvXPButton4, JvXPButton7})
        connect(pOk, &QPushButton::clicked, this, [this, pOk] { SpeedButton8Click(pOk); });
    connect(SpeedButton10, &QPushButton::clicked, this,
            [this] { SpeedButton10Click(SpeedButton10); });
    connect(JvXPButton3, &QPushButton::clicked, this, [this] { JvXPButton3Click(JvXPButton3); });
    connect(pButtonQuestion01, &QPushButton::clicked, this,
            [this] { pButtonQuestion01Click(pButtonQuestion01); });
    connect(pButtonQuestion02, &QPushButton::clicked, this,
            [this] { pButtonQuestion02Click(pButtonQuestion02); });
    connect(SpeedButton25, &QPushButton::clicked, this,
            [this] { SpeedButton25Click(SpeedButton25); });

    // The item-list panel's three buttons reuse the popup menu's handlers: 26 ticks all, 27
    // unticks all, and 28 runs the same handler as a double-click and as the menu's "invert"
    // action.
    connect(SpeedButton26, &QPushButton::clicked, this,
            [this] { SelecionarTodos1Click(SpeedButton26); });
    connect(SpeedButton27, &QPushButton::clicked, this,
            [this] { DesmarcarTodos1Click(SpeedButton27); });
    connect(SpeedButton28, &QPushButton::clicked, this,
            [this] { eInputItemCheckListBoxDblClick(SpeedButton28); });
    connect(SelecionarTodos1, &QAction::triggered, this,
            [this] { SelecionarTodos1Click(SelecionarTodos1); });
    connect(DesmarcarTodos1, &QAction::triggered, this,
            [this] { DesmarcarTodos1Click(DesmarcarTodos1); });
    // "Invert selection" from the menu and a double-click on the list share one handler; Sender
    // tells the handler which of them raised the call.
    connect(InverterSeleo1, &QAction::triggered, this,
            [this] { eInputItemCheckListBoxDblClick(InverterSeleo1); });
    connect(Sele1, &QAction::triggered, this, [this] { Sele1Click(Sele1); });
    // Both menu actions reach Sele1Click, each passing itself as Sender.
    connect(CustomizarSeleoIniciais1, &QAction::triggered, this,
            [this] { Sele1Click(CustomizarSeleoIniciais1); });
    // QListWidget::clicked is emitted only for a click on an item. The handler applies the range
    // tick that bMarcarAteItem switches on.
    connect(eInputItemCheckListBox, &QListWidget::clicked, this,
            [this] { eInputItemCheckListBoxClick(eInputItemCheckListBox); });
    connect(eInputItemCheckListBox, &QListWidget::itemDoubleClicked, this,
            [this] { eInputItemCheckListBoxDblClick(eInputItemCheckListBox); });
    // Qt emits customContextMenuRequested only when the panel's context-menu policy is
    // Qt::CustomContextMenu. The position is in panel coordinates, so it is mapped to the screen
    // before popup(). PopupMenu1 is read when the signal fires, not when it is connected.
    connect(pnInputItemList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(pnInputItemList->mapToGlobal(pos)); });

    // The eleven single-line and spin controls whose key presses eventFilter passes to
    // FormKeyPress, for example so that Enter and Esc reach the form from inside an edit.
    m_keyPressSources = {eInputEdit,          eInputComboEdit,         eInputSpinEdit,
                         eInputTimeEdit,      eInputTimeEditBetInicio, eInputTimeEditBetFim,
                         eInputSpinMes,       eInputSpinAno,           ComboBox1,
                         eInputTimeDescEdit1, eInputTimeDescEdit2};
    for (QObject* pSource : m_keyPressSources)
        pSource->installEventFilter(this);
    // The memo is watched as well but is kept out of m_keyPressSources, the list of FormKeyPress
    // sources.
    eInputMemoEdit->installEventFilter(this);
}
