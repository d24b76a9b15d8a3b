// End-to-end: the real main window starts and shuts down on the offscreen platform with a data
// folder of its own: settings, command line and auto-start, the exception log, the notice at
// shutdown, the generator's document and the selector that follows the selection.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/ThreadComponent.h"
#include "chargen/CharGen.h"
#include "common/LogCatcher.h"
#include "common/MainWindowDriver.h"
#include "common/MessageBoxWatcher.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"
#include "platform/MessageBus.h"
#include "shared/untAuxiliarXE.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

namespace {

// The settings file as key -> value (one section, "name=value" lines).
QMap<QString, QString> readSettings(const QString& sPath)
{
    // Returns an empty map when the file cannot be opened, so a test that reads before the first
    // save sees every key missing. Lines are split on LF only; trimmed() then drops the CR that
    // writeSettings and the program put before each LF.
    QMap<QString, QString> oValues;
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return oValues;
    const QList<QByteArray> oLines = file.readAll().split('\n');
    // Taken by value so trimmed() can replace the line in place.
    for (QByteArray line : oLines) {
        line = line.trimmed();
        const int iEq = line.indexOf('=');
        // Requiring iEq > 0 skips lines with no '=' and lines that start with '='. Section headers
        // are skipped too. "UltimoArqReader=" still gives a key with an empty value. A key seen
        // twice keeps its last value, since insert() replaces.
        if (iEq > 0 && !line.startsWith('['))
            oValues.insert(QString::fromLatin1(line.left(iEq)),
                           QString::fromLatin1(line.mid(iEq + 1)));
    }
    return oValues;
}

// Writes a settings file before the window starts. The parent folder is made first because a fresh
// data folder has no marovane folder yet. Keys come out in QMap key order, each line ends with CR
// LF, and everything is encoded as Latin-1.
void writeSettings(const QString& sPath, const QMap<QString, QString>& oValues)
{
    QDir().mkpath(QFileInfo(sPath).path());
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[marovane]\r\n");
    for (auto it = oValues.cbegin(); it != oValues.cend(); ++it)
        file.write((it.key() + QLatin1Char('=') + it.value() + QStringLiteral("\r\n")).toLatin1());
}

// A composition of one rectangle and one text, saved to sPath.
void writeComposition(const QString& sPath)
{
    // Two items: the rectangle goes first, so it is item 0 and carries the format and restart time
    // that the command-line tests read back. The text, GCText1, is item 1; its non-ASCII name lets
    // the chargen test check the Windows-1252 bytes.
    TGDICGRenderer store;
    auto pRect =
        std::make_shared<TItemGCRectangle>(100, 50, 300, 100, 0x0000FF, 0xFF0000, 1.0,
                                           TItemGC::Ignore, false, QStringLiteral("GCRectangle1"));
    pRect->SetVideoFormat(12);
    pRect->SetCGRestartTime(30);
    store.AddToQueue(pRect);
    store.AddToQueue(std::make_shared<TItemGCText>(QStringLiteral("Canção"), 20, 10, 20, 0, 0, 0,
                                                   1.0, QStringLiteral("DejaVu Sans"), false, false,
                                                   false, QStringLiteral("GCText1")));
    // SalvarComposicao reports success as a bool; the helper stops at QVERIFY if the save fails.
    QVERIFY(store.SalvarComposicao(sPath));
}

} // namespace

// Each test slot gets its own data folder through init(), and the data folder is dropped again in
// cleanup(). The runtime folder is set once for the whole run. Each window is started through
// start(), and destroying it is the program's shutdown, which is when most settings are written.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void firstStartCreatesFolderAndWritesDefaults();
    void secondStartRestoresChangedValues();
    void controlsBringStoredValuesIntoRange();
    void commandLine_data();
    void commandLine();
    void aDamagedCompositionOnTheCommandLineIsShown_data();
    void aDamagedCompositionOnTheCommandLineIsShown();
    void undoRightAfterACommandLineOpenChangesNothing();
    void otherParameterCountsAreIgnored_data();
    void otherParameterCountsAreIgnored();
    void windowPositionMenuStoresAtOnce();
    void exceptionInEventHandlerIsLogged();
    void noticeReachesTheOtherProgramAtShutdown();
    void noticeIsBroadcastWithoutTheOtherProgram();
    void chargenDocumentAfterLoadingAComposition();
    void selectionMovesTheSelector();
    void checkerboardFramesReachThePreview();
    void backgroundButtonPlaysTheChosenFile_data();
    void backgroundButtonPlaysTheChosenFile();

