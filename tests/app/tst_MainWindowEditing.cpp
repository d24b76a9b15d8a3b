// End-to-end on the real main window (offscreen, a data folder of its own, a 1920 x 1080 still
// picture playing behind the composition): editing on the preview with real mouse, wheel and key
// events, and the item commands through the preview's popup menu and its keys. Each change is
// checked in the store, in the generator and, where it shows, in the drawn preview frame.
#include "app/ItemCommands.h"
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "app/PreviewEditing.h"
#include "app/PropertyGrid.h"
#include "app/ThreadComponent.h"
#include "chargen/CharGen.h"
#include "common/MainWindowDriver.h"
#include "common/StillBackground.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace {

constexpr QRgb kBackground = 0xFF282828;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr double kSecond = 1.0 / 86400.0;

// TColor keeps red in the low byte.
TColor colorOf(QRgb rgb)
{
    return TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

std::shared_ptr<TItemGC> box(const QString& sName, QRect geometry, QRgb rgb = kRed)
{
    return std::make_shared<TItemGCRectangle>(geometry.x(), geometry.y(), geometry.width(),
                                              geometry.height(), colorOf(rgb), colorOf(rgb), 1.0,
                                              TItemGC::Ignore, false, sName);
}

// The colour family of a pixel: 1 red, 2 green, 3 blue, 0 none. The items here are pure red,
// green or blue, darkened where the selection frame lies over them.
int family(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > g + 60 && r > b + 60)
        return 1;
    if (g > r + 60 && g > b + 60)
        return 2;
    if (b > r + 60 && b > g + 60)
        return 3;
    return 0;
}

// The same family; the grey background within a small distance.
bool near(QRgb a, QRgb b)
{
    if (family(a) != family(b))
        return false;
    return family(a) != 0 || (qAbs(qRed(a) - qRed(b)) < 24 && qAbs(qGreen(a) - qGreen(b)) < 24 &&
                              qAbs(qBlue(a) - qBlue(b)) < 24);
}

} // namespace

