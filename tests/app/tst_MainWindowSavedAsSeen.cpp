// End-to-end on the real main window (offscreen, a data folder of its own, a 1920 x 1080 still
// picture playing behind the composition), driven with real mouse, wheel and key events: the
// saved thumbnail is the output frame without the selection frame, a text keeps the box the
// generator measured through edits, undo, redo, save and reopen, the inspector follows the
// selected item whatever changed it, and the rectangle page adds a visible rectangle.
#include "app/CharGenMirror.h"
#include "app/ItemTools.h"
#include "app/Main.h"
#include "app/PreviewEditing.h"
#include "app/PropertyGrid.h"
#include "app/VideoSources.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "common/MainWindowDriver.h"
#include "common/PixelChecks.h"
#include "common/StillBackground.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Timeout in milliseconds for the slow waits: the still background reaching the panel and the
// add's follow-ups finishing. The other QTRY checks use the macros' default timeout.
constexpr int kWait = 20000;
// The colour the still background is played with. Every test that calls playBackground uses it.
constexpr QRgb kBackground = 0xFF282828;
// One second in the unit of m_dNow, which is days. Adding two of these before a click moves the
// editing clock past any double-click window.
constexpr double kSecond = 1.0 / 86400.0;

// A rectangle item whose two colour arguments get the same value, with 1.0 and TItemGC::Ignore.
// The rectangle's position and size come from r, in video pixels of the 1920 x 1080 frame.
std::shared_ptr<TItemGC> box(const QString& sName, QRect r, TColor color = 0x0000FF)
{
    return std::make_shared<TItemGCRectangle>(r.x(), r.y(), r.width(), r.height(), color, color,
                                              1.0, TItemGC::Ignore, false, sName);
}

// A white text of the given size and box (0 x 0: never measured).
std::shared_ptr<TItemGCText> text(const QString& sName, const QString& sText, int iSize, QRect r)
{
    // measure() rebuilds a text from these same getters, including font name, size and the three
    // flags. A box it computes therefore matches the window's only while those values reach the
    // item unchanged.
    return std::make_shared<TItemGCText>(sText, iSize, r.x(), r.y(), r.width(), r.height(),
                                         0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"), false, false,
                                         false, sName);
}

using MainWindowDriver::whenModal;

// The save dialog gets the file typed in and accepted; any other window is cancelled.
void answerSaveDialog(const QString& sFile)
{
    // The handler receives the modal widget. It looks for the file dialog's own line edit by its
    // object name. When the modal is not such a dialog, any QDialog is rejected so the click that
    // opened it can return.
    whenModal([sFile](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        auto* pName =
            pDialog ? pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!pName) {
            if (auto* pOther = qobject_cast<QDialog*>(pModal))
                pOther->reject();
            return;
        }
        // Any file highlighted in the list is deselected before the name goes in. This leaves the
        // typed name as the dialog's choice.
        if (auto* pList = pDialog->findChild<QListView*>(QStringLiteral("listView")))
            pList->selectionModel()->clearSelection();
        // While the text is set, the line edit's signals are blocked. The dialog's handlers for
        // typed text, such as its completion, therefore do not react to it.
        const QSignalBlocker noCompletion(pName);
        pName->setText(sFile);
        // accept is called through the meta-object by slot name. No button of the dialog is
        // pressed.
        QMetaObject::invokeMethod(pDialog, "accept");
    });
}

// The mean difference of the three channels over the rectangle.
double meanDifference(const QImage& a, const QImage& b, QRect r)
{
    // Each pixel adds up to 3 x 255 = 765, and a full 1920 x 1080 frame has 2,073,600 pixels. That
    // sum is about 1.59e9, and the 64-bit total leaves headroom beyond it.
    qint64 iSum = 0;
    // QRect's bottom() and right() are inclusive, so the loops visit exactly width x height
    // pixels.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            iSum +=
                qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // The result is the sum of the three channel differences per pixel, not a per-channel mean.
    // Example: two pixels, one differing by 10 in each channel and one equal, give 30 / 2 = 15.
    return double(iSum) / double(r.width() * r.height());
}

} // namespace

// Each test gets a fresh window and data folder from init() and has them closed by cleanup(). The
// helpers convert positions in the 1920 x 1080 video frame into preview widget points. They also
// read an item's state from two places, the window's store and its generator, so the tests can
// compare them.
class TestMainWindowSavedAsSeen : public QObject
{
    Q_OBJECT

private:
    // Passed by reference to openEditingWindow and closeEditingWindow, which create and release it
    // for each test. Saved compositions, thumbnails and background.png live in its path.
    std::unique_ptr<QTemporaryDir> m_pData;
    // Lives for the whole test case; initTestCase hands it to useRuntimeFolder.
    QTemporaryDir m_oRuntime;
    // Rebuilt for each test by init(); withNothingPlayingTheThumbnailIsTheComposition replaces it
    // itself.
    std::unique_ptr<TfrmMarovane> m_pWindow;
    // The window is given a pointer to this value, so time moves only when a test advances it. The
    // double-click test advances it once before two clicks so that they count as one double click.
    double m_dNow = 45000.0; // the editing's clock, in days