private:
    QString settingsPath() const
    {
        return m_pData->path() + QStringLiteral("/marovane/marovane.sav");
    }
    // The caller owns the window; resetting the pointer is how a test ends the program.
    std::unique_ptr<TfrmMarovane> start(const QStringList& oParams = {});

    // Held by pointer so that init() can replace it with a new folder for every test and cleanup()
    // can drop it.
    std::unique_ptr<QTemporaryDir> m_pData;
    // Kept for the whole run; it is set up once in initTestCase.
    QTemporaryDir m_oRuntime;
};

void TestStartup::initTestCase()
{
    // Done once, before any window exists, so every window of the run uses the same runtime
    // folder.
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
}

void TestStartup::init()
{
    // A new empty folder for each test, so no test starts with the settings, log or projects of an
    // earlier one.
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
}

void TestStartup::cleanup()
{
    // The notices of closed windows may still be on their way; they touch no data folder.
    m_pData.reset();
}

void TestStartup::cleanupTestCase()
{
    // Waits up to 5 seconds for work still queued in the global pool, such as shutdown notices,
    // before the process ends.
    QThreadPool::globalInstance()->waitForDone(5000);
}

std::unique_ptr<TfrmMarovane> TestStartup::start(const QStringList& oParams)
{
    // The command-line parameters go to the constructor; show() gives the window its native
    // handle, which the notice tests read.
    auto pWindow = std::make_unique<TfrmMarovane>(oParams);
    pWindow->show();
    return pWindow;
}

void TestStartup::firstStartCreatesFolderAndWritesDefaults()
{
    // The precondition that the program creates the folder itself.
    QVERIFY(!QFileInfo::exists(m_pData->path() + QStringLiteral("/marovane")));
    auto pWindow = start();
    QVERIFY(QFileInfo(m_pData->path() + QStringLiteral("/marovane")).isDir());
    QVERIFY(!pWindow->StartFailed());
    // The empty composition is the one undo state; the default format and safe area.
    QCOMPARE(pWindow->UndoStack().size(), 1);
    // The format list always has 35 entries; the default entry's video-props format is 9, while
    // the value stored under FormatIndex is 10.
    QCOMPARE(pWindow->form()->comboBoxVidFormat->count(), 35);
    QCOMPARE(pWindow->form()->comboBoxVidFormat->currentText(), QStringLiteral("HD1080 23.98p"));
    QCOMPARE(pWindow->CurrentVideoProps().format, 9);
    QVERIFY(pWindow->form()->CheckBoxSafeArea->isChecked());
    QCOMPARE(pWindow->form()->ColorBoxSafeArea->currentData().value<quint32>(), quint32(0xFFFFFF));
    QVERIFY(!pWindow->TimerIniciarAuto()->isActive());
    // Nothing is saved while the window is open; pWindow.reset() below is the shutdown that writes
    // the file.
    QVERIFY(!QFileInfo::exists(settingsPath())); // nothing is written before shutdown
    pWindow.reset();

    const QMap<QString, QString> oValues = readSettings(settingsPath());
    const QMap<QString, QString> oExpected{
        {"RSSUseDescription", "0"},
        {"TimeInspectorMSec", "0"},
        {"TimeReinitCompositions", "120"},
        {"bUseCheckBackground", "1"},
        {"WindowPosX", "-999999"},
        {"WindowPosY", "-999999"},
        {"ColorSafeArea", "clWhite"},
        {"UseSafeArea", "1"},
        {"FormatIndex", "10"},
        {"CorRectangleInicio", "clSilver"},
        {"CorRectangleFinal", "clGray"},
        {"TextoCorFonte", "clBlack"},
        {"TextoFontName", "Arial"},
        {"TextoTamFonte", "20"},
        {"IniciarAuto", "0"},
        {"UltimoArqReader", ""}, // the checkerboard is the program's picture, not the user's
        {"TipoGradRectangle", "0"},
        {"ImagemAltura", "0"},
        {"ImagemLargura", "0"},
        {"ImagemTransp", "0"},
        {"ImagemAltLargAuto", "1"},
        {"AppDestination", "Tavrix"},
        {"ImgDirPath", GetSpecialFolderPath(CSIDL_PERSONAL)},
        {"SavePath", m_pData->path() + QStringLiteral("/Tavrix/CGProjects")},
    };
    // The count is checked as well as each value, so an extra key also fails. A missing key reads
    // as "<missing>" rather than "", so it cannot pass for the empty UltimoArqReader value.
    QCOMPARE(oValues.size(), 24);
    for (auto it = oExpected.cbegin(); it != oExpected.cend(); ++it)
        QCOMPARE(oValues.value(it.key(), QStringLiteral("<missing>")), it.value());
    // The default SavePath folder is created, not only named.
    QVERIFY(QFileInfo(m_pData->path() + QStringLiteral("/Tavrix/CGProjects")).isDir());
}

