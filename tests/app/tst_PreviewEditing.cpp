// Editing on the preview without the window: the panel-to-video mapping, the hit test, selecting
// at a point, dragging, nudging, growing and shrinking, over a real store and a real generator
// (what the generator holds is checked with the store).
#include "app/CharGenMirror.h"
#include "app/PreviewEditing.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Part = PreviewEditing::TSelectionType;

// The band width of a 1920-pixel video.
constexpr int kBand = 5;

} // namespace

// Registering the enum with the meta-type system lets QTest::addColumn<Part> and QFETCH carry a
// selection part in the data rows below.
Q_DECLARE_METATYPE(PreviewEditing::TSelectionType)

class TestPreviewEditing : public QObject
{
    Q_OBJECT

private:
    // Each test gets a fresh temporary directory from init; it is held by pointer so that cleanup
    // can remove it after the editing, mirror and store are gone.
    std::unique_ptr<QTemporaryDir> m_pData;
    // The store's queue is back to front: index 0 is Back, 1 is Box, 2 is Title and 3 is Strip, in
    // the order init adds them.
    std::unique_ptr<TGDICGRenderer> m_pStore;
    std::unique_ptr<CharGenMirror> m_pMirror;
    // The object under test, built over raw pointers to the store and the mirror, so it must be
    // destroyed before either of them.
    std::unique_ptr<PreviewEditing> m_pEditing;
    QStringList m_selections; // every name the editing selected

