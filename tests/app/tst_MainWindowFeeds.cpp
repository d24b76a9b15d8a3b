// End-to-end on the real main window (offscreen, a data folder of its own): a composition with a
// vertical ticker whose feed server takes the connection and never answers. Opening it waits for
// the feed a few seconds at most; edits in the minute after that are done at once, with real
// mouse and key events.
#include "app/ItemCommands.h"
#include "app/Main.h"
#include "common/MainWindowDriver.h"
#include "common/StillBackground.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

class TestMainWindowFeeds : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    double m_dNow = 45000.0;

    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    void key(int iKey, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(iKey), modifiers);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
        // A proxy that the machine names never catches the local server.
        qputenv("no_proxy", "127.0.0.1,localhost");
    }
    void init() { QVERIFY(MainWindowDriver::openEditingWindow(m_pData, m_pWindow, &m_dNow)); }
    void cleanup() { MainWindowDriver::closeEditingWindow(m_pData, m_pWindow); }
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(10000); }

    void editsAfterAFeedThatNeverAnswersAreDoneAtOnce()
    {
        // The system completes the connections in the listen queue; nobody reads or answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        silent.pauseAccepting();
        const QString sUrl =
            QStringLiteral("http://127.0.0.1:%1/noticias.rss").arg(silent.serverPort());
        auto pTicker =
            std::make_shared<TItemGCScroll>(sUrl, TItemGC::sVertical, 30, 100, 800, 600, 60, 0, 1.0,
                                            "Arial", false, false, "Noticias");
        auto pBox = std::make_shared<TItemGCRectangle>(100, 100, 300, 200, TColor(0x0000FF),
                                                       TColor(0x0000FF), 1.0, TItemGC::Ignore,
                                                       false, QStringLiteral("Box"));
        QElapsedTimer timer;
        timer.start();
        StillBackground::openItems(*m_pWindow, m_pData->path(), {pBox, pTicker});
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));

        // The box chosen in the item list with the mouse, copied and pasted with the keys over
        // the preview: the paste makes the whole generator document again.
        QListWidget* pList = m_pWindow->form()->ListBoxListaObjetos;
        QListWidgetItem* pEntry = nullptr;
        for (int i = 0; i < pList->count(); ++i)
            if (pList->item(i)->text().contains(QLatin1String("Box")))
                pEntry = pList->item(i);
        QVERIFY(pEntry);
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                          pList->visualItemRect(pEntry).center());
        QCOMPARE(store()->GetSelectedObjectName(), QStringLiteral("Box"));
        QWidget* pPanel = m_pWindow->form()->panelPreview;
        pPanel->setFocus();
        QTRY_VERIFY(pPanel->hasFocus());
        QCursor::setPos(pPanel->mapToGlobal(QPoint(100, 100)));
        key(Qt::Key_C, Qt::ControlModifier);
        QVERIFY(m_pWindow->Commands()->clipBoard());
        timer.restart();
        key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(store()->GetCount(), 3);
    }
};

QTEST_MAIN(TestMainWindowFeeds)
#include "tst_MainWindowFeeds.moc"
