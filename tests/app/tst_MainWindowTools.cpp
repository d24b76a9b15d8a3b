// End-to-end on the real main window (offscreen, a data folder of its own, the checkerboard of
// 1920 x 1080 behind): the tool buttons clicked with the mouse, items added at points of the
// video, the dialogs answered as the operator does, and what reaches the store, the generator,
// the undo history and the drawn preview once the follow-up of each add has run.
#include "app/ColorBox.h"
#include "app/ItemTools.h"
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/PropertyGrid.h"
#include "chargen/CharGen.h"
#include "common/MainWindowDriver.h"
#include "common/TestFiles.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSemaphore>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <thread>

namespace {

constexpr int kWait = 15000;
const QString kId = QStringLiteral("GCRectangle1");

void writePicture(const QString& sPath, QSize size, QColor colour, const char* pFormat)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(sPath, pFormat));
}

using MainWindowDriver::whenModal;

// Types the answer into the text dialog and presses Enter; notes the dialog's title.
void answerText(const QString& sAnswer, QString* pTitle)
{
    whenModal([sAnswer, pTitle](QWidget* pDialog) {
        *pTitle = pDialog->windowTitle();
        auto* pEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("eInputEdit"));
        if (!pEdit)
            return;
        QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pEdit, sAnswer);
        QTest::keyClick(pEdit, Qt::Key_Return);
    });
}

// Chooses sPath in the file or folder dialog named sName (cancels with an empty path); notes
// the folder it opened at and its filters.
void answerFileDialog(const QString& sName, const QString& sPath, QString* pOpenedAt,
                      QStringList* pFilters = nullptr)
{
    whenModal([sName, sPath, pOpenedAt, pFilters](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (!pDialog || pDialog->objectName() != sName) {
            pModal->close();
            return;
        }
        *pOpenedAt = pDialog->directory().absolutePath();
        if (pFilters)
            *pFilters = pDialog->nameFilters();
        if (sPath.isEmpty()) {
            pDialog->reject();
            return;
        }
        // The path typed into the name box, as the operator does; the dialog's list of the
        // folder may still be loading meanwhile.
        auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!pName) {
            pDialog->reject();
            return;
        }
        pName->setText(sPath);
        static_cast<QDialog*>(pDialog)->accept(); // QFileDialog::accept, as the Open button
    });
}

// Holds every thread of the application's pool until opened, so that a follow-up waits.
class PoolGate
{
public:
    PoolGate() : m_iThreads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_iThreads; ++i)
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_gate.acquire();
            });
        m_bHolding = m_started.tryAcquire(m_iThreads, kWait);
    }
    ~PoolGate()
    {
        open();
        QThreadPool::globalInstance()->waitForDone(kWait);
    }
    bool holding() const { return m_bHolding; }
    // Lets the pool go on; returns at once.
    void open()
    {
        if (!m_bOpened)
            m_gate.release(m_iThreads);
        m_bOpened = true;
    }

private:
    int m_iThreads;
    QSemaphore m_started;
    QSemaphore m_gate;
    bool m_bHolding = false;
    bool m_bOpened = false;
};

} // namespace

