// End-to-end: undo and redo on the real main window (offscreen), driven as a user drives them:
// Ctrl+Z and Shift+Ctrl+Z over the preview, and the entries of the three popup menus. What the
// stacks hold is checked together with what the store, the generator and the item list show.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/PropertyGrid.h"
#include "chargen/CharGen.h"
#include "common/FullDisk.h"
#include "common/LogCatcher.h"
#include "common/MainWindowDriver.h"
#include "common/TestFiles.h"
#include "composition/untGDICGRenderer.h"
#include "shared/untAuxiliarXE.h"
#include "ui_Main.h"

#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

// What the store holds: "name@x" per item, back to front.
QStringList storeItems(const TfrmMarovane& window)
{
    QStringList items;
    TGDICGRenderer* pStore = window.CompositionStore();
    for (int i = 0; i < pStore->GetCount(); ++i) {
        const TGDICGRenderer::ItemPtr pItem = pStore->GetItemFormQueue(i);
        items.append(QStringLiteral("%1@%2").arg(pItem->Name()).arg(pItem->PosX()));
    }
    return items;
}

// The item list's rows, front item first.
QStringList listRows(const TfrmMarovane& window)
{
    QStringList rows;
    const QListWidget* pList = window.form()->ListBoxListaObjetos;
    for (int i = 0; i < pList->count(); ++i)
        rows.append(pList->item(i)->text());
    return rows;
}

// The generator's horizontal position of an item ("" when it has no such item).
QString generatorPosX(const TfrmMarovane& window, const QString& sName)
{
    return window.CharGenerator()->itemProperty(sName, QStringLiteral("cg-props::pos-x"));
}

} // namespace

class TestMainWindowUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void undoAndRedoWithTheKeys();
    void undoAndRedoWithTheKeysInTheInspector();
    void undoWithASingleStateReloadsIt();
    void redoOfTheStateOnTopChangesNothing();
    void anEditAfterUndoEmptiesRedo();
    void aFailedLoadKeepsTheStateAndLeavesNoFile();
    void aStateThatDoesNotLoadLeavesTheComposition();
    void menuEntriesFollowTheStacks_data();
    void menuEntriesFollowTheStacks();

private:
    // The user's edits as the editor's commands make them: the store changed, then a push.
    void addRectangle(const QString& sName, int iPosX);
    void moveItem(const QString& sName, int iPosX);
    void pressUndo();
    void pressRedo();
    // The hand-over files in the per-user folder.
    QStringList handOverFiles() const;

    std::unique_ptr<TfrmMarovane> m_pWindow;
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
};

void TestMainWindowUndo::initTestCase()
{
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
}

void TestMainWindowUndo::init()
{
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
    m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    // The keys act on the preview, where its menu's shortcuts live.
    m_pWindow->form()->panelPreview->setFocus();
    QTRY_VERIFY(m_pWindow->form()->panelPreview->hasFocus());
}

void TestMainWindowUndo::cleanup()
{
    m_pWindow.reset();
    m_pData.reset();
}

void TestMainWindowUndo::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(5000);
}

void TestMainWindowUndo::addRectangle(const QString& sName, int iPosX)
{
    m_pWindow->CompositionStore()->AddToQueue(std::make_shared<TItemGCRectangle>(
        iPosX, 50, 300, 100, 0x0000FF, 0xFF0000, 1.0, TItemGC::Ignore, false, sName));
    m_pWindow->PushUndoState(true);
}

void TestMainWindowUndo::moveItem(const QString& sName, int iPosX)
{
    TGDICGRenderer* pStore = m_pWindow->CompositionStore();
    pStore->GetItemFormQueue(pStore->GetItemIndexByName(sName))->SetPosX(iPosX);
    m_pWindow->PushUndoState(true);
}

void TestMainWindowUndo::pressUndo()
{
    QTest::keyClick(m_pWindow->form()->panelPreview, Qt::Key_Z, Qt::ControlModifier);
}

void TestMainWindowUndo::pressRedo()
{
    QTest::keyClick(m_pWindow->form()->panelPreview, Qt::Key_Z,
                    Qt::ControlModifier | Qt::ShiftModifier);
}

QStringList TestMainWindowUndo::handOverFiles() const
{
    return QDir(GetUserDataFolder(QString()))
        .entryList({QStringLiteral("GCTemp*")}, QDir::Files | QDir::Hidden);
}