    Ui::TfrmMarovane* ui() const { return m_pWindow->form(); }
    QWidget* panel() const { return ui()->panelPreview; }
    TInspector* inspector() const { return m_pWindow->cxRTTIInspector1(); }
    // The composition the window edits. item() and geometry() read from it, while cg() and
    // cgGeometry() read the generator's copy.
    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    TGDICGRenderer::ItemPtr item(const QString& sName) const
    {
        return MainWindowDriver::storedItem(*m_pWindow, sName);
    }
    QRect geometry(const QString& sName) const
    {
        return MainWindowDriver::storedGeometry(*m_pWindow, sName);
    }
    // Every value is a string. Comparisons with numbers go through toInt or QString::number.
    QString cg(const QString& sId, const QString& sKey) const
    {
        return m_pWindow->CharGenerator()->itemProperty(sId, sKey);
    }
    // QString::toInt gives 0 for a missing or non-numeric value. An unknown id therefore yields
    // QRect(0, 0, 0, 0) rather than an error.
    QRect cgGeometry(const QString& sId) const
    {
        return QRect(cg(sId, CgItemKeys::kPosX).toInt(), cg(sId, CgItemKeys::kPosY).toInt(),
                     cg(sId, CgItemKeys::kWidth).toInt(), cg(sId, CgItemKeys::kHeight).toInt());
    }
    // What a generator of its own measures for the text.
    static QSize measure(const TItemGCText& text)
    {
        // A renderer of its own holds only a copy of the text with width and height 0. The
        // generator that loads its XML at 1920 x 1080 then computes the box itself. The result
        // depends only on the text's values, not on anything the window stored.
        TGDICGRenderer alone;
        alone.AddToQueue(std::make_shared<TItemGCText>(
            text.Text(), text.FontSize(), text.PosX(), text.PosY(), 0, 0, text.FontColor(),
            text.Alfa(), text.FontName(), text.Bold(), text.Italic(), text.Shadow(), text.Name()));
        CharGen generator;
        CharGenMirror::LoadXMLInChargen(&generator, alone.GenerateXMLChargen(true, false), 1920,
                                        1080);
        return {generator.itemProperty(text.Name(), CgItemKeys::kWidth).toInt(),
                generator.itemProperty(text.Name(), CgItemKeys::kHeight).toInt()};
    }
    // The same for the text as the store holds it now.
    QSize measuredAlone(const QString& sName) const
    {
        // For a name that is not a text, the cast gives null and the result is an invalid QSize,
        // which isEmpty() reports as empty. The tests check !isEmpty() before relying on it.
        const auto* pText = qobject_cast<const TItemGCText*>(item(sName).get());
        return pText ? measure(*pText) : QSize();
    }
    QString rowText(const QString& sCaption) const
    {
        return inspector()->rowText(inspector()->rowOfCaption(sCaption));
    }
    // Video coordinates become panel coordinates through the driver, which takes account of how
    // the frame is scaled into the panel.
    QPoint panelOf(QPoint video) const
    {
        return MainWindowDriver::panelPointOf(*m_pWindow, *panel(), video);
    }
    // Mouse events go to Preview(), but positions are worked out on the panel, so the point is
    // mapped from the panel into the preview's coordinates.
    QPoint onPreview(QPoint video) const
    {
        return m_pWindow->Preview()->mapFrom(panel(), panelOf(video));
    }
    void click(QPoint video, Qt::MouseButton button = Qt::LeftButton)
    {
        m_dNow += 2 * kSecond; // never a double click
        QTest::mouseClick(m_pWindow->Preview(), button, {}, onPreview(video));
    }
    // Moves the real cursor. The paste route places it before Ctrl+V, and the arrow-key tests
    // place it over the item or, in eachTextIsDrawnOncePerOpen, away at (10, 10).
    void pointerAt(QPoint video) { QCursor::setPos(panel()->mapToGlobal(panelOf(video))); }
    void key(int iKey, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes to whichever widget has focus, which is why the tests call
        // panel()->setFocus() first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(iKey), modifiers);
    }
    void wheel(QPoint video, int iDelta)
    {
        MainWindowDriver::wheelOnPreview(*m_pWindow, *panel(), panelOf(video), iDelta);
    }
    // Opens the editor of the row with that caption, types the value and presses Enter.
    void editRow(const QString& sCaption, const QString& sValue)
    {
        MainWindowDriver::editInspectorRow(*inspector(), sCaption, sValue);
    }
    // play reports failures through QTest macros, which only leave that helper. The test failure
    // is checked here so no wait follows a failed play.
    void playBackground()
    {
        StillBackground::play(*m_pWindow, m_pData->path(), kBackground);
        if (QTest::currentTestFailed())
            return;
        // The panel must settle at 16:9 within a tolerance of 64. Example: 1600 x 904 gives 14400
        // - 14464 = -64 and passes, while 1600 x 905 gives -80 and keeps waiting.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(panel()->width() * 9 - panel()->height() * 16) <= 64, kWait);
    }
    void open(const QList<std::shared_ptr<TItemGC>>& items)
    {
        // After this, the window's last file is composicao.xml in the data folder.
        // withNothingPlayingTheThumbnailIsTheComposition checks that, and
        // eachTextIsDrawnOncePerOpen reopens it.
        StillBackground::openItems(*m_pWindow, m_pData->path(), items);
    }
    void save(const QString& sFile)
    {
        // The answer is registered before the click. The click does not return while the modal
        // save dialog is open.
        answerSaveDialog(sFile);
        QTest::mouseClick(ui()->btSalvar, Qt::LeftButton);
        // The save counts as done only once the window reports the typed file as its last file.
        QTRY_COMPARE(m_pWindow->LastFileName(), sFile);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
        // Fixes the number of lines per wheel step, so the wheel route's delta of 120 does not
        // depend on the platform's setting.
        QApplication::setWheelScrollLines(3);
    }
    void init() { QVERIFY(MainWindowDriver::openEditingWindow(m_pData, m_pWindow, &m_dNow)); }
    void cleanup() { MainWindowDriver::closeEditingWindow(m_pData, m_pWindow); }
    // Lets tasks still queued on the global pool finish, up to ten seconds, before the application
    // ends.
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(10000); }

    void theThumbnailIsTheOutputWithoutTheSelection();
    void withNothingPlayingTheThumbnailIsTheComposition();
    void aTextKeepsItsMeasuredBoxThroughUndoRedoAndSave();
    void aTypedWidthOfATextDoesNotComeBack();
    void aTextSavedWithoutABoxIsMeasuredWhenOpened();
    void eachTextIsDrawnOncePerOpen();
    void aTextEditedByADoubleClickIsMeasuredAndRecorded();
    void aSpecialTextIsMeasuredForItsNewFont();
    void theInspectorFollowsEveryRoute_data();
    void theInspectorFollowsEveryRoute();
    void theInspectorFollowsTheSizingAfterAnAdd();
    void theRectanglePageAddsAVisibleRectangle();
};

