#include "shared/ui/untZoltDialog.h"

#include "shared/ui/ColorComboBox.h"
#include "shared/ui/DateEdit.h"
#include "shared/ui/DialogTranslations.h"
#include "shared/ui/FormAlign.h"
#include "shared/ui/QtCalendarXE7.h"

#include "ui_untZoltDialog.h"

#include <QApplication>
#include <QDate>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

bool bMarcarAteItem = false;

namespace {

constexpr char16_t kEnter = 13;
constexpr char16_t kEscape = 27;

// The character a key press types, with Enter and Esc as 13 and 27; a null character for keys
// that type nothing.
QChar keyChar(const QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(kEnter);
    case Qt::Key_Escape:
        return QChar(kEscape);
    default:
        return pEvent->text().isEmpty() ? QChar() : pEvent->text().at(0);
    }
}

// The text of a masked edit with every unfilled place read as a blank.
QString maskedText(const QLineEdit* pEdit)
{
    const QString sMask = pEdit->inputMask();
    if (sMask.isEmpty())
        return pEdit->text();
    const qsizetype iSeparator = sMask.lastIndexOf(QLatin1Char(';'));
    const QChar blank = iSeparator >= 0 && iSeparator + 1 < sMask.size() ? sMask.at(iSeparator + 1)
                                                                         : QChar(QLatin1Char(' '));
    QString sText = pEdit->displayText();
    sText.replace(blank, QLatin1Char(' '));
    return sText;
}

bool isShown(const QWidget* pPanel)
{
    return !pPanel->isHidden();
}

const Qt::WindowFlags kToolWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

} // namespace

TfrmZoltDialog::TfrmZoltDialog(QWidget* pParent)
    : QDialog(pParent), ui(std::make_unique<Ui::TfrmZoltDialog>())
{
    ui->setupUi(this);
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

    setWindowFlags(kToolWindowFlags);

    // Pictures of the question panel and the check-list buttons.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    SpeedButton26->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    SpeedButton27->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    SpeedButton28->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    N1->setSeparator(true);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions(
        {SelecionarTodos1, DesmarcarTodos1, InverterSeleo1, N1, Sele1, CustomizarSeleoIniciais1});

    m_pLang = std::make_unique<DialogTranslations>(this);
    m_pLang->setActiveLanguage(1);

    // Prompt labels size themselves to their text; the pictures, the question text and the
    // list's heading keep their design boxes.
    for (QLabel* pLabel : findChildren<QLabel*>()) {
        if (pLabel != Image1 && pLabel != Image2 && pLabel != lInputQuestionNome &&
            pLabel != lbInputItemListNome)
            pLabel->adjustSize();
    }

    setDateCalendarDesign();
    wireEvents();
    FormAlign::install(this);
    FormCreate(this);
}

TfrmZoltDialog::~TfrmZoltDialog() = default;

// The settings of the date panel's calendar; colours not named here keep the calendar's own.
void TfrmZoltDialog::setDateCalendarDesign()
{
    TQtCalendar* pCalendar = eInputDateEdit;
    pCalendar->setCaption4Year(QString::fromUtf8("Calendário Anual"));
    QFont specialDayFont(QStringLiteral("MS Sans Serif"));
    specialDayFont.setPixelSize(11);
    pCalendar->setSpecialDayFont(specialDayFont);
    pCalendar->setSpecialDayFontColor(Qt::black);
    pCalendar->setStartOfWeek(Sunday);
    pCalendar->setViewStyle(cvMonthView);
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

void TfrmZoltDialog::wireEvents()
{
    for (QPushButton* pCancel :
         {SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton6, SpeedButton9, SpeedButton11,
          SpeedButton13, SpeedButton15, SpeedButton17, SpeedButton19, SpeedButton21, SpeedButton23,
          SpeedButton29, JvXPButton1, JvXPButton5, JvXPButton6})
        connect(pCancel, &QPushButton::clicked, this,
                [this, pCancel] { SpeedButton2Click(pCancel); });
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
    connect(InverterSeleo1, &QAction::triggered, this,
            [this] { eInputItemCheckListBoxDblClick(InverterSeleo1); });
    connect(Sele1, &QAction::triggered, this, [this] { Sele1Click(Sele1); });
    connect(CustomizarSeleoIniciais1, &QAction::triggered, this,
            [this] { Sele1Click(CustomizarSeleoIniciais1); });
    connect(eInputItemCheckListBox, &QListWidget::clicked, this,
            [this] { eInputItemCheckListBoxClick(eInputItemCheckListBox); });
    connect(eInputItemCheckListBox, &QListWidget::itemDoubleClicked, this,
            [this] { eInputItemCheckListBoxDblClick(eInputItemCheckListBox); });
    connect(pnInputItemList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(pnInputItemList->mapToGlobal(pos)); });

    m_keyPressSources = {eInputEdit,          eInputComboEdit,         eInputSpinEdit,
                         eInputTimeEdit,      eInputTimeEditBetInicio, eInputTimeEditBetFim,
                         eInputSpinMes,       eInputSpinAno,           ComboBox1,
                         eInputTimeDescEdit1, eInputTimeDescEdit2};
    for (QObject* pSource : m_keyPressSources)
        pSource->installEventFilter(this);
    eInputMemoEdit->installEventFilter(this);
}

