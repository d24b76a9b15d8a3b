/*
 * Tests TfrmZoltDialog, the multi-panel input form behind InputTextDialog and InputMemoDialog,
 * together with panels that tests show directly. A routine opens the dialog modally and returns
 * only after it closes, so routine tests arm whenDialogOpens before the call. The armed action
 * inspects and drives the form from inside that modal loop and must close it. Panel tests bypass
 * the routines: showPanel hides every panel, shows one, runs PrepareForm and shows the form. Those
 * tests then read bStatus and visibility to see how a key or button ended the dialog. The
 * remaining tests cover sizing, check-list selection tools, the bMarcarAteItem switch and
 * translations.
 */
#include "common/DataRows.h"
#include "shared/ui/ColorComboBox.h"
#include "shared/ui/DateEdit.h"
#include "shared/ui/DialogTranslations.h"
#include "shared/ui/untZoltDialog.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs pAction on the dialog that the next entry routine opens, once its modal loop runs.
// The action must close the dialog; a watchdog closes it after a few seconds so that a fault
// fails the test instead of hanging it.
void whenDialogOpens(std::function<void(TfrmZoltDialog*)> action)
{
    // QVERIFY inside the lambda returns only from the lambda, so a missing dialog is logged as a
    // failure and the action is skipped.
    QTimer::singleShot(0, [action] {
        auto* pForm = qobject_cast<TfrmZoltDialog*>(QApplication::activeModalWidget());
        QVERIFY2(pForm, "no dialog is open");
        // The QPointer turns null if the form is destroyed, so the watchdog never touches a
        // deleted dialog.
        QPointer<TfrmZoltDialog> guard(pForm);
        action(pForm);
        // Armed after the action, so it only acts if the action left the dialog visible. Closing
        // it ends the modal loop, and the test then fails on its checks instead of hanging.
        QTimer::singleShot(3000, [guard] {
            if (guard && guard->isVisible())
                guard->close();
        });
    });
}

// A form with one panel shown, as an entry routine would prepare it, and active.
std::unique_ptr<TfrmZoltDialog> showPanel(const char* pPanelName)
{
    auto form = std::make_unique<TfrmZoltDialog>();
    form->HideAllDialogs();
    // The panel is looked up by object name, so pPanelName must be the objectName of a QFrame on
    // the form.
    auto* pPanel = form->findChild<QFrame*>(QLatin1String(pPanelName));
    pPanel->setVisible(true);
    form->PrepareForm(pPanel);
    form->show();
    form->activateWindow();
    // A window that fails to activate only produces a warning, so the focus checks in each test
    // decide the outcome.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the dialog did not become active");
    return form;
}

} // namespace