void TestMainWindowSavedAsSeen::theThumbnailIsTheOutputWithoutTheSelection()
{
    // A test in which the selected item is moved with Ctrl+Right just before saving. The saved
    // thumbnail must match a frame the generator renders from the same background with the
    // selection hidden.
    playBackground();
    open({box(QStringLiteral("Faixa"), QRect(300, 200, 600, 300))});
    click(QPoint(600, 350));
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Faixa"));
    // An edit just before the save: the frame with it is the thumbnail.
    panel()->setFocus();
    pointerAt(QPoint(600, 350));
    // Ctrl+Right moves the selected item 5 pixels: x goes from 300 to 305.
    key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Faixa")), QRect(305, 200, 600, 300));
    const QString sFile = m_pData->path() + QStringLiteral("/faixa.xml");
    save(sFile);
    // The thumbnail is written beside the XML under the same base name, with .jpg.
    const QImage thumbnail(m_pData->path() + QStringLiteral("/faixa.jpg"));
    QCOMPARE(thumbnail.size(), QSize(1920, 1080));

    // The selection shows again, on the item.
    QCOMPARE(cg(TGDICGRenderer::kSelectorId, CgItemKeys::kShow), CgItemKeys::kYes);
    // After the save, the selection frame is shown again and covers the moved item.
    QCOMPARE(cgGeometry(TGDICGRenderer::kSelectorId), QRect(305, 200, 600, 300));
    // The frame drawn without it, from the same background.
    const std::shared_ptr<CharGen> pCG = m_pWindow->CharGenerator();
    // Hiding the selector on the window's own generator makes the frame rendered next hold the
    // composition without the selection.
    pCG->setItemProperty(TGDICGRenderer::kSelectorId, CgItemKeys::kShow, CgItemKeys::kNo);
    const std::shared_ptr<IVideoFrame> pOut = pCG->processFrame(
        VideoSources::LoadImageFrame(m_pData->path() + QStringLiteral("/background.png")));
    QVERIFY(pOut);
    // The frame buffer is wrapped with its row stride as ARGB32, then converted to RGB32.
    // convertToFormat returns an image of its own, detached from the frame's buffer.
    const QImage expected = QImage(pOut->constBuffer(), pOut->width(), pOut->height(),
                                   pOut->rowBytes(), QImage::Format_ARGB32)
                                .convertToFormat(QImage::Format_RGB32);
    // JPEG at quality 95 keeps each pixel within a few levels; the selection frame would darken
    // the whole item by half.
    const double dItem = meanDifference(thumbnail, expected, QRect(305, 200, 600, 300));
    // The limit of 6 applies to the sum of the three channels, about 2 levels per channel. Both
    // the item's area and the whole frame must stay under it.
    const double dAll = meanDifference(thumbnail, expected, QRect(0, 0, 1920, 1080));
    QVERIFY2(dItem < 6.0, qPrintable(QStringLiteral("item %1").arg(dItem)));
    QVERIFY2(dAll < 6.0, qPrintable(QStringLiteral("frame %1").arg(dAll)));
}