class TestMainWindowEditing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    double m_dNow = 45000.0; // the editing's clock, in days
    int m_iDialogs = 0;      // text dialogs seen
    QString m_sDialogTitle;
    QStringList m_answers;
    QPointer<QWidget> m_pAnswered;
    QTimer m_oDialogWatch;

    QWidget* panel() const { return m_pWindow->form()->panelPreview; }
    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    TGDICGRenderer::ItemPtr item(const QString& sName) const
    {
        return MainWindowDriver::storedItem(*m_pWindow, sName);
    }
    QString geometry(const QString& sName) const
    {
        const TGDICGRenderer::ItemPtr pItem = item(sName);
        return QStringLiteral("%1,%2 %3x%4")
            .arg(pItem->PosX())
            .arg(pItem->PosY())
            .arg(pItem->Width())
            .arg(pItem->Height());
    }
    QString cg(const QString& sId, const char* pKey) const
    {
        return m_pWindow->CharGenerator()->itemProperty(sId, QString::fromLatin1(pKey));
    }
    QString cgGeometry(const QString& sId) const
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(cg(sId, "cg-props::pos-x"), cg(sId, "cg-props::pos-y"), cg(sId, "cg-props::width"),
                 cg(sId, "cg-props::height"));
    }
    QStringList names() const
    {
        QStringList list;
        for (int i = 0; i < store()->GetCount(); ++i)
            list << store()->GetItemFormQueue(i)->Name();
        return list;
    }
    // The drawn preview frame at a point of the video.
    QRgb shownAt(QPoint video) const
    {
        const QImage shown = m_pWindow->Preview()->shownImage();
        if (shown.isNull())
            return 0;
        return shown.pixel(qMin(shown.width() - 1, video.x() * shown.width() / 1920),
                           qMin(shown.height() - 1, video.y() * shown.height() / 1080));
    }
    bool drawn(QPoint video, QRgb rgb) const
    {
        return QTest::qWaitFor([&] { return near(shownAt(video), rgb); }, 5000);
    }
    QPoint toVideo(QPoint panelPoint) const { return m_pWindow->PanelToVideo(panelPoint); }
    // A panel point that maps within 2 pixels of the video point.
    QPoint panelOf(QPoint video) const
    {
        return MainWindowDriver::panelPointOf(*m_pWindow, *panel(), video);
    }

    // The items become the composition, loaded as a file is.
    void open(const QList<std::shared_ptr<TItemGC>>& items)
    {
        StillBackground::openItems(*m_pWindow, m_pData->path(), items);
    }

    // Real mouse events on the preview, at points of the panel.
    void press(QPoint p) { QTest::mousePress(m_pWindow->Preview(), Qt::LeftButton, {}, p); }
    void moveTo(QPoint p) { QTest::mouseMove(m_pWindow->Preview(), p); }
    void release(QPoint p) { QTest::mouseRelease(m_pWindow->Preview(), Qt::LeftButton, {}, p); }
    void click(QPoint p)
    {
        m_dNow += 2 * kSecond; // never a double click
        press(p);
        release(p);
    }
    void pointerAt(QPoint panelPoint) { QCursor::setPos(panel()->mapToGlobal(panelPoint)); }
    void key(int iKey, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(iKey), modifiers);
    }
    void wheel(QPoint panelPoint, int iDelta)
    {
        MainWindowDriver::wheelOnPreview(*m_pWindow, *panel(), panelPoint, iDelta);
    }
    // Opens the preview's menu with the pointer at panelPoint.
    QMenu* openMenu(QPoint panelPoint)
    {
        pointerAt(panelPoint);
        QMenu* pMenu = m_pWindow->PopupMenuObjects();
        pMenu->popup(panel()->mapToGlobal(panelPoint));
        if (!QTest::qWaitForWindowExposed(pMenu))
            return nullptr;
        return pMenu;
    }
    // Clicks an entry of an open menu (a transparency entry opens its submenu first).
    void choose(QMenu* pMenu, QAction* pEntry)
    {
        QVERIFY(pEntry->isEnabled() && pEntry->isVisible());
        QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pEntry).center());
    }
    // The next text dialog gets sText typed and is confirmed; a dialog with no answer left is
    // counted and cancelled.
    void answerTextDialog(const QString& sText) { m_answers << sText; }
    void answerDialogs()
    {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (!pDialog || pDialog == m_pAnswered)
            return;
        m_pAnswered = pDialog;
        ++m_iDialogs;
        m_sDialogTitle = pDialog->windowTitle();
        const QString sText = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        auto* pMemo = pDialog->findChild<QPlainTextEdit*>();
        if (pMemo && !sText.isEmpty()) {
            pMemo->setPlainText(sText);
            QTest::keyClick(pMemo, Qt::Key_Return);
        } else {
            QTest::keyClick(pDialog, Qt::Key_Escape);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
        QApplication::setWheelScrollLines(3);
    }
    void init()
    {
        QVERIFY(MainWindowDriver::openEditingWindow(m_pData, m_pWindow, &m_dNow));
        m_iDialogs = 0;
        m_sDialogTitle.clear();
        m_answers.clear();
        connect(&m_oDialogWatch, &QTimer::timeout, this, &TestMainWindowEditing::answerDialogs,
                Qt::UniqueConnection);
        m_oDialogWatch.start(20);
    }
    void cleanup()
    {
        m_oDialogWatch.stop();
        MainWindowDriver::closeEditingWindow(m_pData, m_pWindow);
    }
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(10000); }

    void beforeTheFirstFrameEveryPointMapsToZero();
    void aCornerSquareSelectsTheItemBelow();
    void edgeDragsKeepTwoPixelsAndTheOppositeEdge();
    void dragInsideMovesTheDrawnItem();
    void arrowKeysOverThePreview();
    void arrowKeysWithThePointerOutsideDoNothing();
    void wheelGrowsAndShrinksAboutTheCentre();
    void twoReleasesOpenTheTextDialogForAPlainText();
    void aRealDoubleClickOpensTheDialogOnce();
    void clipboardKeysOfTheHook();
    void copyAndPasteAtThePopupPoint();
    void pasteWithNothingCopied();
    void restackingThroughTheMenuAndButtons();
    void deleteTwice();
    void transparencyEntries_data();
    void transparencyEntries();
    void editTextEntryByKind();
    void aDeletedItemIsNotEditedAfterwards();
    void undoKeysActOncePerPress();

private:
    // A still 1920 x 1080 picture plays behind the composition; the preview has its layout.
    void playBackground();
};

void TestMainWindowEditing::playBackground()
{
    StillBackground::play(*m_pWindow, m_pData->path(), kBackground);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(QPoint(960, 540)), kBackground), 20000);
    // The layout that follows the first frame: the panel at the video's proportions (within a
    // few pixels).
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(panel()->width() * 9 - panel()->height() * 16) <= 64, 20000);
}

void TestMainWindowEditing::beforeTheFirstFrameEveryPointMapsToZero()
{
    // Without a source the composition plays over black at once: the passes are stopped here
    // (they find no preview) and the size forgotten, as before the first frame.
    m_pWindow->Playback()->setPreview(nullptr);
    const quint64 iCleared = m_pWindow->ThreadPlayback()->passCount();
    QTRY_VERIFY(m_pWindow->ThreadPlayback()->passCount() > iCleared + 1); // a pass under way ends
    m_pWindow->Playback()->resetVideoSize();
    QCOMPARE(m_pWindow->VideoWidth(), 0);
    // An item over the origin: any click reaches its inside at (0, 0).
    open({box(QStringLiteral("Origin"), QRect(-50, -50, 100, 100))});
    for (const QPoint p : {QPoint(1, 1), QPoint(300, 200), QPoint(panel()->width() - 1, 10)}) {
        QCOMPARE(toVideo(p), QPoint(0, 0));
        m_pWindow->SelectItemByName(QString());
        click(p);
        QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Origin"));
    }
}