    // The index counts from the back of the stacking order, so item(1) is always Box in these
    // tests.
    TGDICGRenderer::ItemPtr item(int iIndex) const { return m_pStore->GetItemFormQueue(iIndex); }
    // "x,y wxh" of the store's item and of the generator's copy of it.
    QString storeGeometry(int iIndex) const
    {
        // Geometry is compared as text, so a failing QCOMPARE prints the whole position and size
        // of both sides at once.
        const TGDICGRenderer::ItemPtr pItem = item(iIndex);
        return QStringLiteral("%1,%2 %3x%4")
            .arg(pItem->PosX())
            .arg(pItem->PosY())
            .arg(pItem->Width())
            .arg(pItem->Height());
    }
    // This reads the same four values back from the generator as text; it matches storeGeometry
    // only when the generator holds them as plain decimal numbers.
    QString generatorGeometry(const QString& sId) const
    {
        // The generator exists from init's createCharGen onward, so dereferencing it here does not
        // need a null check.
        CharGen& cg = *m_pMirror->charGen();
        return QStringLiteral("%1,%2 %3x%4")
            .arg(cg.itemProperty(sId, QStringLiteral("cg-props::pos-x")),
                 cg.itemProperty(sId, QStringLiteral("cg-props::pos-y")),
                 cg.itemProperty(sId, QStringLiteral("cg-props::width")),
                 cg.itemProperty(sId, QStringLiteral("cg-props::height")));
    }
    // This does by hand what a selection in the UI does: it marks the name in the store and puts
    // the generator's selector over that item, which the kSelectorId comparisons rely on.
    void select(const QString& sName)
    {
        m_pStore->SetSelectedObjectName(sName);
        m_pMirror->showSelectorFor(sName);
    }

private slots:
    // Qt's test runner calls init before every test function and every data row, so each row
    // starts from the same four items at their initial geometry.
    void init()
    {
        m_pData = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pData->isValid());
        // Pointing XDG_DATA_HOME at the temporary directory sends any per-user data path resolved
        // through it into a directory that cleanup removes.
        qputenv("XDG_DATA_HOME", m_pData->path().toLocal8Bit());
        QVERIFY(QDir().mkpath(m_pData->path() + QStringLiteral("/marovane")));
        // Back to front: a large box, a smaller one over its middle, a text, a 1-pixel strip.
        m_pStore = std::make_unique<TGDICGRenderer>();
        m_pStore->AddToQueue(std::make_shared<TItemGCRectangle>(
            0, 0, 1000, 600, 0x0000FF, 0, 1.0, TItemGC::Ignore, false, QStringLiteral("Back")));
        // Box lies wholly inside Back, so a point in Box's middle hits both items and shows which
        // of them is tested first.
        m_pStore->AddToQueue(std::make_shared<TItemGCRectangle>(
            100, 50, 300, 100, 0x00FF00, 0, 1.0, TItemGC::Ignore, false, QStringLiteral("Box")));
        m_pStore->AddToQueue(std::make_shared<TItemGCText>(
            QStringLiteral("Título"), 20, 1200, 700, 200, 40, 0xFFFFFF, 1.0,
            QStringLiteral("DejaVu Sans"), false, false, false, QStringLiteral("Title")));
        // Strip is 1 pixel high, which lets the nudge rows grow a height from 1 and try to take it
        // below 1.
        m_pStore->AddToQueue(std::make_shared<TItemGCRectangle>(
            1500, 900, 40, 1, 0xFFFFFF, 0, 1.0, TItemGC::Ignore, false, QStringLiteral("Strip")));
        // The mirror needs the store before loadStoreInChargen copies the items into the generator
        // at 1920 x 1080; that size is the one kBand's band width is given for.
        m_pMirror = std::make_unique<CharGenMirror>();
        m_pMirror->setStore(m_pStore.get());
        m_pMirror->createCharGen();
        m_pMirror->loadStoreInChargen(1920, 1080);
        // The list is a member of the test object, which outlives every row, so names from earlier
        // tests are dropped here.
        m_selections.clear();
        // The callback records each name and applies it the way the UI would; an empty name stands
        // for a click that hit nothing.
        m_pEditing = std::make_unique<PreviewEditing>(m_pStore.get(), m_pMirror.get(),
                                                      [this](const QString& sName) {
                                                          m_selections << sName;
                                                          select(sName);
                                                      });
    }
    // Teardown runs in reverse order of dependence: editing holds pointers to the store and the
    // mirror, and the mirror holds a pointer to the store.
    void cleanup()
    {
        m_pEditing.reset();
        m_pMirror.reset();
        m_pStore.reset();
        m_pData.reset();
    }

    void panelToVideo_data()
    {
        QTest::addColumn<QPoint>("panel");
        QTest::addColumn<QSize>("panelSize");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QPoint>("expected");
        // A video of 0 x 0 maps every point to the origin, because no frame has given a size yet.
        QTest::newRow("before the first frame")
            << QPoint(700, 400) << QSize(883, 519) << QSize(0, 0) << QPoint(0, 0);
        // Worked: 441 x 1920 / 883 = 958.9, which rounds to 959, and 259 x 1080 / 519 = 538.96,
        // which rounds to 539; the result is rounded, not truncated.
        QTest::newRow("centre of 883x519 over 1080p")
            << QPoint(441, 259) << QSize(883, 519) << QSize(1920, 1080) << QPoint(959, 539);
        QTest::newRow("far corner")
            << QPoint(883, 519) << QSize(883, 519) << QSize(1920, 1080) << QPoint(1920, 1080);
        // 1 x 5 / 2 = 2.5 and 3 x 5 / 2 = 7.5: halves go to the even neighbour.
        QTest::newRow("halves to even")
            << QPoint(1, 3) << QSize(2, 2) << QSize(5, 5) << QPoint(2, 8);
        // An empty panel also gives the origin instead of dividing by zero.
        QTest::newRow("empty panel")
            << QPoint(0, 0) << QSize(0, 0) << QSize(1920, 1080) << QPoint(0, 0);
    }
    void panelToVideo()
    {
        QFETCH(QPoint, panel);
        QFETCH(QSize, panelSize);
        QFETCH(QSize, video);
        QFETCH(QPoint, expected);
        QCOMPARE(PreviewEditing::panelToVideo(panel, panelSize, video), expected);
    }

    // An item at (100, 50) of 300 x 100 with bands 5 wide: the inner spans are open, the bands
    // closed, the corner squares nobody's.
    void hitTest_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<Part>("part");
        // The box spans x 100 to 400 and y 50 to 150, and the bands are the 5-pixel strips inside
        // those edges, so the open inside is x 105 to 395 by y 55 to 145.
        QTest::newRow("middle") << 250 << 100 << PreviewEditing::stInside;
        QTest::newRow("just inside the top band") << 106 << 56 << PreviewEditing::stInside;
        QTest::newRow("top edge itself") << 250 << 50 << PreviewEditing::stTop;
        QTest::newRow("top band's inner line") << 250 << 55 << PreviewEditing::stTop;
        QTest::newRow("bottom edge") << 250 << 150 << PreviewEditing::stBottom;
        QTest::newRow("bottom band's inner line") << 250 << 145 << PreviewEditing::stBottom;
        QTest::newRow("left edge") << 100 << 100 << PreviewEditing::stLeft;
        QTest::newRow("left band's inner line") << 105 << 100 << PreviewEditing::stLeft;
        QTest::newRow("right edge") << 400 << 100 << PreviewEditing::stRight;
        // The corner square covers x 100 to 105 and y 50 to 55, and it belongs to neither the top
        // band nor the left band.
        QTest::newRow("top-left corner square") << 102 << 52 << PreviewEditing::stNone;
        QTest::newRow("corner square's inner corner") << 105 << 55 << PreviewEditing::stNone;
        // The bottom-right square covers x 395 to 400 and y 145 to 150.
        QTest::newRow("bottom-right corner square") << 398 << 148 << PreviewEditing::stNone;
        QTest::newRow("left of the item") << 99 << 100 << PreviewEditing::stNone;
        QTest::newRow("below the item") << 250 << 151 << PreviewEditing::stNone;
    }
    void hitTest()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(Part, part);
        // partAt reads Box's geometry from the item itself, while HitTestItem below takes the same
        // numbers as plain arguments; the two must agree.
        QCOMPARE(PreviewEditing::partAt(x, y, *item(1), kBand), part);
        // Each part hits only at its own points; stNone never hits.
        for (const Part tested :
             {PreviewEditing::stInside, PreviewEditing::stTop, PreviewEditing::stBottom,
              PreviewEditing::stLeft, PreviewEditing::stRight, PreviewEditing::stNone})
            QCOMPARE(PreviewEditing::HitTestItem(x, y, 100, 50, 300, 100, kBand, tested),
                     tested == part && part != PreviewEditing::stNone);
    }

    // The top of the stacking order is tested first; a corner square of the item on top falls
    // through to the item below; an edge keeps the selection; nothing hit selects nothing.
    void selectAtPointFromTheTop()
    {
        // The point is in both Back and Box; Box is later in the queue, so it is on top and is
        // chosen, and the selector takes its geometry.
        m_pEditing->SelectAtPoint(250, 100, kBand);
        QCOMPARE(m_pStore->GetSelectedObjectName(), QStringLiteral("Box"));
        QCOMPARE(m_pEditing->m_oCurrenteSelection, PreviewEditing::stInside);
        QCOMPARE(generatorGeometry(TGDICGRenderer::kSelectorId), QStringLiteral("100,50 300x100"));

        // The point is in Box's corner square, which hits none of Box's parts, so the search goes
        // on to Back, where the point lies well inside its bands.
        m_pEditing->SelectAtPoint(102, 52, kBand);
        QCOMPARE(m_pStore->GetSelectedObjectName(), QStringLiteral("Back"));
        QCOMPARE(m_pEditing->m_oCurrenteSelection, PreviewEditing::stInside);

        // The box's top edge: the part is taken, the selection (Back) stays.
        m_selections.clear();
        // Back is selected, but Box's top edge is still hit: the part becomes stTop and the
        // selection callback is not called.
        m_pEditing->SelectAtPoint(250, 50, kBand);
        QCOMPARE(m_pEditing->m_oCurrenteSelection, PreviewEditing::stTop);
        QVERIFY(m_selections.isEmpty());
        QCOMPARE(m_pStore->GetSelectedObjectName(), QStringLiteral("Back"));

        // The point is beyond Back's 1000 x 600 and away from Box and Strip, so the callback is
        // called once with an empty name and the selector is hidden.
        m_pEditing->SelectAtPoint(1800, 1000, kBand);
        QCOMPARE(m_pEditing->m_oCurrenteSelection, PreviewEditing::stNone);
        QCOMPARE(m_selections, QStringList{QString()});
        QCOMPARE(m_pMirror->charGen()->itemProperty(TGDICGRenderer::kSelectorId,
                                                    QStringLiteral("cg-props::show")),
                 QStringLiteral("no"));
    }

    void cursorFollowsTheSelectedItemsParts()
    {
        // With no selected item the cursor id is -1 wherever the pointer is.
        QCOMPARE(m_pEditing->cursorIdAt(250, 100, kBand), -1); // nothing selected
        select(QStringLiteral("Box"));
        QCOMPARE(m_pEditing->cursorIdAt(250, 100, kBand), PreviewEditing::kCursorMove);
        // The point 250,150 is Box's bottom edge, and 400,100 on the next line is its right edge.
        QCOMPARE(m_pEditing->cursorIdAt(250, 150, kBand), PreviewEditing::kCursorNorthSouth);
        QCOMPARE(m_pEditing->cursorIdAt(400, 100, kBand), PreviewEditing::kCursorWestEast);
        QCOMPARE(m_pEditing->cursorIdAt(102, 52, kBand), PreviewEditing::kCursorArrow);
        // Over another item the selected one's parts count, not that item's.
        QCOMPARE(m_pEditing->cursorIdAt(600, 300, kBand), PreviewEditing::kCursorArrow);
    }

    // The box (100, 50, 300 x 100) grabbed by a part at (grabX, grabY) and dragged to (x, y).
    void drag_data()
    {
        // Worked rows: dragging the top from 50 to 20 keeps the bottom at 150, so the height is
        // 130; a height or width of 2 is accepted, while 1 or less leaves the geometry as it was.
        QTest::addColumn<int>("grabX");
        QTest::addColumn<int>("grabY");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("geometry");
        // The grab at 250,100 gives offsets of -150 and -50 from the box's corner, so the pointer
        // at 290,80 puts the corner at 140,30.
        QTest::newRow("inside keeps the grab offset")
            << 250 << 100 << 290 << 80 << "140,30 300x100";
        QTest::newRow("top up") << 250 << 50 << 250 << 20 << "100,20 300x130";
        QTest::newRow("top down to 2 high") << 250 << 50 << 250 << 148 << "100,148 300x2";
        QTest::newRow("top down to 1 high refused") << 250 << 50 << 250 << 149 << "100,50 300x100";
        QTest::newRow("top past the bottom refused") << 250 << 50 << 250 << 170 << "100,50 300x100";
        QTest::newRow("bottom to 2 high") << 250 << 150 << 250 << 52 << "100,50 300x2";
        QTest::newRow("bottom to 1 high refused") << 250 << 150 << 250 << 51 << "100,50 300x100";
        QTest::newRow("left right to 2 wide") << 100 << 100 << 398 << 100 << "398,50 2x100";
        QTest::newRow("left to 1 wide refused") << 100 << 100 << 399 << 100 << "100,50 300x100";
        QTest::newRow("left out") << 100 << 100 << 40 << 100 << "40,50 360x100";
        QTest::newRow("right to 2 wide") << 400 << 100 << 102 << 100 << "100,50 2x100";
        QTest::newRow("right to 1 wide refused") << 400 << 100 << 101 << 100 << "100,50 300x100";
        // The right edge is not held inside the 1920-pixel frame: 2500 - 100 gives a width of
        // 2400.
        QTest::newRow("right beyond the frame") << 400 << 100 << 2500 << 100 << "100,50 2400x100";
    }
    void drag()
    {
        QFETCH(int, grabX);
        QFETCH(int, grabY);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, geometry);
        select(QStringLiteral("Box"));
        // Box is selected first so that an edge grab, which does not change the selection, still
        // works on Box.
        m_pEditing->SelectAtPoint(grabX, grabY, kBand);
        QCOMPARE(m_pStore->GetSelectedObjectName(), QStringLiteral("Box"));
        // The first move takes the grab and moves nothing; the next follows the pointer.
        m_pEditing->DragSelectedItem(grabX, grabY);
        QCOMPARE(storeGeometry(1), QStringLiteral("100,50 300x100"));
        // The offset is the item's x minus the grab's x, for example -150 for the inside row.
        QCOMPARE(m_pEditing->m_iDownDeltaPosX, 100 - grabX);
        m_pEditing->DragSelectedItem(x, y);
        QCOMPARE(storeGeometry(1), geometry);
        QCOMPARE(generatorGeometry(QStringLiteral("Box")), geometry);
        QCOMPARE(generatorGeometry(TGDICGRenderer::kSelectorId), geometry);
        // The flag is set by the second move even in the refused rows, where the geometry did not
        // change.
        QVERIFY(m_pEditing->m_bResizeMove);
        // Releasing sets both offsets back to kNotTaken, so the next drag begins with a fresh
        // grab.
        m_pEditing->releaseGrab();
        QCOMPARE(m_pEditing->m_iDownDeltaPosX, PreviewEditing::kNotTaken);
        QCOMPARE(m_pEditing->m_iDownDeltaPosY, PreviewEditing::kNotTaken);
    }

    // A top-edge drag measured from the geometry at the grab: a second move starts from there,
    // not from the first move's result, so the bottom edge stays put.
    void edgeDragKeepsTheOppositeEdge()
    {
        // Worked: grabbed at the top edge 50 with the bottom at 150, the move to 30 gives 100,30
        // 300x120; the move to 149 would make the box 1 high, so it is refused.
        select(QStringLiteral("Box"));
        m_pEditing->SelectAtPoint(250, 50, kBand);
        m_pEditing->DragSelectedItem(250, 50);
        m_pEditing->DragSelectedItem(250, 100);
        m_pEditing->DragSelectedItem(250, 30);
        QCOMPARE(storeGeometry(1), QStringLiteral("100,30 300x120"));
        m_pEditing->DragSelectedItem(250, 149);
        QCOMPARE(storeGeometry(1), QStringLiteral("100,30 300x120"));
    }

    void dragWithoutSelectionDoesNothing()
    {
        // A part is forced without any selected item; both moves must leave Back unchanged and
        // take no grab.
        m_pEditing->m_oCurrenteSelection = PreviewEditing::stInside;
        m_pEditing->DragSelectedItem(10, 10);
        m_pEditing->DragSelectedItem(500, 500);
        QCOMPARE(storeGeometry(0), QStringLiteral("0,0 1000x600"));
        QCOMPARE(m_pEditing->m_iDownDeltaPosX, PreviewEditing::kNotTaken);
    }

    void nudge_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("geometry");
        // With shift the step changes the size, not the position: down adds 1 to the height, so
        // the strip becomes 40 x 2.
        QTest::newRow("shift+down on 1 high")
            << "Strip" << 0 << 1 << true << false << "1500,900 40x2";
        // Up on a strip 1 high leaves it 1 high, and the call still reports true at the second
        // check.
        QTest::newRow("shift+up on 1 high")
            << "Strip" << 0 << -1 << true << false << "1500,900 40x1";
        QTest::newRow("shift wins over ctrl")
            << "Box" << -1 << 0 << true << true << "100,50 299x100";
        // Ctrl moves by 5 pixels where a plain arrow moves by 1.
        QTest::newRow("ctrl+right") << "Box" << 1 << 0 << false << true << "105,50 300x100";
        QTest::newRow("ctrl+up") << "Box" << 0 << -1 << false << true << "100,45 300x100";
        QTest::newRow("left") << "Box" << -1 << 0 << false << false << "99,50 300x100";
    }
    void nudge()
    {
        QFETCH(QString, name);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(bool, shift);
        QFETCH(bool, ctrl);
        QFETCH(QString, geometry);
        // Before anything is selected, a nudge reports false and moves nothing.
        QVERIFY(!m_pEditing->nudgeSelected(dx, dy, shift, ctrl));
        select(name);
        QVERIFY(m_pEditing->nudgeSelected(dx, dy, shift, ctrl));
        // The index is looked up by name because the rows use both Strip (index 3) and Box (index
        // 1).
        const int iIndex = m_pStore->GetItemIndexByName(name);
        QCOMPARE(storeGeometry(iIndex), geometry);
        QCOMPARE(generatorGeometry(name), geometry);
        QCOMPARE(generatorGeometry(TGDICGRenderer::kSelectorId), geometry);
    }

    // One step out on every side, or in; the width never below 1, the height down to 0.
    void growShrink_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("geometry");
        // Grow moves each side out by the step: x and y go down by 1, and width and height go up
        // by 2.
        QTest::newRow("grow") << 300 << 100 << 1 << "99,49 302x102";
        QTest::newRow("shrink") << 300 << 100 << -1 << "101,51 298x98";
        // A width of 3 shrinks to 1; from 1 it would reach -1, which the next row refuses.
        QTest::newRow("width to 1") << 3 << 10 << -1 << "101,51 1x8";
        QTest::newRow("width to -1 refused") << 1 << 10 << -1 << "100,50 1x10";
        QTest::newRow("height to 0 accepted") << 10 << 2 << -1 << "101,51 8x0";
        QTest::newRow("height below 0 refused") << 10 << 1 << -1 << "100,50 10x1";
    }
    void growShrink()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, step);
        QFETCH(QString, geometry);
        item(1)->SetWidth(width);
        item(1)->SetHeight(height);
        // A refused step leaves the geometry as it was set above, so the expected result is a
        // change exactly when the expected geometry differs from that.
        const bool bChanged = geometry != QStringLiteral("100,50 %1x%2").arg(width).arg(height);
        QCOMPARE(m_pEditing->GrowShrinkItem(1, step), bChanged);
        QCOMPARE(storeGeometry(1), geometry);
        if (bChanged)
            QCOMPARE(generatorGeometry(QStringLiteral("Box")), geometry);
        // Indices before the first item and at the count are out of range, so they report false.
        QVERIFY(!m_pEditing->GrowShrinkItem(-1, 1));
        QVERIFY(!m_pEditing->GrowShrinkItem(m_pStore->GetCount(), 1));
    }

    // The font is fitted after an edge drag of a text kind only.
    void fontFitAfterAnEdgeOfAText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Part>("part");
        QTest::addColumn<bool>("asked");
        QTest::newRow("text, top") << "text" << PreviewEditing::stTop << true;
        QTest::newRow("text, right") << "text" << PreviewEditing::stRight << true;
        QTest::newRow("text, inside") << "text" << PreviewEditing::stInside << false;
        QTest::newRow("text, nothing") << "text" << PreviewEditing::stNone << false;
        QTest::newRow("ticker, left") << "ticker" << PreviewEditing::stLeft << true;
        QTest::newRow("special text, bottom") << "special" << PreviewEditing::stBottom << true;
        QTest::newRow("rectangle, top") << "rectangle" << PreviewEditing::stTop << false;
    }
    void fontFitAfterAnEdgeOfAText()
    {
        QFETCH(QString, kind);
        QFETCH(Part, part);
        QFETCH(bool, asked);
        TGDICGRenderer::ItemPtr pItem;
        if (kind == QLatin1String("ticker"))
            pItem = std::make_shared<TItemGCScroll>();
        else if (kind == QLatin1String("special"))
            pItem = std::make_shared<TItemGCSpecialText>();
        else if (kind == QLatin1String("text"))
            pItem = std::make_shared<TItemGCText>();
        else
            pItem = std::make_shared<TItemGCRectangle>();
        // The new item goes last in the queue, so its index is GetCount() - 1 at the call below.
        pItem->SetName(QStringLiteral("Fit"));
        m_pStore->AddToQueue(pItem);
        // The part is set directly, with no pointer event, so only the item's kind and the part
        // decide the answer.
        m_pEditing->m_oCurrenteSelection = part;
        QCOMPARE(m_pEditing->RequestFontFit(m_pStore->GetCount() - 1), asked);
    }

    // Two left releases closer than half a second make a double click.
    void doubleClickTiming_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("isDouble");
        QTest::newRow("0.4 s") << 0.4 << true;
        QTest::newRow("0.499 s") << 0.499 << true;
        QTest::newRow("0.6 s") << 0.6 << false;
    }
    void doubleClickTiming()
    {
        QFETCH(double, seconds);
        QFETCH(bool, isDouble);
        // The clock counts days, since the step below divides seconds by 86400; the start value
        // only has to be the same for both clicks.
        double dNow = 45000.5;
        m_pEditing->setNowFunction([&dNow] { return dNow; });
        // The last click is taken at the current clock value, and isDoubleClick then compares the
        // clock against it with a limit of half a second.
        m_pEditing->resetLastClick();
        dNow += seconds / 86400.0;
        QCOMPARE(m_pEditing->isDoubleClick(), isDouble);
    }
};

QTEST_MAIN(TestPreviewEditing)
#include "tst_PreviewEditing.moc"