// The composition thumbnail is checked when nothing plays: the box must come out red over black,
// in place of a planted green thumbnail, and the save must raise no message box.
void TestMainWindowSavedAsSeen::withNothingPlayingTheThumbnailIsTheComposition()
{
    // Nothing plays: the checkerboard the window starts with never reaches it, so only black
    // comes through the generator under the composition.
    m_pWindow.reset();
    m_pWindow = std::make_unique<TfrmMarovane>(QStringList{});
    m_pWindow->Sources()->cancelOpens();
    m_pWindow->resize(1400, 900);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    // openEditingWindow gave the first window the editing clock; this one gets it by hand, from
    // the same m_dNow.
    MainWindowDriver::driveEditingClock(*m_pWindow, &m_dNow);
    open({box(QStringLiteral("Faixa"), QRect(300, 200, 600, 300))});
    // The opened file has the thumbnail of what it held before: another composition.
    const QString sFile = m_pData->path() + QStringLiteral("/composicao.xml");
    const QString sThumbnail = m_pData->path() + QStringLiteral("/composicao.jpg");
    QCOMPARE(m_pWindow->LastFileName(), sFile);
    // A green picture is planted at the thumbnail path. If the save leaves this file in place, the
    // red and black checks below fail.
    QImage other(1920, 1080, QImage::Format_RGB32);
    other.fill(Qt::green);
    QVERIFY(other.save(sThumbnail));
    // Any warning is taken down and kept: the save must give none.
    QStringList warnings;
    // Every 10 ms the guard records and rejects any visible message box. A warning then neither
    // blocks the save nor goes unnoticed.
    QTimer guard;
    guard.setInterval(10);
    connect(&guard, &QTimer::timeout, this, [&warnings] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox && pBox->isVisible()) {
            warnings << pBox->text();
            pBox->reject();
        }
    });
    guard.start();
    save(sFile);
    guard.stop();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    // The save left the window with no reader, so nothing started playing.
    QVERIFY(!m_pWindow->Reader());

    // The composition as it shows over black, in the chosen format's size.
    const QImage thumbnail(sThumbnail);
    QCOMPARE(thumbnail.size(), QSize(1920, 1080));
    // notNear returns an empty string when every point is near the colour, and otherwise a message
    // naming the points. The box covers x 300 to 899 and y 200 to 499, so (305, 205) and (894,
    // 494) lie 5 pixels inside two of its corners.
    QCOMPARE(PixelChecks::notNear(thumbnail, {QPoint(600, 350), QPoint(305, 205), QPoint(894, 494)},
                                  qRgb(255, 0, 0)),
             QString());
    QCOMPARE(PixelChecks::notNear(
                 thumbnail, {QPoint(100, 100), QPoint(1500, 800), QPoint(600, 600)}, qRgb(0, 0, 0)),
             QString());
}

void TestMainWindowSavedAsSeen::aTextKeepsItsMeasuredBoxThroughUndoRedoAndSave()
{
    playBackground();
    // A test of a text's box after each step: add, font change, undo, redo, save and reopen. Each
    // time the box must match what a generator of its own measures.
    open({box(QStringLiteral("Fundo"), QRect(100, 100, 1400, 600), 0x808080)});
    // The text tool adds a text of 60 over the box.
    QTest::mouseClick(ui()->btTexto, Qt::LeftButton);
    ui()->EditTexto->setText(QStringLiteral("Manchete do dia"));
    ui()->SpinEditTextoTamanho->setValue(60);
    click(QPoint(300, 300));
    QCOMPARE(store()->GetCount(), 2);
    // The text is the second item in the queue, after the box "Fundo", and its name is whatever
    // the tool gave it.
    const QString sText = store()->GetItemFormQueue(1)->Name();
    // The text is measured by the add's follow-up. The test waits for every follow-up to end, then
    // handles pending events so that the result has reached the store.
    QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->Tools()->RunningFollowUps() == 0, kWait);
    QCoreApplication::processEvents();
    const QSize at60 = geometry(sText).size();
    QVERIFY(!at60.isEmpty());
    QCOMPARE(at60, measuredAlone(sText));
    click(geometry(sText).center());
    QCOMPARE(store()->GetSelectedObjectName(), sText);

    // No wait follows the font change: the store and the generator must hold the box for size 80
    // as soon as the edit returns. Only the inspector's row is awaited.
    editRow(QStringLiteral("Tam.Fonte"), QStringLiteral("80"));
    const QSize at80 = measuredAlone(sText);
    QVERIFY(at80.width() > at60.width() && at80.height() > at60.height());
    QCOMPARE(geometry(sText).size(), at80);
    QCOMPARE(cgGeometry(sText).size(), at80);
    QTRY_COMPARE(rowText(QStringLiteral("Largura")), QString::number(at80.width()));

    panel()->setFocus();
    // Ctrl+Z restores both the font size and the box for 60, and Ctrl+Shift+Z brings back both for
    // 80, in the store and in the generator.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(qobject_cast<TItemGCText*>(item(sText).get())->FontSize(), 60);
    QCOMPARE(geometry(sText).size(), at60);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(qobject_cast<TItemGCText*>(item(sText).get())->FontSize(), 80);
    QCOMPARE(geometry(sText).size(), at80);
    QCOMPARE(cgGeometry(sText).size(), at80);

    // A click on the text selects the text, not the box behind it.
    click(QPoint(1450, 650));
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Fundo"));
    click(geometry(sText).center());
    QCOMPARE(store()->GetSelectedObjectName(), sText);

    const QString sFile = m_pData->path() + QStringLiteral("/manchete.xml");
    save(sFile);
    // The window reopens the file, and a separate renderer reads the same file. The box must come
    // from what the XML holds, not only from a new measurement.
    m_pWindow->LoadComposition(sFile);
    QCOMPARE(geometry(sText).size(), at80);
    TGDICGRenderer reopened;
    reopened.LoadComposicaoByFile(sFile);
    const TGDICGRenderer::ItemPtr pSaved =
        reopened.GetItemFormQueue(reopened.GetItemIndexByName(sText));
    QCOMPARE(QSize(pSaved->Width(), pSaved->Height()), at80);
}

