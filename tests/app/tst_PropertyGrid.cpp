// The inspector widget on its own, over real items, driven with real mouse and key events: its
// grid, the filter, the editor of each kind, read-only rows, the signals of an edit, posting an
// edit under way and the popup menu.
#include "app/PropertyEditors.h"
#include "app/PropertyGrid.h"
#include "app/TimeOfDayEdit.h"
#include "composition/untClassesGC.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace {

// A fresh rectangle for each test. The tests read back PosX 10, Largura 300, Cor 2 0xFF0000,
// gradient Ignore and name Ret, so changing these arguments changes what those tests must expect.
std::shared_ptr<TItemGCRectangle> redRectangle()
{
    return std::make_shared<TItemGCRectangle>(10, 20, 300, 100, 0x0000FF, 0xFF0000, 1.0,
                                              TItemGC::Ignore, false, QStringLiteral("Ret"));
}

// A fresh text item with the text Olá, font DejaVu Sans, not bold and name Txt. Because each test
// makes its own, an edit written in one test is never seen by another.
std::shared_ptr<TItemGCText> greenText()
{
    return std::make_shared<TItemGCText>(QStringLiteral("Olá"), 20, 10, 20, 0, 0, 0x00FF00, 1.0,
                                         QStringLiteral("DejaVu Sans"), false, false, false,
                                         QStringLiteral("Txt"));
}

} // namespace

// Each test function gets its own inspector, built and shown by init and destroyed by cleanup, so
// a filter or menu set by one test does not carry over to the next.
class TestPropertyGrid : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TInspector> m_pInspector;
    // Holds a shared reference to the inspected item until cleanup, so the item lives at least as
    // long as the inspector that shows it.
    std::shared_ptr<QObject> m_pItem;
    // What the object held when each edit started, as text of the edited row.
    QStringList m_oAtEditing;

    // Shows the item with the property names as captions, in milliseconds.
    void inspect(std::shared_ptr<QObject> pItem)
    {
        m_pItem = pItem;
        m_pInspector->setInspectedObject(pItem);
        // The rows are adjusted only after setInspectedObject has filled them, and rowsChanged
        // comes last so the grid shows the adjusted rows.
        PropertyRows::setupRows(m_pInspector->rows());
        m_pInspector->rowsChanged();
    }
    int row(const char* pCaption) const
    {
        // Looks rows up by displayed caption (Largura, Cor 1, Início), not by property name, and
        // yields -1 when no row has that caption. UTF-8 lets accented captions match.
        return m_pInspector->rowOfCaption(QString::fromUtf8(pCaption));
    }
    // A click on the row's value cell opens its editor.
    QWidget* openEditor(int iRow)
    {
        // Clicks the centre of the value cell in viewport coordinates, the coordinate system the
        // grid's mouse handling uses.
        QTest::mouseClick(m_pInspector->grid()->viewport(), Qt::LeftButton, {},
                          m_pInspector->valueRect(iRow).center());
        // A click on the current cell opens the editor after the double-click time.
        (void)QTest::qWaitFor([this] { return m_pInspector->activeEditor() != nullptr; }, 3000);
        // Returns null if no editor appeared within 3000 ms. The wait's own result is dropped, so
        // callers catch a failed open through qobject_cast and QVERIFY.
        return m_pInspector->activeEditor();
    }

