/*
 * Tests the modal log viewer that WriteLog opens when the program runs with the SHOWLOG switch,
 * and tests the viewer form on its own. QApplication is built from a replacement argv so that
 * HasParam finds the switch, and initTestCase installs the viewer before any entry is written.
 * WriteLog blocks while the modal window is open, so each log test arms checkAndClose before
 * calling it. The timer callback records what the window showed into a Seen, then presses Enter so
 * that WriteLog returns. The thread test checks that an entry written off the UI thread still
 * reaches a window shown on the UI thread.
 */
#include "shared/ui/untShowMemoEditavel.h"
#include "shared/untAuxiliarXE.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

// The program runs with the switch SHOWLOG (given as the Windows-style "/SHOWLOG").
namespace CommandLine {
// argc counts only the two real arguments, and the trailing nullptr keeps the C rule that
// argv[argc] is null.
int argc = 2;
char arg0[] = "tst_untShowMemoEditavel";
char arg1[] = "/SHOWLOG";
char* argv[] = {arg0, arg1, nullptr};
} // namespace CommandLine

namespace {

// What the window showed, captured while it was open.
struct Seen
{
    // Stays false until the timer finds the form, so a test can tell that the window never opened.
    bool bOpen = false;
    QString sCaption;
    QString sText;
    QString sSelected;
    bool bMemoFocused = false;
    QSize size;
    QRect memoGeometry;
    QRect buttonGeometry;
    QString sButton;
    bool bDefault = false;
    // QFont::pixelSize gives -1 for a font sized in points, so the expected 12 also shows that the
    // memo font is set in pixels.
    int iMemoPixelSize = 0;
    QPoint centre;
};

// Looks at the modal window as soon as it is open, then closes it with Enter.
void checkAndClose(Seen* seen)
{
    // A zero timeout runs once control is back in an event loop, which during WriteLog is the
    // window's modal loop. If no TfrmShowMemoEditavel is the active modal widget yet, the lambda
    // re-arms itself and polls on each pass until one appears. The Seen must outlive that wait.
    QTimer::singleShot(0, [seen] {
        auto* frm = qobject_cast<TfrmShowMemoEditavel*>(QApplication::activeModalWidget());
        if (!frm) {
            checkAndClose(seen); // not open yet
            return;
        }
        seen->bOpen = true;
        seen->sCaption = frm->windowTitle();
        seen->sText = frm->Memo1()->toPlainText();
        seen->sSelected = frm->Memo1()->textCursor().selectedText();
        seen->bMemoFocused = frm->focusWidget() == frm->Memo1();
        seen->size = frm->size();
        seen->memoGeometry = frm->Memo1()->geometry();
        seen->buttonGeometry = frm->Button1()->geometry();
        seen->sButton = frm->Button1()->text();
        seen->bDefault = frm->Button1()->isDefault();
        seen->iMemoPixelSize = frm->Memo1()->font().pixelSize();
        seen->centre = frm->frameGeometry().center();
        // Enter on the default button closes the modal window, so the call that opened it can
        // return to the test.
        QTest::keyClick(frm->Button1(), Qt::Key_Return);
    });
}

// The separator line that the test expects at the start of the memo.
const QString kHyphens(65, QLatin1Char('-'));

} // namespace

class TestUntShowMemoEditavel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataHome;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid());
        // Points the XDG data home at the temporary directory, so files written through the
        // standard data location stay out of the user's folders.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(HasParam(QStringLiteral("SHOWLOG")));
        // Installed once for the whole run, and every WriteLog test below relies on it to open the
        // viewer.
        InstallShowMemoEditavel();
    }

    void showLogShowsTheEntrySelected()
    {
        QMainWindow main;
        main.setGeometry(300, 200, 1000, 700);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Seen seen;
        // Armed before WriteLog, because WriteLog does not return until the window is closed.
        checkAndClose(&seen);
        WriteLog(QStringLiteral("Access violation OEX - TButton btOk"), QStringLiteral(".LOG"),
                 false, 0, QString());
        QVERIFY(seen.bOpen);
        QCOMPARE(seen.sCaption, QStringLiteral("Foi gerado um erro (Para desativar, retire o "
                                               "parâmetro /SHOWLOG ao iniciar a aplicação)"));
        // One entry split on '\n' gives three parts: the separator, the entry line and the empty
        // remainder after the final line break.
        const QStringList lines = seen.sText.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], kHyphens);
        // Whatever sits between the brackets is not checked, only that the brackets hold at least
        // one character.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[.+\\] Executando\\.\\.: Access violation "
                                                   "OEX - TButton btOk$"))
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());
        // Qt reports a selection's line breaks as paragraph separators.
        QCOMPARE(seen.sSelected.replace(QChar::ParagraphSeparator, QLatin1Char('\n')), seen.sText);
        QVERIFY(seen.bMemoFocused);
        QCOMPARE(seen.size, QSize(777, 396));
        QCOMPARE(seen.memoGeometry, QRect(8, 8, 753, 313));
        QCOMPARE(seen.buttonGeometry, QRect(344, 328, 75, 25));
        QCOMPARE(seen.sButton, QStringLiteral("Fechar"));
        QVERIFY(seen.bDefault);
        QCOMPARE(seen.iMemoPixelSize, 12);
        // Centred on the main window, to a pixel or two of rounding.
        QVERIFY((seen.centre - main.frameGeometry().center()).manhattanLength() <= 4);
    }

    void formDefaults()
    {
        TfrmShowMemoEditavel frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("Erro gerado:"));
        QVERIFY(!frm.Memo1()->isReadOnly());
        QCOMPARE(frm.Memo1()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(frm.Memo1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(frm.Memo1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Both "\r\n" and a lone "\r" become "\n" in the memo, as the expected "a\nb\nc" shows.
        frm.GetMensagemMemo(QStringLiteral("a\r\nb\rc"));
        QCOMPARE(frm.Memo1()->toPlainText(), QStringLiteral("a\nb\nc"));
        // Clicking the button from inside the event loop ends exec with Accepted.
        QTimer::singleShot(0, &frm, [&frm] { frm.Button1()->click(); });
        QCOMPARE(frm.exec(), int(QDialog::Accepted));
    }

    void entryFromAnotherThreadIsShownOnTheUiThread()
    {
        Seen seen;
        std::unique_ptr<QThread> worker(QThread::create([] {
            WriteLog(QStringLiteral("erro na reprodução"), QStringLiteral(".LOG"), false, 0,
                     QString());
        }));
        worker->start();
        QVERIFY(worker->wait(10000)); // the worker does not wait for the window
        // Armed only after the worker has finished. The window then opens on the UI thread while
        // QTRY_VERIFY processes events.
        checkAndClose(&seen);
        QTRY_VERIFY(seen.bOpen);
        QVERIFY(seen.sText.contains(QStringLiteral("Executando..: erro na reprodução")));
    }
};

int main(int argc, char** argv)
{
    // QApplication gets the replacement argv that carries /SHOWLOG, while QTest::qExec gets the
    // real arguments so that test options still work.
    QApplication app(CommandLine::argc, CommandLine::argv);
    TestUntShowMemoEditavel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_untShowMemoEditavel.moc"
