/*
 * A modal prompt form that holds several input panels (text, memo, combo, spin, time, check list
 * and others). Each entry routine hides every panel, fills and shows one, sizes the form to it
 * with PrepareForm and runs it with exec. The buttons end the form through handlers that set
 * bStatus before close(), and the routine then reads bStatus and the panel's control. Key presses
 * from watched controls pass through eventFilter to FormKeyPress or the memo's handler, which map
 * Enter to the shown panel's OK handler and Esc to its cancel. The global bMarcarAteItem switches
 * check-list clicks to ticking every item up to the clicked one.
 */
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

// Read by eInputItemCheckListBoxClick and set back to false by FormCreate in every new form, so it
// takes effect only when set after the form is created.
bool bMarcarAteItem = false;

namespace {

// Enter and Esc as the character codes that keyChar hands out and that the key handlers compare
// against.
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
        // Only the first typed character counts; a key with empty text, such as an arrow key,
        // yields a null QChar, which eventFilter lets pass.
        return pEvent->text().isEmpty() ? QChar() : pEvent->text().at(0);
    }
}

// The text of a masked edit with every unfilled place read as a blank.
QString maskedText(const QLineEdit* pEdit)
{
    const QString sMask = pEdit->inputMask();
    if (sMask.isEmpty())
        return pEdit->text();
    // The blank character follows the last ';' of the mask; e.g. mask "99:99;_" showing "12:_5" is
    // returned as "12: 5". A mask with no ';', or with ';' as its last character, uses a space.
    const qsizetype iSeparator = sMask.lastIndexOf(QLatin1Char(';'));
    const QChar blank = iSeparator >= 0 && iSeparator + 1 < sMask.size() ? sMask.at(iSeparator + 1)
                                                                         : QChar(QLatin1Char(' '));
    QString sText = pEdit->displayText();
    sText.replace(blank, QLatin1Char(' '));
    return sText;
}

bool isShown(const QWidget* pPanel)
{
    // isHidden rather than isVisible, so a panel counts as shown by its own flag even while the
    // form itself is not yet visible.
    return !pPanel->isHidden();
}

// A title bar with only a close button; PrepareForm restores these flags if they were changed.
const Qt::WindowFlags kToolWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

} // namespace

TfrmZoltDialog::TfrmZoltDialog(QWidget* pParent)
    : QDialog(pParent), ui(std::make_unique<Ui::TfrmZoltDialog>())
{
    ui->setupUi(this);
    bindControls();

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

    // Language 1 is the default; the entry routines switch the active language after construction.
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

int TfrmZoltDialog::formWidth() const
{
    // The outer size is the client size plus the fixed frame allowance; setFormWidth and
    // setFormHeight take that allowance off again.
    return width() + kFrameWidth;
}

int TfrmZoltDialog::formHeight() const
{
    return height() + kFrameHeight;
}

void TfrmZoltDialog::setFormWidth(int iWidth)
{
    // Clamped at 0 so that a width below the frame allowance gives an empty client area instead of
    // a negative size; the fixed size also stops the user from resizing.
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
        // Only direct children whose class is exactly QFrame are hidden: QLabel and other widgets
        // also derive from QFrame and must stay as they are.
        if (pPanel && pPanel->metaObject() == &QFrame::staticMetaObject)
            pPanel->setVisible(false);
    }
}

void TfrmZoltDialog::PrepareForm(QFrame* oPanel)
{
    const QSize panelSize = oPanel->size();
    // Adds the allowance that setFormWidth takes off, so the client area equals the panel; e.g. a
    // 300x120 panel gives a 300x120 client area.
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
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only the form's own show() runs FormShow, so focus and selection are not reset at those
    // times.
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
        // Tag 1 on the memo panel is set by InputMemoDialog from bSelectAllOnShow.
        if (pInputMemoPanel->property("Tag").toInt() == 1)
            eInputMemoEdit->selectAll();
    }
}

