// End-to-end on the real main window (offscreen, a data folder of its own, a still picture of the
// format's raster playing behind the composition) in the standard-definition formats, whose
// pixels are not square: what the preview draws and where a click or a drag of the mouse lands
// agree. The drawn box is found on the preview's grab, then clicked and dragged there with real
// mouse events.
#include "app/Main.h"
#include "common/MainWindowDriver.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

constexpr QRgb kBackground = 0xFF282828;
constexpr QRgb kRed = 0xFFFF0000;
constexpr double kSecond = 1.0 / 86400.0;

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}

// The bounding box of the red pixels of an image; empty when there are none.
QRect redBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Each side of a within iTolerance pixels of b's.
bool sameSides(QRect a, QRect b, int iTolerance)
{
    return qAbs(a.left() - b.left()) <= iTolerance && qAbs(a.top() - b.top()) <= iTolerance &&
           qAbs(a.right() - b.right()) <= iTolerance && qAbs(a.bottom() - b.bottom()) <= iTolerance;
}

QString text(QRect r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestMainWindowSdFormats : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    double m_dNow = 45000.0; // the editing's clock, in days

    QWidget* panel() const { return m_pWindow->form()->panelPreview; }
    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    // The preview panel as it is drawn on screen, the preview in it.
    QImage grabbed() const { return panel()->grab().toImage(); }
    // The video rectangle in panel pixels by the panel-to-video arithmetic: the panel points
    // that map into it (each coordinate maps on its own).
    QRect panelRectOf(QRect video) const
    {
        int iLeft = -1, iRight = -1, iTop = -1, iBottom = -1;
        for (int x = 0; x < panel()->width(); ++x) {
            if (!video.contains(m_pWindow->PanelToVideo(QPoint(x, 0)).x(), video.y()))
                continue;
            iLeft = iLeft < 0 ? x : iLeft;
            iRight = x;
        }
        for (int y = 0; y < panel()->height(); ++y) {
            if (!video.contains(video.x(), m_pWindow->PanelToVideo(QPoint(0, y)).y()))
                continue;
            iTop = iTop < 0 ? y : iTop;
            iBottom = y;
        }
        return iLeft < 0 || iTop < 0 ? QRect()
                                     : QRect(QPoint(iLeft, iTop), QPoint(iRight, iBottom));
    }
    // Mouse events on the preview at panel points.
    QPoint onPreview(QPoint p) const { return m_pWindow->Preview()->mapFrom(panel(), p); }
    void press(QPoint p)
    {
        QTest::mousePress(m_pWindow->Preview(), Qt::LeftButton, {}, onPreview(p));
    }
    void moveTo(QPoint p) { QTest::mouseMove(m_pWindow->Preview(), onPreview(p)); }
    void release(QPoint p)
    {
        QTest::mouseRelease(m_pWindow->Preview(), Qt::LeftButton, {}, onPreview(p));
    }
    // A click well apart from the last one, so that no two make a double click.
    void click(QPoint p)
    {
        m_dNow += 2 * kSecond;
        press(p);
        release(p);
    }

    void playInFormat(const QString& sFormat, QSize raster);
    void openBox(const QString& sFormat, QRect video);

private slots:
    void initTestCase() { QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime)); }
    void init() { QVERIFY(MainWindowDriver::openEditingWindow(m_pData, m_pWindow, &m_dNow)); }
    void cleanup() { MainWindowDriver::closeEditingWindow(m_pData, m_pWindow); }
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(10000); }

    void clicksAndDragsLandOnTheDrawnBox_data();
    void clicksAndDragsLandOnTheDrawnBox();
};