void TestMainWindowEditing::aCornerSquareSelectsTheItemBelow()
{
    playBackground();
    const QPoint p(400, 250);
    const QPoint v = toVideo(p);
    // The top item's top-left corner square (bands 5 wide) lies under the pointer.
    open({box(QStringLiteral("Below"), QRect(v.x() - 200, v.y() - 200, 400, 400), kBlue),
          box(QStringLiteral("Top"), QRect(v.x() - 2, v.y() - 2, 300, 200))});
    QVERIFY(drawn(v + QPoint(3, 3), kRed));
    // The pointer's shape follows the parts of the selected item only.
    m_pWindow->SelectItemByName(QStringLiteral("Top"));
    const struct
    {
        QPoint pointer;
        Qt::CursorShape shape;
    } cursors[] = {{p + QPoint(40, 30), Qt::SizeAllCursor},
                   {panelOf(QPoint(v.x() + 150, v.y())), Qt::SizeVerCursor},
                   {panelOf(QPoint(v.x(), v.y() + 100)), Qt::SizeHorCursor},
                   {p, Qt::ArrowCursor}};
    for (const auto& c : cursors) {
        moveTo(c.pointer);
        QCOMPARE(m_pWindow->Preview()->cursor().shape(), c.shape);
    }
    click(p);
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Below"));
    QCOMPARE(cgGeometry(TGDICGRenderer::kSelectorId), geometry(QStringLiteral("Below")));
    QCOMPARE(cg(TGDICGRenderer::kSelectorId, "cg-props::show"), QStringLiteral("yes"));
    // Well inside, the top item is chosen.
    click(p + QPoint(40, 30));
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Top"));
    QVERIFY(m_pWindow->cxRTTIInspector1()->isVisible());
}

void TestMainWindowEditing::edgeDragsKeepTwoPixelsAndTheOppositeEdge()
{
    playBackground();
    // The pointer on the item's top band at p; the bottom edge 2 pixels below where q maps.
    const QPoint p(300, 100);
    const QPoint q = p + QPoint(0, 80);
    const QPoint v = toVideo(p);
    const int iBottom = toVideo(q).y() + 2;
    open({box(QStringLiteral("Box"), QRect(v.x() - 150, v.y() - 2, 300, iBottom - v.y() + 2))});
    click(p + QPoint(0, 40)); // selects it
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Box"));
    press(p);
    QCOMPARE(m_pWindow->Editing()->m_oCurrenteSelection, PreviewEditing::stTop);
    const struct
    {
        QPoint pointer;
        int iHeight; // expected; the bottom edge never moves
    } steps[] = {{p, iBottom - v.y()},
                 {p + QPoint(0, 40), iBottom - toVideo(p + QPoint(0, 40)).y()},
                 {q, 2},
                 {q + QPoint(0, 1), 2},  // would be 1 or less: refused
                 {q + QPoint(0, 30), 2}, // past the bottom edge: refused
                 {p + QPoint(0, 20), iBottom - toVideo(p + QPoint(0, 20)).y()}};
    for (const auto& step : steps) {
        moveTo(step.pointer);
        const TGDICGRenderer::ItemPtr pBox = item(QStringLiteral("Box"));
        QCOMPARE(pBox->Height(), step.iHeight);
        QCOMPARE(pBox->PosY() + pBox->Height(), iBottom);
        QCOMPARE(cgGeometry(QStringLiteral("Box")), geometry(QStringLiteral("Box")));
    }
    moveTo(q);
    release(q);
    QVERIFY(drawn(QPoint(v.x(), iBottom - 1), kRed));
    QVERIFY(drawn(QPoint(v.x(), iBottom - 8), kBackground));

    // The right edge at r dragged left: 2 wide where l maps, then refused; the left edge stays.
    const QPoint r = p + QPoint(100, 60);
    const QPoint l = r - QPoint(60, 0);
    const int iLeft = toVideo(l).x() - 2;
    const TGDICGRenderer::ItemPtr pBox = item(QStringLiteral("Box"));
    pBox->SetPosX(iLeft);
    pBox->SetPosY(toVideo(r).y() - 50);
    pBox->SetHeight(100);
    pBox->SetWidth(toVideo(r).x() + 2 - iLeft);
    m_dNow += 2 * kSecond;
    press(r);
    QCOMPARE(m_pWindow->Editing()->m_oCurrenteSelection, PreviewEditing::stRight);
    const struct
    {
        QPoint pointer;
        int iWidth;
    } rightSteps[] = {{r - QPoint(20, 0), toVideo(r - QPoint(20, 0)).x() - iLeft},
                      {l, 2},
                      {l - QPoint(1, 0), 2},
                      {l - QPoint(30, 0), 2}};
    for (const auto& step : rightSteps) {
        moveTo(step.pointer);
        QCOMPARE(item(QStringLiteral("Box"))->Width(), step.iWidth);
        QCOMPARE(item(QStringLiteral("Box"))->PosX(), iLeft);
    }
    release(l);
    QCOMPARE(cgGeometry(QStringLiteral("Box")), geometry(QStringLiteral("Box")));
}