// The inspector's menu shows Ctrl+Z and Shift+Ctrl+Z: they act while the keyboard focus is in
// the inspector's grid.
void TestMainWindowUndo::undoAndRedoWithTheKeysInTheInspector()
{
    addRectangle(QStringLiteral("GCRectangle1"), 100);
    moveItem(QStringLiteral("GCRectangle1"), 400);
    const QStringList abc = m_pWindow->UndoStack();
    QCOMPARE(abc.size(), 3);
    m_pWindow->RefreshItemList();
    QListWidget* pList = m_pWindow->form()->ListBoxListaObjetos;
    QCOMPARE(pList->count(), 1);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                      pList->visualItemRect(pList->item(0)).center());
    QTableView* pGrid = m_pWindow->cxRTTIInspector1()->grid();
    QTRY_VERIFY(pGrid->isVisible());
    QTest::mouseClick(pGrid->viewport(), Qt::LeftButton, {},
                      m_pWindow->cxRTTIInspector1()->captionRect(0).center());
    QTRY_VERIFY(pGrid->hasFocus());

    QTest::keyClick(pGrid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_pWindow->UndoStack(), abc.mid(0, 2));
    QCOMPARE(storeItems(*m_pWindow), QStringList{QStringLiteral("GCRectangle1@100")});
    QTest::keyClick(pGrid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_pWindow->UndoStack(), abc);
    QCOMPARE(storeItems(*m_pWindow), QStringList{QStringLiteral("GCRectangle1@400")});
}

// Start (A), add an item (B), move it (C); undo shows B, redo shows C again.
void TestMainWindowUndo::undoAndRedoWithTheKeys()
{
    const QStringList a = m_pWindow->UndoStack();
    QCOMPARE(a.size(), 1);
    addRectangle(QStringLiteral("GCRectangle1"), 100);
    moveItem(QStringLiteral("GCRectangle1"), 400);
    const QStringList abc = m_pWindow->UndoStack();
    QCOMPARE(abc.size(), 3);

    pressUndo();
    QCOMPARE(m_pWindow->UndoStack(), abc.mid(0, 2));
    QCOMPARE(m_pWindow->RedoStack(), abc.mid(2));
    QCOMPARE(storeItems(*m_pWindow), QStringList{"GCRectangle1@100"});
    QCOMPARE(listRows(*m_pWindow).size(), 1);
    QVERIFY(listRows(*m_pWindow).constFirst().startsWith(QStringLiteral("GCRectangle1")));
    QCOMPARE(generatorPosX(*m_pWindow, QStringLiteral("GCRectangle1")), QStringLiteral("100"));
    QCOMPARE(m_pWindow->CompositionStore()->GetXMLCode(), abc[1]);

    pressRedo();
    QCOMPARE(m_pWindow->UndoStack(), abc);
    QVERIFY(m_pWindow->RedoStack().isEmpty());
    QCOMPARE(storeItems(*m_pWindow), QStringList{"GCRectangle1@400"});
    QCOMPARE(generatorPosX(*m_pWindow, QStringLiteral("GCRectangle1")), QStringLiteral("400"));

    // Back to the empty composition: nothing in the store, the list or the generator.
    pressUndo();
    pressUndo();
    QCOMPARE(m_pWindow->UndoStack(), a);
    QCOMPARE(m_pWindow->RedoStack(), (QStringList{abc[2], abc[1]}));
    QVERIFY(storeItems(*m_pWindow).isEmpty());
    QVERIFY(listRows(*m_pWindow).isEmpty());
    QCOMPARE(generatorPosX(*m_pWindow, QStringLiteral("GCRectangle1")), QString());
    QVERIFY(handOverFiles().isEmpty());
}

void TestMainWindowUndo::undoWithASingleStateReloadsIt()
{
    addRectangle(QStringLiteral("GCRectangle1"), 100);
    pressUndo();
    const QStringList a = m_pWindow->UndoStack();
    const QStringList redo = m_pWindow->RedoStack();
    QCOMPARE(a.size(), 1);
    QCOMPARE(redo.size(), 1);
    // A change that pushes nothing (as a paste) is replaced by the state reloaded.
    m_pWindow->CompositionStore()->AddToQueue(std::make_shared<TItemGCRectangle>(
        5, 5, 10, 10, 0, 0, 1.0, TItemGC::Ignore, false, QStringLiteral("Pasted")));
    m_pWindow->RefreshItemList();
    QCOMPARE(listRows(*m_pWindow).size(), 1);
    pressUndo();
    QCOMPARE(m_pWindow->UndoStack(), a);
    QCOMPARE(m_pWindow->RedoStack(), redo);
    QVERIFY(storeItems(*m_pWindow).isEmpty());
    QVERIFY(listRows(*m_pWindow).isEmpty());
    QVERIFY(handOverFiles().isEmpty());
}