// A picture of the raster's size and one colour plays, looping, in the format chosen as the
// user does; returns once the window knows the video's size and the layout followed it.
void TestMainWindowSdFormats::playInFormat(const QString& sFormat, QSize raster)
{
    QImage picture(raster, QImage::Format_RGB32);
    picture.fill(kBackground);
    const QString sFile = m_pData->path() + QStringLiteral("/background.png");
    QVERIFY(picture.save(sFile));
    QComboBox* pFormats = m_pWindow->form()->comboBoxVidFormat;
    pFormats->setCurrentIndex(pFormats->findText(sFormat));
    QCOMPARE(pFormats->currentText(), sFormat);
    m_pWindow->comboBoxVidFormatChange();
    QCheckBox* pLoop = m_pWindow->form()->checkBoxLoop;
    if (!pLoop->isChecked())
        QTest::mouseClick(pLoop, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(pLoop->isChecked());
    m_pWindow->OpenInReader(sFile);
    QTRY_COMPARE_WITH_TIMEOUT(m_pWindow->VideoWidth(), raster.width(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_pWindow->VideoHeight(), raster.height(), 20000);
    // The panel at the raster's proportions (within a few pixels of its rounding).
    QTRY_VERIFY2_WITH_TIMEOUT(
        qAbs(panel()->width() * raster.height() - panel()->height() * raster.width()) <=
            8 * raster.width(),
        qPrintable(QStringLiteral("panel %1 x %2").arg(panel()->width()).arg(panel()->height())),
        20000);
}

// A composition of one red box in that format, loaded as a file is.
void TestMainWindowSdFormats::openBox(const QString& sFormat, QRect video)
{
    const int iFormat = m_pWindow->form()->comboBoxVidFormat->findText(sFormat);
    auto pBox = std::make_shared<TItemGCRectangle>(
        video.x(), video.y(), video.width(), video.height(), TColor(0x0000FF), TColor(0x0000FF),
        1.0, TItemGC::Ignore, false, QStringLiteral("Box"));
    pBox->SetVideoFormat(iFormat);
    TGDICGRenderer composition;
    composition.AddToQueue(pBox);
    const QString sFile = m_pData->path() + QStringLiteral("/composicao.xml");
    QVERIFY(composition.SalvarComposicao(sFile));
    m_pWindow->LoadComposition(sFile);
    QCOMPARE(store()->GetCount(), 1);
}

void TestMainWindowSdFormats::clicksAndDragsLandOnTheDrawnBox_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("raster");
    QTest::newRow("PAL") << "PAL" << QSize(720, 576);
    QTest::newRow("NTSC") << "NTSC" << QSize(720, 480);
    QTest::newRow("PAL 16x9") << "PAL 16x9" << QSize(720, 576);
    QTest::newRow("NTSC 16x9") << "NTSC_16x9" << QSize(720, 480);
}

// A box low and to the left in the picture, where a picture drawn in a rectangle of its own
// would lie farthest from the panel's arithmetic.
void TestMainWindowSdFormats::clicksAndDragsLandOnTheDrawnBox()
{
    QFETCH(QString, format);
    QFETCH(QSize, raster);
    playInFormat(format, raster);
    if (QTest::currentTestFailed())
        return;
    const QRect video(60, raster.height() - 130, 140, 90);
    openBox(format, video);
    if (QTest::currentTestFailed())
        return;

    // The box as drawn, once two grabs agree.
    QRect drawn;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QRect before = drawn;
            drawn = redBounds(grabbed());
            return !drawn.isEmpty() && drawn == before;
        },
        10000));
    // Just outside each drawn edge nothing is found; the drawn middle selects the box.
    const QPoint outside[] = {{drawn.center().x(), drawn.top() - 4},
                              {drawn.center().x(), drawn.bottom() + 4},
                              {drawn.left() - 4, drawn.center().y()},
                              {drawn.right() + 4, drawn.center().y()}};
    for (const QPoint p : outside) {
        click(p);
        QVERIFY2(store()->GetSelectedObjectName().isEmpty(),
                 qPrintable(QStringLiteral("a click at %1,%2 beside %3")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(text(drawn))));
    }
    click(drawn.center());
    QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Box"));

    // Drawn where the arithmetic puts it.
    const QRect expected = panelRectOf(video);
    QVERIFY2(sameSides(drawn, expected, 2),
             qPrintable(
                 QStringLiteral("drawn %1, the arithmetic's %2").arg(text(drawn), text(expected))));

    // A drag from the middle: the grab is taken at the first move, from there the drawn box
    // follows the pointer.
    const QPoint from = drawn.center();
    const QPoint first = from + QPoint(2, 0);
    const QPoint to = from + QPoint(100, -80);
    m_dNow += 2 * kSecond;
    press(from);
    for (int i = 0; i <= 10; ++i)
        moveTo(first + (to - first) * i / 10);
    release(to);
    const QRect target = drawn.translated(to - first);
    // Without the selection frame over its edges.
    m_pWindow->SelectItemByName(QString());
    QRect moved;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     moved = redBounds(grabbed());
                     return sameSides(moved, target, 2);
                 },
                 10000),
             qPrintable(
                 QStringLiteral("moved to %1, %2 by the pointer").arg(text(moved), text(target))));
    // Where the arithmetic puts the stored box.
    const TGDICGRenderer::ItemPtr pBox = store()->GetItemFormQueue(0);
    QVERIFY(sameSides(
        moved, panelRectOf(QRect(pBox->PosX(), pBox->PosY(), pBox->Width(), pBox->Height())), 2));
}

QTEST_MAIN(TestMainWindowSdFormats)
#include "tst_MainWindowSdFormats.moc"
