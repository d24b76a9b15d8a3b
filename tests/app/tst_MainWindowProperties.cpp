// End-to-end on the real main window (offscreen, a data folder of its own): the item list and
// the property inspector driven with real mouse and key events, and what reaches the character
// generator, the undo stack and the generator document.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/PropertyGrid.h"
#include "app/ThreadComponent.h"
#include "app/TimeOfDayEdit.h"
#include "chargen/CharGen.h"
#include "common/Contrast.h"
#include "common/MainWindowDriver.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

namespace {

using ItemPtr = TGDICGRenderer::ItemPtr;

std::shared_ptr<TItemGCRectangle> rectangle(const QString& sName,
                                            TItemGC::TGradientType gradient = TItemGC::Ignore)
{
    // Red at full opacity to blue at half.
    auto pRect = std::make_shared<TItemGCRectangle>(100, 50, 300, 100, 0x0000FF, 0xFF0000, 1.0,
                                                    gradient, false, sName);
    pRect->SetAlfaEnd(0.5);
    return pRect;
}

std::shared_ptr<TItemGCText> text(const QString& sName, const QString& sFont, bool bStyled)
{
    return std::make_shared<TItemGCText>(QStringLiteral("Notícias"), 40, 10, 20, 0, 0, 0xFFFFFF,
                                         1.0, sFont, bStyled, bStyled, false, sName);
}

// A Boolean value cell as grabbed: its ground (its commonest colour) and the pixels that read at
// 3 : 1 or more against it (the least contrast a control's outline needs).
struct CheckCell
{
    explicit CheckCell(const QImage& grab) : image(grab.convertToFormat(QImage::Format_RGB32))
    {
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > counts.value(ground))
                ground = it.key();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (strong(x, y)) {
                    ++iStrong;
                    box |= QRect(x, y, 1, 1);
                }
    }
    bool strong(int x, int y) const { return Contrast::ratio(image.pixel(x, y), ground) >= 3.0; }
    int strongIn(const QRect& rect) const
    {
        int iCount = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                iCount += strong(x, y) ? 1 : 0;
        return iCount;
    }
    // True when the strong pixels frame a box of at least 8 x 8: each of its four edges is
    // strong along nine tenths of its length or more.
    bool framesABox() const
    {
        if (box.width() < 8 || box.height() < 8)
            return false;
        const auto edge = [this](const QRect& line) {
            return strongIn(line) * 10 >= line.width() * line.height() * 9;
        };
        return edge(QRect(box.left(), box.top(), box.width(), 1)) &&
               edge(QRect(box.left(), box.bottom(), box.width(), 1)) &&
               edge(QRect(box.left(), box.top(), 1, box.height())) &&
               edge(QRect(box.right(), box.top(), 1, box.height()));
    }
    // The strong pixels inside the box, its edges left out by two pixels.
    int inside() const { return box.isEmpty() ? 0 : strongIn(box.adjusted(2, 2, -2, -2)); }
    QString describe() const
    {
        return QStringLiteral("%1 pixels at 3 : 1 on %2, framing %3,%4 %5 x %6, %7 inside")
            .arg(iStrong)
            .arg(QColor(ground).name())
            .arg(box.x())
            .arg(box.y())
            .arg(box.width())
            .arg(box.height())
            .arg(inside());
    }

    QImage image;
    QRgb ground = 0;
    int iStrong = 0;
    QRect box;
};

} // namespace

