// End-to-end on the real main window (offscreen, over the checkerboard of 1920 x 1080, a data
// folder of its own): "Abrir", "Salvar" and "Limpar" clicked, their file dialogs and questions
// answered by the test, and what reaches the files, the thumbnail, the undo stacks, the settings
// and the family's other program.
#include "app/Main.h"
#include "app/VideoSources.h"
#include "chargen/CharGen.h"
#include "common/FullDisk.h"
#include "common/MainWindowDriver.h"
#include "common/TestFiles.h"
#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"
#include "platform/MessageBus.h"
#include "ui_Main.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

// Milliseconds used for every long wait here: the QTRY timeouts, draining the global thread pool,
// and how long ModalScript leaves one modal window unanswered before it rejects it.
constexpr int kWait = 15000;
using ItemPtr = TGDICGRenderer::ItemPtr;

// Answers the modal windows as they come, one step each, and notes what each showed.
class ModalScript : public QObject
{
public:
    // Answers the modal window; false when it is not the kind the step is for (it is left to
    // a later look, as a window still closing can be the active one for a moment).
    using Step = std::function<bool(QWidget*)>;
    // Steps are answered strictly in list order. Polling starts here, so a script has to exist
    // before the click that brings up its first window. The timer still fires while a modal window
    // runs its own event loop, which is how the steps get answered while QTest::mouseClick has not
    // yet returned.
    explicit ModalScript(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        // Polls every 10 ms, so each step is offered the active modal window about a hundred times
        // a second until it accepts one.
        m_timer.start(10);
    }
    // True only once every step has returned true. A script built with no steps is finished from
    // the start and serves only to catch and reject stray windows.
    bool finished() const { return m_steps.isEmpty(); }
    // The modal windows after this are another script's.
    void stop() { m_timer.stop(); }
    // Modal windows that came after the script's end (closed at once).
    QStringList unexpected() const { return m_unexpected; }

private:
    void tick()
    {
        // Only the topmost modal window is looked at, so nested windows are answered from the
        // innermost outwards.
        QWidget* pModal = QApplication::activeModalWidget();
        // A window already answered can stay the active modal one until it has closed. m_pLast
        // keeps it from being offered to the next step. Being a QPointer, m_pLast becomes null
        // when that window is destroyed, so a new window at the same address still counts as new.
        if (!pModal || pModal == m_pLast || !pModal->isVisible())
            return;
        // With the steps used up, any modal window is extra. It is recorded by title and, if it is
        // a QDialog, rejected so the blocking click can return. m_pLast keeps it from being
        // recorded twice.
        if (m_steps.isEmpty()) {
            m_pLast = pModal;
            m_unexpected << pModal->windowTitle();
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->reject();
            return;
        }
        // Only the first step is ever tried. On success it is dropped, and the wait clock is
        // cleared so the next window gets its own full kWait.
        if (m_steps.constFirst()(pModal)) {
            m_pLast = pModal;
            m_steps.removeFirst();
            m_pWaiting = nullptr;
            return;
        }
        // A window the step cannot answer for long is closed, so that the test fails, not hangs.
        if (m_pWaiting != pModal) {
            // The clock restarts whenever a different window becomes the one the step declines, so
            // kWait is measured per window.
            m_pWaiting = pModal;
            m_waited.start();
        } else if (m_waited.elapsed() > kWait) {
            // The step is not removed here, so a later window is still offered to it. A modal
            // window that is not a QDialog is only recorded and stays open.
            m_unexpected << QStringLiteral("unanswered: ") + pModal->windowTitle();
            m_pLast = pModal;
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->reject();
        }
    }
    // Front element is the next step; removeFirst consumes it.
    QList<Step> m_steps;
    // Window titles, plus "unanswered: " entries; clickWith expects this to be empty.
    QStringList m_unexpected;
    QPointer<QWidget> m_pLast;
    QPointer<QWidget> m_pWaiting;
    QElapsedTimer m_waited;
    // A member with this object as its context, so destroying the script also ends the polling.
    QTimer m_timer;
};

// What a file dialog showed: "title|folder|name".
ModalScript::Step fileDialog(QStringList* pSeen, const QString& sAnswer)
{
    // pSeen is captured as a pointer, so the list it points to must outlive the script; sAnswer is
    // copied. Any window that is not a QFileDialog makes the step return false and wait.
    return [pSeen, sAnswer](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (!pDialog)
            return false;
        // These object names are looked up on the dialog's children. When no such child exists,
        // pName is null: the record ends in "?" and the dialog is rejected.
        auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // A name filled in is selected in the list once the folder has been read, which
        // writes it into the name box again: the user types after that.
        auto* pList = pDialog->findChild<QListView*>(QStringLiteral("listView"));
        // A prefilled name with nothing yet selected in the list means the folder has not been
        // read. Returning false tries again on the next tick. For example, saving again over
        // jornal.xml: the first ticks see the name with no selection and decline; once the list
        // selects jornal.xml, the step goes on.
        if (pName && !pName->text().isEmpty() && pList && !pList->selectionModel()->hasSelection())
            return false;
        *pSeen << pDialog->windowTitle() + QLatin1Char('|') + pDialog->directory().absolutePath() +
                      QLatin1Char('|') + (pName ? pName->text() : QStringLiteral("?"));
        // An empty answer means Cancel. It still counts as the step answered, so the script moves
        // on.
        if (sAnswer.isEmpty() || !pName) {
            pDialog->reject();
            return true;
        }
        // Typed at once, as the user's typing leaves it: the selection in the list (which the
        // dialog prefers) dropped, and no completion (it matches names in any case). Accepted
        // as the dialog's own button does.
        if (pList)
            pList->selectionModel()->clearSelection();
        // Blocks pName's signals only until the end of the lambda, so setText triggers no
        // completion; the text itself still changes.
        const QSignalBlocker noCompletion(pName);
        pName->setText(sAnswer);
        // Invoked by name on the dialog's accept slot. From the same thread this runs at once,
        // inside the tick.
        QMetaObject::invokeMethod(pDialog, "accept");
        return true;
    };
}