int TfrmZoltDialog::formWidth() const
{
    return width() + kFrameWidth;
}

int TfrmZoltDialog::formHeight() const
{
    return height() + kFrameHeight;
}

void TfrmZoltDialog::setFormWidth(int iWidth)
{
    setFixedWidth(qMax(0, iWidth - kFrameWidth));
    FormAlign::realign(this);
}

void TfrmZoltDialog::setFormHeight(int iHeight)
{
    setFixedHeight(qMax(0, iHeight - kFrameHeight));
    FormAlign::realign(this);
}

void TfrmZoltDialog::HideAllDialogs()
{
    for (QObject* pChild : children()) {
        auto* pPanel = qobject_cast<QFrame*>(pChild);
        if (pPanel && pPanel->metaObject() == &QFrame::staticMetaObject)
            pPanel->setVisible(false);
    }
}

void TfrmZoltDialog::PrepareForm(QFrame* oPanel)
{
    const QSize panelSize = oPanel->size();
    setFormWidth(panelSize.width() + kFrameWidth);
    setFormHeight(panelSize.height() + kFrameHeight);
    oPanel->setProperty("align", QStringLiteral("client"));
    FormAlign::realign(this);
    if (windowFlags() != kToolWindowFlags)
        setWindowFlags(kToolWindowFlags);
}

void TfrmZoltDialog::FormCreate(QObject*)
{
    DateEdit::setButtonTexts(m_pLang->GetText(QStringLiteral("IDS_25")),
                             m_pLang->GetText(QStringLiteral("IDS_26")));
    bMarcarAteItem = false;
    m_bUsuarioDigitou = false;
}

void TfrmZoltDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (!pEvent->spontaneous())
        FormShow(this);
}

void TfrmZoltDialog::FormShow(QObject*)
{
    if (isShown(pInputPanel)) {
        eInputEdit->setFocus();
        eInputEdit->selectAll();
    }
    if (isShown(PInputComboBox))
        eInputComboEdit->setFocus();
    if (isShown(pInputSpinPanel))
        eInputSpinEdit->setFocus();
    if (isShown(pInputTimePanel)) {
        eInputTimeEdit->setFocus();
        if (m_bUsuarioDigitou) {
            eInputTimeEdit->setCursorPosition(3);
            // The masked edit puts its caret back at the start when the window's activation
            // brings it the focus; the caret goes to 3 again once that focus has arrived.
            m_bTimeCaretPending = true;
        }
    }
    if (isShown(pInputMemoPanel)) {
        eInputMemoEdit->setFocus();
        if (pInputMemoPanel->property("Tag").toInt() == 1)
            eInputMemoEdit->selectAll();
    }
}

void TfrmZoltDialog::FormKeyPress(QObject*, QChar& Key)
{
    const bool bEnter = Key == QChar(kEnter);
    const bool bEscape = Key == QChar(kEscape);
    if (!bEnter && !bEscape)
        return;
    if (isShown(pInputPanel)) {
        if (bEnter)
            SpeedButton8Click(SpeedButton8);
        else
            SpeedButton2Click(SpeedButton2);
    }
    if (isShown(PInputComboBox)) {
        if (bEnter)
            SpeedButton8Click(SpeedButton3);
        else
            SpeedButton2Click(SpeedButton1);
    }
    if (isShown(pInputTimePanel)) {
        if (bEnter)
            SpeedButton10Click(SpeedButton10);
        else
            SpeedButton2Click(SpeedButton9);
    }
    if (isShown(pInputSpinPanel)) {
        if (bEnter)
            SpeedButton8Click(SpeedButton5);
        else
            SpeedButton2Click(SpeedButton4);
    }
    if (isShown(pInputBetweenTimePanel)) {
        if (bEnter)
            SpeedButton8Click(SpeedButton16);
        else
            SpeedButton2Click(SpeedButton15);
    }
    if (isShown(pInputTimeDesc)) {
        if (bEnter) {
            if (eInputTimeDescEdit2->hasFocus())
                SpeedButton8Click(JvXPButton7);
            if (eInputTimeDescEdit1->hasFocus() && eInputTimeDescEdit2->isVisible() &&
                eInputTimeDescEdit2->isEnabled())
                eInputTimeDescEdit2->setFocus();
        } else {
            SpeedButton2Click(JvXPButton6);
        }
    }
}