class TestMainWindowProperties : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    QString m_sStyle; // the test's own style, put back after a case that changed it

    TInspector* inspector() const { return m_pWindow->cxRTTIInspector1(); }
    QListWidget* list() const { return m_pWindow->form()->ListBoxListaObjetos; }
    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    QString cgProperty(const QString& sId, const char* pKey) const
    {
        return m_pWindow->CharGenerator()->itemProperty(sId, QString::fromLatin1(pKey));
    }
    QStringList listRows() const
    {
        QStringList rows;
        for (int i = 0; i < list()->count(); ++i)
            rows << list()->item(i)->text();
        return rows;
    }

    // Saves the items as a composition and opens it in the window.
    void open(const QList<ItemPtr>& items)
    {
        TGDICGRenderer composition;
        for (const ItemPtr& pItem : items)
            composition.AddToQueue(pItem);
        const QString sFile = m_pData->path() + QStringLiteral("/composicao.xml");
        QVERIFY(composition.SalvarComposicao(sFile));
        m_pWindow->LoadComposition(sFile);
        QCOMPARE(store()->GetCount(), int(items.size()));
    }
    void clickListRow(int iRow)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(list()->item(iRow)).center());
    }
    // Opens the editor of the row with that caption by a click on its value.
    QWidget* openEditor(const QString& sCaption)
    {
        const int iRow = inspector()->rowOfCaption(sCaption);
        if (iRow < 0)
            return nullptr;
        inspector()->grid()->scrollTo(inspector()->grid()->model()->index(iRow, 1));
        QTest::mouseClick(inspector()->grid()->viewport(), Qt::LeftButton, {},
                          inspector()->valueRect(iRow).center());
        (void)QTest::qWaitFor([this] { return inspector()->activeEditor() != nullptr; }, 3000);
        return inspector()->activeEditor();
    }
    // Types the value into the row's editor and presses Enter.
    void editRow(const QString& sCaption, const QString& sValue)
    {
        QWidget* pEditor = openEditor(sCaption);
        QVERIFY2(pEditor, qPrintable(sCaption));
        QTest::keyClick(pEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pEditor, sValue);
        QTest::keyClick(pEditor, Qt::Key_Return);
        QTRY_VERIFY(inspector()->activeEditor() == nullptr);
    }
    // Answers the next question box with the button, noting its title, text and icon.
    void answerQuestion(QMessageBox::StandardButton button, QStringList* pSeen)
    {
        QTimer::singleShot(0, m_pWindow.get(), [button, pSeen] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox)
                return;
            *pSeen << pBox->windowTitle() << pBox->text()
                   << QString::number(int(pBox->icon()) == int(QMessageBox::Question))
                   << QString::number(int(pBox->standardButtons()));
            QTest::mouseClick(pBox->button(button), Qt::LeftButton);
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
        m_sStyle = QApplication::style()->name();
    }
    void cleanupTestCase()
    {
        // The notice a window sends when it closes goes out on a pool thread and looks into the
        // runtime folder: the last ones are waited for while that folder still exists.
        QThreadPool::globalInstance()->waitForDone();
    }
    void init()
    {
        QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
        m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        // Frames play on with their own thread; nothing here depends on them.
        m_pWindow->ThreadPlayback()->SetEnabled(false);
    }
    void cleanup()
    {
        m_pWindow.reset();
        m_pData.reset();
        // The look a case applied goes with it.
        qApp->setStyleSheet(QString());
        if (QApplication::style()->name() != m_sStyle)
            QApplication::setStyle(m_sStyle);
    }

    void listShowsTopmostFirstAndAClickSelects()
    {
        QVERIFY(!inspector()->isVisible()); // hidden at start
        open({rectangle("A"), rectangle("B"), rectangle("C")});
        QCOMPARE(listRows(), (QStringList{"C", "B", "A"}));
        QVERIFY(!inspector()->isVisible());
        QVERIFY(!m_pWindow->form()->pnTempoRepeticao->isVisible());
        const qsizetype iUndo = m_pWindow->UndoStack().size();

        clickListRow(1);
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 1);
        QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("B"));
        QVERIFY(inspector()->isVisible());
        QVERIFY(m_pWindow->form()->pnTempoRepeticao->isVisible());
        QCOMPARE(list()->currentRow(), 1);
        QCOMPARE(inspector()->rowText(inspector()->rowOfCaption("Nome")), QStringLiteral("B"));
        QCOMPARE(inspector()->rows().first().caption, QStringLiteral("Nome"));
        QVERIFY(inspector()->rows().at(0).readOnly);
        QCOMPARE(cgProperty("seletor_editor_gc_pellandor", "cg-props::show"),
                 QStringLiteral("yes"));
        // Showing the item pushed the composition as an undo state.
        QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);

        clickListRow(0);
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 2);
        QCOMPARE(inspector()->rowText(0), QStringLiteral("C"));
    }

    void rowsWithDetailsAndNamesWithABar()
    {
        auto pNamed = rectangle("GCRectangle1");
        pNamed->SetDetails(QStringLiteral("Faixa inferior"));
        open({pNamed, rectangle("X|Y")});
        QCOMPARE(listRows(), (QStringList{"X|Y", "GCRectangle1 | Faixa inferior"}));
        clickListRow(1);
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 0);
        QVERIFY(inspector()->isVisible());
        // "X|Y" stands for the name "" (the text before the bar less one character): no item.
        clickListRow(0);
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), -1);
        QVERIFY(!inspector()->isVisible());
        QVERIFY(!m_pWindow->form()->pnTempoRepeticao->isVisible());
        QCOMPARE(list()->currentRow(), -1);
    }

    void transparencyRowSendsTheAlpha_data()
    {
        QTest::addColumn<QString>("transp");
        QTest::addColumn<QString>("alpha");
        QTest::newRow("50% rounds to the even 128") << "50"
                                                    << "128";
        QTest::newRow("25%") << "25"
                             << "191";
    }
    void transparencyRowSendsTheAlpha()
    {
        QFETCH(QString, transp);
        QFETCH(QString, alpha);
        open({rectangle("Ret")});
        clickListRow(0);
        QCOMPARE(cgProperty("Ret", "cg-props::alpha"), QStringLiteral("255"));
        const qsizetype iUndo = m_pWindow->UndoStack().size();
        editRow("Transp.", transp);
        QCOMPARE(store()->GetItemFormQueue(0)->TranspPerc(), transp.toInt());
        QCOMPARE(cgProperty("Ret", "cg-props::alpha"), alpha);
        // The state after the edit is an undo step.
        QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);
        QCOMPARE(m_pWindow->UndoStack().last(), store()->GetXMLCode());
    }

    void gradientRectangleSendsBothColours()
    {
        open({rectangle("Ret", TItemGC::Horizontal)});
        clickListRow(0);
        editRow("Transp.", "20");
        QCOMPARE(cgProperty("Ret", "cg-props::alpha"), QStringLiteral("255"));
        QCOMPARE(cgProperty("Ret", "graphics::color"), QStringLiteral("FF0000(204)-0000FF(128)"));
        editRow("Transp.", "0");
        QCOMPARE(cgProperty("Ret", "graphics::color"), QStringLiteral("FF0000(255)-0000FF(128)"));
        // The selection frame follows the item.
        editRow("PosX", "640");
        QCOMPARE(cgProperty("Ret", "cg-props::pos-x"), QStringLiteral("640"));
        QCOMPARE(cgProperty("seletor_editor_gc_pellandor", "cg-props::pos-x"),
                 QStringLiteral("640"));
    }

    void textFontCarriesBoldAndItalic()
    {
        open({text("Txt", QStringLiteral("Arial"), true)});
        clickListRow(0);
        editRow("Tam.Fonte", "30");
        QCOMPARE(cgProperty("Txt", "text::font"), QStringLiteral("Arial Bold Italic"));
        QCOMPARE(cgProperty("Txt", "text::font-size"), QStringLiteral("30"));
    }

    void textWidthGoesBackToTheMeasuredWidth()
    {
        open({text("Txt", QStringLiteral("DejaVu Sans"), false)});
        clickListRow(0);
        const int iMeasured = cgProperty("Txt", "cg-props::width").toInt();
        const int iMeasuredHeight = cgProperty("Txt", "cg-props::height").toInt();
        QVERIFY(iMeasured > 0 && iMeasuredHeight > 0);
        editRow("Largura", "999");
        const ItemPtr pText = store()->GetItemFormQueue(0);
        QCOMPARE(pText->Width(), iMeasured);
        QCOMPARE(pText->Height(), iMeasuredHeight);
        QCOMPARE(cgProperty("Txt", "cg-props::width").toInt(), iMeasured);
        QCOMPARE(inspector()->rowText(inspector()->rowOfCaption("Largura")),
                 QString::number(iMeasured));
    }

    void specialTextRewritesTheDocument()
    {
        auto pClock = std::make_shared<TItemGCSpecialText>(TItemGC::hhmmss, 30, 10, 10, 0, 0,
                                                           0xFFFFFF, 1.0, "DejaVu Sans", false,
                                                           false, QStringLiteral("Relogio"));
        open({rectangle("Ret"), pClock});
        clickListRow(0);
        QFile document(TfrmMarovane::ChargenDocumentPath());
        QVERIFY(document.remove());
        editRow("PosX", "321");
        QVERIFY(document.open(QIODevice::ReadOnly));
        const QByteArray bytes = document.readAll();
        QVERIFY(bytes.contains("Relogio"));
        QVERIFY(bytes.contains("pos-x='321'"));
        QCOMPARE(cgProperty("Relogio", "cg-props::pos-x"), QStringLiteral("321"));
        QVERIFY(!cgProperty("Ret", "cg-props::pos-x").isEmpty()); // the whole composition
    }

    void timingRowsFollowTheMillisecondsEntry()
    {
        auto pRect = rectangle("Ret");
        pRect->SetCGStart(1500);
        open({pRect});
        clickListRow(0);
        auto* pTime = qobject_cast<TimeOfDayEdit*>(openEditor(QStringLiteral("Início")));
        QVERIFY(pTime);
        QCOMPARE(pTime->time(), QTime(0, 0, 1, 500));
        QTest::keyClick(pTime, Qt::Key_Up); // one hour later
        QTest::keyClick(pTime, Qt::Key_Return);
        QTRY_COMPARE(store()->GetItemFormQueue(0)->CGStart(), 3601500);

        // The menu entry switches the rows to milliseconds, and is stored at once.
        m_pWindow->form()->IncioFimMilisegundos1->trigger();
        QVERIFY(m_pWindow->form()->IncioFimMilisegundos1->isChecked());
        const int iStart = inspector()->rowOfCaption(QStringLiteral("Início"));
        QCOMPARE(inspector()->rows().at(iStart).property, QStringLiteral("CGStart"));
        QCOMPARE(inspector()->rowText(iStart), QStringLiteral("3601500"));
        editRow("Início", "2000");
        QCOMPARE(store()->GetItemFormQueue(0)->CGStart(), 2000);
        QVERIFY(qobject_cast<QSpinBox*>(openEditor(QStringLiteral("Término"))));
        QTest::keyClick(inspector()->activeEditor(), Qt::Key_Escape);

        m_pWindow->form()->IncioFimMilisegundos1->trigger();
        const int iStartTime = inspector()->rowOfCaption(QStringLiteral("Início"));
        QCOMPARE(inspector()->rows().at(iStartTime).property, QStringLiteral("CGStartTime"));
        QCOMPARE(inspector()->rowText(iStartTime), QStringLiteral("00:00:02.000"));
    }

    // Click the row, type the time as it reads, Enter: the typed time, separators and all; the
    // digits alone fill the row's digits; a text that is no time leaves the row as it was.
    void timeRowsTakeTheTimeAsTyped_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::newRow("end with separators") << "Término"
                                             << "00:00:05.000" << 1500 << 5000;
        QTest::newRow("start with separators") << "Início"
                                               << "00:00:02.000" << 2000 << 6000;
        QTest::newRow("every field") << "Término"
                                     << "01:02:03.456" << 1500 << 3723456;
        QTest::newRow("digits alone") << "Término"
                                      << "000007250" << 1500 << 7250;
        QTest::newRow("no time: hour 25") << "Término"
                                          << "25:00:00.000" << 1500 << 6000;
        QTest::newRow("no time: cut short") << "Início"
                                            << "00:00" << 1500 << 6000;
        QTest::newRow("no time: letters") << "Término"
                                          << "fim" << 1500 << 6000;
    }
    void timeRowsTakeTheTimeAsTyped()
    {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(int, start);
        QFETCH(int, end);
        auto pRect = rectangle("Ret");
        pRect->SetCGStart(1500);
        pRect->SetCGEnd(6000);
        open({pRect});
        clickListRow(0);
        QWidget* pEditor = openEditor(caption);
        QVERIFY(pEditor);
        QTest::keyClicks(pEditor, typed);
        QTest::keyClick(pEditor, Qt::Key_Return);
        QTRY_VERIFY(inspector()->activeEditor() == nullptr);
        QCOMPARE(store()->GetItemFormQueue(0)->CGStart(), start);
        QCOMPARE(store()->GetItemFormQueue(0)->CGEnd(), end);
        const int iRow = inspector()->rowOfCaption(caption);
        QCOMPARE(inspector()->rowText(iRow),
                 QTime::fromMSecsSinceStartOfDay(caption == "Início" ? start : end)
                     .toString(QStringLiteral("HH:mm:ss.zzz")));
    }

    void inOutIsAppliedToEveryItem_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void inOutIsAppliedToEveryItem()
    {
        QFETCH(bool, yes);
        QList<ItemPtr> items;
        for (int i = 0; i < 3; ++i) {
            items << rectangle(QStringLiteral("R%1").arg(i));
            items.last()->SetCGStart(10 * i);
            items.last()->SetCGEnd(20 * i);
            items.last()->SetCGInOut(30 * i);
        }
        items[1]->SetCGStart(1000);
        items[1]->SetCGEnd(5000);
        open(items);
        clickListRow(1);
        // An edit under way is posted before the copy.
        QWidget* pEditor = openEditor(QStringLiteral("In/Out"));
        QVERIFY(pEditor);
        QTest::keyClick(pEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pEditor, "500");
        const QStringList undoBefore = m_pWindow->UndoStack();

        QStringList seen;
        answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No, &seen);
        m_pWindow->form()->AplicarInOuIncioFimatodacomposio1->trigger();
        QCOMPARE(seen,
                 (QStringList{"Aplicar",
                              "Deseja aplicar as definições de In/Out/Início/Fim para todos os "
                              "itens da composição atual?",
                              "1", QString::number(int(QMessageBox::Yes | QMessageBox::No))}));
        for (int i = 0; i < 3; ++i) {
            const ItemPtr pItem = store()->GetItemFormQueue(i);
            if (yes) {
                QCOMPARE(pItem->CGStart(), 1000);
                QCOMPARE(pItem->CGEnd(), 5000);
                QCOMPARE(pItem->CGInOut(), 500);
            } else if (i != 1) {
                QCOMPARE(pItem->CGStart(), 10 * i);
                QCOMPARE(pItem->CGInOut(), 30 * i);
            }
        }
        if (yes) {
            // The copy itself is no undo step: only the posted edit is.
            QCOMPARE(m_pWindow->UndoStack().size(), undoBefore.size() + 1);
            QVERIFY(m_pWindow->UndoStack().last().contains(QStringLiteral("500")));
        }
    }

    void inOutWithoutSelectionIsLogged()
    {
        open({rectangle("A"), rectangle("B")});
        store()->GetItemFormQueue(0)->SetCGStart(7);
        QStringList seen;
        answerQuestion(QMessageBox::Yes, &seen);
        m_pWindow->form()->AplicarInOuIncioFimatodacomposio1->trigger();
        QCOMPARE(seen.size(), 4);
        QCOMPARE(store()->GetItemFormQueue(0)->CGStart(), 7);
        QCOMPARE(store()->GetItemFormQueue(1)->CGStart(), 0);
        QFile log(m_pData->path() + QStringLiteral("/marovane/marovane.LOG"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("OEX - TfrmMarovane"));
    }

    void detailsEditRefreshesTheList()
    {
        open({rectangle("A"), rectangle("B")});
        clickListRow(0);
        editRow(QStringLiteral("Descrição"), QStringLiteral("Tarja"));
        QCOMPARE(listRows(), (QStringList{"B | Tarja", "A"}));
        QCOMPARE(list()->currentRow(), 0);
        // Another row's edit leaves the list as it is.
        editRow("PosY", "5");
        QCOMPARE(listRows(), (QStringList{"B | Tarja", "A"}));
    }

    void undoShowsTheValueBeforeTheEdit()
    {
        open({rectangle("Ret")});
        clickListRow(0);
        editRow("PosX", "640");
        QCOMPARE(inspector()->rowText(inspector()->rowOfCaption("PosX")), QStringLiteral("640"));
        m_pWindow->UndoVoltar1Click();
        // The store holds new items: the inspector shows the selected one, as it was.
        QVERIFY(inspector()->isVisible());
        QCOMPARE(inspector()->inspectedObject(), store()->GetItemFormQueue(0).get());
        QCOMPARE(inspector()->rowText(inspector()->rowOfCaption("PosX")), QStringLiteral("100"));
        QCOMPARE(cgProperty("Ret", "cg-props::pos-x"), QStringLiteral("100"));
    }

    void nameRowRenamesNothing()
    {
        auto pB = rectangle("B");
        pB->SetDetails(QStringLiteral("Tarja"));
        open({rectangle("A"), pB});
        clickListRow(0);
        const qsizetype iUndo = m_pWindow->UndoStack().size();
        QWidget* pEditor = openEditor(QStringLiteral("Nome"));
        QVERIFY(pEditor);
        QTest::keyClicks(pEditor, "Novo");
        QTest::keyClick(pEditor, Qt::Key_Return);
        QTRY_VERIFY(inspector()->activeEditor() == nullptr);
        QCOMPARE(store()->GetItemFormQueue(1)->Name(), QStringLiteral("B"));
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 1);
        QCOMPARE(m_pWindow->UndoStack().size(), iUndo);
        // The edit's start wrote the name into the list's row.
        QCOMPARE(list()->item(0)->text(), QStringLiteral("B"));

        // A click on the inspector selects the item its "Nome" row names.
        m_pWindow->SelectItemByName(QString());
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), -1);
        QTest::mouseClick(inspector()->grid()->viewport(), Qt::LeftButton, {},
                          inspector()->captionRect(1).center());
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 1);
    }

    // The looks the editor ships, each with a Boolean row unticked and ticked. An unticked box
    // is an outline with nothing inside, a ticked one its mark across the inside: the operator
    // tells them apart at a glance.
    void booleanCellShowsItsBox_data()
    {
        QTest::addColumn<bool>("glossy");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("Glossy, False") << true << false;
        QTest::newRow("Glossy, True") << true << true;
        QTest::newRow("Fusion, False") << false << false;
        QTest::newRow("Fusion, True") << false << true;
    }
    void booleanCellShowsItsBox()
    {
        QFETCH(bool, glossy);
        QFETCH(bool, ticked);
        // The look as the program sets it before its window is made: Glossy at start-up, or
        // the plain Fusion it goes on with when the Glossy style sheet cannot be read.
        m_pWindow.reset();
        if (glossy) {
            QVERIFY(ApplyGlossyStyle(*qApp, false));
        } else {
            qApp->setStyleSheet(QString());
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        }
        m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        m_pWindow->ThreadPlayback()->SetEnabled(false);

        open({std::make_shared<TItemGCText>(QStringLiteral("Notícias"), 40, 10, 20, 0, 0, 0xFFFFFF,
                                            1.0, QStringLiteral("DejaVu Sans"), false, false,
                                            ticked, QStringLiteral("Txt"))});
        clickListRow(0);
        const int iRow = inspector()->rowOfCaption(QStringLiteral("Sombra"));
        QVERIFY(iRow >= 0);
        QTableView* pGrid = inspector()->grid();
        pGrid->scrollTo(pGrid->model()->index(iRow, 1));
        const CheckCell cell(pGrid->viewport()->grab(inspector()->valueRect(iRow)).toImage());
        qInfo().noquote() << cell.describe();
        if (const QString sDir = qEnvironmentVariable("MAROVANE_GRAB_DIR"); !sDir.isEmpty())
            cell.image.save(QStringLiteral("%1/sombra-%2-%3.png")
                                .arg(sDir,
                                     glossy ? QStringLiteral("glossy") : QStringLiteral("fusion"),
                                     ticked ? QStringLiteral("true") : QStringLiteral("false")));
        if (ticked) {
            // The mark: strokes across its box, not an outline around nothing.
            QVERIFY2(cell.iStrong >= 20 && cell.inside() >= 10, qPrintable(cell.describe()));
        } else {
            // The box's outline, empty inside.
            QVERIFY2(cell.framesABox() && cell.inside() == 0, qPrintable(cell.describe()));
        }
    }
};

int main(int argc, char* argv[])
{
    // The editor's application object: exceptions in event handlers reach its handler.
    MarovaneApplication app(argc, argv);
    TestMainWindowProperties test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowProperties.moc"