void TestMainWindowEditing::dragInsideMovesTheDrawnItem()
{
    playBackground();
    const QPoint p(300, 200);
    const QPoint v = toVideo(p);
    open({box(QStringLiteral("Box"), QRect(v.x() - 100, v.y() - 50, 200, 100))});
    const int iUndo = m_pWindow->UndoStack().size();
    m_dNow += 2 * kSecond;
    press(p);
    moveTo(p + QPoint(5, 5));
    moveTo(p + QPoint(100, 60));
    const QPoint moved = toVideo(p + QPoint(100, 60)) - toVideo(p + QPoint(5, 5));
    const QString sExpected =
        QStringLiteral("%1,%2 200x100").arg(v.x() - 100 + moved.x()).arg(v.y() - 50 + moved.y());
    QCOMPARE(geometry(QStringLiteral("Box")), sExpected);
    QCOMPARE(cgGeometry(QStringLiteral("Box")), sExpected);
    QCOMPARE(cgGeometry(TGDICGRenderer::kSelectorId), sExpected);
    release(p + QPoint(100, 60));
    QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);
    QVERIFY(drawn(v + moved, kRed));
    QVERIFY(drawn(v - QPoint(90, 40), kBackground));
}

void TestMainWindowEditing::arrowKeysOverThePreview()
{
    playBackground();
    open({box(QStringLiteral("Strip"), QRect(600, 400, 300, 1)),
          box(QStringLiteral("Box"), QRect(1000, 500, 200, 100), kGreen)});
    m_pWindow->SelectItemByName(QStringLiteral("Strip"));
    panel()->setFocus();
    pointerAt(QPoint(10, 10));
    key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(geometry(QStringLiteral("Strip")), QStringLiteral("600,400 300x2"));
    QCOMPARE(cgGeometry(QStringLiteral("Strip")), QStringLiteral("600,400 300x2"));
    key(Qt::Key_Up, Qt::ShiftModifier);
    key(Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(geometry(QStringLiteral("Strip")), QStringLiteral("600,400 300x1"));

    m_pWindow->SelectItemByName(QStringLiteral("Box"));
    const int iUndo = m_pWindow->UndoStack().size();
    key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("1005,500 200x100"));
    QCOMPARE(cgGeometry(QStringLiteral("Box")), QStringLiteral("1005,500 200x100"));
    QCOMPARE(cgGeometry(TGDICGRenderer::kSelectorId), QStringLiteral("1005,500 200x100"));
    key(Qt::Key_Up);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("1005,499 200x100"));
    QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 2);
    QVERIFY(drawn(QPoint(1203, 550), kGreen));
}

void TestMainWindowEditing::arrowKeysWithThePointerOutsideDoNothing()
{
    playBackground();
    open({box(QStringLiteral("Box"), QRect(1000, 500, 200, 100))});
    m_pWindow->SelectItemByName(QStringLiteral("Box"));
    panel()->setFocus();
    QListWidget* pList = m_pWindow->form()->ListBoxListaObjetos;
    QCursor::setPos(pList->mapToGlobal(pList->rect().center()));
    QVERIFY(!panel()->rect().contains(panel()->mapFromGlobal(QCursor::pos())));
    for (const int iKey : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        key(iKey, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("1000,500 200x100"));
    QCOMPARE(cgGeometry(QStringLiteral("Box")), QStringLiteral("1000,500 200x100"));
    // With the focus in the item list the keys stay the list's, even over the preview.
    pointerAt(QPoint(10, 10));
    pList->setFocus();
    QTRY_VERIFY(pList->hasFocus());
    key(Qt::Key_Right);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("1000,500 200x100"));
}