void TestMainWindowSavedAsSeen::aTypedWidthOfATextDoesNotComeBack()
{
    // A width typed in the inspector for a text is not kept. The measured box remains through undo
    // and redo, and the value 999 is never stored in any undo or redo state.
    playBackground();
    // Saved with its measured box.
    const auto pText =
        text(QStringLiteral("Titulo"), QStringLiteral("Plantão"), 40, QRect(200, 200, 0, 0));
    const QSize measured = measure(*pText);
    QVERIFY(!measured.isEmpty());
    pText->SetWidth(measured.width());
    pText->SetHeight(measured.height());
    open({pText});
    // Selecting by name, then running the list's click handler, selects an item without a click on
    // the preview; later tests use the same pair.
    m_pWindow->SelectItemByName(QStringLiteral("Titulo"));
    m_pWindow->ListBoxListaObjetosClick();
    editRow(QStringLiteral("Largura"), QStringLiteral("999"));
    QCOMPARE(geometry(QStringLiteral("Titulo")).size(), measured);
    panel()->setFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(geometry(QStringLiteral("Titulo")).size(), measured);
    QCOMPARE(cgGeometry(QStringLiteral("Titulo")).size(), measured);
    // ">999<" matches 999 as the whole content of an element in a stored state.
    for (const QString& sState : m_pWindow->UndoStack() + m_pWindow->RedoStack())
        QVERIFY(!sState.contains(QStringLiteral(">999<")));
}

void TestMainWindowSavedAsSeen::aTextSavedWithoutABoxIsMeasuredWhenOpened()
{
    // Three items are opened with 0 x 0 boxes: a text, an empty text and an hh:mm:ss clock. The
    // clock is compared with the generator's own size, because measure() only builds plain texts.
    playBackground();
    open({text(QStringLiteral("Titulo"), QStringLiteral("Plantão"), 40, QRect(200, 200, 0, 0)),
          text(QStringLiteral("Vazio"), QString(), 40, QRect(200, 400, 0, 0)),
          std::make_shared<TItemGCSpecialText>(TItemGC::hhmmss, 40, 200, 600, 0, 0, 0xFFFFFF, 1.0,
                                               QStringLiteral("DejaVu Sans"), false, false,
                                               QStringLiteral("Relogio"))});
    // The clock as the generator draws it.
    const QSize clock(cg(QStringLiteral("Relogio"), CgItemKeys::kWidth).toInt(),
                      cg(QStringLiteral("Relogio"), CgItemKeys::kHeight).toInt());
    QVERIFY(!clock.isEmpty());
    QCOMPARE(geometry(QStringLiteral("Relogio")).size(), clock);
    const QSize measured = measuredAlone(QStringLiteral("Titulo"));
    QVERIFY(!measured.isEmpty());
    QCOMPARE(geometry(QStringLiteral("Titulo")).size(), measured);
    QCOMPARE(cgGeometry(QStringLiteral("Titulo")).size(), measured);
    // An empty text has nothing to measure.
    QCOMPARE(geometry(QStringLiteral("Vazio")).size(), QSize(0, 0));
    // (210, 210) is 10 pixels inside the measured text, which starts at (200, 200), so the click
    // must select it.
    click(QPoint(210, 210));
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Titulo"));
}