void TfrmZoltDialog::eInputMemoEditKeyPress(QObject*, QChar& Key)
{
    if (eInputMemoEdit->property("Tag").toInt() != 1)
        return;
    if (Key == QChar(kEnter)) {
        SpeedButton8Click(SpeedButton12);
        Key = QChar();
    } else if (Key == QChar(kEscape)) {
        SpeedButton2Click(SpeedButton11);
    }
}

bool TfrmZoltDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == eInputTimeEdit && pEvent->type() == QEvent::FocusIn && m_bTimeCaretPending) {
        m_bTimeCaretPending = false;
        QTimer::singleShot(0, eInputTimeEdit, [this] { eInputTimeEdit->setCursorPosition(3); });
    }
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        QChar key = keyChar(pKey);
        if (!key.isNull()) {
            if (pWatched == eInputMemoEdit)
                eInputMemoEditKeyPress(pWatched, key);
            else if (m_keyPressSources.contains(pWatched))
                FormKeyPress(pWatched, key);
            if (key.isNull())
                return true; // discarded
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void TfrmZoltDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Keys reach the form itself only when no control has the focus, or when the control that
    // has it leaves them alone. Enter and Esc never close the form by themselves here: only the
    // handlers of the panel decide.
    QChar key = keyChar(pEvent);
    if (key == QChar(kEnter) || key == QChar(kEscape)) {
        QWidget* pFocus = focusWidget();
        if (!pFocus || pFocus == this)
            FormKeyPress(this, key);
        pEvent->accept();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

void TfrmZoltDialog::okAndClose()
{
    bStatus = true;
    close();
}

void TfrmZoltDialog::SpeedButton8Click(QObject*)
{
    okAndClose();
}

void TfrmZoltDialog::SpeedButton10Click(QObject*)
{
    QString sTime = maskedText(eInputTimeEdit);
    sTime.replace(QLatin1Char(' '), QLatin1Char('0'));
    eInputTimeEdit->setText(sTime);
    okAndClose();
}

void TfrmZoltDialog::JvXPButton3Click(QObject*)
{
    bStatus = true;
    m_bNovo = true;
    close();
}

void TfrmZoltDialog::SpeedButton2Click(QObject*)
{
    bStatus = false;
    close();
}

void TfrmZoltDialog::pButtonQuestion01Click(QObject*)
{
    okAndClose();
}

void TfrmZoltDialog::pButtonQuestion02Click(QObject*)
{
    bStatus = false;
    close();
}

void TfrmZoltDialog::SpeedButton25Click(QObject*)
{
    eInputDateEdit->setCalendarDate(
        double(QDate::currentDate().toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
}

namespace {

template <typename Change> void forEachEnabledItem(QListWidget* pList, Change change)
{
    for (int i = 0; i < pList->count(); ++i) {
        QListWidgetItem* pItem = pList->item(i);
        if (pItem->flags().testFlag(Qt::ItemIsEnabled))
            change(pItem);
    }
}

} // namespace

void TfrmZoltDialog::SelecionarTodos1Click(QObject*)
{
    forEachEnabledItem(eInputItemCheckListBox,
                       [](QListWidgetItem* pItem) { pItem->setCheckState(Qt::Checked); });
}

void TfrmZoltDialog::DesmarcarTodos1Click(QObject*)
{
    forEachEnabledItem(eInputItemCheckListBox,
                       [](QListWidgetItem* pItem) { pItem->setCheckState(Qt::Unchecked); });
}

void TfrmZoltDialog::eInputItemCheckListBoxDblClick(QObject*)
{
    forEachEnabledItem(eInputItemCheckListBox, [](QListWidgetItem* pItem) {
        pItem->setCheckState(pItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void TfrmZoltDialog::Sele1Click(QObject* Sender)
{
    bool bOk = false;
    QString sKey = QInputDialog::getText(this, m_pLang->GetText(QStringLiteral("IDS_32")),
                                         m_pLang->GetText(QStringLiteral("IDS_33")),
                                         QLineEdit::Normal, QString(), &bOk);
    if (!bOk)
        sKey.clear();
    const bool bInitials =
        Sender && Sender->objectName() == QLatin1String("CustomizarSeleoIniciais1");
    const QLocale locale;
    const QString sUpperKey = locale.toUpper(sKey);
    for (int i = 0; i < eInputItemCheckListBox->count(); ++i) {
        QListWidgetItem* pItem = eInputItemCheckListBox->item(i);
        const QString sUpperItem = locale.toUpper(pItem->text());
        bool bTick;
        if (bInitials)
            bTick = sUpperItem.left(sUpperKey.size()) == sUpperKey;
        else // an empty key occurs nowhere
            bTick = !sUpperKey.isEmpty() && sUpperItem.contains(sUpperKey);
        pItem->setCheckState(bTick ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmZoltDialog::eInputItemCheckListBoxClick(QObject*)
{
    if (!bMarcarAteItem)
        return;
    const int iCurrent = eInputItemCheckListBox->currentRow();
    for (int i = 0; i < eInputItemCheckListBox->count(); ++i)
        eInputItemCheckListBox->item(i)->setCheckState(i <= iCurrent ? Qt::Checked : Qt::Unchecked);
}

// Entry routines.

bool InputTextDialog(const QString& sCaption, const QString& sPrompt, QString& sText,
                     bool bPassword, int iLanguage)
{
    std::unique_ptr<TfrmZoltDialog> form(new TfrmZoltDialog(QApplication::activeWindow()));
    form->HideAllDialogs();
    form->siLangDialog()->setActiveLanguage(iLanguage);

    form->pInputPanel->setFrameShape(QFrame::NoFrame); // no bevels
    form->setWindowTitle(sCaption);
    form->lInputNome->setText(sPrompt);
    form->lInputNome->adjustSize();
    form->eInputEdit->setText(sText);
    if (bPassword) {
        form->eInputEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        form->eInputEdit->setEchoMode(QLineEdit::Password);
    } else {
        form->eInputEdit->setEchoMode(QLineEdit::Normal);
    }

    const int d = form->lInputNome->width() - 54;
    FormAlign::setSize(form->pInputPanel, form->pInputPanel->width() + d, -1);
    FormAlign::setSize(form->eInputEdit, form->eInputEdit->width() + d, -1);

    form->pInputPanel->setVisible(true);
    form->PrepareForm(form->pInputPanel);
    form->exec();

    sText = form->eInputEdit->text();
    return form->bStatus;
}

bool InputTextDialog(const QString& sCaption, const QString& sPrompt, QString& sText, int iLanguage)
{
    return InputTextDialog(sCaption, sPrompt, sText, false, iLanguage);
}

bool InputMemoDialog(const QString& sCaption, const QString& sPrompt, QString& sText, int iLanguage,
                     int iHeight, int iFontSize, bool bEnterConfirms, bool bSelectAllOnShow)
{
    std::unique_ptr<TfrmZoltDialog> form(new TfrmZoltDialog(QApplication::activeWindow()));
    form->HideAllDialogs();
    form->siLangDialog()->setActiveLanguage(iLanguage);

    form->pInputMemoPanel->setFrameShape(QFrame::NoFrame); // no bevels
    form->setWindowTitle(sCaption);
    form->lInputMemoNome->setText(sPrompt);
    form->lInputMemoNome->adjustSize();
    // Lines split at CR LF, CR or LF; a final line break ends the last line, it adds none.
    QString sLines = sText;
    sLines.replace(QRegularExpression(QStringLiteral("\r\n|\r")), QStringLiteral("\n"));
    if (sLines.endsWith(QLatin1Char('\n')))
        sLines.chop(1);
    form->eInputMemoEdit->setPlainText(sLines);
    form->eInputMemoEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    form->eInputMemoEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form->eInputMemoEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const int d = form->lInputMemoNome->width() - 54;
    FormAlign::setSize(form->pInputMemoPanel, form->pInputMemoPanel->width() + d, -1);
    FormAlign::setSize(form->eInputMemoEditPanel, form->eInputMemoEdit->width() + d, -1);

    form->pInputMemoPanel->setVisible(true);
    form->PrepareForm(form->pInputMemoPanel);
    form->setFormWidth(800);
    form->setFormHeight(iHeight > 0 ? iHeight : 500);

    QFont font = form->eInputMemoEdit->font();
    if (iFontSize > 0)
        font.setPointSize(iFontSize);
    font.setFamily(QStringLiteral("tahoma"));
    form->eInputMemoEdit->setFont(font);

    form->eInputMemoEdit->setProperty("Tag", bEnterConfirms ? 1 : 0);
    form->pInputMemoPanel->setProperty("Tag", bSelectAllOnShow ? 1 : 0);
    form->exec();

    sText = form->eInputMemoEdit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return form->bStatus;
}
