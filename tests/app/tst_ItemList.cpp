// The item list's rows without the widget: topmost item first, "Name | Details", the name a row
// stands for, and the row of the selected item.
#include "app/ItemList.h"
#include "composition/untGDICGRenderer.h"

#include <QTest>

class TestItemList : public QObject
{
    Q_OBJECT

private slots:
    void rowsShowTheTopmostFirst()
    {
        TGDICGRenderer store;
        QCOMPARE(ItemList::rows(store), QStringList());
        for (const char* pName : {"A", "B", "C"}) {
            auto pItem = std::make_shared<TItemGCRectangle>(
                0, 0, 10, 10, 0, 0, 1.0, TItemGC::Ignore, false, QString::fromLatin1(pName));
            store.AddToQueue(pItem);
        }
        store.GetItemFormQueue(1)->SetDetails(QStringLiteral("Faixa de baixo"));
        QCOMPARE(ItemList::rows(store), (QStringList{"C", "B | Faixa de baixo", "A"}));
    }

    void nameOfRow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("name alone") << "GCText1"
                                    << "GCText1";
        QTest::newRow("name and details") << "GCText1 | Título"
                                          << "GCText1";
        QTest::newRow("details holding a bar") << "N | a | b"
                                               << "N";
        // A bar inside the name: the text before it less one character names no item.
        QTest::newRow("bar in the name") << "Ab|c | D"
                                         << "A";
        QTest::newRow("bar first") << "|x"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void nameOfRow()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QCOMPARE(ItemList::nameOfRow(row), name);
    }

    void rowOfTheSelectedItem()
    {
        QCOMPARE(ItemList::rowOfIndex(3, 0), 2); // the bottom item is the last row
        QCOMPARE(ItemList::rowOfIndex(3, 2), 0);
        QCOMPARE(ItemList::rowOfIndex(3, -1), 3); // nothing selected: one past the last row
    }
};

QTEST_GUILESS_MAIN(TestItemList)
#include "tst_ItemList.moc"