// What a question showed: "title|text"; answered with the button.
ModalScript::Step question(QStringList* pSeen, QMessageBox::StandardButton button)
{
    // Declines anything but a QMessageBox. If the box lacks the requested button, it is rejected
    // rather than left open, and the step still counts as done.
    return [pSeen, button](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        if (!pBox)
            return false;
        *pSeen << pBox->windowTitle() + QLatin1Char('|') + pBox->text();
        // click() goes through the button itself, so the box returns the same result the user's
        // click would give.
        if (QAbstractButton* pButton = pBox->button(button))
            pButton->click();
        else
            pBox->reject();
        return true;
    };
}

// Compared character for character with the "title|text" that question() records, so it must match
// the application's wording exactly.
const QString kReplaceQuestion =
    QStringLiteral("Salvar Compisição|Já existe um arquivo de composição com o mesmo nome neste "
                   "local. Deseja substituir o arquivo?");

// Every text item shares the same geometry, colour, scale and font; only name and text vary. The
// tests find items by name, and texts() reports them as name=text.
std::shared_ptr<TItemGCText> textItem(const QString& sName, const QString& sText)
{
    return std::make_shared<TItemGCText>(sText, 40, 200, 600, 0, 0, 0xFFFFFF, 1.0,
                                         QStringLiteral("DejaVu Sans"), false, false, false, sName);
}

// The texts of the store's text items, "name=text", line breaks as LF.
QStringList texts(const TGDICGRenderer& store)
{
    // Items that qobject_cast does not accept as TItemGCText are left out, so the list counts only
    // those.
    QStringList out;
    for (int i = 0; i < store.GetCount(); ++i)
        if (const auto* p = qobject_cast<const TItemGCText*>(store.GetItemFormQueue(i).get())) {
            QString s = p->Text();
            // The saved file carries CRLF inside texts (see the escaping test), so normalising
            // lets a load-after-save compare equal to the texts before it.
            s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            out << p->Name() + QLatin1Char('=') + s;
        }
    return out;
}

} // namespace

// Each test gets a fresh data folder, settings file, window and notice listener from init(), all
// torn down by cleanup(). Only the runtime folder lasts for the whole case.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void savingAnEmptyCompositionDoesNothing();
    void firstSaveAsksBeforeReplacingAnotherFile();
    void savingAgainRewritesEverythingWithoutAsking();
    void otherCaseAsksAndCancelWritesNothingButNotifies();
    void textsAreEscapedAndLoadBackWhole();
    void openingGivesOneUndoStateAndTheFormat();
    void anUnknownFormatKeepsTheCurrentOne();
    void clearingAsksAndLeavesNoUndoState();
    void thumbnailIsTheOutputFrameWithoutTheGuide();
    void aFileNamedLikeTheSnapshotSurvives();
    void aFailedSaveLeavesTheOldFiles();
    void aDamagedFileKeepsTheComposition_data();
    void aDamagedFileKeepsTheComposition();

private:
    // The "projetos" folder under this test's data folder; init() writes it into the settings as
    // SavePath.
    QString savePath() const { return m_pData->path() + QStringLiteral("/projetos"); }
    QString inSavePath(const QString& sName) const { return savePath() + QLatin1Char('/') + sName; }
    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    // Writes a composition of these items.
    static void writeComposition(const QString& sFile, const QList<ItemPtr>& items);
    // Opens the file through "Abrir"; the dialog's "title|folder|name" goes to *pSeen.
    void openThroughDialog(const QString& sFile, QStringList* pSeen = nullptr);
    // Clicks the button and waits until the script has run out.
    void clickWith(QAbstractButton* pButton, ModalScript& script);
    // Waits for the notices sent within about two seconds; their number.
    int noticesReceived();

    // Recreated per test, so files from one test never reach the next.
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    // Listens under the other program's name; m_pNotices records what reaches it.
    std::unique_ptr<MessageBusListener> m_pOther;
    std::unique_ptr<QSignalSpy> m_pNotices;
};

// Runs once before all tests; the runtime folder is shared by every window this case opens.
void TestMainWindowFiles::initTestCase()
{
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
}