// An open draws each text once, at the box it measured for it; opening the same file again, and
// the undo and redo of a move of another item, draw no text again.
void TestMainWindowSavedAsSeen::eachTextIsDrawnOncePerOpen()
{
    playBackground();
    const auto pShadowed =
        text(QStringLiteral("Titulo"), QStringLiteral("Plantão"), 40, QRect(200, 300, 0, 0));
    // The first text is drawn with a shadow, so shadowed text is counted as well.
    pShadowed->SetShadow(true);
    const QStringList texts{QStringLiteral("Titulo"), QStringLiteral("Linhas")};
    // textDraws is a running count on the generator, so only differences between two readings are
    // compared.
    const auto draws = [this] { return m_pWindow->CharGenerator()->textDraws(); };
    // QVERIFY and QCOMPARE inside the lambda return from the lambda, not from the test. A failure
    // is still recorded, but the test body goes on after the call.
    const auto measuredBoxes = [&] {
        for (const QString& sName : texts) {
            const QSize measured = measuredAlone(sName);
            QVERIFY(!measured.isEmpty());
            QCOMPARE(geometry(sName).size(), measured);
            QCOMPARE(cgGeometry(sName).size(), measured);
        }
    };
    qint64 iBefore = draws();
    open({box(QStringLiteral("Fundo"), QRect(100, 100, 400, 100)), pShadowed,
          text(QStringLiteral("Linhas"), QStringLiteral("Duas\r\nlinhas"), 30,
               QRect(200, 500, 0, 0))});
    // Three items, two of them texts, including one with two lines: exactly two draws, and the box
    // adds none.
    QCOMPARE(draws() - iBefore, 2);
    measuredBoxes();
    iBefore = draws();
    m_pWindow->LoadComposition(m_pData->path() + QStringLiteral("/composicao.xml"));
    QCOMPARE(draws() - iBefore, 0);
    measuredBoxes();

    click(QPoint(150, 150));
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Fundo"));
    panel()->setFocus();
    // The pointer is moved away from every item before the Ctrl+Right move, the undo and the redo.
    // None of these may draw a text.
    pointerAt(QPoint(10, 10));
    key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Fundo")).topLeft(), QPoint(105, 100));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Fundo")).topLeft(), QPoint(100, 100));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(geometry(QStringLiteral("Fundo")).topLeft(), QPoint(105, 100));
    QCOMPARE(draws() - iBefore, 0);
    measuredBoxes();
}