private slots:
    void init()
    {
        m_pInspector = std::make_unique<TInspector>();
        // The default filter only ever clears bAccept, for properties acceptProperty rejects with
        // the flag true. Tests that need the other flag replace this filter before calling
        // inspect.
        m_pInspector->setOnFilterProperty([](const QString& sName, bool& bAccept) {
            if (!PropertyRows::acceptProperty(sName, true))
                bAccept = false;
        });
        // The test object lives across all test functions, so the record of edits is emptied here
        // each time.
        m_oAtEditing.clear();
        connect(m_pInspector.get(), &TInspector::editing, this,
                [this](int iRow) { m_oAtEditing << m_pInspector->rowText(iRow); });
        // At 320 pixels wide, the colour list is expected to be 160 wide. The height leaves black
        // space below the last row.
        m_pInspector->resize(320, 700);
        m_pInspector->show();
        // Clicks, grabs and coordinate mapping need a window that is actually mapped and painted.
        QVERIFY(QTest::qWaitForWindowExposed(m_pInspector.get()));
    }
    void cleanup()
    {
        // The inspector goes first, so it never outlives the item it shows.
        m_pInspector.reset();
        m_pItem.reset();
    }

    void gridShowsCaptionsWhiteOnBlack()
    {
        inspect(redRectangle());
        QTableView* pGrid = m_pInspector->grid();
        // Column 0 holds the captions at a fixed width; column 1 holds the values.
        QCOMPARE(pGrid->columnWidth(0), TInspector::kRowHeaderWidth);
        QVERIFY(!pGrid->horizontalHeader()->isVisible());
        QVERIFY(!pGrid->verticalHeader()->isVisible());
        QCOMPARE(pGrid->model()->data(pGrid->model()->index(row("PosX"), 0)).toString(),
                 QStringLiteral("PosX"));
        QCOMPARE(pGrid->model()->data(pGrid->model()->index(row("Largura"), 1)).toString(),
                 QStringLiteral("300"));
        // A colour shows as a swatch, without a name.
        const QModelIndex color = pGrid->model()->index(row("Cor 1"), 1);
        QVERIFY(pGrid->model()->data(color).toString().isEmpty());
        // The value cell for a colour carries only a decoration, with empty display text.
        QVERIFY(!pGrid->model()->data(color, Qt::DecorationRole).isNull());

        // Black below the last row; white text in the first caption.
        const QImage shot = pGrid->viewport()->grab().toImage();
        const QRect last = m_pInspector->captionRect(m_pInspector->rowCount() - 1);
        QVERIFY(last.bottom() + 5 < shot.height());
        // Samples a pixel 5 below the last caption at x 40, which has to be inside the grab, as
        // checked just above.
        QCOMPARE(QColor(shot.pixel(40, last.bottom() + 5)), QColor(Qt::black));
        const QRect first = m_pInspector->captionRect(0);
        bool bWhite = false;
        // Searches the first caption for any pixel whose grey level is above 200. Both loops stop
        // at the first one found.
        for (int x = first.left(); x < first.right() && !bWhite; ++x) {
            for (int y = first.top(); y < first.bottom() && !bWhite; ++y)
                bWhite = qGray(shot.pixel(x, y)) > 200;
        }
        QVERIFY(bWhite);
    }

    void filterRunsForEveryProperty()
    {
        QStringList asked;
        m_pInspector->setOnFilterProperty([&asked](const QString& sName, bool& bAccept) {
            asked << sName;
            // Replaces the default filter: only PosY is refused.
            bAccept = sName != QLatin1String("PosY");
        });
        inspect(greenText());
        QCOMPARE(asked.size(), 25); // every published property of a text, in declared order
        QCOMPARE(asked.first(), QStringLiteral("Name"));
        QCOMPARE(asked.last(), QStringLiteral("ShadowOffsetY"));
        QCOMPARE(row("PosY"), -1);
        QVERIFY(row("PosX") >= 0);
        // 25 properties were offered and one was refused, which leaves 24 rows.
        QCOMPARE(m_pInspector->rowCount(), 24);
        // A null object empties both the inspector's rows and the grid's model.
        m_pInspector->setInspectedObject(nullptr);
        QCOMPARE(m_pInspector->rowCount(), 0);
        QCOMPARE(m_pInspector->grid()->model()->rowCount(), 0);
    }

    void integerRowEditsByKeys()
    {
        const auto pRect = redRectangle();
        inspect(pRect);
        QSignalSpy changed(m_pInspector.get(), &TInspector::editValueChanged);
        auto* pSpin = qobject_cast<QSpinBox*>(openEditor(row("PosX")));
        QVERIFY(pSpin);
        QCOMPARE(m_oAtEditing, QStringList{"10"}); // the edit starts on the value before it
        // Ctrl+A selects the current 10, so the typed digits replace it rather than being added to
        // it.
        QTest::keyClick(pSpin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pSpin, "250");
        QCOMPARE(pRect->PosX(), 10); // nothing is written before the edit is posted
        QTest::keyClick(pSpin, Qt::Key_Return);
        // Enter posts the value once the editor has seen the key.
        QTRY_COMPARE(pRect->PosX(), 250);
        QCOMPARE(changed.size(), 1);
        // The signal's first argument is the row that changed.
        QCOMPARE(changed[0][0].toInt(), row("PosX"));
        QTRY_VERIFY(m_pInspector->activeEditor() == nullptr);

        // Posting the same value again is no change.
        pSpin = qobject_cast<QSpinBox*>(openEditor(row("PosX")));
        QVERIFY(pSpin);
        // Enter with no typing posts 250 again, and the change count must stay at 1.
        QTest::keyClick(pSpin, Qt::Key_Return);
        QTRY_VERIFY(m_pInspector->activeEditor() == nullptr);
        QCOMPARE(changed.size(), 1);
    }

    void booleanCellTurnsOnAClick()
    {
        const auto pText = greenText();
        inspect(pText);
        QSignalSpy changed(m_pInspector.get(), &TInspector::editValueChanged);
        const int iBold = row("Negrito");
        // A single click on a boolean cell toggles it at once, without the delay an editor takes
        // to open.
        QTest::mouseClick(m_pInspector->grid()->viewport(), Qt::LeftButton, {},
                          m_pInspector->valueRect(iBold).center());
        QVERIFY(pText->Bold());
        QCOMPARE(m_oAtEditing, QStringList{"False"});
        QCOMPARE(changed.size(), 1);
        QVERIFY(m_pInspector->activeEditor() == nullptr); // no editor: the cell is the check
        // The grid's current cell is still Negrito, so Space toggles it back and emits a second
        // change.
        QTest::keyClick(m_pInspector->grid(), Qt::Key_Space);
        QVERIFY(!pText->Bold());
        QCOMPARE(changed.size(), 2);
    }

    void enumerationListsNamesInOrder()
    {
        const auto pRect = redRectangle();
        inspect(pRect);
        auto* pBox = qobject_cast<QComboBox*>(openEditor(row("Gradiente")));
        QVERIFY(pBox);
        QStringList names;
        for (int i = 0; i < pBox->count(); ++i)
            names << pBox->itemText(i);
        // The names follow the enumeration's order, so index 0 is Ignore, the rectangle's value.
        QCOMPARE(names, (QStringList{"Ignore", "Horizontal", "Vertical", "Diagonal", "Radial"}));
        QCOMPARE(pBox->currentIndex(), 0);
        // Picking an entry posts it at once.
        QTest::keyClick(pBox, Qt::Key_Down);
        // A plain compare, not a retried one: the combo writes as soon as its index changes.
        QCOMPARE(pRect->Gradient(), TItemGC::Horizontal);
        QTest::keyClick(pBox, Qt::Key_Down);
        QCOMPARE(pRect->Gradient(), TItemGC::Vertical);
    }

    void colourRowHasSwatchesAndAHalfWidthList()
    {
        const auto pRect = redRectangle();
        inspect(pRect);
        auto* pBox = qobject_cast<InspectorColorBox*>(openEditor(row("Cor 2")));
        QVERIFY(pBox);
        QVERIFY(pBox->count() >= 16);
        for (int i = 0; i < pBox->count(); ++i) {
            // The text is printed if this check fails, so a stray colour name shows up in the
            // message.
            QVERIFY2(pBox->itemText(i).isEmpty(), qPrintable(pBox->itemText(i)));
            QVERIFY(!pBox->itemIcon(i).isNull());
        }
        QCOMPARE(pBox->color(), quint32(0xFF0000));
        pBox->showPopup();
        // The popup list sits in its own top-level window, and that window's width is what is
        // checked.
        QWidget* pList = pBox->view()->window();
        QTRY_VERIFY(pList->isVisible());
        QCOMPARE(pList->width(), m_pInspector->width() / 2);
        pBox->hidePopup();
        // The next swatch, picked by key, is written at once.
        const quint32 iNext = pBox->itemData(pBox->currentIndex() + 1).value<quint32>();
        QTest::keyClick(pBox, Qt::Key_Down);
        QCOMPARE(quint32(pRect->Color2()), iNext);
    }

    void readOnlyRowTakesNoChange()
    {
        const auto pRect = redRectangle();
        inspect(pRect);
        QSignalSpy changed(m_pInspector.get(), &TInspector::editValueChanged);
        auto* pLine = qobject_cast<QLineEdit*>(openEditor(row("Nome")));
        QVERIFY(pLine);
        // The name row opens a line edit that is read-only: typed keys change nothing, yet editing
        // is still reported with Ret.
        QVERIFY(pLine->isReadOnly());
        QCOMPARE(pLine->text(), QStringLiteral("Ret"));
        QTest::keyClicks(pLine, "Outro");
        QTest::keyClick(pLine, Qt::Key_Return);
        QTRY_VERIFY(m_pInspector->activeEditor() == nullptr);
        QCOMPARE(pRect->Name(), QStringLiteral("Ret"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_oAtEditing, QStringList{"Ret"});
    }

    void timeOfDayRowsEditTimes()
    {
        m_pInspector->setOnFilterProperty([](const QString& sName, bool& bAccept) {
            // Uses acceptProperty with the flag false. The start-time row is looked up under this
            // filter.
            bAccept = PropertyRows::acceptProperty(sName, false);
        });
        const auto pText = greenText();
        // 1500 ms shows as 00:00:01.500.
        pText->SetCGStart(1500);
        inspect(pText);
        auto* pTime = qobject_cast<TimeOfDayEdit*>(openEditor(row("Início")));
        QVERIFY(pTime);
        QCOMPARE(pTime->time(), QTime(0, 0, 1, 500));
        // The cursor starts in the hour section, so one step adds 3600000 ms.
        QTest::keyClick(pTime, Qt::Key_Up); // the hour section steps
        QTest::keyClick(pTime, Qt::Key_Return);
        QTRY_COMPARE(pText->CGStart(), 3600000 + 1500);
    }

    // Typed after a click on the row, Enter: a time with its separators typed over the row's
    // separators, or the digits alone; a text that reads no time leaves the row as it was.
    void timeOfDayRowsTakeTheTimeAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("start");
        QTest::newRow("with separators") << "00:00:02.000" << 2000;
        // 12 h, 34 min, 56 s, 789 ms gives 43200000 + 2040000 + 56000 + 789 = 45296789.
        QTest::newRow("every field") << "12:34:56.789" << 45296789;
        // The digits fill hh mm ss zzz in order: 00 00 02 500 is 2500 ms.
        QTest::newRow("digits alone") << "000002500" << 2500;
        // Every text that reads as no time leaves the earlier 1500 unchanged.
        QTest::newRow("no time: cut short") << "00:01" << 1500;
        QTest::newRow("no time: minute 61") << "00:61:00.000" << 1500;
        QTest::newRow("no time: letters") << "fim" << 1500;
    }
    void timeOfDayRowsTakeTheTimeAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, start);
        m_pInspector->setOnFilterProperty([](const QString& sName, bool& bAccept) {
            bAccept = PropertyRows::acceptProperty(sName, false);
        });
        const auto pText = greenText();
        pText->SetCGStart(1500);
        inspect(pText);
        QWidget* pEditor = openEditor(row("Início"));
        QVERIFY(pEditor);
        // The keys go straight to the open editor and overwrite the row's own text and separators.
        QTest::keyClicks(pEditor, typed);
        QTest::keyClick(pEditor, Qt::Key_Return);
        QTRY_VERIFY(m_pInspector->activeEditor() == nullptr);
        QCOMPARE(pText->CGStart(), start);
    }

    void fontRowListsInstalledFamilies()
    {
        const auto pText = greenText();
        inspect(pText);
        auto* pBox = qobject_cast<QComboBox*>(openEditor(row("Fonte")));
        QVERIFY(pBox);
        // One entry for each font family installed on the machine running the test.
        QCOMPARE(pBox->count(), int(QFontDatabase::families().size()));
        QCOMPARE(pBox->currentText(), QStringLiteral("DejaVu Sans"));
        // A family this machine lacks can still be named.
        pBox->lineEdit()->selectAll();
        QTest::keyClicks(pBox->lineEdit(), "Fonte Ausente");
        QTest::keyClick(pBox->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(pText->FontName(), QStringLiteral("Fonte Ausente"));
    }

    void postEditWritesTheValueUnderWay()
    {
        const auto pText = greenText();
        inspect(pText);
        QSignalSpy changed(m_pInspector.get(), &TInspector::editValueChanged);
        auto* pLine = qobject_cast<QLineEdit*>(openEditor(row("Descrição")));
        QVERIFY(pLine);
        QTest::keyClicks(pLine, "Faixa");
        QVERIFY(m_pInspector->isEditing());
        // postEdit writes the text typed so far at once, with no Enter pressed, and ends the edit.
        m_pInspector->postEdit();
        QCOMPARE(pText->Details(), QStringLiteral("Faixa"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!m_pInspector->isEditing());
        m_pInspector->postEdit(); // nothing under way: nothing happens
        QCOMPARE(changed.size(), 1);
    }

    void anotherObjectDropsTheEditUnderWay()
    {
        const auto pText = greenText();
        inspect(pText);
        QSignalSpy changed(m_pInspector.get(), &TInspector::editValueChanged);
        auto* pLine = qobject_cast<QLineEdit*>(openEditor(row("Texto")));
        QVERIFY(pLine);
        QTest::keyClicks(pLine, "X");
        // Changing the inspected object ends the edit without writing the typed X.
        m_pInspector->setInspectedObject(nullptr);
        QVERIFY(!m_pInspector->isEditing());
        QCOMPARE(pText->Text(), QStringLiteral("Olá"));
        QCOMPARE(changed.size(), 0);
    }

    void clicksAndTheMenu()
    {
        inspect(redRectangle());
        QSignalSpy clicked(m_pInspector.get(), &TInspector::clicked);
        // A click on a caption cell emits clicked once and opens no editor.
        QTest::mouseClick(m_pInspector->grid()->viewport(), Qt::LeftButton, {},
                          m_pInspector->captionRect(0).center());
        QCOMPARE(clicked.size(), 1);

        QMenu menu;
        menu.addAction(QStringLiteral("Aplicar"));
        m_pInspector->setPopupMenu(&menu);
        const QPoint at = m_pInspector->valueRect(1).center();
        // Sends the event straight to the viewport at the value cell of row 1, with the matching
        // global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                m_pInspector->grid()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(m_pInspector->grid()->viewport(), &event);
        QTRY_VERIFY(menu.isVisible());
        // Hides the menu so the test does not end with a popup still open.
        menu.hide();
    }
};

// The widgets need a QApplication, so this uses QTEST_MAIN rather than the appless form used for
// the layout test.
QTEST_MAIN(TestPropertyGrid)
#include "tst_PropertyGrid.moc"