// Order matters: the settings file has to exist before the window is built, since the window reads
// SavePath from it (checked below).
void TestMainWindowFiles::init()
{
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
    QVERIFY(QDir().mkpath(m_pData->path() + QStringLiteral("/marovane")));
    // An INI-style section with CRLF line ends. The same file is later checked for FormatIndex
    // after an open.
    TestFiles::writeBytes(m_pData->path() + QStringLiteral("/marovane/marovane.sav"),
                          ("[marovane]\r\nSavePath=" + savePath() + "\r\n").toUtf8());
    // No command-line arguments, so the window starts with an empty composition and no file.
    m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    // Waits up to kWait until the window reports a video width of 1920.
    QTRY_COMPARE_WITH_TIMEOUT(m_pWindow->VideoWidth(), 1920, kWait);
    // The video size is known from the black shown before any source opens: the thumbnail's
    // comparison needs the checkerboard itself behind.
    QTRY_VERIFY_WITH_TIMEOUT(MainWindowDriver::checkerboardShows(*m_pWindow), kWait);
    QCOMPARE(m_pWindow->SavePath(), savePath());
    // Created only after the window is up. The spy then sees just the notices this test causes.
    m_pOther = std::make_unique<MessageBusListener>(QStringLiteral("TfrmComposicoesEntrada"));
    QVERIFY(m_pOther->isListening());
    m_pNotices = std::make_unique<QSignalSpy>(m_pOther.get(), &MessageBusListener::messageReceived);
}

void TestMainWindowFiles::cleanup()
{
    // The window goes first. The pool drain below lets its shutdown notice go out while the old
    // listener still exists.
    m_pWindow.reset();
    // The shutdown's notice goes out before the next test listens.
    QThreadPool::globalInstance()->waitForDone(kWait);
    // Spy before listener, since the spy watches the listener's signal; the data folder goes last.
    m_pNotices.reset();
    m_pOther.reset();
    m_pData.reset();
}

void TestMainWindowFiles::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(kWait);
}

// Builds a separate store that the window never sees, then writes it to disk. A failed
// SalvarComposicao is recorded as a failure of the running test.
void TestMainWindowFiles::writeComposition(const QString& sFile, const QList<ItemPtr>& items)
{
    TGDICGRenderer composition;
    for (const ItemPtr& pItem : items)
        composition.AddToQueue(pItem);
    QVERIFY(composition.SalvarComposicao(sFile));
}

// The script has to be built before calling this, or the first window would block the click with
// nobody to answer it.
void TestMainWindowFiles::clickWith(QAbstractButton* pButton, ModalScript& script)
{
    // The click returns when the command has ended, its modal windows answered.
    QTest::mouseClick(pButton, Qt::LeftButton);
    // Stopped before checking, so windows that appear later are not blamed on this script.
    script.stop();
    QCOMPARE(script.unexpected(), QStringList());
    QVERIFY(script.finished());
}

// One file-dialog step, answered with sFile. Afterwards the window must report sFile as its
// current file.
void TestMainWindowFiles::openThroughDialog(const QString& sFile, QStringList* pSeen)
{
    QStringList seen;
    ModalScript script({fileDialog(&seen, sFile)});
    clickWith(m_pWindow->form()->btAbrir, script);
    QCOMPARE(m_pWindow->LastFileName(), sFile);
    if (pSeen)
        *pSeen = seen;
}

// Every notice must have "TavrixComposit Message" as its first argument and 1 as its fourth. One
// that does not makes the result -1, so any count comparison fails. For example, two good notices
// give 2, but one good and one with 0 in the fourth place give -1.
int TestMainWindowFiles::noticesReceived()
{
    QThreadPool::globalInstance()->waitForDone(kWait);
    // Waiting for the pool is not enough on its own: the listener still has to read the message in
    // this thread's event loop.
    QTest::qWait(200); // the listener reads what the pool task sent
    for (const QList<QVariant>& notice : *m_pNotices) {
        if (notice[0].toString() != QStringLiteral("TavrixComposit Message") ||
            notice[3].value<qint64>() != 1)
            return -1;
    }
    return int(m_pNotices->size());
}

