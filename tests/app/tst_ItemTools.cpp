// New item names and the rename check over a real composition store, without the window.
#include "app/ItemTools.h"
#include "composition/untGDICGRenderer.h"

#include <QTest>

class TestItemTools : public QObject
{
    Q_OBJECT

private:
    static std::shared_ptr<TItemGC> addText(TGDICGRenderer& store, const QString& sName)
    {
        auto pItem = std::make_shared<TItemGCText>();
        pItem->SetName(sName);
        store.AddToQueue(pItem);
        return pItem;
    }

private slots:
    void firstNamesOfAnEmptyComposition_data()
    {
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<QString>("name");
        QTest::newRow("rectangle") << "TItemGCRectangle"
                                   << "GCRectangle1";
        QTest::newRow("special text") << "TItemGCSpecialText"
                                      << "GCSpecialText1";
        QTest::newRow("image") << "TItemGCFile"
                               << "GCFile1";
        QTest::newRow("image sequence") << "TItemGCImgSeq"
                                        << "GCImgSeq1";
    }
    void firstNamesOfAnEmptyComposition()
    {
        QFETCH(QString, itemClass);
        QFETCH(QString, name);
        TGDICGRenderer store;
        QCOMPARE(ItemTools(&store).GenerateItemName(itemClass), name);
    }

    // Static texts, special texts and tickers all count as texts; a taken candidate in another
    // letter case sends the search back to 1.
    void textNamesCountDescendantsAndSkipTakenNames()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        addText(store, QStringLiteral("Title"));
        addText(store, QStringLiteral("Sub"));
        auto pTicker = std::make_shared<TItemGCScroll>();
        pTicker->SetName(QStringLiteral("Crawl"));
        store.AddToQueue(pTicker);
        QCOMPARE(tools.CountItemsOfClass(QStringLiteral("TItemGCText")), 3);
        QCOMPARE(tools.CountItemsOfClass(QStringLiteral("TItemGCScroll")), 1);
        QCOMPARE(tools.GenerateItemName(QStringLiteral("TItemGCText")), QStringLiteral("GCText4"));

        // Another kind bearing the candidate's name in other letters: the search starts at 1,
        // skipping the names taken.
        auto pBox = std::make_shared<TItemGCRectangle>();
        pBox->SetName(QStringLiteral("gctext4"));
        store.AddToQueue(pBox);
        QCOMPARE(tools.GenerateItemName(QStringLiteral("TItemGCText")), QStringLiteral("GCText1"));
        pBox->SetName(QStringLiteral("GCText4"));
        pTicker->SetName(QStringLiteral("GCTEXT1"));
        QCOMPARE(tools.GenerateItemName(QStringLiteral("TItemGCText")), QStringLiteral("GCText2"));
    }

    void renameToATakenNameIsPutBack()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        addText(store, QStringLiteral("Title"));
        auto pItem = addText(store, QStringLiteral("Sub"));
        int iCalls = 0;
        pItem->OnChangeName = [&](QObject* pSender, QString sName, QString sOldName) {
            ++iCalls;
            tools.ItemChangeName(pSender, sName, sOldName);
        };
        pItem->SetName(QStringLiteral("TITLE"));
        QCOMPARE(pItem->Name(), QStringLiteral("Sub"));
        QCOMPARE(iCalls, 1);
        QVERIFY(pItem->OnChangeName); // the handler stays for the next rename
        pItem->SetName(QStringLiteral("Lower third"));
        QCOMPARE(pItem->Name(), QStringLiteral("Lower third"));
        QCOMPARE(iCalls, 2);
    }
};

QTEST_GUILESS_MAIN(TestItemTools)
#include "tst_ItemTools.moc"