// Three scroll lines a notch: the item grows or shrinks 3 pixels on every side, one step at a
// time; a step that would leave the width below 1 is refused, a height of 0 is accepted.
void TestMainWindowEditing::wheelGrowsAndShrinksAboutTheCentre()
{
    playBackground();
    open({box(QStringLiteral("Box"), QRect(900, 500, 100, 50)),
          box(QStringLiteral("Thin"), QRect(300, 300, 3, 40)),
          box(QStringLiteral("Flat"), QRect(300, 600, 40, 6))});
    const QPoint p(20, 20);
    wheel(p, 120); // nothing selected: nothing changes
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("900,500 100x50"));

    m_pWindow->SelectItemByName(QStringLiteral("Box"));
    const int iUndo = m_pWindow->UndoStack().size();
    wheel(p, 120);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("897,497 106x56"));
    QCOMPARE(cgGeometry(QStringLiteral("Box")), QStringLiteral("897,497 106x56"));
    QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);
    QVERIFY(drawn(QPoint(898, 498), kRed));
    wheel(p, -120);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("900,500 100x50"));

    m_pWindow->SelectItemByName(QStringLiteral("Thin"));
    wheel(p, -120);
    QCOMPARE(geometry(QStringLiteral("Thin")), QStringLiteral("301,301 1x38"));
    m_pWindow->SelectItemByName(QStringLiteral("Flat"));
    wheel(p, -120);
    QCOMPARE(geometry(QStringLiteral("Flat")), QStringLiteral("303,603 34x0"));
    QCOMPARE(cgGeometry(QStringLiteral("Flat")), QStringLiteral("303,603 34x0"));

    // Outside the preview the wheel is not the preview's.
    QListWidget* pList = m_pWindow->form()->ListBoxListaObjetos;
    QWheelEvent outside(pList->rect().center(), pList->mapToGlobal(pList->rect().center()),
                        QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                        false);
    QApplication::sendEvent(pList->viewport(), &outside);
    QCOMPARE(geometry(QStringLiteral("Flat")), QStringLiteral("303,603 34x0"));
}

// Two left releases 0.4 s apart: the dialog edits a static text; a special text opens nothing.
void TestMainWindowEditing::twoReleasesOpenTheTextDialogForAPlainText()
{
    playBackground();
    const QPoint p(300, 200);
    const QPoint v = toVideo(p);
    auto pText = std::make_shared<TItemGCText>(
        QStringLiteral("Antes"), 40, v.x() - 100, v.y() - 30, 200, 60, 0xFFFFFF, 1.0,
        QStringLiteral("DejaVu Sans"), false, false, false, QStringLiteral("Title"));
    auto pClock = std::make_shared<TItemGCSpecialText>();
    pClock->SetName(QStringLiteral("Clock"));
    pClock->SetPosX(v.x() - 100);
    pClock->SetPosY(v.y() + 200);
    pClock->SetWidth(200);
    pClock->SetHeight(60);
    open({pText, pClock});
    m_pWindow->SelectItemByName(QStringLiteral("Title"));
    const int iWidthBefore = cg(QStringLiteral("Title"), "cg-props::width").toInt();

    m_dNow += 2 * kSecond;
    press(p);
    release(p);
    m_dNow += 0.4 * kSecond;
    answerTextDialog(QStringLiteral("Um texto bem mais comprido"));
    press(p);
    release(p);
    QCOMPARE(m_iDialogs, 1);
    QCOMPARE(m_sDialogTitle, QStringLiteral("Alterar Texto"));
    QCOMPARE(static_cast<TItemGCText*>(item(QStringLiteral("Title")).get())->Text(),
             QStringLiteral("Um texto bem mais comprido"));
    QCOMPARE(cg(QStringLiteral("Title"), "text"), QStringLiteral("Um texto bem mais comprido"));
    // The measured size is read back into the item.
    QVERIFY(item(QStringLiteral("Title"))->Width() > iWidthBefore);
    QCOMPARE(QString::number(item(QStringLiteral("Title"))->Width()),
             cg(QStringLiteral("Title"), "cg-props::width"));

    // 0.6 s apart: no double click.
    m_dNow += 0.6 * kSecond;
    answerTextDialog(QStringLiteral("Outro"));
    press(p);
    release(p);
    QCOMPARE(m_iDialogs, 1);
    QTest::qWait(50);

    // A special text is not edited this way.
    const QPoint below = p + QPoint(0, (200 + 30) * panel()->height() / 1080);
    click(below);
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Clock"));
    m_dNow += 0.4 * kSecond;
    answerTextDialog(QStringLiteral("Nada"));
    press(below);
    release(below);
    QTest::qWait(50);
    QCOMPARE(m_iDialogs, 1);
}

// Press, release, double click, release: the dialog opens once.
void TestMainWindowEditing::aRealDoubleClickOpensTheDialogOnce()
{
    playBackground();
    const QPoint p(300, 200);
    const QPoint v = toVideo(p);
    open({std::make_shared<TItemGCText>(QStringLiteral("Antes"), 40, v.x() - 100, v.y() - 30, 200,
                                        60, 0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"), false,
                                        false, false, QStringLiteral("Title"))});
    m_dNow += 2 * kSecond;
    answerTextDialog(QStringLiteral("Depois"));
    // What a real double click sends: press, release, double click, release.
    press(p);
    release(p);
    QTest::mouseDClick(m_pWindow->Preview(), Qt::LeftButton, {}, p);
    release(p);
    QTest::qWait(100);
    QCOMPARE(m_iDialogs, 1);
    QCOMPARE(static_cast<TItemGCText*>(item(QStringLiteral("Title")).get())->Text(),
             QStringLiteral("Depois"));
    // The menu's "Editar Texto" opens the same edit.
    answerTextDialog(QStringLiteral("Pelo menu"));
    QMenu* pMenu = openMenu(p);
    QVERIFY(pMenu);
    choose(pMenu, m_pWindow->form()->EditarTexto1);
    QTRY_COMPARE(m_iDialogs, 2);
    QCOMPARE(cg(QStringLiteral("Title"), "text"), QStringLiteral("Pelo menu"));
}