void TestMainWindowUndo::redoOfTheStateOnTopChangesNothing()
{
    addRectangle(QStringLiteral("GCRectangle1"), 100);
    const QStringList ab = m_pWindow->UndoStack();
    pressUndo();
    QCOMPARE(m_pWindow->RedoStack(), ab.mid(1));
    // The same composition comes back by another way and is recorded as a load records it,
    // without emptying redo: the state to redo is the undo stack's top.
    m_pWindow->CompositionStore()->AddToQueue(
        std::make_shared<TItemGCRectangle>(100, 50, 300, 100, 0x0000FF, 0xFF0000, 1.0,
                                           TItemGC::Ignore, false, QStringLiteral("GCRectangle1")));
    m_pWindow->PushUndoState(false);
    QCOMPARE(m_pWindow->UndoStack(), ab);
    QCOMPARE(m_pWindow->RedoStack(), ab.mid(1));
    pressRedo();
    QCOMPARE(m_pWindow->UndoStack(), ab);
    QVERIFY(m_pWindow->RedoStack().isEmpty());
    QCOMPARE(storeItems(*m_pWindow), QStringList{"GCRectangle1@100"});
    QCOMPARE(listRows(*m_pWindow).size(), 1);
    QCOMPARE(generatorPosX(*m_pWindow, QStringLiteral("GCRectangle1")), QStringLiteral("100"));
    QVERIFY(handOverFiles().isEmpty());
}

void TestMainWindowUndo::anEditAfterUndoEmptiesRedo()
{
    addRectangle(QStringLiteral("GCRectangle1"), 100);
    moveItem(QStringLiteral("GCRectangle1"), 400);
    pressUndo();
    QCOMPARE(m_pWindow->RedoStack().size(), 1);
    // An edit equal to the state on screen is no edit: redo is kept.
    moveItem(QStringLiteral("GCRectangle1"), 100);
    QCOMPARE(m_pWindow->RedoStack().size(), 1);
    moveItem(QStringLiteral("GCRectangle1"), 250);
    QVERIFY(m_pWindow->RedoStack().isEmpty());
    QCOMPARE(m_pWindow->UndoStack().size(), 3);
    pressRedo(); // nothing to redo
    QCOMPARE(storeItems(*m_pWindow), QStringList{"GCRectangle1@250"});
    QCOMPARE(m_pWindow->UndoStack().size(), 3);
}

// The disk is full while Ctrl+Z writes the hand-over file: the error reaches the application's
// handler, the composition stays as it was, no file is left, and the state is not lost.
void TestMainWindowUndo::aFailedLoadKeepsTheStateAndLeavesNoFile()
{
    for (int i = 0; i < 20; ++i)
        addRectangle(QStringLiteral("GCRectangle%1").arg(i + 1), i);
    moveItem(QStringLiteral("GCRectangle1"), 400);
    const QStringList before = m_pWindow->UndoStack();
    const QStringList shown = storeItems(*m_pWindow);
    const QStringList rows = listRows(*m_pWindow);
    LogCatcher log("marovane.app");
    {
        // Larger than the log entries written meanwhile, smaller than the state.
        FullDisk::FileSizeLimit limit(before.constLast().toUtf8().size() / 2);
        QVERIFY(limit.isActive());
        pressUndo();
    }
    QVERIFY(handOverFiles().isEmpty());
    QVERIFY(
        FullDisk::entries(GetUserDataFolder(QString())).filter(QStringLiteral(".tmp")).isEmpty());
    const QStringList warnings = log.warnings();
    QVERIFY2(!warnings.filter(QStringLiteral("GCTemp")).isEmpty(), qPrintable(warnings.join('\n')));
    QCOMPARE(storeItems(*m_pWindow), shown);
    QCOMPARE(listRows(*m_pWindow), rows);
    // The error is in the diagnostic log, as any error of an event handler, with its entry.
    const QByteArray entry =
        TestFiles::readBytes(GetUserDataFolder(QString()) + QStringLiteral("marovane.LOG"));
    QVERIFY2(entry.contains("GCTemp") && entry.contains("OEX - QAction UndoVoltar1"),
             entry.constData());
    // The state that did not load is where a loaded one would be: undo and redo go on past it.
    QCOMPARE(m_pWindow->UndoStack(), before.mid(0, before.size() - 1));
    QCOMPARE(m_pWindow->RedoStack(), before.mid(before.size() - 1));
    pressUndo();
    QCOMPARE(m_pWindow->UndoStack(), before.mid(0, before.size() - 2));
    QCOMPARE(storeItems(*m_pWindow).size(), 19);
    pressRedo();
    pressRedo();
    QCOMPARE(m_pWindow->UndoStack(), before);
    QCOMPARE(storeItems(*m_pWindow), shown);
    QVERIFY(handOverFiles().isEmpty());
}