class TestUntZoltDialog : public QObject
{
    Q_OBJECT

private slots:
    // Brazilian Portuguese locale, so locale-dependent texts and formats match the Portuguese
    // expectations below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void textKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Enter confirms") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter confirms") << int(Qt::Key_Enter) << true;
        QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << false;
    }

    void textKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, expected);
        bool bStillOpen = true;
        QString sSelected;
        whenDialogOpens([&](TfrmZoltDialog* pForm) {
            // Read before typing. The proposal opens fully selected, so the typed keys replace it
            // instead of appending to it.
            sSelected = pForm->eInputEdit->selectedText();
            QTest::keyClicks(pForm->eInputEdit, QStringLiteral("Novo texto"));
            QTest::keyClick(pForm->eInputEdit, Qt::Key(key));
            bStillOpen = pForm->isVisible();
        });
        QString sText = QStringLiteral("Texto");
        // The return value tells confirm from cancel. In every row, including Esc, sText comes
        // back holding what the edit held when the dialog closed.
        QCOMPARE(
            InputTextDialog(QStringLiteral("Inserir Texto"), QStringLiteral("Texto:"), sText, 1),
            expected);
        QVERIFY(!bStillOpen);
        QCOMPARE(sSelected, QStringLiteral("Texto"));  // the proposal opens selected
        QCOMPARE(sText, QStringLiteral("Novo texto")); // typing replaced the selection
    }

    void closeBoxGivesFalse()
    {
        whenDialogOpens([](TfrmZoltDialog* pForm) {
            QTest::keyClicks(pForm->eInputEdit, QStringLiteral("abc"));
            // Closing the window without a button counts as cancel, yet sText still receives the
            // typed "abc".
            pForm->close();
        });
        QString sText = QStringLiteral("x");
        QVERIFY(!InputTextDialog(QStringLiteral("c"), QStringLiteral("p"), sText, 1));
        QCOMPARE(sText, QStringLiteral("abc"));
    }

    void okAndCancelButtons_data()
    {
        // Each button pressed by a click, and by Enter while it has the focus.
        DataRows::add<QString, bool, bool>({"button", "byEnter", "expected"},
                                           {
                                               {"Ok", "SpeedButton8", false, true},
                                               {"Cancelar", "SpeedButton2", false, false},
                                               {"Enter on Ok", "SpeedButton8", true, true},
                                               {"Enter on Cancelar", "SpeedButton2", true, false},
                                           });
    }

    void okAndCancelButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, byEnter);
        QFETCH(bool, expected);
        whenDialogOpens([button, byEnter](TfrmZoltDialog* pForm) {
            // The button is found by object name: SpeedButton8 confirms and SpeedButton2 cancels,
            // as the expected results show.
            auto* pButton = pForm->findChild<QPushButton*>(button);
            if (byEnter) {
                // Focus is given to the button first, so that the Return key event is sent to that
                // button itself.
                pButton->setFocus();
                QTest::keyClick(pButton, Qt::Key_Return);
            } else {
                QTest::mouseClick(pButton, Qt::LeftButton);
            }
        });
        QString sText = QStringLiteral("Texto");
        QCOMPARE(InputTextDialog(QStringLiteral("c"), QStringLiteral("p"), sText, 1), expected);
        // Nothing was typed, so sText keeps its proposal whichever button ended the dialog.
        QCOMPARE(sText, QStringLiteral("Texto"));
    }

    void promptWidth_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("sign");
        QTest::newRow("narrow prompt") << "T:" << -1;
        QTest::newRow("wide prompt") << "Um texto de pergunta bem comprido:" << 1;
    }

    void promptWidth()
    {
        QFETCH(QString, prompt);
        QFETCH(int, sign);
        int iLabel = 0, iPanel = 0, iEdit = 0, iEditLeft = 0, iForm = 0, iFormHeight = 0;
        whenDialogOpens([&](TfrmZoltDialog* pForm) {
            iLabel = pForm->lInputNome->width();
            iPanel = pForm->pInputPanel->width();
            iEdit = pForm->eInputEdit->width();
            iEditLeft = pForm->eInputEdit->x();
            iForm = pForm->formWidth();
            iFormHeight = pForm->formHeight();
            pForm->close();
        });
        QString sText;
        InputTextDialog(QStringLiteral("c"), prompt, sText, 1);
        // d is how much wider the label is than 54 pixels. The panel and the edit widen by the
        // same d, the edit's left edge stays at 71, and the form is 8 wider than the panel. For
        // example, a 60-pixel label gives d = 6, a panel of 283, an edit of 190 and a form of 291.
        const int d = iLabel - 54;
        // sign fixes the direction: the short prompt must give a label narrower than 54, and the
        // long prompt a wider one.
        QVERIFY(d * sign > 0);
        QCOMPARE(iPanel, 277 + d);
        QCOMPARE(iEdit, 184 + d);
        QCOMPARE(iEditLeft, 71);
        QCOMPARE(iForm, iPanel + 8);
        // The height is the same for both prompts, so a wider prompt changes only widths.
        QCOMPARE(iFormHeight, 109 + 27);
    }

    void password()
    {
        QString sDisplayed;
        whenDialogOpens([&](TfrmZoltDialog* pForm) {
            QTest::keyClicks(pForm->eInputEdit, QStringLiteral("s3nh@"));
            sDisplayed = pForm->eInputEdit->displayText();
            QTest::keyClick(pForm->eInputEdit, Qt::Key_Return);
        });
        QString sText;
        // The extra true argument selects password entry. The edit displays one asterisk per typed
        // character, while sText receives the plain text.
        QVERIFY(InputTextDialog(QStringLiteral("Senha"), QStringLiteral("Senha:"), sText, true, 1));
        QCOMPARE(sDisplayed, QStringLiteral("*****"));
        QCOMPARE(sText, QStringLiteral("s3nh@"));
    }

    void memoEnter_data()
    {
        QTest::addColumn<bool>("enterConfirms");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Enter confirms") << true << "Linha 1\r\nLinha 2";
        QTest::newRow("Enter makes a new line") << false << "Linha 1\r\nLinha 2\r\nx";
    }

    void memoEnter()
    {
        QFETCH(bool, enterConfirms);
        QFETCH(QString, expected);
        bool bOpenAfterEnter = true, bOpenAfterEsc = true;
        whenDialogOpens([&](TfrmZoltDialog* pForm) {
            // Ctrl+End puts the caret after the last line, so Enter either confirms or starts a
            // new line at the end.
            QTest::keyClick(pForm->eInputMemoEdit, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(pForm->eInputMemoEdit, Qt::Key_Return);
            bOpenAfterEnter = pForm->isVisible();
            // Once Enter has confirmed, the dialog is already closed, and the remaining keys must
            // not be sent to a hidden form.
            if (!bOpenAfterEnter)
                return;
            QTest::keyClick(pForm->eInputMemoEdit, Qt::Key_Escape);
            bOpenAfterEsc = pForm->isVisible();
            QTest::keyClicks(pForm->eInputMemoEdit, QStringLiteral("x"));
            // SpeedButton12 confirms. The x typed after Enter therefore sits on its own line in
            // the result.
            QTest::mouseClick(pForm->SpeedButton12, Qt::LeftButton);
        });
        // The input uses "\n" while both expected results use "\r\n", so line breaks come back as
        // "\r\n".
        QString sText = QStringLiteral("Linha 1\nLinha 2");
        QVERIFY(InputMemoDialog(QStringLiteral("Alterar Texto"), QStringLiteral("Texto:"), sText, 1,
                                150, 14, enterConfirms, true));
        QCOMPARE(sText, expected);
        QCOMPARE(bOpenAfterEnter, !enterConfirms);
        if (!enterConfirms)
            QVERIFY(bOpenAfterEsc); // Esc is an ordinary memo key here
    }

    void memoEscapeCancels()
    {
        whenDialogOpens([](TfrmZoltDialog* pForm) {
            QTest::keyClicks(pForm->eInputMemoEdit, QStringLiteral("novo"));
            QTest::keyClick(pForm->eInputMemoEdit, Qt::Key_Escape);
        });
        QString sText = QStringLiteral("velho");
        QVERIFY(!InputMemoDialog(QStringLiteral("c"), QStringLiteral("p"), sText, 1, 150, 14, true,
                                 true));
        QCOMPARE(sText, QStringLiteral("novo")); // what the memo held when it closed
    }

    void memoSizeAndSelection_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<int>("expectedHeight");
        QTest::newRow("150 high, selected") << 150 << true << 150;
        // A height of 0 or less falls back to a 500-pixel form, as this row and the negative row
        // show.
        QTest::newRow("0 high, not selected") << 0 << false << 500;
        QTest::newRow("negative high") << -20 << true << 500;
    }

    void memoSizeAndSelection()
    {
        QFETCH(int, height);
        QFETCH(bool, selectAll);
        QFETCH(int, expectedHeight);
        int iWidth = 0, iHeight = 0, iPointSize = 0;
        QString sFamily, sSelected;
        QRect memoFrame, client;
        whenDialogOpens([&](TfrmZoltDialog* pForm) {
            iWidth = pForm->formWidth();
            iHeight = pForm->formHeight();
            sSelected = pForm->eInputMemoEdit->textCursor().selectedText();
            iPointSize = pForm->eInputMemoEdit->font().pointSize();
            sFamily = pForm->eInputMemoEdit->font().family();
            memoFrame = pForm->eInputMemoEditPanel->geometry();
            client = pForm->pInputMemoPanel->geometry();
            pForm->close();
        });
        QString sText = QStringLiteral("um\r\ndois");
        // Closing the dialog returns false, and sText comes back with its "\r\n" intact.
        QVERIFY(!InputMemoDialog(QStringLiteral("c"), QStringLiteral("Texto:"), sText, 1, height,
                                 11, true, selectAll));
        QCOMPARE(iWidth, 800);
        QCOMPARE(iHeight, expectedHeight);
        // The memo panel fills the form less 8 pixels of width and 27 of height. For the 150 row
        // that gives 792 by 123.
        QCOMPARE(client.size(), QSize(800 - 8, expectedHeight - 27));
        QCOMPARE(sSelected, selectAll ? QStringLiteral("um\u2029dois") : QString());
        QCOMPARE(iPointSize, 11);
        QCOMPARE(sFamily.toLower(), QStringLiteral("tahoma"));
        // The memo's frame follows the form: it keeps its left edge and grows to the right.
        QCOMPARE(memoFrame.left(), 72);
        QVERIFY(memoFrame.width() > 307 + 300);
        QCOMPARE(sText, QStringLiteral("um\r\ndois"));
    }

    void timePanel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("12:3 by Enter") << "123" << true << "12:30:00";
        QTest::newRow("12:3 by Ok") << "123" << false << "12:30:00";
        QTest::newRow("12:3 typed with the colon") << "12:3" << true << "12:30:00";
        QTest::newRow("full time") << "095906" << true << "09:59:06";
        QTest::newRow("nothing typed") << "" << false << "00:00:00";
    }

    void timePanel()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(QString, expected);
        auto form = showPanel("pInputTimePanel");
        QVERIFY(form->eInputTimeEdit->hasFocus());
        // Clearing the edit and placing the caret at 0 makes typed digits fill the time from the
        // hours onward. As the rows show, a typed colon is absorbed and unfilled places read as
        // zero, so "123" gives 12:30:00 and an empty edit gives 00:00:00.
        form->eInputTimeEdit->clear();
        form->eInputTimeEdit->setCursorPosition(0);
        QTest::keyClicks(form->eInputTimeEdit, typed);
        if (byEnter)
            QTest::keyClick(form->eInputTimeEdit, Qt::Key_Return);
        else
            QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);
        // Enter and the Ok button (SpeedButton10) both close the form with bStatus set.
        QVERIFY(form->bStatus);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->eInputTimeEdit->text(), expected);
    }

    void timeCaretAfterTheHours_data()
    {
        QTest::addColumn<bool>("userTyped");
        QTest::addColumn<int>("caret");
        QTest::newRow("user typed") << true << 3;
        QTest::newRow("not typed") << false << 0;
    }

    void timeCaretAfterTheHours()
    {
        QFETCH(bool, userTyped);
        QFETCH(int, caret);
        TfrmZoltDialog form;
        form.HideAllDialogs();
        form.pInputTimePanel->setVisible(true);
        form.PrepareForm(form.pInputTimePanel);
        form.eInputTimeEdit->setCursorPosition(0);
        // Set before showing because the flag picks where the caret lands: position 3, just past
        // the hours and colon, when set, and 0 when not.
        form.m_bUsuarioDigitou = userTyped;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // QTRY waits because focus and the caret may settle only after queued events run.
        QTRY_VERIFY(form.eInputTimeEdit->hasFocus());
        QTRY_COMPARE(form.eInputTimeEdit->cursorPosition(), caret);
        QTest::qWait(20); // nothing moves it afterwards
        QCOMPARE(form.eInputTimeEdit->cursorPosition(), caret);
    }

    void timeDescriptionEnterMovesThenConfirms()
    {
        auto form = showPanel("pInputTimeDesc");
        form->eInputTimeDescEdit1->setFocus();
        // Enter in the first edit moves focus to the second edit instead of confirming. Enter in
        // the second edit confirms and sets bStatus.
        QTest::keyClick(form->eInputTimeDescEdit1, Qt::Key_Return);
        QVERIFY(form->isVisible());
        QVERIFY(form->eInputTimeDescEdit2->hasFocus());
        QTest::keyClick(form->eInputTimeDescEdit2, Qt::Key_Return);
        QVERIFY(!form->isVisible());
        QVERIFY(form->bStatus);
    }

    void enterAndEscIgnoredWhereNotHandled_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("control");
        QTest::newRow("month and year") << "pInputMesAno"
                                        << "eInputSpinAno";
        QTest::newRow("combo with new") << "PInputComboBoxNovo"
                                        << "ComboBox1";
    }

    void enterAndEscIgnoredWhereNotHandled()
    {
        QFETCH(QString, panel);
        QFETCH(QString, control);
        // toLatin1 is enough because the object names in the data are plain ASCII.
        auto form = showPanel(panel.toLatin1().constData());
        auto* pControl = form->findChild<QWidget*>(control);
        pControl->setFocus();
        QTest::keyClick(pControl, Qt::Key_Return);
        QTest::keyClick(pControl, Qt::Key_Escape);
        // On these panels neither key closes the form or sets bStatus.
        QVERIFY(form->isVisible());
        QVERIFY(!form->bStatus);
    }

    void newButton()
    {
        auto form = showPanel("PInputComboBoxNovo");
        // This button closes the form with both bStatus and m_bNovo set.
        QTest::mouseClick(form->JvXPButton3, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(form->bStatus);
        QVERIFY(form->m_bNovo);
    }

    void hideAllDialogsLeavesInnerPanels()
    {
        TfrmZoltDialog form;
        for (QFrame* pPanel : {form.pInputPanel, form.pInputMemoPanel, form.pnInputItemList})
            pPanel->setVisible(true);
        form.HideAllDialogs();
        int iPanels = 0;
        // Only direct children are counted, so frames nested inside a panel are neither counted
        // here nor hidden.
        for (QObject* pChild : form.children()) {
            if (auto* pFrame = qobject_cast<QFrame*>(pChild)) {
                ++iPanels;
                QVERIFY(pFrame->isHidden());
            }
        }
        // All 17 top-level frames end up hidden, including the three shown above.
        QCOMPARE(iPanels, 17);
        QVERIFY(!form.eInputMemoEditPanel->isHidden()); // a panel inside a panel stays
    }

    void customSelection_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // one letter per item: x ticked, . not
        // Items: "Alfa", "alpino", "Beta", "Gama" (disabled), "Ação"
        QTest::newRow("initials, empty key") << "CustomizarSeleoIniciais1" << false << ""
                                             << "xxxxx";
        QTest::newRow("initials, cancelled") << "CustomizarSeleoIniciais1" << true << "zz"
                                             << "xxxxx";
        QTest::newRow("contains, empty key") << "Sele1" << false << ""
                                             << ".....";
        QTest::newRow("contains, cancelled") << "Sele1" << true << "al"
                                             << ".....";
        QTest::newRow("initials, al") << "CustomizarSeleoIniciais1" << false << "al"
                                      << "xx...";
        QTest::newRow("contains, a, any case") << "Sele1" << false << "A"
                                               << "xxxxx";
        QTest::newRow("contains, ta") << "Sele1" << false << "ta"
                                      << "..x..";
        QTest::newRow("initials, accents") << "CustomizarSeleoIniciais1" << false << "aÇ"
                                           << "....x";
        QTest::newRow("initials, longer than item")
            << "CustomizarSeleoIniciais1" << false << "betas"
            << ".....";
    }

    void customSelection()
    {
        QFETCH(QString, sender);
        QFETCH(bool, cancel);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TfrmZoltDialog form;
        form.eInputItemCheckListBox->addItems(
            {"Alfa", "alpino", "Beta", "Gama", QString::fromUtf8("Ação")});
        // Odd rows start ticked, giving . x . x . for Alfa, alpino, Beta, Gama and Ação.
        for (int i = 0; i < 5; ++i)
            form.eInputItemCheckListBox->item(i)->setCheckState(i % 2 ? Qt::Checked
                                                                      : Qt::Unchecked);
        QListWidgetItem* pDisabled = form.eInputItemCheckListBox->item(3);
        pDisabled->setFlags(pDisabled->flags() & ~Qt::ItemIsEnabled);

        QString sCaption, sPrompt;
        // The action opens a modal QInputDialog. This timer reads its caption and prompt, sets the
        // key, then accepts or rejects it.
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(pBox);
            sCaption = pBox->windowTitle();
            sPrompt = pBox->labelText();
            pBox->setTextValue(key);
            if (cancel)
                pBox->reject();
            else
                pBox->accept();
        });
        // Triggering the QAction by object name runs the selection without opening a menu. From
        // the rows: a cancelled box acts as an empty key, so initials then ticks every item and
        // contains unticks every item. A key ticks matching items and unticks the rest, ignoring
        // case, and the disabled Gama changes like the others.
        form.findChild<QAction*>(sender)->trigger();
        QCOMPARE(sCaption, QString::fromUtf8("Customizar Seleção"));
        QCOMPARE(sPrompt, QString::fromUtf8("Chave de Seleção:"));
        QString sTicks;
        for (int i = 0; i < 5; ++i)
            sTicks += form.eInputItemCheckListBox->item(i)->checkState() == Qt::Checked ? 'x' : '.';
        QCOMPARE(sTicks, expected);
    }

    void allNoneInvertLeaveDisabledItems_data()
    {
        DataRows::add<QString, QString>({"button", "expected"},
                                        {
                                            // Items start as . x . x with item 1 disabled.
                                            {"Sel.Todos", "SpeedButton26", "xxxx"},
                                            {"Sel.Nenhum", "SpeedButton27", ".x.."},
                                            {"Inverter Sel.", "SpeedButton28", "xxx."},
                                        });
    }

    void allNoneInvertLeaveDisabledItems()
    {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        auto form = showPanel("pnInputItemList");
        // Rows start as . x . x, and row 1 is then disabled.
        form->eInputItemCheckListBox->addItems({"a", "b", "c", "d"});
        for (int i = 0; i < 4; ++i)
            form->eInputItemCheckListBox->item(i)->setCheckState(i % 2 ? Qt::Checked
                                                                       : Qt::Unchecked);
        QListWidgetItem* pDisabled = form->eInputItemCheckListBox->item(1);
        pDisabled->setFlags(pDisabled->flags() & ~Qt::ItemIsEnabled);
        // Inverting . x . x gives x x x . because disabled row 1 keeps its tick. For the same
        // reason Sel.Nenhum leaves only row 1 ticked.
        QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
        QString sTicks;
        for (int i = 0; i < 4; ++i)
            sTicks +=
                form->eInputItemCheckListBox->item(i)->checkState() == Qt::Checked ? 'x' : '.';
        QCOMPARE(sTicks, expected);
    }

    void rangeTickOnlyWithSwitch()
    {
        auto form = showPanel("pnInputItemList");
        QVERIFY(!bMarcarAteItem); // reset by the form's creation
        form->eInputItemCheckListBox->addItems({"a", "b", "c", "d"});
        for (int i = 0; i < 4; ++i)
            form->eInputItemCheckListBox->item(i)->setCheckState(Qt::Unchecked);
        form->eInputItemCheckListBox->item(3)->setCheckState(Qt::Checked);
        form->eInputItemCheckListBox->setCurrentRow(2);
        // Without the switch, clicking row 2 changes no row above it.
        form->eInputItemCheckListBoxClick(form->eInputItemCheckListBox);
        QCOMPARE(form->eInputItemCheckListBox->item(0)->checkState(), Qt::Unchecked);
        bMarcarAteItem = true;
        // With bMarcarAteItem set, the same click ticks rows 0 to 2 and leaves row 3 unticked,
        // although row 3 started ticked.
        form->eInputItemCheckListBoxClick(form->eInputItemCheckListBox);
        QString sTicks;
        for (int i = 0; i < 4; ++i)
            sTicks +=
                form->eInputItemCheckListBox->item(i)->checkState() == Qt::Checked ? 'x' : '.';
        QCOMPARE(sTicks, QStringLiteral("xxx."));
        // Creating any form clears the global switch again.
        TfrmZoltDialog another;
        QVERIFY(!bMarcarAteItem);
    }

    void englishTexts()
    {
        QString sCancel, sOk, sTitle, sPrompt;
        whenDialogOpens([&](TfrmZoltDialog* pForm) {
            sCancel = pForm->SpeedButton2->text();
            sOk = pForm->SpeedButton8->text();
            sTitle = pForm->windowTitle();
            sPrompt = pForm->lInputNome->text();
            pForm->close();
        });
        QString sText;
        // Language 2 switches the button texts to English, while the caption and prompt show the
        // arguments unchanged.
        InputTextDialog(QStringLiteral("Insert Text"), QStringLiteral("Text:"), sText, 2);
        QCOMPARE(sCancel, QStringLiteral("&Cancel"));
        QCOMPARE(sOk, QStringLiteral("&Ok")); // no English cell: the design text stays
        QCOMPARE(sTitle, QStringLiteral("Insert Text"));
        QCOMPARE(sPrompt, QStringLiteral("Text:"));
    }

    void dateEditorButtonsFromCreation()
    {
        // Different texts are set first, so the checks show that the form replaced them.
        DateEdit::setButtonTexts(QStringLiteral("x"), QStringLiteral("y"));
        TfrmZoltDialog form;
        // Even after the form switches to language 2, the shared texts and the date editors'
        // buttons keep the Portuguese texts set when the form was created.
        form.siLangDialog()->setActiveLanguage(2);
        QCOMPARE(DateEdit::todayText(), QStringLiteral("Hoje"));
        QCOMPARE(DateEdit::clearText(), QStringLiteral("Limpar"));
        QCOMPARE(form.eInputDateEditBetInicio->todayButton()->text(), QStringLiteral("Hoje"));
        QCOMPARE(form.eInputDateEditBetFim->clearButton()->text(), QStringLiteral("Limpar"));
    }
};

QTEST_MAIN(TestUntZoltDialog)
#include "tst_untZoltDialog.moc"