// Over the preview with the focus on it: Ctrl alone with C, X, V; Delete with any modifiers.
void TestMainWindowEditing::clipboardKeysOfTheHook()
{
    playBackground();
    open({box(QStringLiteral("GCRectangle1"), QRect(100, 100, 200, 100)),
          box(QStringLiteral("GCRectangle2"), QRect(800, 600, 200, 100), kGreen)});
    m_pWindow->SelectItemByName(QStringLiteral("GCRectangle1"));
    panel()->setFocus();
    pointerAt(QPoint(100, 100));
    key(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(m_pWindow->Commands()->clipBoard());
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(store()->GetCount(), 2);
    // The menu, once opened, enables its Ctrl+V entry too.
    QMenu* pMenu = openMenu(QPoint(100, 100));
    QVERIFY(pMenu);
    pMenu->close();
    QVERIFY(m_pWindow->form()->Colar1->isEnabled());
    panel()->setFocus();
    QTRY_VERIFY(panel()->hasFocus());
    // The key is the hook's: pasted once, centred where the pointer is now (the menu's entry
    // would paste at the point where the menu opened).
    pointerAt(QPoint(300, 200));
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(store()->GetCount(), 3);
    const QPoint centre = toVideo(QPoint(300, 200));
    QCOMPARE(geometry(QStringLiteral("GCRectangle3")),
             QStringLiteral("%1,%2 200x100").arg(centre.x() - 100).arg(centre.y() - 50));
    m_pWindow->SelectItemByName(QStringLiteral("GCRectangle2"));
    key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(names(), (QStringList{"GCRectangle1", "GCRectangle3"}));
    QCOMPARE(cg(QStringLiteral("GCRectangle2"), "cg-props::pos-x"), QString());
    QVERIFY(drawn(QPoint(900, 650), kBackground));
    // Cut: copied, then deleted.
    m_pWindow->SelectItemByName(QStringLiteral("GCRectangle3"));
    key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(names(), QStringList{"GCRectangle1"});
    QCOMPARE(m_pWindow->Commands()->clipBoard()->Name(), QStringLiteral("Clipboard"));
}

// Copy, then paste at (441, 259) of an 883 x 519 panel over 1920 x 1080: at (809, 489).
void TestMainWindowEditing::copyAndPasteAtThePopupPoint()
{
    playBackground();
    panel()->setFixedSize(883, 519);
    QTRY_COMPARE(panel()->size(), QSize(883, 519));
    open({box(QStringLiteral("GCRectangle1"), QRect(100, 100, 300, 100)),
          box(QStringLiteral("Other"), QRect(1500, 800, 100, 100), kBlue)});
    m_pWindow->SelectItemByName(QStringLiteral("GCRectangle1"));
    QMenu* pMenu = openMenu(QPoint(100, 50));
    QVERIFY(pMenu);
    choose(pMenu, m_pWindow->form()->Copiar1);
    QVERIFY(m_pWindow->Commands()->clipBoard());
    QCOMPARE(store()->GetCount(), 2);

    pMenu = openMenu(QPoint(441, 259));
    QVERIFY(pMenu);
    choose(pMenu, m_pWindow->form()->Colar1);
    // Two rectangles already: the fresh name counts them.
    QCOMPARE(names(), (QStringList{"GCRectangle1", "Other", "GCRectangle3"}));
    QCOMPARE(geometry(QStringLiteral("GCRectangle3")), QStringLiteral("809,489 300x100"));
    QCOMPARE(cgGeometry(QStringLiteral("GCRectangle3")), QStringLiteral("809,489 300x100"));
    QVERIFY(m_pWindow->form()->ListBoxListaObjetos->item(0)->text().startsWith(
        QStringLiteral("GCRectangle3")));
    QVERIFY(drawn(QPoint(959, 539), kRed));
    // The pasted item is not selected.
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("GCRectangle1"));
}

void TestMainWindowEditing::pasteWithNothingCopied()
{
    playBackground();
    open({box(QStringLiteral("Box"), QRect(100, 100, 300, 100))});
    QMenu* pMenu = openMenu(QPoint(200, 200));
    QVERIFY(pMenu);
    QVERIFY(!m_pWindow->form()->Colar1->isEnabled());
    // Nothing selected: copy and cut disabled, the stacking entries hidden, delete offered.
    QVERIFY(!m_pWindow->form()->Copiar1->isEnabled());
    QVERIFY(!m_pWindow->form()->Recortar1->isEnabled());
    QVERIFY(!m_pWindow->form()->Trazerparafrente1->isVisible());
    QVERIFY(m_pWindow->form()->Excluir1->isEnabled());
    pMenu->close();
    panel()->setFocus();
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(names(), QStringList{"Box"});
}