void TestMainWindowSavedAsSeen::aTextEditedByADoubleClickIsMeasuredAndRecorded()
{
    playBackground();
    const auto pText =
        text(QStringLiteral("Titulo"), QStringLiteral("Plantão"), 40, QRect(200, 200, 0, 0));
    const QSize before = measure(*pText);
    pText->SetWidth(before.width());
    pText->SetHeight(before.height());
    open({pText});
    // Two releases within half a second on the text: the text dialog, answered.
    whenModal([](QWidget* pDialog) {
        auto* pMemo = pDialog->findChild<QPlainTextEdit*>();
        if (!pMemo)
            return;
        pMemo->setPlainText(QStringLiteral("Plantão da madrugada"));
        QTest::keyClick(pMemo, Qt::Key_Return);
    });
    const QPoint at = onPreview(QPoint(210, 210));
    // The clock advances once, before the first click and not between the two. The second release
    // therefore falls within the half second and opens the text dialog.
    m_dNow += 2 * kSecond;
    QTest::mouseClick(m_pWindow->Preview(), Qt::LeftButton, {}, at);
    QTest::mouseClick(m_pWindow->Preview(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(qobject_cast<TItemGCText*>(item(QStringLiteral("Titulo")).get())->Text(),
                 QStringLiteral("Plantão da madrugada"));
    const QSize after = measuredAlone(QStringLiteral("Titulo"));
    QVERIFY(after.width() > before.width());
    QCOMPARE(geometry(QStringLiteral("Titulo")).size(), after);
    QCOMPARE(cgGeometry(QStringLiteral("Titulo")).size(), after);
    // The selection frame takes the new measured size too, not only the store and the generator.
    QCOMPARE(cgGeometry(TGDICGRenderer::kSelectorId).size(), after);
    QTRY_COMPARE(rowText(QStringLiteral("Largura")), QString::number(after.width()));
    // The edit is an undo step of its own, with its measured box.
    QVERIFY(m_pWindow->UndoStack().last().contains(QStringLiteral("Plantão da madrugada")));
    // The dialog has gone: the window takes the keys again.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    panel()->setFocus();
    QTRY_VERIFY(panel()->hasFocus());
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Titulo")).size(), before);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(geometry(QStringLiteral("Titulo")).size(), after);
}

void TestMainWindowSavedAsSeen::aSpecialTextIsMeasuredForItsNewFont()
{
    playBackground();
    // A clock is opened with a box of its own, 100 x 20, which stays until the font changes. Size
    // 80 must then give the generator's measured size, and that size must be recorded in the last
    // undo state.
    auto pClock = std::make_shared<TItemGCSpecialText>(TItemGC::hhmmss, 40, 200, 600, 100, 20,
                                                       0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"),
                                                       false, false, QStringLiteral("Relogio"));
    open({pClock});
    m_pWindow->SelectItemByName(QStringLiteral("Relogio"));
    m_pWindow->ListBoxListaObjetosClick();
    // A box of its own (not the measured one): kept until the font changes.
    QCOMPARE(geometry(QStringLiteral("Relogio")).size(), QSize(100, 20));
    editRow(QStringLiteral("Tam.Fonte"), QStringLiteral("80"));
    const QSize at80(cg(QStringLiteral("Relogio"), CgItemKeys::kWidth).toInt(),
                     cg(QStringLiteral("Relogio"), CgItemKeys::kHeight).toInt());
    QVERIFY(at80.width() > 100 && at80.height() > 20);
    QCOMPARE(geometry(QStringLiteral("Relogio")).size(), at80);
    // The last undo state must contain the new height as an element's whole content, so the step
    // records the measured box.
    QVERIFY(m_pWindow->UndoStack().last().contains(QStringLiteral(">%1<").arg(at80.height())));
}

void TestMainWindowSavedAsSeen::theInspectorFollowsEveryRoute_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("inspected"); // the item then shown; "" for none
    QTest::addColumn<bool>("changed");      // the item shown or its values changed
    // A row names the route, the item the inspector must show afterwards and whether the grid must
    // be notified. There are twelve rows.
    for (const char* pRoute : {"drag", "arrow key", "shift arrow key", "wheel", "undo", "redo"})
        QTest::newRow(pRoute) << pRoute << "A" << true;
    // The copy is not selected: A stays as it was.
    QTest::newRow("paste") << "paste"
                           << "A" << false;
    // "list click" and "right click" both end with B shown.
    for (const char* pRoute : {"list click", "right click"})
        QTest::newRow(pRoute) << pRoute << "B" << true;
    // These three routes end with nothing selected, so the inspector must show nothing.
    for (const char* pRoute : {"delete key", "Limpar", "click on nothing"})
        QTest::newRow(pRoute) << pRoute << "" << true;
}

void TestMainWindowSavedAsSeen::theInspectorFollowsEveryRoute()
{
    QFETCH(QString, route);
    QFETCH(QString, inspected);
    QFETCH(bool, changed);
    playBackground();
    // A spans 200 to 499 by 200 to 399, with its centre at (350, 300). B spans 1000 to 1299 by 500
    // to 699, with its centre at (1150, 600). The click on nothing at (1700, 150) and the paste at
    // (960, 900) fall outside both.
    open({box(QStringLiteral("A"), QRect(200, 200, 300, 200)),
          box(QStringLiteral("B"), QRect(1000, 500, 300, 200), 0xFF0000)});
    click(QPoint(350, 300));
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("A"));
    QTRY_COMPARE(rowText(QStringLiteral("Nome")), QStringLiteral("A"));
    panel()->setFocus();
    pointerAt(QPoint(350, 300));
    // A change of A for undo and redo to take back and give again.
    if (route == QLatin1String("undo") || route == QLatin1String("redo")) {
        key(Qt::Key_Right);
        QCoreApplication::processEvents();
    }
    // Only what the route itself makes the grid's model emit is counted: changed data or a reset.
    QSignalSpy shown(inspector()->grid()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(inspector()->grid()->model(), &QAbstractItemModel::modelReset);

    if (route == QLatin1String("drag")) {
        const QPoint from = onPreview(QPoint(350, 300));
        QTest::mousePress(m_pWindow->Preview(), Qt::LeftButton, {}, from);
        QTest::mouseMove(m_pWindow->Preview(), onPreview(QPoint(400, 330)));
        QTest::mouseMove(m_pWindow->Preview(), onPreview(QPoint(450, 360)));
        // The drag moves A by (100, 60) in video pixels through two moves before the release.
        QTest::mouseRelease(m_pWindow->Preview(), Qt::LeftButton, {}, onPreview(QPoint(450, 360)));
    } else if (route == QLatin1String("arrow key")) {
        key(Qt::Key_Right, Qt::ControlModifier);
    } else if (route == QLatin1String("shift arrow key")) {
        key(Qt::Key_Right, Qt::ShiftModifier);
    } else if (route == QLatin1String("wheel")) {
        wheel(QPoint(350, 300), 120);
    } else if (route == QLatin1String("paste")) {
        key(Qt::Key_C, Qt::ControlModifier);
        // The pointer is moved to an empty spot before Ctrl+V, and the paste makes a third item.
        pointerAt(QPoint(960, 900));
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(store()->GetCount(), 3);
    } else if (route == QLatin1String("undo")) {
        key(Qt::Key_Z, Qt::ControlModifier);
    } else if (route == QLatin1String("redo")) {
        key(Qt::Key_Z, Qt::ControlModifier);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (route == QLatin1String("list click")) {
        QListWidget* pList = ui()->ListBoxListaObjetos;
        // Clicks the centre of the list's first row; this row expects that click to select B.
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                          pList->visualItemRect(pList->item(0)).center());
    } else if (route == QLatin1String("right click")) {
        // The press selects; the menu that opens takes the release.
        QMenu* pMenu = m_pWindow->PopupMenuObjects();
        const QPoint at = onPreview(QPoint(1150, 600));
        // The press selects B. The context menu event is sent by hand at the same point, and
        // Escape then closes the menu that opens.
        QTest::mousePress(m_pWindow->Preview(), Qt::RightButton, {}, at);
        // The context menu event the window system sends with the press.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at,
                                    m_pWindow->Preview()->mapToGlobal(at));
        QApplication::sendEvent(m_pWindow->Preview(), &menuEvent);
        QTRY_VERIFY(pMenu->isVisible());
        QTest::keyClick(pMenu, Qt::Key_Escape);
        QTRY_VERIFY(!pMenu->isVisible());
    } else if (route == QLatin1String("delete key")) {
        key(Qt::Key_Delete);
        QCOMPARE(store()->GetCount(), 1);
    } else if (route == QLatin1String("Limpar")) {
        // The message box that btLimpar raises is answered Yes, which leaves the store empty.
        whenModal([](QWidget* pModal) {
            if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
                pBox->button(QMessageBox::Yes)->click();
        });
        QTest::mouseClick(ui()->btLimpar, Qt::LeftButton);
        QCOMPARE(store()->GetCount(), 0);
    } else if (route == QLatin1String("click on nothing")) {
        click(QPoint(1700, 150));
    }

    QCOMPARE(store()->GetSelectedObjectName(), inspected);
    // With nothing selected, the inspector must inspect no object and be hidden; the other checks
    // do not apply.
    if (inspected.isEmpty()) {
        QTRY_VERIFY(inspector()->inspectedObject() == nullptr);
        QVERIFY(!inspector()->isVisible());
        return;
    }
    // The item is held as a shared pointer, so the edit at the end is checked on the same object
    // the inspector showed.
    const TGDICGRenderer::ItemPtr pItem = item(inspected);
    QTRY_VERIFY(inspector()->inspectedObject() == pItem.get());
    QVERIFY(inspector()->isVisible());
    QCOMPARE(rowText(QStringLiteral("Nome")), inspected);
    QCOMPARE(rowText(QStringLiteral("PosX")), QString::number(pItem->PosX()));
    QCOMPARE(rowText(QStringLiteral("Largura")), QString::number(pItem->Width()));
    // The selection frame shows the same item.
    QCOMPARE(cg(TGDICGRenderer::kSelectorId, CgItemKeys::kShow), CgItemKeys::kYes);
    // The selection frame in the generator must cover the store's geometry of the shown item.
    QCOMPARE(cgGeometry(TGDICGRenderer::kSelectorId), geometry(inspected));
    // The grid was told: what it draws is read again.
    if (changed)
        QTRY_VERIFY(shown.count() + reset.count() > 0);
    // An edit there reaches the item shown and the generator.
    editRow(QStringLiteral("PosY"), QStringLiteral("77"));
    QCOMPARE(pItem->PosY(), 77);
    QCOMPARE(cg(inspected, CgItemKeys::kPosY), QStringLiteral("77"));
}