class TestMainWindowTools : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;

    Ui::TfrmMarovane* ui() const { return m_pWindow->form(); }
    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    QString picturesFolder() const { return m_pData->path() + QStringLiteral("/pictures"); }
    QString cg(const QString& sId, const char* pKey) const
    {
        return m_pWindow->CharGenerator()->itemProperty(sId, QString::fromLatin1(pKey));
    }
    TGDICGRenderer::ItemPtr item(const QString& sName) const
    {
        return MainWindowDriver::storedItem(*m_pWindow, sName);
    }
    QRect geometry(const QString& sName) const
    {
        return MainWindowDriver::storedGeometry(*m_pWindow, sName);
    }
    // The generator's view of the item's geometry (its measured extent).
    QRect cgGeometry(const QString& sId) const
    {
        return QRect(cg(sId, "cg-props::pos-x").toInt(), cg(sId, "cg-props::pos-y").toInt(),
                     cg(sId, "cg-props::width").toInt(), cg(sId, "cg-props::height").toInt());
    }
    // The drawn preview at a point of the video.
    QRgb shownAt(int x, int y) const
    {
        const QImage shown = m_pWindow->Preview()->shownImage();
        if (shown.isNull())
            return 0;
        return shown.pixel(x * shown.width() / 1920, y * shown.height() / 1080);
    }
    static bool near(QRgb a, QColor b)
    {
        return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 &&
               qAbs(qBlue(a) - b.blue()) < 40;
    }
    QStringList listRows() const
    {
        QStringList rows;
        for (int i = 0; i < ui()->ListBoxListaObjetos->count(); ++i)
            rows << ui()->ListBoxListaObjetos->item(i)->text();
        return rows;
    }
    void click(QAbstractButton* pButton) { QTest::mouseClick(pButton, Qt::LeftButton); }
    // Types the value into the inspector row's editor, opened by a click on the value, and
    // presses Enter.
    void editRow(const QString& sCaption, const QString& sValue)
    {
        MainWindowDriver::editInspectorRow(*m_pWindow->cxRTTIInspector1(), sCaption, sValue);
    }
    // Every follow-up has measured and its UI part has run.
    bool followUpsDone() const
    {
        QCoreApplication::processEvents();
        return m_pWindow->Tools()->RunningFollowUps() == 0;
    }
    void waitForFollowUps()
    {
        QTRY_VERIFY_WITH_TIMEOUT(followUpsDone(), kWait);
        QCoreApplication::processEvents(); // the UI parts queued last
    }