// Three overlapping boxes, the middle one chosen: the menu's front and back entries, and the
// buttons above the list, in the store, the list and the drawn frame.
void TestMainWindowEditing::restackingThroughTheMenuAndButtons()
{
    playBackground();
    open({box(QStringLiteral("A"), QRect(500, 300, 400, 300), kRed),
          box(QStringLiteral("B"), QRect(550, 350, 400, 300), kGreen),
          box(QStringLiteral("C"), QRect(600, 400, 400, 300), kBlue)});
    const QPoint overlap(700, 500);
    QVERIFY(drawn(overlap, kBlue));
    m_pWindow->SelectItemByName(QStringLiteral("B"));
    QMenu* pMenu = openMenu(QPoint(50, 50));
    QVERIFY(pMenu);
    choose(pMenu, m_pWindow->form()->Trazerparafrente1);
    QCOMPARE(names(), (QStringList{"A", "C", "B"}));
    QVERIFY(drawn(overlap, kGreen));
    QVERIFY(m_pWindow->form()->ListBoxListaObjetos->item(0)->text().startsWith('B'));

    pMenu = openMenu(QPoint(50, 50));
    QVERIFY(pMenu);
    choose(pMenu, m_pWindow->form()->Enviarparatrs1);
    QCOMPARE(names(), (QStringList{"B", "A", "C"}));
    QVERIFY(drawn(overlap, kBlue));
    QVERIFY(drawn(QPoint(560, 360), kRed)); // A over B

    // One place toward the front, then the back; nothing past the ends.
    QTest::mouseClick(m_pWindow->form()->btItemDown, Qt::LeftButton);
    QCOMPARE(names(), (QStringList{"A", "B", "C"}));
    QVERIFY(drawn(QPoint(560, 360), kGreen));
    QTest::mouseClick(m_pWindow->form()->btItemUp, Qt::LeftButton);
    QTest::mouseClick(m_pWindow->form()->btItemUp, Qt::LeftButton);
    QCOMPARE(names(), (QStringList{"B", "A", "C"}));
    QVERIFY(drawn(QPoint(560, 360), kRed));
}

void TestMainWindowEditing::deleteTwice()
{
    playBackground();
    open({box(QStringLiteral("A"), QRect(100, 100, 300, 200)),
          box(QStringLiteral("B"), QRect(800, 500, 300, 200), kGreen)});
    m_pWindow->SelectItemByName(QStringLiteral("B"));
    QVERIFY(drawn(QPoint(900, 600), kGreen));
    QMenu* pMenu = openMenu(QPoint(50, 50));
    QVERIFY(pMenu);
    choose(pMenu, m_pWindow->form()->Excluir1);
    QCOMPARE(names(), QStringList{"A"});
    QCOMPARE(m_pWindow->GetSelectedItemIndex(), -1);
    QCOMPARE(cg(TGDICGRenderer::kSelectorId, "cg-props::show"), QStringLiteral("no"));
    QCOMPARE(m_pWindow->form()->ListBoxListaObjetos->count(), 1);
    QVERIFY(drawn(QPoint(900, 600), kBackground));
    panel()->setFocus();
    pointerAt(QPoint(50, 50));
    key(Qt::Key_Delete);
    QCOMPARE(names(), QStringList{"A"});
    QCOMPARE(cg(QStringLiteral("A"), "cg-props::pos-x"), QStringLiteral("100"));
}

void TestMainWindowEditing::transparencyEntries_data()
{
    QTest::addColumn<int>("tag");
    for (int iTag = 0; iTag <= 90; iTag += 10)
        QTest::addRow("%d%%", iTag) << iTag;
}

void TestMainWindowEditing::transparencyEntries()
{
    QFETCH(int, tag);
    open({box(QStringLiteral("Box"), QRect(100, 100, 300, 200))});
    m_pWindow->SelectItemByName(QStringLiteral("Box"));
    const int iUndo = m_pWindow->UndoStack().size();
    QMenu* pMenu = openMenu(QPoint(50, 50));
    QVERIFY(pMenu);
    QAction* pEntry = nullptr;
    for (QAction* pAction : m_pWindow->form()->ransparncia1->menu()->actions())
        if (pAction->property("Tag").toInt() == tag)
            pEntry = pAction;
    QVERIFY(pEntry);
    QCOMPARE(pEntry->text(), QStringLiteral("%1%").arg(tag));
    pMenu->setActiveAction(m_pWindow->form()->ransparncia1);
    QMenu* pSub = m_pWindow->form()->ransparncia1->menu();
    QVERIFY(QTest::qWaitForWindowExposed(pSub));
    choose(pSub, pEntry);
    QVERIFY(qAbs(item(QStringLiteral("Box"))->Alfa() - (100 - tag) / 100.0) < 1e-12);
    QCOMPARE(cg(QStringLiteral("Box"), "cg-props::alpha"),
             QString::number(std::nearbyint((1.0 - tag / 100.0) * 255)));
    QCOMPARE(m_pWindow->UndoStack().size(), iUndo + 1);
    QCOMPARE(m_pWindow->cxRTTIInspector1()->inspectedObject(), item(QStringLiteral("Box")).get());
}