// An empty store: the save must open no window (the stepless script rejects and records any),
// write nothing and send no notice.
void TestMainWindowFiles::savingAnEmptyCompositionDoesNothing()
{
    ModalScript script({});
    QTest::mouseClick(m_pWindow->form()->btSalvar, Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(script.unexpected(), QStringList());
    QCOMPARE(noticesReceived(), 0);
    QCOMPARE(FullDisk::entries(savePath()), QStringList());
}

// The store has no file yet, so the first dialog opens in SavePath with an empty name. The
// sequence is: existing file chosen, No to replace, dialog again with that name filled in, the
// same file chosen, Yes. Only after the Yes is anything written.
void TestMainWindowFiles::firstSaveAsksBeforeReplacingAnotherFile()
{
    const QString sExisting = inSavePath(QStringLiteral("existente.xml"));
    TestFiles::writeBytes(sExisting, "old");
    store()->AddToQueue(textItem(QStringLiteral("T"), QStringLiteral("Olá")));
    QStringList seen;
    ModalScript script({fileDialog(&seen, sExisting), question(&seen, QMessageBox::No),
                        fileDialog(&seen, sExisting), question(&seen, QMessageBox::Yes)});
    clickWith(m_pWindow->form()->btSalvar, script);
    const QString sDialog = QStringLiteral("Salvar Composição|") + savePath();
    QCOMPARE(seen, (QStringList{sDialog + QLatin1Char('|'), kReplaceQuestion,
                                sDialog + QStringLiteral("|existente.xml"), kReplaceQuestion}));
    // The á is checked as a single byte, not as the two bytes UTF-8 would use.
    QVERIFY(TestFiles::readBytes(sExisting).contains(">Ol\xE1</data>"));
    QVERIFY(
        TestFiles::readBytes(inSavePath(QStringLiteral("existente.jpg"))).startsWith("\xFF\xD8"));
    QCOMPARE(m_pWindow->LastFileName(), sExisting);
    QCOMPARE(noticesReceived(), 1);
}

// After opening, the window knows its file. The save dialog is prefilled with it, and no replace
// question follows even though the file exists: the script has a single step, so any question
// would show up as unexpected.
void TestMainWindowFiles::savingAgainRewritesEverythingWithoutAsking()
{
    const QString sFile = inSavePath(QStringLiteral("jornal.xml"));
    writeComposition(sFile, {textItem(QStringLiteral("Titulo"), QStringLiteral("A & B < C"))});
    openThroughDialog(sFile);
    // The files as another program left them: the save replaces them all.
    TestFiles::writeBytes(sFile, "stale");
    // Both files are overwritten by stale bytes before the save, so the checks below prove the
    // save rewrote each one.
    TestFiles::writeBytes(inSavePath(QStringLiteral("jornal.jpg")), "stale");
    QStringList seen;
    ModalScript script({fileDialog(&seen, sFile)});
    clickWith(m_pWindow->form()->btSalvar, script);
    QCOMPARE(seen, QStringList{QStringLiteral("Salvar Composição|") + savePath() +
                               QStringLiteral("|jornal.xml")});
    // Field lines are indented and end in CRLF. "&" and "<" are written as entities.
    QVERIFY(TestFiles::readBytes(sFile).contains(
        "    <data name=\"Name\" type=\"String\">Titulo</data>\r\n"));
    QVERIFY(TestFiles::readBytes(sFile).contains(
        "\r\n<data name=\"Text\" type=\"String\">A &amp; B &lt; C</data>\r\n"));
    QVERIFY(TestFiles::readBytes(inSavePath(QStringLiteral("jornal.jpg"))).startsWith("\xFF\xD8"));
    // Exactly the two files remain; the save leaves nothing else in the folder.
    QCOMPARE(FullDisk::entries(savePath()), (QStringList{"jornal.jpg", "jornal.xml"}));
    QCOMPARE(noticesReceived(), 1);
}

// The two names differ only in case. The folder listing expects both files, so the file system
// keeps them apart and choosing Jornal.xml counts as another file, which brings the replace
// question.
void TestMainWindowFiles::otherCaseAsksAndCancelWritesNothingButNotifies()
{
    const QString sFile = inSavePath(QStringLiteral("jornal.xml"));
    const QString sOther = inSavePath(QStringLiteral("Jornal.xml"));
    writeComposition(sFile, {textItem(QStringLiteral("T"), QStringLiteral("x"))});
    TestFiles::writeBytes(sOther, "other");
    openThroughDialog(sFile);
    const QByteArray before = TestFiles::readBytes(sFile);
    QStringList seen;
    // No to replace reopens the dialog now holding Jornal.xml; the empty answer then cancels the
    // save.
    ModalScript script({fileDialog(&seen, sOther), question(&seen, QMessageBox::No),
                        fileDialog(&seen, QString())});
    clickWith(m_pWindow->form()->btSalvar, script);
    QVERIFY2(seen.value(1) == kReplaceQuestion, qPrintable(seen.join(QLatin1String(" / "))));
    QCOMPARE(seen.value(2),
             QStringLiteral("Salvar Composição|") + savePath() + QStringLiteral("|Jornal.xml"));
    QCOMPARE(TestFiles::readBytes(sOther), QByteArray("other"));
    QCOMPARE(TestFiles::readBytes(sFile), before);
    // Neither file changed, and the window still points at jornal.xml; yet one notice arrives, as
    // the test's name states.
    QCOMPARE(FullDisk::entries(savePath()), (QStringList{"Jornal.xml", "jornal.xml"}));
    QCOMPARE(m_pWindow->LastFileName(), sFile);
    QCOMPARE(noticesReceived(), 1);
}

// Three item kinds, each with text that needs escaping. The expected list is read from the window
// after opening, not from the literals, so it reflects how loading itself hands the texts back.
void TestMainWindowFiles::textsAreEscapedAndLoadBackWhole()
{
    const QString sFile = inSavePath(QStringLiteral("textos.xml"));
    auto pSpecial = std::make_shared<TItemGCSpecialText>(
        TItemGCSpecialText::TSpecialTextMacro(0), 30, 0, 0, 0, 0, 0xFFFFFF, 1.0,
        QStringLiteral("DejaVu Sans"), false, false, QStringLiteral("Hora"));
    // The special text's text is set after construction, so it is saved alongside its macro.
    pSpecial->SetText(QStringLiteral("<hora> & minuto"));
    writeComposition(
        sFile, {textItem(QStringLiteral("Duas"), QStringLiteral("Linha um\nLinha 2")), pSpecial,
                std::make_shared<TItemGCScroll>(QStringLiteral("Letreiro & <mais>"),
                                                TItemGCScroll::TScrollType(0), 30, 0, 900, 1920, 60,
                                                0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"), false,
                                                false, QStringLiteral("Ticker"))});
    openThroughDialog(sFile);
    const QStringList expected = texts(*store());
    QCOMPARE(expected.size(), 3);
    QStringList seen;
    ModalScript save({fileDialog(&seen, sFile)});
    clickWith(m_pWindow->form()->btSalvar, save);
    const QByteArray bytes = TestFiles::readBytes(sFile);
    // Each check starts at a CRLF and the Text field's tag, tying the escaped value to that field.
    QVERIFY(bytes.contains("\r\n<data name=\"Text\" type=\"String\">&lt;hora&gt; &amp; minuto"));
    QVERIFY(bytes.contains("\r\n<data name=\"Text\" type=\"String\">Letreiro &amp; &lt;mais&gt;"));
    // An LF inside a text is written as CRLF; texts() turns it back to LF for the comparison.
    QVERIFY(bytes.contains("\r\n<data name=\"Text\" type=\"String\">Linha um\r\nLinha 2</data>"));
    // Cleared, then opened again: every text is back whole.
    ModalScript clear({question(&seen, QMessageBox::Yes)});
    // Clearing needs the Yes to the question, then leaves an empty store for the reopen.
    clickWith(m_pWindow->form()->btLimpar, clear);
    QCOMPARE(store()->GetCount(), 0);
    openThroughDialog(sFile);
    QCOMPARE(texts(*store()), expected);
}

// The file sits outside SavePath. Its first item carries format index 12 and restart time 45, both
// of which should reach the window's controls and the settings when it is opened.
void TestMainWindowFiles::openingGivesOneUndoStateAndTheFormat()
{
    const QString sFile = m_pData->path() + QStringLiteral("/outra/formato.xml");
    QVERIFY(QDir().mkpath(QFileInfo(sFile).path()));
    auto pFirst = textItem(QStringLiteral("Primeiro"), QStringLiteral("a"));
    // The test expects index 12 to appear in the combo as "HD1080 25p".
    pFirst->SetVideoFormat(12);
    pFirst->SetCGRestartTime(45);
    writeComposition(sFile, {pFirst, textItem(QStringLiteral("Segundo"), QStringLiteral("b"))});
    // Some edits before: their states go.
    m_pWindow->PushUndoState(true);
    store()->AddToQueue(textItem(QStringLiteral("X"), QStringLiteral("x")));
    m_pWindow->PushUndoState(true);
    QStringList seen;
    // States pushed before opening are discarded by the open. The dialog record goes to seen, to
    // check the folder it started in.
    openThroughDialog(sFile, &seen);
    // With no file yet, the dialog starts in SavePath.
    QCOMPARE(seen,
             QStringList{QStringLiteral("Abrir Composição|") + savePath() + QLatin1Char('|')});
    // Exactly one undo state, equal to the store's XML just after loading, and an empty redo
    // stack.
    QCOMPARE(m_pWindow->UndoStack().size(), 1);
    QCOMPARE(m_pWindow->RedoStack(), QStringList());
    QCOMPARE(m_pWindow->UndoStack().constFirst(), store()->GetXMLCode());
    QCOMPARE(m_pWindow->form()->ListBoxListaObjetos->count(), 2);
    QCOMPARE(m_pWindow->form()->comboBoxVidFormat->currentText(), QStringLiteral("HD1080 25p"));
    QCOMPARE(m_pWindow->form()->SpinEditTempoReiniciar->value(), 45);
    // The chosen format is saved to the settings file at once, not only on exit.
    QVERIFY(TestFiles::readBytes(m_pData->path() + QStringLiteral("/marovane/marovane.sav"))
                .contains("FormatIndex=12"));
    // A non-empty pos-x for "Segundo" shows the loaded items reached the character generator.
    QVERIFY(!m_pWindow->CharGenerator()
                 ->itemProperty(QStringLiteral("Segundo"), QStringLiteral("cg-props::pos-x"))
                 .isEmpty());
    // The next time it starts at that file; a cancel changes nothing.
    ModalScript again({fileDialog(&seen, QString())});
    // The dialog now starts in the file's own folder with its name filled in. Cancelling changes
    // neither the composition nor the undo stack.
    clickWith(m_pWindow->form()->btAbrir, again);
    QCOMPARE(seen.value(1), QStringLiteral("Abrir Composição|") + QFileInfo(sFile).path() +
                                QStringLiteral("|formato.xml"));
    QCOMPARE(m_pWindow->UndoStack().size(), 1);
}

// Index 99 is not one of the combo's entries. The items still load, and the format in use is kept.
void TestMainWindowFiles::anUnknownFormatKeepsTheCurrentOne()
{
    const QString sFile = inSavePath(QStringLiteral("estranho.xml"));
    auto pFirst = textItem(QStringLiteral("Primeiro"), QStringLiteral("a"));
    pFirst->SetVideoFormat(99);
    writeComposition(sFile, {pFirst});
    const QString sBefore = m_pWindow->form()->comboBoxVidFormat->currentText();
    QVERIFY(!sBefore.isEmpty());
    openThroughDialog(sFile);
    QCOMPARE(store()->GetCount(), 1);
    QCOMPARE(m_pWindow->form()->comboBoxVidFormat->currentText(), sBefore);
}

// No leaves items and the single undo state as they were. Yes empties the store, the list, the
// file name and both stacks, and removes the items from the generator, while the file on disk
// stays.
void TestMainWindowFiles::clearingAsksAndLeavesNoUndoState()
{
    const QString sFile = inSavePath(QStringLiteral("c.xml"));
    writeComposition(sFile, {textItem(QStringLiteral("T"), QStringLiteral("t"))});
    openThroughDialog(sFile);
    QStringList seen;
    // Each answer gets a fresh script, since a script's steps are consumed.
    ModalScript no({question(&seen, QMessageBox::No)});
    clickWith(m_pWindow->form()->btLimpar, no);
    QCOMPARE(seen, QStringList{QStringLiteral(
                       "Limpar Composição|Deseja eliminar todos os itens da composição atual?")});
    QCOMPARE(store()->GetCount(), 1);
    QCOMPARE(m_pWindow->UndoStack().size(), 1);
    ModalScript yes({question(&seen, QMessageBox::Yes)});
    clickWith(m_pWindow->form()->btLimpar, yes);
    QCOMPARE(store()->GetCount(), 0);
    QCOMPARE(m_pWindow->form()->ListBoxListaObjetos->count(), 0);
    QCOMPARE(m_pWindow->LastFileName(), QString());
    QCOMPARE(m_pWindow->UndoStack(), QStringList());
    QCOMPARE(m_pWindow->RedoStack(), QStringList());
    QVERIFY(m_pWindow->CharGenerator()
                ->itemProperty(QStringLiteral("T"), QStringLiteral("cg-props::pos-x"))
                .isEmpty());
    QCOMPARE(TestFiles::readBytes(sFile).isEmpty(), false); // the file stays
}

// The safe-area guide is on in the window, but the saved thumbnail must match the generator's
// output over the checkerboard. Pixels where the guide is drawn are checked separately, so a guide
// in the thumbnail would push their mean difference far over the limit.
void TestMainWindowFiles::thumbnailIsTheOutputFrameWithoutTheGuide()
{
    QVERIFY(m_pWindow->form()->CheckBoxSafeArea->isChecked());
    const QString sFile = inSavePath(QStringLiteral("miniatura.xml"));
    auto pRect =
        std::make_shared<TItemGCRectangle>(300, 200, 600, 300, 0x0000FF, 0x0000FF, 1.0,
                                           TItemGC::Ignore, false, QStringLiteral("Faixa"));
    pRect->SetVideoFormat(m_pWindow->form()->comboBoxVidFormat->currentIndex()); // 1920 x 1080
    writeComposition(sFile, {pRect});
    openThroughDialog(sFile);
    QCOMPARE(m_pWindow->VideoWidth(), 1920);
    QStringList seen;
    ModalScript save({fileDialog(&seen, sFile)});
    clickWith(m_pWindow->form()->btSalvar, save);
    // Read back from the .jpg written beside the XML; it has the full output size, not a
    // scaled-down one.
    const QImage thumbnail(inSavePath(QStringLiteral("miniatura.jpg")));
    QCOMPARE(thumbnail.size(), QSize(1920, 1080));

    // The frame as the generator makes it from the checkerboard behind.
    std::shared_ptr<IVideoFrame> pBack = VideoSources::LoadImageFrame(
        QCoreApplication::applicationDirPath() + QStringLiteral("/checkerboard.png"));
    QVERIFY(pBack);
    // The same composition rendered over the same background, giving the reference the thumbnail
    // is compared against.
    const std::shared_ptr<IVideoFrame> pOut = m_pWindow->CharGenerator()->processFrame(pBack);
    // The QImage only wraps pOut's buffer; the converted copy owns its pixels.
    const QImage expected = QImage(pOut->constBuffer(), pOut->width(), pOut->height(),
                                   pOut->rowBytes(), QImage::Format_ARGB32)
                                .convertToFormat(QImage::Format_RGB32);
    // The guide's pixels, where it would show if it were in the thumbnail.
    const std::shared_ptr<IVideoFrame> pGuide = m_pWindow->FrameSafeArea();
    QVERIFY(pGuide);
    // 64-bit sums, since 1920 x 1080 pixels times a difference of up to 765 each would overflow an
    // int.
    qint64 iGuidePixels = 0, iGuideDiff = 0, iAllDiff = 0;
    for (int y = 0; y < 1080; ++y) {
        // Row start found with the guide frame's own stride, which need not be width times four.
        const uchar* pGuideRow = pGuide->constBuffer() + qsizetype(y) * pGuide->rowBytes();
        for (int x = 0; x < 1920; ++x) {
            const QRgb a = thumbnail.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // Sum of the three channel differences, 0 to 765. For example, a (10, 20, 30) pixel
            // against (12, 18, 30) gives 2 + 2 + 0 = 4.
            const int iDiff =
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            iAllDiff += iDiff;
            // The fourth byte of each 4-byte guide pixel above 128 marks the pixel as part of the
            // guide.
            if (pGuideRow[x * 4 + 3] > 128) {
                ++iGuidePixels;
                iGuideDiff += iDiff;
            }
        }
    }
    // Makes sure the guide actually covers enough pixels for its mean to mean something.
    QVERIFY(iGuidePixels > 1000);
    // JPEG at quality 95 keeps each pixel within a few levels on average.
    QVERIFY2(iAllDiff / (1920 * 1080) < 6, qPrintable(QString::number(iAllDiff / (1920 * 1080))));
    // Integer division, so a mean of 11.9 passes as 11.
    QVERIFY2(iGuideDiff / iGuidePixels < 12,
             qPrintable(QString::number(iGuideDiff / iGuidePixels)));
    // The rectangle is in it: red.
    const QRgb inside = thumbnail.pixel(600, 350);
    QVERIFY(qRed(inside) > 230 && qGreen(inside) < 30 && qBlue(inside) < 30);
}

// A user's file with the composition's base name and .bmp ending keeps its bytes. The save adds
// only the .jpg and the .xml beside it.
void TestMainWindowFiles::aFileNamedLikeTheSnapshotSurvives()
{
    const QString sFile = inSavePath(QStringLiteral("abertura.xml"));
    const QString sBitmap = inSavePath(QStringLiteral("abertura.bmp"));
    // Written before the save, so any change to it would be caught below.
    TestFiles::writeBytes(sBitmap, "the user's picture");
    store()->AddToQueue(textItem(QStringLiteral("T"), QStringLiteral("t")));
    QStringList seen;
    ModalScript save({fileDialog(&seen, sFile)});
    clickWith(m_pWindow->form()->btSalvar, save);
    QCOMPARE(TestFiles::readBytes(sBitmap), QByteArray("the user's picture"));
    QCOMPARE(FullDisk::entries(savePath()),
             (QStringList{"abertura.bmp", "abertura.jpg", "abertura.xml"}));
}

// Ten items make the old XML larger than the 1024-byte limit, so a rewrite cannot fit. The save
// must show a warning and leave the old XML and thumbnail byte for byte as they were, with no new
// files and no notice.
void TestMainWindowFiles::aFailedSaveLeavesTheOldFiles()
{
    const QString sFile = inSavePath(QStringLiteral("c.xml"));
    const QString sThumb = inSavePath(QStringLiteral("c.jpg"));
    QList<ItemPtr> items;
    for (int i = 0; i < 10; ++i)
        items << textItem(QStringLiteral("T%1").arg(i), QStringLiteral("texto"));
    writeComposition(sFile, items);
    openThroughDialog(sFile);
    const QByteArray oldComposition = TestFiles::readBytes(sFile);
    TestFiles::writeBytes(sThumb, "old thumbnail");
    store()->AddToQueue(textItem(QStringLiteral("Novo"), QStringLiteral("novo")));
    QStringList seen;
    QString sWarning;
    // The second step records the warning's text and accepts the box.
    ModalScript save({fileDialog(&seen, sFile), [&sWarning](QWidget* pModal) {
                          auto* pBox = qobject_cast<QMessageBox*>(pModal);
                          if (!pBox)
                              return false;
                          sWarning = pBox->text();
                          pBox->accept();
                          return true;
                      }});
    {
        // A full disk: no file grows past a kilobyte (the old composition is larger).
        QVERIFY(oldComposition.size() > 1024);
        FullDisk::FileSizeLimit limit(1024);
        // Where no such limit can be set, the test is skipped rather than failed.
        if (!limit.isActive())
            QSKIP("no file size limit");
        // The limit lives only inside these braces and is destroyed before the files are read
        // back.
        clickWith(m_pWindow->form()->btSalvar, save);
    }
    QVERIFY2(sWarning.startsWith(QStringLiteral("A composição ") + QDir::toNativeSeparators(sFile) +
                                 QStringLiteral(" não pôde ser salva")),
             qPrintable(sWarning));
    // Even the thumbnail is left as the test wrote it.
    QCOMPARE(TestFiles::readBytes(sFile), oldComposition);
    QCOMPARE(TestFiles::readBytes(sThumb), QByteArray("old thumbnail"));
    QCOMPARE(FullDisk::entries(savePath()), (QStringList{"c.jpg", "c.xml"}));
    QCOMPARE(noticesReceived(), 0);
}

// Each row holds the bytes written as the damaged file and a piece of text the error box must
// contain.
void TestMainWindowFiles::aDamagedFileKeepsTheComposition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("malformed XML")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<classes>\r\n  <Item0000")
        << "Premature end of document";
    QTest::newRow("XML of another kind")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<svg width=\"10\" height=\"10\"/>\r\n")
        << "não contém uma composição";
    // The length is given because the literal holds NUL bytes, at which a plain char pointer would
    // end.
    QTest::newRow("binary bytes") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x02\0", 14)
                                  << "linha 1";
    // An empty file gives the same reason as a cut-off document.
    QTest::newRow("empty file") << QByteArray() << "Premature end of document";
    // A well-formed composition whose Gradient value lies outside what the loader accepts.
    QTest::newRow("number out of range")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<classes>\r\n"
                      "  <Item0000 classname=\"TItemGCRectangle\">\r\n"
                      "    <data name=\"Gradient\" type=\"Int64\">9</data>\r\n"
                      "  </Item0000>\r\n</classes>\r\n")
        << "valor fora do intervalo permitido";
}