private slots:
    void initTestCase() { QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime)); }
    void init()
    {
        QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
        // The picture dialog's first folder.
        QVERIFY(QDir().mkpath(picturesFolder()));
        QVERIFY(QDir().mkpath(m_pData->path() + QStringLiteral("/marovane")));
        QFile settings(m_pData->path() + QStringLiteral("/marovane/marovane.sav"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(("[marovane]\r\nImgDirPath=" + picturesFolder() + "\r\n").toUtf8());
        settings.close();
        m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        // The checkerboard plays behind: a video of 1920 x 1080.
        QTRY_COMPARE_WITH_TIMEOUT(m_pWindow->VideoWidth(), 1920, kWait);
        QCOMPARE(m_pWindow->VideoHeight(), 1080);
    }
    void cleanup()
    {
        m_pWindow.reset();
        QThreadPool::globalInstance()->waitForDone(kWait);
        m_pData.reset();
    }

    // Each button shows its hint and its page, whichever tool was down before.
    void toolButtonsShowTheirPages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("page");
        QTest::newRow("selection") << "btSelecao"
                                   << "Seleção"
                                   << "TabSheetSelecao";
        QTest::newRow("text") << "btTexto"
                              << "Texto"
                              << "TabSheetTexto";
        QTest::newRow("special text") << "btTextoEspecial"
                                      << "Texto Especial"
                                      << "TabSheetTexto";
        QTest::newRow("image") << "btImagem"
                               << "Imagem"
                               << "TabSheetImagem";
        QTest::newRow("image sequence") << "btImgSeq"
                                        << "Imagem Sequencial"
                                        << "TabSheetImagem";
        QTest::newRow("rectangle") << "btRectangle"
                                   << "Retângulo"
                                   << "TabSheetRectangle";
        QTest::newRow("ticker") << "btScroll"
                                << "Texto Rolante (Scroll)"
                                << "TabSheetTexto";
    }
    void toolButtonsShowTheirPages()
    {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        QFETCH(QString, page);
        auto* pButton = m_pWindow->findChild<QToolButton*>(button);
        QVERIFY(pButton);
        QCOMPARE(pButton->toolTip(), hint);
        // From the rectangle page (or, for the rectangle, from the text page).
        click(button == QLatin1String("btRectangle") ? ui()->btTexto : ui()->btRectangle);
        QVERIFY(ui()->PageControl1->currentWidget()->objectName() != page);
        click(pButton);
        QVERIFY(pButton->isChecked());
        QCOMPARE(ui()->PageControl1->currentWidget()->objectName(), page);
        QVERIFY(ui()->PageControl1->tabBar()->isHidden());
        int iDown = 0;
        for (QToolButton* pTool :
             {ui()->btSelecao, ui()->btTexto, ui()->btTextoEspecial, ui()->btImagem, ui()->btImgSeq,
              ui()->btRectangle, ui()->btScroll})
            iDown += pTool->isChecked() ? 1 : 0;
        QCOMPARE(iDown, 1);
    }

    // The two text tools switch the text page between the text box and the macro list; the
    // ticker leaves it as it was. Creation tools drop the selection, the selection tool keeps it.
    void textModeAndSelectionFollowTheTools()
    {
        QVERIFY(ui()->btSelecao->isChecked()); // down at start
        const auto textMode = [this] {
            return ui()->lbTituloTexto->text() +
                   (ui()->EditTexto->isVisibleTo(ui()->TabSheetTexto) ? " box" : "") +
                   (ui()->ComboBoxTextoEspecial->isVisibleTo(ui()->TabSheetTexto) ? " list" : "");
        };
        QCOMPARE(textMode(), QStringLiteral("Texto: box"));
        click(ui()->btTextoEspecial);
        QCOMPARE(textMode(), QStringLiteral("Macro: list"));
        click(ui()->btScroll);
        QCOMPARE(textMode(), QStringLiteral("Macro: list"));
        click(ui()->btTexto);
        QCOMPARE(textMode(), QStringLiteral("Texto: box"));
        click(ui()->btScroll);
        QCOMPARE(textMode(), QStringLiteral("Texto: box"));

        // A rectangle to select.
        click(ui()->btRectangle);
        ui()->SpinEditRectangleLargura->setValue(200);
        ui()->SpinEditRectangleAltura->setValue(100);
        m_pWindow->VerificaAdicionarItem(500, 500);
        waitForFollowUps();
        click(ui()->btSelecao);
        m_pWindow->SelectItemByName(kId);
        QCOMPARE(cg("seletor_editor_gc_pellandor", "cg-props::show"), QStringLiteral("yes"));
        click(ui()->btSelecao); // the selection tool keeps the selection
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 0);
        click(ui()->btImagem);
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), -1);
        QCOMPARE(store()->GetSelectedObjectName(), QString());
        QCOMPARE(cg("seletor_editor_gc_pellandor", "cg-props::show"), QStringLiteral("no"));
    }

    // A 300 x 100 rectangle added at (960, 540) lands at (810, 490), unselected, on top, with
    // an undo state once its follow-up has run, and shows in the preview.
    void rectangleIsCentredOnThePoint()
    {
        click(ui()->btRectangle);
        ui()->SpinEditRectangleLargura->setValue(300);
        ui()->SpinEditRectangleAltura->setValue(100);
        ui()->SpinEditRectangleTransp->setValue(0);
        ui()->ComboRetangleTipoGradiente->setCurrentIndex(0);
        ColorBox::select(ui()->cxColorComboBoxRectangleInicio, 0x0000FF); // red
        const qsizetype iUndo = m_pWindow->UndoStack().size();
        m_pWindow->VerificaAdicionarItem(960, 540);
        QCOMPARE(geometry(kId), QRect(810, 490, 300, 100));
        QCOMPARE(listRows(), QStringList{kId});
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), -1);
        waitForFollowUps();
        QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);
        QVERIFY(m_pWindow->UndoStack().last().contains(QStringLiteral("GCRectangle1")));
        QCOMPARE(cgGeometry(kId), QRect(810, 490, 300, 100));
        QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(960, 540), Qt::red), kWait);
        QVERIFY(!near(shownAt(800, 540), Qt::red)); // left of its edge
        QVERIFY(!near(shownAt(960, 480), Qt::red)); // above it
        // The second rectangle is named after the count of rectangles.
        m_pWindow->VerificaAdicionarItem(100, 100);
        QCOMPARE(store()->GetItemFormQueue(1)->Name(), QStringLiteral("GCRectangle2"));
        waitForFollowUps();
        QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 2);
    }

    // A press on the preview with a creation tool adds the item at the pressed point of the
    // video and puts the selection tool down, leaving the tool's page shown; the next press
    // selects and adds nothing.
    void pressOnThePreviewAddsWithTheToolDown()
    {
        click(ui()->btRectangle);
        ui()->SpinEditRectangleLargura->setValue(300);
        ui()->SpinEditRectangleAltura->setValue(100);
        ui()->SpinEditRectangleTransp->setValue(0);
        ColorBox::select(ui()->cxColorComboBoxRectangleInicio, 0x0000FF); // red
        // The mapping needs the video's size, known from its first frame.
        QTRY_COMPARE_WITH_TIMEOUT(QSize(m_pWindow->VideoWidth(), m_pWindow->VideoHeight()),
                                  QSize(1920, 1080), kWait);
        // ... and the panel kept at the video's proportions (within a few pixels), which follows
        // the first frame on the UI thread.
        QWidget* pPanel = ui()->panelPreview;
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pPanel->width() * 9 - pPanel->height() * 16) <= 64, kWait);
        const QPoint panelPoint(pPanel->width() / 3, pPanel->height() / 2);
        const QPoint video = m_pWindow->PanelToVideo(panelPoint);
        QVERIFY(video.x() > 0 && video.y() > 0);
        QWidget* pPreview = m_pWindow->Preview();
        QTest::mouseClick(pPreview, Qt::LeftButton, {}, pPreview->mapFrom(pPanel, panelPoint));
        QCOMPARE(geometry(kId), QRect(video.x() - 150, video.y() - 50, 300, 100));
        QVERIFY(ui()->btSelecao->isChecked());
        QCOMPARE(ui()->PageControl1->currentWidget(), ui()->TabSheetRectangle);
        waitForFollowUps();
        QCOMPARE(cgGeometry(kId), QRect(video.x() - 150, video.y() - 50, 300, 100));
        QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(video.x(), video.y()), Qt::red), kWait);
        QTest::mouseClick(pPreview, Qt::LeftButton, {}, pPreview->mapFrom(pPanel, panelPoint));
        QCOMPARE(store()->GetCount(), 1);
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 0);
    }

    // With the text box empty the text is asked for; blanks add nothing and record nothing.
    void blankTextAddsNothing()
    {
        click(ui()->btTexto);
        ui()->EditTexto->clear();
        const QStringList undo = m_pWindow->UndoStack();
        QString sTitle;
        answerText(QStringLiteral("   "), &sTitle);
        m_pWindow->VerificaAdicionarItem(300, 300);
        QCOMPARE(sTitle, QStringLiteral("Inserir Texto"));
        QCOMPARE(store()->GetCount(), 0);
        QCOMPARE(m_pWindow->Tools()->RunningFollowUps(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(m_pWindow->UndoStack(), undo);
        QCOMPARE(ui()->ListBoxListaObjetos->count(), 0);

        // Answered with a text: the text as typed, measured by the generator.
        answerText(QStringLiteral("Plantao urgente"), &sTitle);
        m_pWindow->VerificaAdicionarItem(300, 300);
        QCOMPARE(store()->GetCount(), 1);
        waitForFollowUps();
        auto* pText = qobject_cast<TItemGCText*>(item(QStringLiteral("GCText1")).get());
        QVERIFY(pText);
        QCOMPARE(pText->Text(), QStringLiteral("Plantao urgente"));
        QCOMPARE(m_pWindow->UndoStack().size(), undo.size() + 1);
    }

    // A text takes its size from the generator's measure once its follow-up has run; a special
    // text too, with its macro from the list.
    void textsAreMeasuredByTheGenerator()
    {
        click(ui()->btTexto);
        ui()->EditTexto->setText(QStringLiteral("Manchete"));
        ui()->SpinEditTextoTamanho->setValue(60);
        ColorBox::select(ui()->cxColorComboBoxTextoCorFonte, 0x0000FF); // red
        m_pWindow->VerificaAdicionarItem(400, 300);
        QCOMPARE(geometry(QStringLiteral("GCText1")), QRect(400, 300, 0, 0));
        click(ui()->btTextoEspecial);
        ui()->ComboBoxTextoEspecial->setCurrentIndex(1);
        m_pWindow->VerificaAdicionarItem(400, 700);
        waitForFollowUps();

        for (const QString& sName : {QStringLiteral("GCText1"), QStringLiteral("GCSpecialText1")}) {
            const QRect placed = geometry(sName);
            QVERIFY2(placed.width() > 0 && placed.height() > 0, qPrintable(sName));
            QCOMPARE(placed.size(), cgGeometry(sName).size());
        }
        auto* pSpecial =
            qobject_cast<TItemGCSpecialText*>(item(QStringLiteral("GCSpecialText1")).get());
        QVERIFY(pSpecial);
        QCOMPARE(pSpecial->Macro(), TItemGC::hhmmss);
        QCOMPARE(pSpecial->FontSize(), 60);
        // The text is drawn inside its measured box.
        const QRect box = geometry(QStringLiteral("GCText1"));
        const auto redPixels = [&] {
            int iRed = 0;
            for (int y = box.top(); y < box.bottom(); y += 4)
                for (int x = box.left(); x < box.right(); x += 4)
                    iRed += near(shownAt(x, y), Qt::red) ? 1 : 0;
            return iRed;
        };
        QTRY_VERIFY_WITH_TIMEOUT(redPixels() > 5, kWait);
    }

    // Texts added one right after the other: each keeps its own measure, however the
    // follow-ups and the second add interleave.
    void anItemAddedMeanwhileKeepsItsOwnSize()
    {
        click(ui()->btTexto);
        ui()->SpinEditTextoTamanho->setValue(40);
        ui()->EditTexto->setText(QStringLiteral("A"));
        m_pWindow->VerificaAdicionarItem(100, 100);
        ui()->EditTexto->setText(QStringLiteral("A much longer headline"));
        m_pWindow->VerificaAdicionarItem(100, 500);
        waitForFollowUps();
        const QRect first = geometry(QStringLiteral("GCText1"));
        const QRect second = geometry(QStringLiteral("GCText2"));
        QCOMPARE(first.size(), cgGeometry(QStringLiteral("GCText1")).size());
        QCOMPARE(second.size(), cgGeometry(QStringLiteral("GCText2")).size());
        QVERIFY(second.width() > 2 * first.width());
    }

    // The ticker is as wide as the video, 30 high, at x 0 and the point's y.
    void tickerSpansTheVideo()
    {
        click(ui()->btScroll);
        ui()->EditTexto->setText(QStringLiteral("Últimas notícias"));
        m_pWindow->VerificaAdicionarItem(700, 900);
        QCOMPARE(geometry(QStringLiteral("GCScroll1")), QRect(0, 900, 1920, 30));
        auto* pTicker = qobject_cast<TItemGCScroll*>(item(QStringLiteral("GCScroll1")).get());
        QVERIFY(pTicker);
        QCOMPARE(pTicker->Scroll(), TItemGC::sHorizontal);
        QCOMPARE(pTicker->Text(), QStringLiteral("Últimas notícias"));
        waitForFollowUps();
        QCOMPARE(cgGeometry(QStringLiteral("GCScroll1")), QRect(0, 900, 1920, 30));
        QCOMPARE(geometry(QStringLiteral("GCScroll1")), QRect(0, 900, 1920, 30));
    }

    // The picture's own size replaces the boxes' once the follow-up has run; the top-left
    // corner stays where the boxes put it. The dialog starts in the pictures folder.
    void pictureTakesItsFilesSize()
    {
        const QString sPicture = picturesFolder() + QStringLiteral("/banner.png");
        writePicture(sPicture, QSize(321, 123), QColor(0, 200, 0), "PNG");
        click(ui()->btImagem);
        ui()->CheckBoxImagemAltLargAuto->setChecked(false);
        ui()->SpinEditImagemLargura->setValue(200);
        ui()->SpinEditImagemAltura->setValue(80);
        QString sOpenedAt;
        QStringList filters;
        answerFileDialog(QStringLiteral("OpenPictureDialog"), sPicture, &sOpenedAt, &filters);
        m_pWindow->VerificaAdicionarItem(1000, 600);
        QCOMPARE(sOpenedAt, picturesFolder());
        QCOMPARE(filters, (QStringList{"JPEG (*.jpg *.jpeg)", "PNG (*.png)", "Bitmap (*.bmp)",
                                       "TGA (*.tga)", "AVI (*.AVI)", "MOV (*.MOV)"}));
        QCOMPARE(geometry(QStringLiteral("GCFile1")), QRect(900, 560, 200, 80));
        waitForFollowUps();
        QCOMPARE(geometry(QStringLiteral("GCFile1")), QRect(900, 560, 321, 123));
        QCOMPARE(cgGeometry(QStringLiteral("GCFile1")), QRect(900, 560, 321, 123));
        QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(1200, 670), QColor(0, 200, 0)), kWait);

        // A cancelled dialog adds nothing but records the state.
        const qsizetype iUndo = m_pWindow->UndoStack().size();
        store()->GetItemFormQueue(0)->SetDetails(QStringLiteral("changed"));
        answerFileDialog(QStringLiteral("OpenPictureDialog"), QString(), &sOpenedAt);
        m_pWindow->VerificaAdicionarItem(10, 10);
        QCOMPARE(store()->GetCount(), 1);
        QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);
    }

    // The mask from the folder's first picture, .JPG as written, and the picture's size; an
    // empty folder with both boxes at 0 gives 100 x 100 and "*.png".
    void imageSequenceFolders()
    {
        const QString sFrames = picturesFolder() + QStringLiteral("/frames");
        const QString sEmpty = picturesFolder() + QStringLiteral("/empty");
        QVERIFY(QDir().mkpath(sFrames) && QDir().mkpath(sEmpty));
        writePicture(sFrames + QStringLiteral("/frame001.JPG"), QSize(48, 27), Qt::blue, "JPG");
        QFile notes(sFrames + QStringLiteral("/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        click(ui()->btImgSeq);
        ui()->SpinEditImagemLargura->setValue(0);
        ui()->SpinEditImagemAltura->setValue(0);

        QString sOpenedAt;
        answerFileDialog(QStringLiteral("FolderDialog"), sFrames, &sOpenedAt);
        m_pWindow->VerificaAdicionarItem(640, 360);
        QCOMPARE(sOpenedAt, picturesFolder());
        auto* pSeq = qobject_cast<TItemGCImgSeq*>(item(QStringLiteral("GCImgSeq1")).get());
        QVERIFY(pSeq);
        QCOMPARE(pSeq->Path(), sFrames);
        QCOMPARE(pSeq->Mask(), QStringLiteral("*.JPG"));
        answerFileDialog(QStringLiteral("FolderDialog"), sEmpty, &sOpenedAt);
        m_pWindow->VerificaAdicionarItem(200, 200);
        auto* pEmpty = qobject_cast<TItemGCImgSeq*>(item(QStringLiteral("GCImgSeq2")).get());
        QVERIFY(pEmpty);
        QCOMPARE(pEmpty->Mask(), QStringLiteral("*.png"));
        QCOMPARE(geometry(QStringLiteral("GCImgSeq2")), QRect(200, 200, 100, 100));
        waitForFollowUps();
        QCOMPARE(geometry(QStringLiteral("GCImgSeq1")), QRect(640, 360, 48, 27));
        QCOMPARE(cg(QStringLiteral("GCImgSeq1"), "cg-props::width"), QStringLiteral("48"));
        QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(664, 373), Qt::blue), kWait);
        QCOMPARE(cgGeometry(QStringLiteral("GCImgSeq2")), QRect(200, 200, 100, 100));
    }

    // A rename to another item's name in other letters is put back, in the store and the list.
    void renameToATakenNameIsPutBack()
    {
        click(ui()->btRectangle);
        ui()->SpinEditRectangleLargura->setValue(50);
        ui()->SpinEditRectangleAltura->setValue(50);
        m_pWindow->VerificaAdicionarItem(100, 100);
        m_pWindow->VerificaAdicionarItem(300, 300);
        waitForFollowUps();
        const TGDICGRenderer::ItemPtr pSecond = store()->GetItemFormQueue(1);
        pSecond->SetName(QStringLiteral("gcrectangle1"));
        QCOMPARE(pSecond->Name(), QStringLiteral("GCRectangle2"));
        pSecond->SetName(QStringLiteral("Tarja"));
        QCOMPARE(pSecond->Name(), QStringLiteral("Tarja"));
    }

    // An undo loaded, or the item deleted, before the follow-up ran: nothing comes back, in
    // the store, the generator or the history, and the redo state stays.
    void followUpAfterTheItemWent_data()
    {
        QTest::addColumn<bool>("byUndo");
        QTest::newRow("undo") << true;
        QTest::newRow("deleted") << false;
    }
    void followUpAfterTheItemWent()
    {
        QFETCH(bool, byUndo);
        click(ui()->btRectangle);
        ui()->SpinEditRectangleLargura->setValue(300);
        ui()->SpinEditRectangleAltura->setValue(100);
        ColorBox::select(ui()->cxColorComboBoxRectangleInicio, 0x0000FF);
        PoolGate gate;
        QVERIFY(gate.holding());
        m_pWindow->VerificaAdicionarItem(960, 540);
        QCOMPARE(m_pWindow->Tools()->RunningFollowUps(), 1);
        if (byUndo) {
            // The add has not been recorded yet: the undo goes back to the state before it.
            m_pWindow->PushUndoState(true);
            ui()->UndoVoltar1->trigger();
            QCOMPARE(m_pWindow->RedoStack().size(), 1);
        } else {
            store()->DeleteObjectByIndex(0);
            m_pWindow->CharGenerator()->removeItem(kId);
            m_pWindow->RefreshItemList();
        }
        QCOMPARE(store()->GetCount(), 0);
        const QStringList undoAfter = m_pWindow->UndoStack();
        gate.open();
        waitForFollowUps();
        QCOMPARE(store()->GetCount(), 0);
        QCOMPARE(cg(kId, "cg-props::pos-x"), QString()); // not in the generator either
        QCOMPARE(m_pWindow->UndoStack(), undoAfter);
        QCOMPARE(m_pWindow->RedoStack().size(), byUndo ? 1 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(!near(shownAt(960, 540), Qt::red), kWait);
    }

    // The window closed while a follow-up measures: the window waits for it, so that the
    // follow-up has written the generator document by the time the window is gone.
    void closingWhileAFollowUpRuns()
    {
        click(ui()->btTexto);
        ui()->EditTexto->setText(QStringLiteral("Fim"));
        const QString sDocument = TfrmMarovane::ChargenDocumentPath();
        PoolGate gate;
        QVERIFY(gate.holding());
        m_pWindow->VerificaAdicionarItem(100, 100);
        QCOMPARE(m_pWindow->Tools()->RunningFollowUps(), 1);
        QVERIFY(!TestFiles::readBytes(sDocument).contains("GCText1"));
        // The pool goes on only while the window is being destroyed (however long that takes,
        // the destruction then waits for the follow-up).
        std::thread opener([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            gate.open();
        });
        m_pWindow.reset();
        opener.join();
        QVERIFY(TestFiles::readBytes(sDocument).contains("GCText1"));
    }

    // A new text's font changed through the inspector's row (which writes the item while its
    // edit is being committed): the text is measured again and the undo state holds the new box,
    // never a cleared one.
    void fontChangeOfANewTextMeasuresAgain()
    {
        click(ui()->btTexto);
        ui()->EditTexto->setText(QStringLiteral("Manchete"));
        ui()->SpinEditTextoTamanho->setValue(30);
        m_pWindow->VerificaAdicionarItem(200, 200);
        waitForFollowUps();
        auto* pText = qobject_cast<TItemGCText*>(item(QStringLiteral("GCText1")).get());
        QVERIFY(pText);
        QVERIFY(pText->Width() > 0);
        click(ui()->btSelecao);
        QListWidget* pList = ui()->ListBoxListaObjetos;
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                          pList->visualItemRect(pList->item(0)).center());
        QCOMPARE(m_pWindow->GetSelectedItemIndex(), 0);

        const QSize at30(pText->Width(), pText->Height());
        const qsizetype iUndo = m_pWindow->UndoStack().size();
        editRow(QStringLiteral("Tam.Fonte"), QStringLiteral("90"));
        QCOMPARE(pText->FontSize(), 90);
        QCOMPARE(cg(QStringLiteral("GCText1"), "text::font-size"), QStringLiteral("90"));
        const QSize at90(pText->Width(), pText->Height());
        QVERIFY(at90.width() > at30.width() && at90.height() > at30.height());
        QCOMPARE(cg(QStringLiteral("GCText1"), "cg-props::width"), QString::number(at90.width()));
        QCOMPARE(cg(QStringLiteral("GCText1"), "cg-props::height"), QString::number(at90.height()));
        QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);
        const QString sState = m_pWindow->UndoStack().last();
        QVERIFY(sState.contains(QStringLiteral(">90<")));
        QVERIFY(sState.contains(QStringLiteral(">%1<").arg(at90.width())));
        QVERIFY(m_pWindow->cxRTTIInspector1()->isVisible());
    }

    // Names beginning with "@" leave the font list when it drops down.
    void fontListDropsVerticalNames()
    {
        QComboBox* pFonts = ui()->cxFontNameTexto;
        click(ui()->btTexto);
        pFonts->addItem(QStringLiteral("@Vertical Sans"));
        pFonts->insertItem(0, QStringLiteral("@Another"));
        const int iCount = pFonts->count();
        QVERIFY(pFonts->findText(QStringLiteral("@Vertical Sans")) >= 0);
        // A click on the list's arrow drops it down.
        QTest::mouseClick(pFonts, Qt::LeftButton, {},
                          QPoint(pFonts->width() - 8, pFonts->height() / 2));
        QTRY_VERIFY(pFonts->view()->isVisible());
        QCOMPARE(pFonts->findText(QStringLiteral("@Vertical Sans")), -1);
        QCOMPARE(pFonts->findText(QStringLiteral("@Another")), -1);
        QCOMPARE(pFonts->count(), iCount - 2);
        pFonts->hidePopup();
    }

    // The selected image takes its file's size from the popup entry; the generator follows;
    // no undo state.
    void originalSizeOfTheSelectedImage()
    {
        const QString sPicture = picturesFolder() + QStringLiteral("/logo.png");
        writePicture(sPicture, QSize(150, 90), QColor(0, 200, 0), "PNG");
        click(ui()->btImagem);
        QString sOpenedAt;
        answerFileDialog(QStringLiteral("OpenPictureDialog"), sPicture, &sOpenedAt);
        m_pWindow->VerificaAdicionarItem(500, 500);
        waitForFollowUps();
        const TGDICGRenderer::ItemPtr pImage = item(QStringLiteral("GCFile1"));
        QVERIFY(pImage);
        pImage->SetWidth(40);
        pImage->SetHeight(20);
        m_pWindow->PushItemGeometryToCG(0);
        QCOMPARE(cg(QStringLiteral("GCFile1"), "cg-props::width"), QStringLiteral("40"));
        click(ui()->btSelecao);
        m_pWindow->SelectItemByName(QStringLiteral("GCFile1"));
        const QStringList undo = m_pWindow->UndoStack();
        QTRY_VERIFY_WITH_TIMEOUT(!near(shownAt(620, 570), QColor(0, 200, 0)), kWait);
        ui()->TamanhoOriginal1->trigger();
        QCOMPARE(QSize(pImage->Width(), pImage->Height()), QSize(150, 90));
        QCOMPARE(cg(QStringLiteral("GCFile1"), "cg-props::width"), QStringLiteral("150"));
        QCOMPARE(cg(QStringLiteral("GCFile1"), "cg-props::height"), QStringLiteral("90"));
        QCOMPARE(m_pWindow->UndoStack(), undo);
        // The selection frame stays on the image, at its new size.
        QCOMPARE(cg(TGDICGRenderer::kSelectorId, "cg-props::show"), QStringLiteral("yes"));
        QCOMPARE(cg(TGDICGRenderer::kSelectorId, "cg-props::width"), QStringLiteral("150"));
        // Nothing selected: the picture shows at its own size; the entry does nothing.
        m_pWindow->SelectItemByName(QString());
        QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(620, 570), QColor(0, 200, 0)), kWait);
        pImage->SetWidth(40);
        ui()->TamanhoOriginal1->trigger();
        QCOMPARE(pImage->Width(), 40);
    }
};

QTEST_MAIN(TestMainWindowTools)
#include "tst_MainWindowTools.moc"