void TestStartup::secondStartRestoresChangedValues()
{
    {
        // This window lives only in the inner block; leaving the block shuts it down and saves the
        // settings that the second start reads.
        auto pWindow = start();
        pWindow->form()->SpinEditTextoTamanho->setValue(42);
        pWindow->form()->ComboRetangleTipoGradiente->setCurrentIndex(3);
        pWindow->form()->CheckBoxSalvarArquivo->setChecked(true);
        pWindow->form()->comboBoxVidFormat->setCurrentIndex(12);
        // The format handler is called directly, and the settings file is then read while the
        // window is still open.
        pWindow->comboBoxVidFormatChange();
        // The format is stored at once, not only at shutdown.
        QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("FormatIndex")),
                 QStringLiteral("12"));
    }
    auto pWindow = start();
    QCOMPARE(pWindow->form()->SpinEditTextoTamanho->value(), 42);
    // Gradient index 3 comes back as the "Diagonal" entry.
    QCOMPARE(pWindow->form()->ComboRetangleTipoGradiente->currentText(),
             QStringLiteral("Diagonal"));
    QVERIFY(pWindow->form()->CheckBoxSalvarArquivo->isChecked());
    // Combo index 12 gives "HD1080 25p" and format 11, again one below the stored index, as 10
    // gave format 9 at first start.
    QCOMPARE(pWindow->form()->comboBoxVidFormat->currentText(), QStringLiteral("HD1080 25p"));
    QCOMPARE(pWindow->CurrentVideoProps().format, 11);
}

// Starts from stored values that are out of range or not colours and checks both what the controls
// show and what is saved again at shutdown.
void TestStartup::controlsBringStoredValuesIntoRange()
{
    writeSettings(settingsPath(), {{"TextoTamFonte", "150"},
                                   {"TipoGradRectangle", "-1"},
                                   {"CorRectangleInicio", "notacolour"},
                                   {"TextoCorFonte", "$00123456"},
                                   {"ColorSafeArea", "clNothing"},
                                   {"ImagemAltLargAuto", "0"},
                                   {"WindowPosX", "-999999"},
                                   {"WindowPosY", "100"}});
    {
        auto pWindow = start();
        // The stored 150 comes back as 100 in the spin box, and 100 is what is saved at shutdown.
        QCOMPARE(pWindow->form()->SpinEditTextoTamanho->value(), 100);
        // A stored -1 shows as "Ignore" and is saved as 0.
        QCOMPARE(pWindow->form()->ComboRetangleTipoGradiente->currentText(),
                 QStringLiteral("Ignore"));
        // "clNothing" is shown as white, but the file still holds "clNothing" after shutdown
        // because the control was never changed.
        QCOMPARE(pWindow->form()->ColorBoxSafeArea->currentData().value<quint32>(),
                 quint32(0xFFFFFF));
        // With "Automático" off the image size boxes can be used.
        QVERIFY(pWindow->form()->SpinEditImagemAltura->isEnabled());
        // Only both positions at "not saved" keep the window centred.
        QCOMPARE(pWindow->y(), 100);
    }
    // Read after the inner block has destroyed the window.
    const QMap<QString, QString> oValues = readSettings(settingsPath());
    QCOMPARE(oValues.value("TextoTamFonte"), QStringLiteral("100"));
    QCOMPARE(oValues.value("TipoGradRectangle"), QStringLiteral("0"));
    QCOMPARE(oValues.value("CorRectangleInicio"), QStringLiteral("clWhite")); // the fallback
    // A "$" hex colour is a value the program keeps unchanged.
    QCOMPARE(oValues.value("TextoCorFonte"), QStringLiteral("$00123456"));
    QCOMPARE(oValues.value("ColorSafeArea"), QStringLiteral("clNothing")); // kept until changed
}

void TestStartup::commandLine_data()
{
    // Each row gives the checkerboard setting, the second parameter, the source expected to play
    // and the caption expected in lbNome. A second parameter of "99" selects the program output; a
    // second parameter that is not an integer falls back to input 1; with the checkerboard on, the
    // checkerboard plays and the caption is "Tavrix", whatever the input.
    QTest::addColumn<bool>("checkered");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("caption");
    QTest::newRow("input 3") << false << "3"
                             << "live://TavrixInput3"
                             << "Entrada 3";
    QTest::newRow("program out") << false << "99"
                                 << "live://TavrixPGMOut"
                                 << "Tavrix";
    QTest::newRow("no integer") << false << "três"
                                << "live://TavrixInput1"
                                << "Entrada 1";
    QTest::newRow("checkerboard") << true << "3"
                                  << "checkerboard.png"
                                  << "Tavrix";
}