// Builds a state worth keeping, with two items, one edit undone, and one state on each stack. It
// then opens a damaged file and checks that the store, list, file name, stacks, generator document
// and output frame are all unchanged, and that redo still works.
void TestMainWindowFiles::aDamagedFileKeepsTheComposition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString sFile = inSavePath(QStringLiteral("bom.xml"));
    writeComposition(sFile, {textItem(QStringLiteral("Titulo"), QStringLiteral("Olá")),
                             std::make_shared<TItemGCRectangle>(300, 200, 600, 300, 0x0000FF,
                                                                0x0000FF, 1.0, TItemGC::Ignore,
                                                                false, QStringLiteral("Faixa"))});
    openThroughDialog(sFile);
    // An edit undone: one state on each stack.
    store()->AddToQueue(textItem(QStringLiteral("Novo"), QStringLiteral("novo")));
    // Pushed after adding "Novo", so Ctrl+Z goes back to the two loaded items.
    m_pWindow->PushUndoState(true);
    // The window has to be active for the key event on the preview to be handled.
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pWindow->form()->panelPreview->setFocus();
    QTest::keyClick(m_pWindow->form()->panelPreview, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(store()->GetCount(), 2);
    const QStringList undo = m_pWindow->UndoStack();
    const QStringList redo = m_pWindow->RedoStack();
    QCOMPARE(undo.size(), 1);
    QCOMPARE(redo.size(), 1);
    const QString sComposition = store()->GetXMLCode();
    // The generator's document on disk, compared after the failed open to show it was not
    // rewritten.
    const QByteArray document = TestFiles::readBytes(TfrmMarovane::ChargenDocumentPath());
    std::shared_ptr<IVideoFrame> pBack = VideoSources::LoadImageFrame(
        QCoreApplication::applicationDirPath() + QStringLiteral("/checkerboard.png"));
    QVERIFY(pBack);
    // Copied so the image keeps its pixels after pOut is released at the end of the lambda.
    const auto output = [&] {
        const std::shared_ptr<IVideoFrame> pOut = m_pWindow->CharGenerator()->processFrame(pBack);
        return QImage(pOut->constBuffer(), pOut->width(), pOut->height(), pOut->rowBytes(),
                      QImage::Format_ARGB32)
            .copy();
    };
    const QImage frame = output();

    // Written in SavePath beside the good file, so the dialog can pick it.
    const QString sDamaged = inSavePath(QStringLiteral("danificado.xml"));
    TestFiles::writeBytes(sDamaged, bytes);
    QStringList seen;
    // The error box's title and text are recorded after the dialog's record, making seen[1] the
    // error.
    ModalScript script({fileDialog(&seen, sDamaged), [&seen](QWidget* pModal) {
                            auto* pBox = qobject_cast<QMessageBox*>(pModal);
                            if (!pBox)
                                return false;
                            seen << pBox->windowTitle() + QLatin1Char('|') + pBox->text();
                            pBox->accept();
                            return true;
                        }});
    // Clicked directly rather than through clickWith, so a script left unfinished reports what was
    // seen.
    QTest::mouseClick(m_pWindow->form()->btAbrir, Qt::LeftButton);
    script.stop();
    QCOMPARE(script.unexpected(), QStringList());
    QVERIFY2(script.finished(), qPrintable(seen.join(QLatin1String(" / "))));
    QCOMPARE(seen.size(), 2);
    // The message names the file in native separators, followed by the reason for the failure.
    QVERIFY2(seen[1].startsWith(QStringLiteral("Marovane|A composição ") +
                                QDir::toNativeSeparators(sDamaged) +
                                QStringLiteral(" não pôde ser aberta: ")),
             qPrintable(seen[1]));
    QVERIFY2(seen[1].contains(reason), qPrintable(seen[1]));

    // The XML matches what it was before the failed open.
    QCOMPARE(store()->GetXMLCode(), sComposition);
    QCOMPARE(m_pWindow->form()->ListBoxListaObjetos->count(), 2);
    QCOMPARE(m_pWindow->LastFileName(), sFile);
    QCOMPARE(m_pWindow->UndoStack(), undo);
    QCOMPARE(m_pWindow->RedoStack(), redo);
    QCOMPARE(TestFiles::readBytes(TfrmMarovane::ChargenDocumentPath()), document);
    // The generator renders the same frame as before the failed open.
    QCOMPARE(output(), frame);
    // Redo still brings the edit back.
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pWindow->form()->panelPreview->setFocus();
    // Ctrl+Shift+Z redoes; the edit undone before the open comes back as a third item.
    QTest::keyClick(m_pWindow->form()->panelPreview, Qt::Key_Z,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(store()->GetCount(), 3);
}

QTEST_MAIN(TestMainWindowFiles)
#include "tst_MainWindowFiles.moc"