// "Editar Texto" over a ticker, not over a special text; "Tamanho Original..." over an image.
void TestMainWindowEditing::editTextEntryByKind()
{
    auto pTicker = std::make_shared<TItemGCScroll>();
    pTicker->SetName(QStringLiteral("Crawl"));
    pTicker->SetText(QStringLiteral("Notícias"));
    auto pClock = std::make_shared<TItemGCSpecialText>();
    pClock->SetName(QStringLiteral("Clock"));
    auto pPicture = std::make_shared<TItemGCFile>();
    pPicture->SetName(QStringLiteral("Logo"));
    open({pTicker, pClock, pPicture});
    const struct
    {
        const char* pName;
        bool bEditText;
        bool bOriginalSize;
    } cases[] = {{"Crawl", true, false}, {"Clock", false, false}, {"Logo", false, true}};
    for (const auto& c : cases) {
        m_pWindow->SelectItemByName(QString::fromLatin1(c.pName));
        QMenu* pMenu = openMenu(QPoint(50, 50));
        QVERIFY(pMenu);
        QCOMPARE(m_pWindow->form()->EditarTexto1->isVisible(), c.bEditText);
        QCOMPARE(m_pWindow->form()->TamanhoOriginal1->isVisible(), c.bOriginalSize);
        QCOMPARE(pMenu->actionGeometry(m_pWindow->form()->EditarTexto1).isValid(), c.bEditText);
        pMenu->close();
    }
}

// The inspector showed the item when it was deleted: it lets it go, and nothing edits it into
// the store or the generator afterwards; a paste that takes its name is not selected unseen.
void TestMainWindowEditing::aDeletedItemIsNotEditedAfterwards()
{
    playBackground();
    open({box(QStringLiteral("GCRectangle1"), QRect(100, 100, 300, 200)),
          box(QStringLiteral("GCRectangle2"), QRect(800, 500, 300, 200), kGreen)});
    QListWidget* pList = m_pWindow->form()->ListBoxListaObjetos;
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                      pList->visualItemRect(pList->item(0)).center());
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("GCRectangle2"));
    TInspector* pInspector = m_pWindow->cxRTTIInspector1();
    QCOMPARE(pInspector->inspectedObject(), item(QStringLiteral("GCRectangle2")).get());
    panel()->setFocus();
    pointerAt(QPoint(50, 50));
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_Delete);
    QCOMPARE(pInspector->inspectedObject(), nullptr);
    QVERIFY(!pInspector->isVisible());
    // An inspector edit afterwards reaches nothing.
    m_pWindow->cxRTTIInspector1EditValueChanged(0);
    QCOMPARE(names(), QStringList{"GCRectangle1"});
    QCOMPARE(cg(QStringLiteral("GCRectangle2"), "cg-props::pos-x"), QString());

    // The paste takes the free name GCRectangle2 again; it is not the selection.
    pointerAt(QPoint(300, 300));
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(names(), (QStringList{"GCRectangle1", "GCRectangle2"}));
    QCOMPARE(m_pWindow->GetSelectedItemIndex(), -1);
    const QString sPasted = geometry(QStringLiteral("GCRectangle2"));
    key(Qt::Key_Right, Qt::ControlModifier);
    wheel(QPoint(300, 300), 120);
    QCOMPARE(geometry(QStringLiteral("GCRectangle2")), sPasted);
    QVERIFY(!pInspector->isVisible());
}

// One press, one undo: over the preview its own entry acts; on the central panel (a click on
// its border gives it the focus) its menu's entry acts.
void TestMainWindowEditing::undoKeysActOncePerPress()
{
    open({box(QStringLiteral("Box"), QRect(100, 100, 300, 200))});
    m_pWindow->SelectItemByName(QStringLiteral("Box"));
    panel()->setFocus();
    pointerAt(QPoint(20, 20));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("103,100 300x200"));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("102,100 300x200"));
    QWidget* pCentral = m_pWindow->form()->pnCentral;
    QTest::mouseClick(pCentral, Qt::LeftButton, {}, QPoint(1, 1));
    QTRY_VERIFY(pCentral->hasFocus());
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("101,100 300x200"));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(geometry(QStringLiteral("Box")), QStringLiteral("102,100 300x200"));
}

QTEST_MAIN(TestMainWindowEditing)
#include "tst_MainWindowEditing.moc"