// A text selected before its add's follow-up has measured it: the inspector and the selection
// frame take the measured box when it comes.
void TestMainWindowSavedAsSeen::theInspectorFollowsTheSizingAfterAnAdd()
{
    playBackground();
    // A text is added and selected through the list straight away. When its box is already
    // measured, the follow-up finished first and the case cannot be reached, so the test is
    // skipped.
    QTest::mouseClick(ui()->btTexto, Qt::LeftButton);
    ui()->EditTexto->setText(QStringLiteral("Manchete"));
    click(QPoint(300, 300));
    QCOMPARE(store()->GetCount(), 1);
    const QString sName = store()->GetItemFormQueue(0)->Name();
    m_pWindow->SelectItemByName(sName);
    m_pWindow->ListBoxListaObjetosClick();
    if (!geometry(sName).isEmpty())
        QSKIP("the follow-up ended before the selection");
    // The spy starts before the follow-up is awaited, so the grid's notification from the
    // measurement is caught.
    QSignalSpy shown(inspector()->grid()->model(), &QAbstractItemModel::dataChanged);
    QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->Tools()->RunningFollowUps() == 0, kWait);
    QTRY_VERIFY(!geometry(sName).isEmpty());
    QTRY_VERIFY(shown.count() > 0);
    QCOMPARE(rowText(QStringLiteral("Largura")), QString::number(geometry(sName).width()));
    // The selection frame takes the measured box once it arrives.
    QCOMPARE(cgGeometry(TGDICGRenderer::kSelectorId), geometry(sName));
}

void TestMainWindowSavedAsSeen::theRectanglePageAddsAVisibleRectangle()
{
    playBackground();
    // The rectangle page starts at 300 x 100. A click at the frame's centre (960, 540) must centre
    // it there: x = 960 - 150 = 810 and y = 540 - 50 = 490. Two pixels are allowed for mapping
    // rounding.
    QCOMPARE(ui()->SpinEditRectangleLargura->value(), 300);
    QCOMPARE(ui()->SpinEditRectangleAltura->value(), 100);
    QTest::mouseClick(ui()->btRectangle, Qt::LeftButton);
    QVERIFY(ui()->btRectangle->isChecked());
    m_dNow += 2 * kSecond;
    QTest::mousePress(m_pWindow->Preview(), Qt::LeftButton, {}, onPreview(QPoint(960, 540)));
    QTest::mouseRelease(m_pWindow->Preview(), Qt::LeftButton, {}, onPreview(QPoint(960, 540)));
    QTRY_COMPARE(store()->GetCount(), 1);
    const TGDICGRenderer::ItemPtr pRect = store()->GetItemFormQueue(0);
    QVERIFY(qAbs(pRect->PosX() - 810) <= 2 && qAbs(pRect->PosY() - 490) <= 2);
    QCOMPARE(QSize(pRect->Width(), pRect->Height()), QSize(300, 100));
    // The generator gets it once the add's follow-up has run.
    QTRY_COMPARE_WITH_TIMEOUT(cgGeometry(pRect->Name()).size(), QSize(300, 100), kWait);
}

// Builds main() with the application object this widget test needs and runs every private slot
// above in order.
QTEST_MAIN(TestMainWindowSavedAsSeen)
#include "tst_MainWindowSavedAsSeen.moc"