// A state whose load fails half way: its special text reads a data file that exists but
// cannot be read. The store keeps the composition it held, and the list and the generator show
// it still; the state stays in the history and no file is left.
void TestMainWindowUndo::aStateThatDoesNotLoadLeavesTheComposition()
{
    addRectangle(QStringLiteral("GCRectangle1"), 100);
    auto pData = std::make_shared<TItemGCSpecialText>(TItemGC::extTXT, 28, 10, 40, 0, 0, 0xFFFFFF,
                                                      1.0, QStringLiteral("Arial"), false, false,
                                                      QStringLiteral("GCSpecialText1"));
    // Exists as a file, and every read of it fails.
    pData->SetText(QStringLiteral("/proc/self/mem"));
    m_pWindow->CompositionStore()->AddToQueue(pData);
    m_pWindow->PushUndoState(true);
    addRectangle(QStringLiteral("GCRectangle2"), 200);
    m_pWindow->RefreshItemList();
    const QStringList before = m_pWindow->UndoStack();
    QCOMPARE(before.size(), 4);
    QCOMPARE(listRows(*m_pWindow).size(), 3);

    const QByteArray document = TestFiles::readBytes(TfrmMarovane::ChargenDocumentPath());
    LogCatcher log("marovane.app");
    pressUndo();
    QVERIFY2(!log.warnings().isEmpty(), "the error did not reach the application's handler");
    // The store keeps what it held, and the views with it.
    QCOMPARE(storeItems(*m_pWindow),
             (QStringList{"GCRectangle1@100", "GCSpecialText1@10", "GCRectangle2@200"}));
    QCOMPARE(listRows(*m_pWindow).size(), 3);
    QCOMPARE(TestFiles::readBytes(TfrmMarovane::ChargenDocumentPath()), document);
    QCOMPARE(m_pWindow->UndoStack(), before.mid(0, 3));
    QCOMPARE(m_pWindow->RedoStack(), before.mid(3));
    QVERIFY(handOverFiles().isEmpty());
    // Undo goes on past it.
    pressUndo();
    QCOMPARE(storeItems(*m_pWindow), QStringList{"GCRectangle1@100"});
    QCOMPARE(listRows(*m_pWindow).size(), 1);
}

void TestMainWindowUndo::menuEntriesFollowTheStacks_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("undoEntry");
    QTest::addColumn<QString>("redoEntry");
    QTest::newRow("preview") << "PopupMenuObjects"
                             << "UndoVoltar1"
                             << "Refazer1";
    QTest::newRow("inspector") << "PopupMenuInspector"
                               << "Voltar2"
                               << "Refazer3";
    QTest::newRow("centre panel") << "PopupMenuOpcoes"
                                  << "Voltar1"
                                  << "Refazer2";
}

void TestMainWindowUndo::menuEntriesFollowTheStacks()
{
    QFETCH(QString, menu);
    QFETCH(QString, undoEntry);
    QFETCH(QString, redoEntry);
    auto* pMenu = m_pWindow->findChild<QMenu*>(menu);
    auto* pUndo = m_pWindow->findChild<QAction*>(undoEntry);
    auto* pRedo = m_pWindow->findChild<QAction*>(redoEntry);
    QVERIFY(pMenu && pUndo && pRedo);
    QVERIFY(pMenu->actions().contains(pUndo) && pMenu->actions().contains(pRedo));
    // Opens the menu and clicks the entry, as the user does.
    const auto choose = [&](QAction* pEntry) {
        pMenu->popup(m_pWindow->mapToGlobal(QPoint(200, 200)));
        QTRY_VERIFY(pMenu->isVisible());
        QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pEntry).center());
        if (pMenu->isVisible()) // a disabled entry leaves the menu open
            pMenu->close();
        QTRY_VERIFY(!pMenu->isVisible());
    };

    // The empty composition is on the undo stack; nothing to redo.
    QVERIFY(pUndo->isEnabled());
    QVERIFY(!pRedo->isEnabled());
    addRectangle(QStringLiteral("GCRectangle1"), 100);
    choose(pRedo); // disabled: nothing happens
    QCOMPARE(m_pWindow->UndoStack().size(), 2);
    choose(pUndo);
    QCOMPARE(m_pWindow->UndoStack().size(), 1);
    QVERIFY(storeItems(*m_pWindow).isEmpty());
    QVERIFY(pUndo->isEnabled());
    QVERIFY(pRedo->isEnabled());
    choose(pRedo);
    QCOMPARE(storeItems(*m_pWindow), QStringList{"GCRectangle1@100"});
    QVERIFY(!pRedo->isEnabled());

    // An edit after an undo empties redo: its entry goes grey.
    pressUndo();
    QVERIFY(pRedo->isEnabled());
    addRectangle(QStringLiteral("GCRectangle2"), 300);
    QVERIFY(!pRedo->isEnabled());
    QVERIFY(pUndo->isEnabled());
}

int main(int argc, char* argv[])
{
    // The editor's application object: an error of a command reaches its handler.
    MarovaneApplication app(argc, argv);
    TestMainWindowUndo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowUndo.moc"