void TestStartup::commandLine()
{
    QFETCH(bool, checkered);
    QFETCH(QString, input);
    QFETCH(QString, source);
    QFETCH(QString, caption);
    // Only this one key is stored; every other setting starts at its default.
    writeSettings(settingsPath(), {{"bUseCheckBackground", checkered ? "1" : "0"}});
    const QString sFolder = m_pData->path() + QStringLiteral("/compositions/");
    QDir().mkpath(sFolder);
    const QString sComposition = sFolder + QStringLiteral("Abertura.xml");
    writeComposition(sComposition);

    // Exactly three parameters: the composition path, the input and a third string. The other
    // parameter counts are covered by otherParameterCountsAreIgnored.
    auto pWindow = start({sComposition, input, QStringLiteral("Estúdio")});
    // The composition's folder is stored at once.
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("SavePath")), sFolder);
    // Auto-start runs on a 500 ms timer, so right after start the store is still empty; the
    // composition loads only when the timer fires.
    QVERIFY(pWindow->TimerIniciarAuto()->isActive());
    QCOMPARE(pWindow->TimerIniciarAuto()->interval(), 500);
    QCOMPARE(pWindow->CompositionStore()->GetCount(), 0);

    // QTRY polls while processing events, which lets the auto-start timer fire.
    QTRY_COMPARE_WITH_TIMEOUT(pWindow->form()->lbNome->text(), caption, 3000);
    // The source opens in the background.
    QTRY_VERIFY_WITH_TIMEOUT(MainPlaybackState()->strFileName().endsWith(source), 20000);
    QCOMPARE(pWindow->CompositionStore()->GetCount(), 2);
    // Two items are listed, the text first, because the list shows the front item at the top.
    QCOMPARE(pWindow->form()->ListBoxListaObjetos->count(), 2);
    QCOMPARE(pWindow->form()->ListBoxListaObjetos->item(0)->text(), QStringLiteral("GCText1"));
    // Item 0 carries the composition's format: stored at once.
    QCOMPARE(pWindow->form()->comboBoxVidFormat->currentIndex(), 12);
    QCOMPARE(pWindow->form()->SpinEditTempoReiniciar->value(), 30);
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("FormatIndex")),
             QStringLiteral("12"));
    // The composition opened is the one undo state, as after "Abrir".
    QCOMPARE(pWindow->UndoStack(), QStringList{pWindow->CompositionStore()->GetXMLCode()});
}

void TestStartup::aDamagedCompositionOnTheCommandLineIsShown_data()
{
    // Each row gives the file's bytes and a fragment the error box must contain. Some fragments
    // are parser messages and some are the program's own text. In the last row, item 1's FontSize
    // is too large for an Integer while item 0 is valid, so the message names Item0001.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("malformed XML") << QByteArray("<classes><Item0000 classname=\"x\"></classes>")
                                   << "Opening and ending tag mismatch";
    QTest::newRow("XML of another kind")
        << QByteArray("<?xml version=\"1.0\"?><rss/>") << "não contém uma composição";
    QTest::newRow("binary bytes") << QByteArray("\0\x01\x02\x03\xFE\xFF", 6) << "linha 1";
    QTest::newRow("empty file") << QByteArray() << "Premature end of document";
    QTest::newRow("number out of range")
        << QByteArray("<classes><Item0000 classname=\"TItemGCRectangle\"><data name=\"PosX\" "
                      "type=\"Int64\">10</data></Item0000><Item0001 classname=\"TItemGCText\">"
                      "<data name=\"FontSize\" type=\"Integer\">99999999999</data></Item0001>"
                      "</classes>")
        << "Item0001: valor fora do intervalo permitido";
}