void TfrmZoltDialog::FormKeyPress(QObject*, QChar& Key)
{
    const bool bEnter = Key == QChar(kEnter);
    const bool bEscape = Key == QChar(kEscape);
    // Every other key is left for the focused control.
    if (!bEnter && !bEscape)
        return;
    // The panels whose Enter presses their OK button and whose Esc their Cancel button, in
    // the order they are asked.
    using Handler = void (TfrmZoltDialog::*)(QObject*);
    const struct
    {
        QFrame* pPanel;
        Handler ok;
        QPushButton* pOk;
        QPushButton* pCancel;
    } panels[] = {
        {pInputPanel, &TfrmZoltDialog::SpeedButton8Click, SpeedButton8, SpeedButton2},
        {PInputComboBox, &TfrmZoltDialog::SpeedButton8Click, SpeedButton3, SpeedButton1},
        {pInputTimePanel, &TfrmZoltDialog::SpeedButton10Click, SpeedButton10, SpeedButton9},
        {pInputSpinPanel, &TfrmZoltDialog::SpeedButton8Click, SpeedButton5, SpeedButton4},
        {pInputBetweenTimePanel, &TfrmZoltDialog::SpeedButton8Click, SpeedButton16, SpeedButton15},
    };
    // There is no break: every shown panel in the list runs its handler, and the time-description
    // panel is checked after the loop.
    for (const auto& panel : panels) {
        if (!isShown(panel.pPanel))
            continue;
        if (bEnter)
            (this->*panel.ok)(panel.pOk);
        else
            SpeedButton2Click(panel.pCancel);
    }
    if (isShown(pInputTimeDesc)) {
        if (bEnter) {
            // Enter in the second field confirms, and Enter in the first moves on to the second
            // when that field can take the focus; the confirm check comes first so the focus move
            // cannot also confirm within the same press.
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
    // Active only with Tag 1, set by InputMemoDialog from bEnterConfirms; otherwise Enter inserts
    // a line break as usual.
    if (eInputMemoEdit->property("Tag").toInt() != 1)
        return;
    if (Key == QChar(kEnter)) {
        SpeedButton8Click(SpeedButton12);
        // Clearing the key makes eventFilter swallow the press, so no line break reaches the memo
        // after confirming; Esc is not cleared.
        Key = QChar();
    } else if (Key == QChar(kEscape)) {
        SpeedButton2Click(SpeedButton11);
    }
}

bool TfrmZoltDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // One-shot: the caret move asked for by FormShow runs on the next event-loop pass, after the
    // edit has finished its own focus-in handling.
    if (pWatched == eInputTimeEdit && pEvent->type() == QEvent::FocusIn && m_bTimeCaretPending) {
        m_bTimeCaretPending = false;
        QTimer::singleShot(0, eInputTimeEdit, [this] { eInputTimeEdit->setCursorPosition(3); });
    }
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        QChar key = keyChar(pKey);
        // Keys that type nothing pass straight through.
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
        // Accepted in both cases, which keeps QDialog's default Enter and Esc handling from
        // accepting or rejecting the form.
        pEvent->accept();
        return;
    }
    // Other keys skip QDialog::keyPressEvent and go to QWidget's default handling.
    QWidget::keyPressEvent(pEvent);
}

void TfrmZoltDialog::okAndClose()
{
    // bStatus is the value the entry routines return after exec().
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
    // Blanks become zeros; e.g. "12: 5" is written back as "12:05".
    sTime.replace(QLatin1Char(' '), QLatin1Char('0'));
    eInputTimeEdit->setText(sTime);
    okAndClose();
}

