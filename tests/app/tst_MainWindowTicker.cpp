// End-to-end on the real main window (offscreen, a light grey 1920 x 1080 picture playing behind):
// the ticker added with its tool, by a click on the preview, holds its line of text whole at any
// font size, in the item, in the generator and in the output frame.
#include "app/ItemTools.h"
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/PlaybackLoop.h"
#include "chargen/CgItemRenderer.h"
#include "chargen/CharGen.h"
#include "common/MainWindowDriver.h"
#include "common/StillBackground.h"
#include "ui_Main.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <cmath>

namespace {

constexpr int kWait = 20000;
const QRgb kGrey = qRgb(200, 200, 200); // under the tool's black text
const QString kText = QStringLiteral("ÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁgÁg");

// The rows of the picture, between iTop and iBottom, that hold a pixel far from the grey.
QPair<int, int> inkedRows(const QImage& image, int iTop, int iBottom)
{
    int iFirst = -1;
    int iLast = -1;
    for (int y = qMax(0, iTop); y <= qMin(image.height() - 1, iBottom); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAbs(qRed(c) - qRed(kGrey)) + qAbs(qGreen(c) - qGreen(kGrey)) +
                    qAbs(qBlue(c) - qBlue(kGrey)) >
                120) {
                if (iFirst < 0)
                    iFirst = y;
                iLast = y;
                break;
            }
        }
    }
    return {iFirst, iLast};
}

// The height of the ink of the text drawn whole in the font, with nothing to cut it.
int wholeInkHeight(const QFont& font)
{
    QImage image(600, int(QFontMetricsF(font).height()) * 3, QImage::Format_RGB32);
    image.fill(kGrey);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, QFontMetricsF(font).height()), QStringLiteral("ÁgÁg"));
    painter.end();
    const QPair<int, int> rows = inkedRows(image, 0, image.height() - 1);
    return rows.second - rows.first + 1;
}

} // namespace

class TestMainWindowTicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime)); }
    void init()
    {
        QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
        QVERIFY(MainWindowDriver::showActiveWindow(m_pWindow));
        StillBackground::play(*m_pWindow, m_pData->path(), kGrey);
    }
    void cleanup()
    {
        m_pWindow.reset();
        QThreadPool::globalInstance()->waitForDone(kWait);
        m_pData.reset();
    }

    void theTickersTextIsWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("20") << 20;
        QTest::newRow("60") << 60;
        QTest::newRow("100") << 100;
    }

    // "Tamanho" typed, the ticker tool pressed, the text typed and the preview clicked: the
    // ticker is as high as its font's line (30 at least), in the store and in the generator,
    // and its letters' accents and descenders all show in the output frame.
    void theTickersTextIsWhole()
    {
        QFETCH(int, size);
        Ui::TfrmMarovane& form = *m_pWindow->form();
        QTest::mouseClick(form.btScroll, Qt::LeftButton);
        QSpinBox* pSize = form.SpinEditTextoTamanho;
        pSize->setFocus();
        QTest::keyClick(pSize, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pSize, QString::number(size));
        QTest::keyClick(pSize, Qt::Key_Tab);
        QCOMPARE(pSize->value(), size);
        form.EditTexto->setFocus();
        QTest::keyClick(form.EditTexto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.EditTexto, kText);
        QWidget* pPanel = form.panelPreview;
        const QPoint at = MainWindowDriver::panelPointOf(*m_pWindow, *pPanel, {700, 700});
        QTest::mouseClick(m_pWindow->Preview(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(MainWindowDriver::storedItem(*m_pWindow, "GCScroll1"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            (QCoreApplication::processEvents(), m_pWindow->Tools()->RunningFollowUps() == 0),
            kWait);
        QCoreApplication::processEvents();

        const QFont font = CgItemRenderer::fontFor(form.cxFontNameTexto->currentText(), size);
        const int iLine = int(std::ceil(QFontMetricsF(font).height()));
        const QRect box = MainWindowDriver::storedGeometry(*m_pWindow, "GCScroll1");
        QCOMPARE(box.height(), qMax(30, iLine));
        QCOMPARE(box.width(), 1920);
        const QString sId = QStringLiteral("GCScroll1");
        QCOMPARE(m_pWindow->CharGenerator()->itemProperty(sId, "cg-props::height").toInt(),
                 box.height());

        // The output frame, once the crawl has brought its text in.
        QTest::qWait(2500);
        const QString sGrab = m_pData->path() + QStringLiteral("/output.png");
        m_pWindow->Playback()->requestSnapshot(sGrab);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sGrab), kWait);
        QImage output;
        QTRY_VERIFY_WITH_TIMEOUT(output.load(sGrab), kWait);
        if (const QByteArray dir = qgetenv("MAROVANE_GRAB_DIR"); !dir.isEmpty())
            output.save(QString::fromLocal8Bit(dir) + QStringLiteral("/ticker-%1.png").arg(size));
        const QPair<int, int> rows = inkedRows(output, box.top() - 40, box.bottom() + 40);
        QVERIFY(rows.first >= 0);
        // Nothing outside its box, and as much ink as the text drawn whole.
        QVERIFY2(rows.first >= box.top() && rows.second <= box.bottom(),
                 qPrintable(QStringLiteral("ink %1-%2, box %3-%4")
                                .arg(rows.first)
                                .arg(rows.second)
                                .arg(box.top())
                                .arg(box.bottom())));
        const int iWhole = wholeInkHeight(font);
        QVERIFY2(qAbs(rows.second - rows.first + 1 - iWhole) <= 2,
                 qPrintable(QStringLiteral("ink %1 rows, whole text %2")
                                .arg(rows.second - rows.first + 1)
                                .arg(iWhole)));
    }

private:
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
};

int main(int argc, char* argv[])
{
    MarovaneApplication app(argc, argv);
    TestMainWindowTicker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowTicker.moc"
