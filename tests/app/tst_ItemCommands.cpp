// The item commands without the window: clipboard, delete, stacking, transparency and the popup
// menu's rules, over a real store, with the generator's side recorded.
#include "app/ItemCommands.h"
#include "app/ItemTools.h"
#include "composition/untGDICGRenderer.h"

#include <QTest>

namespace {

// Records what the commands ask of the generator, one line per call.
class RecordingGenerator : public ItemCommands::Generator
{
public:
    // Each override appends one line, so tests compare the whole ordered list of requests.
    QStringList calls;
    void removeItem(const QString& sId) override { calls << QStringLiteral("remove ") + sId; }
    void hideSelector() override { calls << QStringLiteral("hide selector"); }
    void restackItem(const QString& sId, int iDelta) override
    {
        calls << QStringLiteral("restack %1 %2").arg(sId).arg(iDelta);
    }
    void pushGeometry(int iIndex) override { calls << QStringLiteral("geometry %1").arg(iIndex); }
    void reloadDocument() override { calls << QStringLiteral("reload"); }
};

// Makes one item per kind string; any other string, "rectangle" included, gives a 300 x 100
// rectangle at (100, 50), the size the paste test centres on.
std::shared_ptr<TItemGC> makeItem(const QString& sKind)
{
    if (sKind == QLatin1String("text"))
        return std::make_shared<TItemGCText>(QStringLiteral("Olá"), 30, 10, 20, 200, 40, 0x00FFFF,
                                             0.8, QStringLiteral("DejaVu Sans"), true, false, true,
                                             QString());
    if (sKind == QLatin1String("special"))
        return std::make_shared<TItemGCSpecialText>();
    if (sKind == QLatin1String("ticker"))
        return std::make_shared<TItemGCScroll>();
    if (sKind == QLatin1String("file"))
        return std::make_shared<TItemGCFile>();
    if (sKind == QLatin1String("sequence"))
        return std::make_shared<TItemGCImgSeq>();
    return std::make_shared<TItemGCRectangle>(100, 50, 300, 100, 0x0000FF, 0xFF0000, 0.7,
                                              TItemGC::Vertical, true, QString());
}

} // namespace

class TestItemCommands : public QObject
{
    Q_OBJECT

private:
    // The commands keep pointers to the store and the generator, so cleanup destroys the commands
    // first, then the tools, then the store.
    std::unique_ptr<TGDICGRenderer> m_pStore;
    std::unique_ptr<ItemTools> m_pTools;
    RecordingGenerator m_generator;
    std::unique_ptr<ItemCommands> m_pCommands;

    // Maps the store's selected name to its index by a linear search, returning -1 when no item
    // bears the name. It is the selection source handed to the commands.
    int selectedIndex() const
    {
        const QString sSelected = m_pStore->GetSelectedObjectName();
        for (int i = 0; i < m_pStore->GetCount(); ++i)
            if (m_pStore->GetItemFormQueue(i)->Name() == sSelected)
                return i;
        return -1;
    }
    // Appends the item at the end of the list, so the list order follows the order of the calls.
    // The stacking rows treat the end of the list as the front.
    std::shared_ptr<TItemGC> add(const QString& sKind, const QString& sName)
    {
        std::shared_ptr<TItemGC> pItem = makeItem(sKind);
        pItem->SetName(sName);
        m_pStore->AddToQueue(pItem);
        return pItem;
    }
    QStringList names() const
    {
        QStringList list;
        for (int i = 0; i < m_pStore->GetCount(); ++i)
            list << m_pStore->GetItemFormQueue(i)->Name();
        return list;
    }
    // Every published property but the name, as text.
    static QStringList properties(const QObject& object)
    {
        QStringList list;
        const QMetaObject* pMeta = object.metaObject();
        for (int i = 0; i < pMeta->propertyCount(); ++i) {
            const QMetaProperty property = pMeta->property(i);
            if (QLatin1String(property.name()) != QLatin1String("Name") &&
                QLatin1String(property.name()) != QLatin1String("objectName"))
                list << QStringLiteral("%1=%2").arg(QLatin1String(property.name()),
                                                    property.read(&object).toString());
        }
        return list;
    }

private slots:
    void init()
    {
        m_pStore = std::make_unique<TGDICGRenderer>();
        m_pTools = std::make_unique<ItemTools>(m_pStore.get());
        m_generator.calls.clear();
        // Paste names its item through ItemTools, which derives the name from the class and the
        // items already in the store.
        m_pCommands = std::make_unique<ItemCommands>(
            m_pStore.get(), &m_generator, [this] { return selectedIndex(); },
            [this](const QString& sClass) { return m_pTools->GenerateItemName(sClass); });
    }
    // The commands are released before the tools and the store whose pointers they hold.
    void cleanup()
    {
        m_pCommands.reset();
        m_pTools.reset();
        m_pStore.reset();
    }