void TfrmZoltDialog::JvXPButton3Click(QObject*)
{
    bStatus = true;
    // Confirms like OK and also sets m_bNovo.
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
    // The day count starts at 0 on 30 Dec 1899, so 31 Dec 1899 gives 1.0; the date edit takes the
    // date in that numeric form.
    eInputDateEdit->setCalendarDate(
        double(QDate::currentDate().toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
}

namespace {

template <typename Change> void forEachEnabledItem(QListWidget* pList, Change change)
{
    for (int i = 0; i < pList->count(); ++i) {
        QListWidgetItem* pItem = pList->item(i);
        // Disabled items keep their check state through select-all, clear-all and invert.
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
        // A double-click inverts every enabled item, not only the clicked one; a partially checked
        // item becomes checked.
        pItem->setCheckState(pItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void TfrmZoltDialog::Sele1Click(QObject* Sender)
{
    bool bOk = false;
    QString sKey = QInputDialog::getText(this, m_pLang->GetText(QStringLiteral("IDS_32")),
                                         m_pLang->GetText(QStringLiteral("IDS_33")),
                                         QLineEdit::Normal, QString(), &bOk);
    // Cancelling the prompt acts as an empty key.
    if (!bOk)
        sKey.clear();
    // One handler serves two menu items, told apart by the sender's object name:
    // CustomizarSeleoIniciais1 matches at the start of the text, the other item matches anywhere
    // in it.
    const bool bInitials =
        Sender && Sender->objectName() == QLatin1String("CustomizarSeleoIniciais1");
    // Both sides are upper-cased with the default locale so the match ignores case.
    const QLocale locale;
    const QString sUpperKey = locale.toUpper(sKey);
    for (int i = 0; i < eInputItemCheckListBox->count(); ++i) {
        QListWidgetItem* pItem = eInputItemCheckListBox->item(i);
        const QString sUpperItem = locale.toUpper(pItem->text());
        bool bTick;
        // An empty key is a prefix of every text, so the initials mode with an empty key ticks
        // every item.
        if (bInitials)
            bTick = sUpperItem.left(sUpperKey.size()) == sUpperKey;
        else // an empty key occurs nowhere
            bTick = !sUpperKey.isEmpty() && sUpperItem.contains(sUpperKey);
        // Every item, enabled or not, is set, replacing any earlier ticks.
        pItem->setCheckState(bTick ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmZoltDialog::eInputItemCheckListBoxClick(QObject*)
{
    if (!bMarcarAteItem)
        return;
    const int iCurrent = eInputItemCheckListBox->currentRow();
    // E.g. with row 2 current among five items, rows 0 to 2 are ticked and rows 3 and 4 cleared;
    // with no current row (-1), all are cleared.
    for (int i = 0; i < eInputItemCheckListBox->count(); ++i)
        eInputItemCheckListBox->item(i)->setCheckState(i <= iCurrent ? Qt::Checked : Qt::Unchecked);
}

// Entry routines.

bool InputTextDialog(const QString& sCaption, const QString& sPrompt, QString& sText,
                     bool bPassword, int iLanguage)
{
    // Parented to the active window, yet owned by the unique_ptr, which deletes the form once the
    // result has been read.
    std::unique_ptr<TfrmZoltDialog> form(new TfrmZoltDialog(QApplication::activeWindow()));
    // Every panel is hidden first, so the one shown below alone decides the form's size, focus and
    // key handling.
    form->HideAllDialogs();
    form->siLangDialog()->setActiveLanguage(iLanguage);

    form->pInputPanel->setFrameShape(QFrame::NoFrame); // no bevels
    form->setWindowTitle(sCaption);
    form->lInputNome->setText(sPrompt);
    form->lInputNome->adjustSize();
    form->eInputEdit->setText(sText);
    if (bPassword) {
        // Password characters show as '*' (Unicode 42).
        form->eInputEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        form->eInputEdit->setEchoMode(QLineEdit::Password);
    } else {
        form->eInputEdit->setEchoMode(QLineEdit::Normal);
    }

    // Whatever part of the prompt label's width goes beyond 54 pixels widens the panel and the
    // edit alike; a shorter label gives a negative d and narrows them. E.g. a 154-pixel label adds
    // 100.
    const int d = form->lInputNome->width() - 54;
    FormAlign::setSize(form->pInputPanel, form->pInputPanel->width() + d, -1);
    FormAlign::setSize(form->eInputEdit, form->eInputEdit->width() + d, -1);

    form->pInputPanel->setVisible(true);
    // Sizes the form's client area to the panel as widened above.
    form->PrepareForm(form->pInputPanel);
    form->exec();

    // The edit's text is returned even after Cancel; only the return value tells the two cases
    // apart.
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
    // E.g. "a\r\nb\rc\r\n" becomes "a\nb\nc".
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
    // The memo form then has a set size, 800 wide and iHeight (or 500) high, whatever the panel's
    // size.
    form->setFormWidth(800);
    form->setFormHeight(iHeight > 0 ? iHeight : 500);

    QFont font = form->eInputMemoEdit->font();
    if (iFontSize > 0)
        font.setPointSize(iFontSize);
    font.setFamily(QStringLiteral("tahoma"));
    form->eInputMemoEdit->setFont(font);

    // The memo's Tag turns on eInputMemoEditKeyPress's Enter and Esc handling; the panel's Tag
    // turns on the select-all in FormShow.
    form->eInputMemoEdit->setProperty("Tag", bEnterConfirms ? 1 : 0);
    form->pInputMemoPanel->setProperty("Tag", bSelectAllOnShow ? 1 : 0);
    form->exec();

    // Line breaks come back as CR LF with no final one, so "a\nb" is returned as "a\r\nb".
    sText = form->eInputMemoEdit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return form->bStatus;
}