void TestStartup::aDamagedCompositionOnTheCommandLineIsShown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The checkerboard setting is on, so the caption is expected to stay "Tavrix" after the failed
    // open.
    writeSettings(settingsPath(), {{"bUseCheckBackground", "1"}});
    const QString sComposition = m_pData->path() + QStringLiteral("/Danificada.xml");
    QFile file(sComposition);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // Created before start() so that it records the box raised when the auto-start timer tries the
    // load.
    MessageBoxWatcher boxes;
    auto pWindow = start({sComposition, QStringLiteral("3"), QStringLiteral("Estúdio")});
    // Taken before the timed load, to show that the failed open leaves the undo stack as it was.
    const QStringList undo = pWindow->UndoStack();
    QCOMPARE(undo.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(pWindow->form()->lbNome->text(), QStringLiteral("Tavrix"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 3000);
    const QString sSeen = boxes.seen().constFirst();
    // The recorded entry starts with the box title "Marovane", a '|', and a sentence naming the
    // path in native separators; the parser's reason follows it.
    QVERIFY2(sSeen.startsWith(QStringLiteral("Marovane|A composição ") +
                              QDir::toNativeSeparators(sComposition) +
                              QStringLiteral(" não pôde ser aberta: ")),
             qPrintable(sSeen));
    QVERIFY2(sSeen.contains(reason), qPrintable(sSeen));
    // A failed open leaves an empty store, an empty list, no file name, and undo and redo as they
    // were.
    QCOMPARE(pWindow->CompositionStore()->GetCount(), 0);
    QCOMPARE(pWindow->form()->ListBoxListaObjetos->count(), 0);
    QCOMPARE(pWindow->LastFileName(), QString());
    QCOMPARE(pWindow->UndoStack(), undo);
    QCOMPARE(pWindow->RedoStack(), QStringList());
}

void TestStartup::undoRightAfterACommandLineOpenChangesNothing()
{
    writeSettings(settingsPath(), {{"bUseCheckBackground", "1"}});
    const QString sComposition = m_pData->path() + QStringLiteral("/Abertura.xml");
    writeComposition(sComposition);
    auto pWindow = start({sComposition, QStringLiteral("3"), QStringLiteral("Estúdio")});
    // The window must be exposed and, below, active, or the key clicks would not reach the focused
    // preview panel.
    QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
    TGDICGRenderer* pStore = pWindow->CompositionStore();
    // Waits for the auto-start timer to load both items before recording the opened XML.
    QTRY_COMPARE_WITH_TIMEOUT(pStore->GetCount(), 2, 3000);
    const QString sOpened = pStore->GetXMLCode();
    QVERIFY(QTest::qWaitForWindowActive(pWindow.get()));
    pWindow->form()->panelPreview->setFocus();
    // With one undo state there is nothing to undo, so Ctrl+Z leaves the XML as it was;
    // Ctrl+Shift+Z then finds no redo state.
    QTest::keyClick(pWindow->form()->panelPreview, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(pStore->GetXMLCode(), sOpened);
    QCOMPARE(pWindow->form()->ListBoxListaObjetos->count(), 2);
    QTest::keyClick(pWindow->form()->panelPreview, Qt::Key_Z,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pStore->GetXMLCode(), sOpened);
    QCOMPARE(pWindow->UndoStack(), QStringList{sOpened});
    QCOMPARE(pWindow->RedoStack(), QStringList());
}

void TestStartup::otherParameterCountsAreIgnored_data()
{
    // Two and four parameters; only exactly three are taken as a command line.
    QTest::addColumn<QStringList>("params");
    QTest::newRow("two") << QStringList{"/tmp/a.xml", "3"};
    QTest::newRow("four") << QStringList{"/tmp/a.xml", "3", "x", "y"};
}

void TestStartup::otherParameterCountsAreIgnored()
{
    QFETCH(QStringList, params);
    writeSettings(settingsPath(), {{"bUseCheckBackground", "0"}});
    auto pWindow = start(params);
    // With the parameters ignored there is no live input and no auto-start, and the checkerboard
    // opens even though the stored setting is 0.
    QVERIFY(pWindow->LiveInput().isEmpty());
    QVERIFY(!pWindow->TimerIniciarAuto()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(
        MainPlaybackState()->strFileName().endsWith(QStringLiteral("checkerboard.png")), 20000);
    pWindow.reset();
    // The path in the parameters is not taken, so SavePath stays the default projects folder.
    QVERIFY(readSettings(settingsPath())
                .value(QStringLiteral("SavePath"))
                .endsWith("/Tavrix/CGProjects"));
}

void TestStartup::windowPositionMenuStoresAtOnce()
{
    auto pWindow = start();
    // The position is polled until the window reports it, because the move is not checked as
    // applied at once.
    pWindow->move(40, 60);
    QTRY_COMPARE(pWindow->pos(), QPoint(40, 60));
    // Triggering the menu action writes both coordinates while the window is still open.
    pWindow->form()->SalvarPosiodaJanela1->trigger();
    const QMap<QString, QString> oValues = readSettings(settingsPath());
    QCOMPARE(oValues.value("WindowPosX"), QStringLiteral("40"));
    QCOMPARE(oValues.value("WindowPosY"), QStringLiteral("60"));
    // The inspector's timing menu item is stored at once too.
    pWindow->form()->IncioFimMilisegundos1->trigger();
    QCOMPARE(readSettings(settingsPath()).value("TimeInspectorMSec"), QStringLiteral("1"));
}

void TestStartup::exceptionInEventHandlerIsLogged()
{
    auto pWindow = start();
    // The handler throws on every click, so the two clicks log two entries; the throw reaches the
    // handler of the MarovaneApplication made in main.
    connect(pWindow->form()->btItemUp, &QToolButton::clicked, pWindow.get(),
            [] { throw EMarovaneError(QStringLiteral("Falha de teste")); });
    QTest::mouseClick(pWindow->form()->btItemUp, Qt::LeftButton);
    QTest::mouseClick(pWindow->form()->btItemUp, Qt::LeftButton);
    // The application goes on: the window still answers.
    QVERIFY(pWindow->isVisible());
    // The log is kept in the marovane folder of the data folder.
    QFile log(m_pData->path() + QStringLiteral("/marovane/marovane.LOG"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> oLines = log.readAll().split('\n');
    QVERIFY(oLines.size() >= 5);
    // Each entry is a line of 65 dashes and then a line ending with the message, "OEX", the
    // sender's class and its object name. A blank line separates entries, and the newest entry
    // comes first.
    QCOMPARE(oLines[0].trimmed(), QByteArray(65, '-'));
    QVERIFY2(
        oLines[1].trimmed().endsWith("Executando..: Falha de teste OEX - QToolButton btItemUp"),
        oLines[1].constData());
    QCOMPARE(oLines[2].trimmed(), QByteArray()); // the newest entry first, then the earlier one
    QCOMPARE(oLines[3].trimmed(), QByteArray(65, '-'));
}

void TestStartup::noticeReachesTheOtherProgramAtShutdown()
{
    // Waits so that notices sent by windows of earlier tests do not reach this listener.
    QThreadPool::globalInstance()->waitForDone(5000); // earlier windows' notices are out
    // Listens under the window name that the shutdown notice is addressed to.
    MessageBusListener listener(QStringLiteral("TfrmComposicoesEntrada"));
    QVERIFY(listener.isListening());
    QSignalSpy spy(&listener, &MessageBusListener::messageReceived);
    auto pWindow = start();
    // The window is found on the bus under its own name.
    QVERIFY(MessageBus::findWindow(QStringLiteral("TfrmMarovane")));
    // The handle while the window is shown, the one the other program knows it by.
    const quint64 iHandle = quint64(pWindow->winId());
    QVERIFY(iHandle != 0);
    // The program ends as the user closes the window (which lets its native window go), then
    // destroys it.
    QVERIFY(pWindow->close());
    QVERIFY(!pWindow->isVisible());
    pWindow.reset();
    // The notice does not arrive as the window is destroyed; it comes later, within the 4-second
    // wait.
    QCOMPARE(spy.size(), 0); // one second later
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 4000);
    // Argument 0 is the message name, 2 the sender's handle and 3 the value 1; argument 1 is not
    // checked.
    QCOMPARE(spy[0][0].toString(), QStringLiteral("TavrixComposit Message"));
    QCOMPARE(spy[0][2].value<quint64>(), iHandle);
    QCOMPARE(spy[0][3].value<qint64>(), qint64(1));
}

void TestStartup::noticeIsBroadcastWithoutTheOtherProgram()
{
    QThreadPool::globalInstance()->waitForDone(5000);
    // The precondition for this case: no window with the target name exists.
    QVERIFY(!MessageBus::findWindow(QStringLiteral("TfrmComposicoesEntrada")));
    MessageBusListener other(QStringLiteral("TfrmAnyOtherWindow"));
    QSignalSpy spy(&other, &MessageBusListener::messageReceived);
    auto pWindow = start();
    // With no target window, the notice still reaches an unrelated listener, so it is sent to all.
    pWindow.reset();
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 4000);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("TavrixComposit Message"));
    QCOMPARE(spy[0][3].value<qint64>(), qint64(1));
}

void TestStartup::chargenDocumentAfterLoadingAComposition()
{
    const QString sComposition = m_pData->path() + QStringLiteral("/Canção.xml");
    writeComposition(sComposition);
    // No picture behind: before the first frame the video size is 0 by 0.
    writeSettings(settingsPath(), {{"bUseCheckBackground", "0"}});
    // Three parameters, with an empty third string, take the command-line path; the composition is
    // then also loaded directly below.
    auto pWindow = start({sComposition, QStringLiteral("3"), QString()});
    // Playback is switched off so that no frame is presented while the document is compared; the
    // sizes written in the header are taken from the window itself.
    pWindow->ThreadPlayback()->SetEnabled(false);
    pWindow->LoadComposition(sComposition);
    // The document holds the composition as the store has it after the open: a text saved
    // without a box with the box measured for it.
    const TGDICGRenderer::ItemPtr pText = pWindow->CompositionStore()->GetItemFormQueue(1);
    QVERIFY(pText->Width() > 0 && pText->Height() > 0);
    const QByteArray itemXml =
        pWindow->CompositionStore()->GenerateXMLChargen(true, false).toLatin1();
    // The generated items include the selector next to the composition's own items.
    QVERIFY(itemXml.contains("seletor_editor_gc_pellandor"));
    QVERIFY(itemXml.contains("width='" + QByteArray::number(pText->Width()) + "' height='" +
                             QByteArray::number(pText->Height()) + "'"));

    QFile file(TfrmMarovane::ChargenDocumentPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The expected file: a chargen root, the video-props line with the window's size, the items,
    // and the closing tags, every line ending with CR LF.
    QByteArray expected = "<chargen>\r\n<video-props interlace='auto' extra-buffer='1' width='" +
                          QByteArray::number(pWindow->VideoWidth()) + "' height='" +
                          QByteArray::number(pWindow->VideoHeight()) + "'/>\r\n<cg-items>\r\n";
    // Every line of the item text (ended by LF CR) becomes the line, CR LF, an empty line.
    QByteArray body = itemXml;
    // For example, "a\n\rb" becomes "a\r\n\r\nb".
    body.replace("\n\r", "\r\n\r\n");
    expected += body + "</cg-items>\r\n</chargen>\r\n";
    QCOMPARE(bytes, expected);
    // The file has no UTF-8 byte order mark.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains("Can\xE7\xE3o")); // Windows-1252, not UTF-8
    // The generator was given the document.
    QVERIFY(!pWindow->CharGenerator()
                 ->itemProperty(QStringLiteral("GCText1"), QStringLiteral("cg-props::width"))
                 .isEmpty());
}

void TestStartup::selectionMovesTheSelector()
{
    const QString sComposition = m_pData->path() + QStringLiteral("/sel.xml");
    writeComposition(sComposition);
    auto pWindow = start();
    pWindow->LoadComposition(sComposition);
    const std::shared_ptr<CharGen> pCG = pWindow->CharGenerator();
    const QString sSel = QStringLiteral("seletor_editor_gc_pellandor");
    // Reads one property of the selector item from the generator.
    auto prop = [&](const char* key) { return pCG->itemProperty(sSel, QString::fromLatin1(key)); };

    pWindow->SelectItemByName(QStringLiteral("gcrectangle1")); // case does not matter here
    // The selector takes the rectangle's box from writeComposition: 100, 50, 300 by 100.
    QCOMPARE(prop("cg-props::pos-x"), QStringLiteral("100"));
    QCOMPARE(prop("cg-props::pos-y"), QStringLiteral("50"));
    QCOMPARE(prop("cg-props::width"), QStringLiteral("300"));
    QCOMPARE(prop("cg-props::height"), QStringLiteral("100"));
    QCOMPARE(prop("cg-props::show"), QStringLiteral("yes"));
    // ... but the selected index needs the exact name.
    QCOMPARE(pWindow->GetSelectedItemIndex(), -1);
    pWindow->SelectItemByName(QStringLiteral("GCRectangle1"));
    QCOMPARE(pWindow->GetSelectedItemIndex(), 0);
    // The list shows the front item first: the rectangle is the second row.
    QCOMPARE(pWindow->form()->ListBoxListaObjetos->currentRow(), 1);

    // An unknown name hides the selector and clears the selected index.
    pWindow->SelectItemByName(QStringLiteral("Nobody"));
    QCOMPARE(prop("cg-props::show"), QStringLiteral("no"));
    QCOMPARE(pWindow->GetSelectedItemIndex(), -1);
    pWindow->SelectItemByName(QStringLiteral("GCText1"));
    QCOMPARE(prop("cg-props::show"), QStringLiteral("yes"));
    // An empty name also hides the selector, and it clears the list's current row.
    pWindow->SelectItemByName(QString());
    QCOMPARE(prop("cg-props::show"), QStringLiteral("no"));
    QCOMPARE(pWindow->form()->ListBoxListaObjetos->currentRow(), -1);

    // A measured size that is no number gives 0; the text's measured size is read back.
    pWindow->ReadItemSizeFromCG(1);
    const TGDICGRenderer::ItemPtr pText = pWindow->CompositionStore()->GetItemFormQueue(1);
    QVERIFY(pText->Width() > 0 && pText->Height() > 0);
    QCOMPARE(QString::number(pText->Width()),
             pCG->itemProperty(QStringLiteral("GCText1"), QStringLiteral("cg-props::width")));
    // After the rename the generator has no item of that name, so both sizes are read as 0.
    pText->SetName(QStringLiteral("NotInGenerator"));
    pWindow->ReadItemSizeFromCG(1);
    QCOMPARE(pText->Width(), 0);
    QCOMPARE(pText->Height(), 0);
}

void TestStartup::checkerboardFramesReachThePreview()
{
    auto pWindow = start();
    // Counted on the playback thread by a slot that holds no data of its own: the thread presents
    // frames from the window's start, while the test connects, and a captured pointer would be
    // read there before it is seen to be written.
    static std::atomic<int> s_iFrames{0};
    // The counter is static, so frames from earlier windows may already be counted; the test waits
    // for two more than the value read here.
    const int iBefore = s_iFrames.load();
    connect(
        pWindow.get(), &TfrmMarovane::framePresented, pWindow.get(), [] { ++s_iFrames; },
        Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(s_iFrames.load() >= iBefore + 2, 5000);
    // Besides frames arriving, the checkerboard must be what is shown.
    QTRY_VERIFY_WITH_TIMEOUT(MainWindowDriver::checkerboardShows(*pWindow), 5000);
    // The default HD1080 format gives 1920 by 1080 once frames arrive.
    QCOMPARE(pWindow->VideoWidth(), 1920);
    QCOMPARE(pWindow->VideoHeight(), 1080);
    QVERIFY(pWindow->TranspFrame() != nullptr);
}

void TestStartup::backgroundButtonPlaysTheChosenFile_data()
{
    // An empty content makes a PNG picture; any other content is written as text into the file.
    // The accept column chooses whether the dialog is accepted or cancelled.
    QTest::addColumn<QString>("content"); // "" for a picture
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("logged"); // the FFmpeg text expected in the video log
    QTest::newRow("picture") << QString() << true << QString();
    QTest::newRow("cancelled") << QString() << false << QString();
    QTest::newRow("no media") << "some notes" << true << "Invalid data found when processing input";
}

void TestStartup::backgroundButtonPlaysTheChosenFile()
{
    QFETCH(QString, content);
    QFETCH(bool, accept);
    QFETCH(QString, logged);
    const QString sFile = m_pData->path() + QStringLiteral("/Fundo azul.mp4");
    if (content.isEmpty()) {
        // The file name ends in .mp4 but the file holds PNG bytes; the picture row expects it to
        // play and show its colour.
        QImage picture(64, 36, QImage::Format_ARGB32);
        picture.fill(QColor(30, 60, 200));
        QVERIFY(picture.save(sFile, "PNG"));
    } else {
        QFile file(sFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }
    auto pWindow = start();
    // The checkerboard of start-up has opened.
    QTRY_VERIFY_WITH_TIMEOUT(
        MainPlaybackState()->strFileName().endsWith(QStringLiteral("checkerboard.png")), 20000);
    // The checkerboard path, used to check that a cancel or a failed open leaves playback alone.
    const QString sBefore = MainPlaybackState()->strFileName();
    // Created after start-up, so it catches warnings from the chosen file only.
    LogCatcher log("marovane.video");
    MessageBoxWatcher boxes;

    // The operator presses "Fundo..." and picks the file in the dialog.
    QString sTitle;
    // The zero-delay timer fires inside the modal dialog's event loop, which the click below
    // starts. If no file dialog is active, nothing is done and sTitle stays empty, so the title
    // check fails.
    QTimer::singleShot(0, pWindow.get(), [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        sTitle = pDialog->windowTitle();
        if (!accept) {
            pDialog->reject();
            return;
        }
        pDialog->selectFile(sFile);
        static_cast<QDialog*>(pDialog)->accept();
    });
    // The click returns only after the dialog has been closed by the timer.
    QTest::mouseClick(pWindow->form()->bfLoadFundo, Qt::LeftButton);
    QCOMPARE(sTitle, QStringLiteral("Selecione Arquivo de Fundo"));
    if (!accept) {
        QCOMPARE(MainPlaybackState()->strFileName(), sBefore);
        return;
    }
    if (logged.isEmpty()) {
        // The playback's file name must equal the chosen path exactly.
        QTRY_COMPARE_WITH_TIMEOUT(MainPlaybackState()->strFileName(), sFile, 20000);
        QCOMPARE(pWindow->form()->lbNome->text(), QStringLiteral("Fundo azul.mp4"));
        // The picture fills the preview (16:9 in a 16:9 format).
        const auto shownBlue = [&] {
            const QImage shown = pWindow->Preview()->shownImage();
            // Only the centre pixel is compared, so it holds for any scaling that fills the
            // preview.
            return !shown.isNull() &&
                   shown.pixel(shown.width() / 2, shown.height() / 2) == qRgb(30, 60, 200);
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownBlue(), 20000);
    } else {
        // The operator is told; the checkerboard goes on, and the reason is in the video log
        // with FFmpeg's own words.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 20000);
        // The box names the file in native separators.
        QVERIFY2(boxes.seen().constFirst().contains(QDir::toNativeSeparators(sFile)),
                 qPrintable(boxes.seen().constFirst()));
        QCOMPARE(MainPlaybackState()->strFileName(), sBefore);
        // The caption stays empty when the file cannot be played.
        QCOMPARE(pWindow->form()->lbNome->text(), QString());
        const auto named = [&] {
            // A warning must contain both FFmpeg's text and the file's path.
            for (const QString& sLine : log.warnings()) {
                if (sLine.contains(logged) && sLine.contains(sFile))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(named(), 20000);
    }
}

int main(int argc, char* argv[])
{
    // The application object of the editor: exceptions in event handlers reach its handler.
    MarovaneApplication app(argc, argv);
    // qExec runs the private slots in declaration order, with init and cleanup around each slot
    // and its data rows.
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Startup.moc"