    // The copy is of exactly the item's class (a ticker or a special text is no plain text),
    // takes every property but the name (Enabled too), is named "Clipboard", carries the rename
    // handler and never enters the list; the generator is not involved.
    void copyKeepsTheExactClass_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("className");
        QTest::newRow("static text") << "text"
                                     << "TItemGCText";
        QTest::newRow("special text") << "special"
                                      << "TItemGCSpecialText";
        QTest::newRow("ticker") << "ticker"
                                << "TItemGCScroll";
        QTest::newRow("rectangle") << "rectangle"
                                   << "TItemGCRectangle";
        QTest::newRow("image") << "file"
                               << "TItemGCFile";
        QTest::newRow("image sequence") << "sequence"
                                        << "TItemGCImgSeq";
    }
    void copyKeepsTheExactClass()
    {
        QFETCH(QString, kind);
        QFETCH(QString, className);
        const std::shared_ptr<TItemGC> pSource = add(kind, QStringLiteral("Source"));
        // Values that differ from the defaults, so the property comparison catches a copy that
        // drops them.
        pSource->SetEnabled(false);
        pSource->SetPosX(321);
        m_pStore->SetSelectedObjectName(QStringLiteral("Source"));
        QStringList renames;
        // The handler gets the object, the new name and the old name. The single record
        // "->Clipboard" shows it was called once, with an empty old name.
        QVERIFY(m_pCommands->copySelected(
            [&renames](QObject*, const QString& sName, const QString& sOld) {
                renames << sOld + QStringLiteral("->") + sName;
            }));
        const std::shared_ptr<TItemGC> pCopy = m_pCommands->clipBoard();
        QVERIFY(pCopy);
        QCOMPARE(QString::fromLatin1(pCopy->metaObject()->className()), className);
        QCOMPARE(pCopy->Name(), QStringLiteral("Clipboard"));
        QCOMPARE(properties(*pCopy), properties(*pSource));
        QVERIFY(!pCopy->Enabled());
        QCOMPARE(renames, QStringList{QStringLiteral("->Clipboard")});
        QCOMPARE(names(), QStringList{QStringLiteral("Source")});
        QVERIFY(m_generator.calls.isEmpty());
    }

    // Without a selection the clipboard keeps what it holds.
    void copyWithoutSelectionKeepsTheClipboard()
    {
        add(QStringLiteral("rectangle"), QStringLiteral("Box"));
        m_pStore->SetSelectedObjectName(QStringLiteral("Box"));
        QVERIFY(m_pCommands->copySelected({}));
        const std::shared_ptr<TItemGC> pHeld = m_pCommands->clipBoard();
        m_pStore->SetSelectedObjectName(QString());
        // With nothing selected, copy returns false, and the clipboard pointer stays the same
        // object.
        QVERIFY(!m_pCommands->copySelected({}));
        QCOMPARE(m_pCommands->clipBoard(), pHeld);
    }

    // A 300 x 100 rectangle pasted at (959, 539) lands at (809, 489), at the front, with a fresh
    // name; the generator reloads; the clipboard keeps the centred place; the pasted item has
    // no rename handler.
    void pasteCentresAtTheFrontWithAFreshName()
    {
        add(QStringLiteral("rectangle"), QStringLiteral("GCRectangle1"));
        add(QStringLiteral("text"), QStringLiteral("GCText1"));
        m_pStore->SetSelectedObjectName(QStringLiteral("GCRectangle1"));
        bool bRenamed = false;
        QVERIFY(m_pCommands->copySelected(
            [&bRenamed](QObject*, QString, QString) { bRenamed = true; }));
        m_generator.calls.clear();
        // The fresh name counts on from the existing GCRectangle1. The item is centred on the
        // point: 959 - 300/2 = 809 and 539 - 100/2 = 489.
        QCOMPARE(m_pCommands->pasteAt(QPoint(959, 539)), QStringLiteral("GCRectangle2"));
        QCOMPARE(names(), (QStringList{"GCRectangle1", "GCText1", "GCRectangle2"}));
        const TGDICGRenderer::ItemPtr pPasted = m_pStore->GetItemFormQueue(2);
        QCOMPARE(QString::fromLatin1(pPasted->metaObject()->className()),
                 QStringLiteral("TItemGCRectangle"));
        QCOMPARE(QPoint(pPasted->PosX(), pPasted->PosY()), QPoint(809, 489));
        QCOMPARE(QSize(pPasted->Width(), pPasted->Height()), QSize(300, 100));
        QCOMPARE(properties(*pPasted), properties(*m_pCommands->clipBoard()));
        // The clipboard item keeps the centred place, so its properties match the pasted item's.
        QCOMPARE(m_pCommands->clipBoard()->PosX(), 809);
        QCOMPARE(m_generator.calls, QStringList{QStringLiteral("reload")});
        bRenamed = false;
        pPasted->SetName(QStringLiteral("Other"));
        // Renaming the pasted item does not reach the handler given at copy time.
        QVERIFY(!bRenamed);
        // Odd sizes: the half is taken by integer division.
        m_pCommands->clipBoard()->SetWidth(301);
        m_pCommands->clipBoard()->SetHeight(101);
        // With the sizes 301 x 101, the place is 10 - 150 = -140 and 10 - 50 = -40.
        QCOMPARE(m_pCommands->pasteAt(QPoint(10, 10)), QStringLiteral("GCRectangle3"));
        QCOMPARE(
            QPoint(m_pStore->GetItemFormQueue(3)->PosX(), m_pStore->GetItemFormQueue(3)->PosY()),
            QPoint(-140, -40));
    }

    void pasteWithNothingCopiedDoesNothing()
    {
        add(QStringLiteral("rectangle"), QStringLiteral("Box"));
        // With an empty clipboard, paste returns an empty name, adds nothing and sends no reload.
        QCOMPARE(m_pCommands->pasteAt(QPoint(10, 10)), QString());
        QCOMPARE(names(), QStringList{QStringLiteral("Box")});
        QVERIFY(m_generator.calls.isEmpty());
        QVERIFY(!m_pCommands->popupState().bPaste);
    }

    // The generator loses the item and the frame, the list loses it, nothing stays selected;
    // the item itself stays valid for whoever holds it. A second delete does nothing.
    void deleteTakesTheItemOutOnce()
    {
        add(QStringLiteral("rectangle"), QStringLiteral("A"));
        const std::shared_ptr<TItemGC> pB = add(QStringLiteral("text"), QStringLiteral("B"));
        m_pStore->SetSelectedObjectName(QStringLiteral("B"));
        // The generator removes the item before the selector is hidden.
        QVERIFY(m_pCommands->deleteSelected());
        QCOMPARE(m_generator.calls,
                 (QStringList{QStringLiteral("remove B"), QStringLiteral("hide selector")}));
        QCOMPARE(names(), QStringList{QStringLiteral("A")});
        QCOMPARE(selectedIndex(), -1);
        // The caller's pointer still reads the item's name after the store has dropped it.
        QCOMPARE(pB->Name(), QStringLiteral("B"));
        m_generator.calls.clear();
        // The selection was cleared, so a second delete returns false and asks nothing of the
        // generator.
        QVERIFY(!m_pCommands->deleteSelected());
        QVERIFY(m_generator.calls.isEmpty());
        QCOMPARE(names(), QStringList{QStringLiteral("A")});
    }

    // After a delete, a paste that takes the deleted item's name (a paste names its item by
    // the count of its kind) must not become the selection unseen.
    void aPasteTakingADeletedNameIsNotSelected()
    {
        add(QStringLiteral("rectangle"), QStringLiteral("GCRectangle1"));
        add(QStringLiteral("rectangle"), QStringLiteral("GCRectangle2"));
        m_pStore->SetSelectedObjectName(QStringLiteral("GCRectangle2"));
        QVERIFY(m_pCommands->copySelected({}));
        QVERIFY(m_pCommands->deleteSelected());
        // One rectangle is left after the delete, so the fresh name is GCRectangle2 again.
        QCOMPARE(m_pCommands->pasteAt(QPoint(500, 500)), QStringLiteral("GCRectangle2"));
        // The delete cleared the selection, so the new item bearing that name is not selected;
        // setTransparency then fails for lack of a selection.
        QCOMPARE(selectedIndex(), -1);
        QVERIFY(!m_pCommands->setTransparency(50));
    }

    // Three items, the middle one selected: each command's list order and the delta it sends.
    void stacking_data()
    {
        // The delta is the number of places the item moved toward the end of the list: A moved
        // from 0 to 2 sends 2, C moved from 2 to 0 sends -2. "up" moves one place toward index 0,
        // and "down" one place toward the end.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("restack");
        QTest::newRow("front, middle") << "front"
                                       << "B" << QStringList{"A", "C", "B"} << "restack B 1";
        QTest::newRow("back, middle") << "back"
                                      << "B" << QStringList{"B", "A", "C"} << "restack B -1";
        QTest::newRow("front, back item") << "front"
                                          << "A" << QStringList{"B", "C", "A"} << "restack A 2";
        QTest::newRow("back, front item") << "back"
                                          << "C" << QStringList{"C", "A", "B"} << "restack C -2";
        QTest::newRow("up, middle") << "up"
                                    << "B" << QStringList{"B", "A", "C"} << "restack B -1";
        QTest::newRow("down, middle") << "down"
                                      << "B" << QStringList{"A", "C", "B"} << "restack B 1";
        QTest::newRow("front, front item") << "front"
                                           << "C" << QStringList{"A", "B", "C"} << "";
        QTest::newRow("back, back item") << "back"
                                         << "A" << QStringList{"A", "B", "C"} << "";
        QTest::newRow("up, index 0") << "up"
                                     << "A" << QStringList{"A", "B", "C"} << "";
        QTest::newRow("down, last") << "down"
                                    << "C" << QStringList{"A", "B", "C"} << "";
        QTest::newRow("front, nothing selected") << "front"
                                                 << "" << QStringList{"A", "B", "C"} << "";
        QTest::newRow("up, nothing selected") << "up"
                                              << "" << QStringList{"A", "B", "C"} << "";
    }
    void stacking()
    {
        QFETCH(QString, command);
        QFETCH(QString, selected);
        QFETCH(QStringList, order);
        QFETCH(QString, restack);
        for (const QString& sName : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            add(QStringLiteral("rectangle"), sName);
        // An empty name stands for no selection in the last two rows.
        m_pStore->SetSelectedObjectName(selected);
        bool bDone = false;
        if (command == QLatin1String("front"))
            bDone = m_pCommands->bringToFront();
        else if (command == QLatin1String("back"))
            bDone = m_pCommands->sendToBack();
        else
            bDone = m_pCommands->moveSelected(command == QLatin1String("up") ? -1 : 1);
        // A command returns true exactly when it moved something and sent one restack.
        QCOMPARE(bDone, !restack.isEmpty());
        QCOMPARE(names(), order);
        QCOMPARE(m_generator.calls, restack.isEmpty() ? QStringList() : QStringList{restack});
    }

    void transparencyEntries_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<double>("alfa");
        // Tags 0 to 90 in steps of 10; the opacity is (100 - tag) / 100, so 30 gives 0.7.
        for (int iTag = 0; iTag <= 90; iTag += 10)
            QTest::addRow("%d%%", iTag) << iTag << (100 - iTag) / 100.0;
    }
    void transparencyEntries()
    {
        QFETCH(int, tag);
        QFETCH(double, alfa);
        add(QStringLiteral("rectangle"), QStringLiteral("A"));
        const std::shared_ptr<TItemGC> pB = add(QStringLiteral("text"), QStringLiteral("B"));
        // Without a selection, the transparency is refused.
        QVERIFY(!m_pCommands->setTransparency(tag));
        m_pStore->SetSelectedObjectName(QStringLiteral("B"));
        QVERIFY(m_pCommands->setTransparency(tag));
        // The opacity is compared within a tolerance, because it is a double.
        QVERIFY(qAbs(pB->Alfa() - alfa) < 1e-12);
        QCOMPARE(pB->TranspPerc(), tag);
        // The geometry is pushed for index 1, B's place in the list.
        QCOMPARE(m_generator.calls, QStringList{QStringLiteral("geometry 1")});
    }

    // Which entries the menu offers, by the selection, its kind and the clipboard.
    void popupRules_data()
    {
        QTest::addColumn<QString>("kind"); // "" nothing selected, "stale" a name no item bears
        QTest::addColumn<bool>("copied");
        // The letters appear in the order C, S, P, O, E; a dash marks an entry that is not
        // offered.
        QTest::addColumn<QString>("expected"); // copy/cut, stacking, paste, size, edit text
        QTest::newRow("nothing") << "" << false << "-----";
        QTest::newRow("nothing, something copied") << "" << true << "--P--";
        QTest::newRow("rectangle") << "rectangle" << false << "CS---";
        QTest::newRow("image") << "file" << false << "CS-O-";
        QTest::newRow("static text") << "text" << true << "CSP-E";
        QTest::newRow("ticker") << "ticker" << false << "CS--E";
        QTest::newRow("special text") << "special" << false << "CS---";
        QTest::newRow("image sequence") << "sequence" << false << "CS---";
        QTest::newRow("a name no item bears") << "stale" << false << "CS---";
    }
    void popupRules()
    {
        QFETCH(QString, kind);
        QFETCH(bool, copied);
        QFETCH(QString, expected);
        // "Other" is always in the list, so the "a name no item bears" row is tested against a
        // list that is not empty, and the copy has a source.
        add(QStringLiteral("rectangle"), QStringLiteral("Other"));
        if (copied) {
            m_pStore->SetSelectedObjectName(QStringLiteral("Other"));
            // The copy selects "Other"; the lines below replace that selection before the menu
            // state is read.
            QVERIFY(m_pCommands->copySelected({}));
        }
        if (kind == QLatin1String("stale"))
            m_pStore->SetSelectedObjectName(QStringLiteral("Gone"));
        else if (!kind.isEmpty())
            add(kind, QStringLiteral("Chosen"));
        if (!kind.isEmpty() && kind != QLatin1String("stale"))
            m_pStore->SetSelectedObjectName(QStringLiteral("Chosen"));
        else if (kind.isEmpty())
            m_pStore->SetSelectedObjectName(QString());
        const ItemCommands::PopupState state = m_pCommands->popupState();
        // Builds the five-letter pattern in the same order as the expected column.
        const QString seen = QString(state.bCopyCut ? 'C' : '-') + (state.bStacking ? 'S' : '-') +
                             (state.bPaste ? 'P' : '-') + (state.bOriginalSize ? 'O' : '-') +
                             (state.bEditText ? 'E' : '-');
        QCOMPARE(seen, expected);
    }
};

QTEST_GUILESS_MAIN(TestItemCommands)
#include "tst_ItemCommands.moc"
