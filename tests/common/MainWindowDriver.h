#pragma once

// Set-up shared by the tests that run the real main window (or the program's start-up) in this
// process: the runtime folder the message bus needs, a fresh data folder per test, the window
// opened at the size the mouse-driven tests aim at, its editing clock, the stored items by name,
// points and wheel notches on the preview, inspector rows typed into, and an answer for the next
// modal window. The bool helpers return false where the caller's QVERIFY must stop the test.

#include "app/Main.h"
#include "app/PreviewEditing.h"
#include "app/PropertyGrid.h"
#include "app/State.h"
#include "composition/untGDICGRenderer.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>

namespace MainWindowDriver {

// For initTestCase: the C locale, and the runtime folder, readable by its owner only as the
// message bus wants it, as XDG_RUNTIME_DIR for the whole test case.
[[nodiscard]] inline bool useRuntimeFolder(const QTemporaryDir& runtime)
{
    QLocale::setDefault(QLocale::c());
    if (!runtime.isValid())
        return false;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    return true;
}

// For init: a fresh data folder as XDG_DATA_HOME, so that no test sees another's settings.
[[nodiscard]] inline bool useFreshDataFolder(std::unique_ptr<QTemporaryDir>& pData)
{
    pData = std::make_unique<QTemporaryDir>();
    if (!pData->isValid())
        return false;
    qputenv("XDG_DATA_HOME", pData->path().toLocal8Bit());
    return true;
}

// For init: a fresh configuration folder as XDG_CONFIG_HOME, where Qt keeps what its dialogs
// remember (their column widths, side bar and folders): each test starts as on a first start.
[[nodiscard]] inline bool useFreshConfigFolder(std::unique_ptr<QTemporaryDir>& pConfig)
{
    pConfig = std::make_unique<QTemporaryDir>();
    if (!pConfig->isValid())
        return false;
    qputenv("XDG_CONFIG_HOME", pConfig->path().toLocal8Bit());
    // QSettings reads that variable once; settings opened from now on use the new folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pConfig->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pConfig->path());
    return true;
}

// The window without parameters at 1400 x 900, shown and active (it takes the keys).
[[nodiscard]] inline bool showActiveWindow(std::unique_ptr<TfrmMarovane>& pWindow)
{
    pWindow = std::make_unique<TfrmMarovane>(QStringList{});
    pWindow->resize(1400, 900);
    pWindow->show();
    return QTest::qWaitForWindowActive(pWindow.get());
}

// The editing's clock reads *pNow (in days, the caller's to advance) and no click is pending, so
// double clicks come only where a test makes them.
inline void driveEditingClock(TfrmMarovane& window, const double* pNow)
{
    window.Editing()->setNowFunction([pNow] { return *pNow; });
    window.Editing()->resetLastClick();
}

// The window one test edits on: a fresh data folder, the window shown and active, its editing
// clock reading *pNow.
[[nodiscard]] inline bool openEditingWindow(std::unique_ptr<QTemporaryDir>& pData,
                                            std::unique_ptr<TfrmMarovane>& pWindow,
                                            const double* pNow)
{
    if (!useFreshDataFolder(pData) || !showActiveWindow(pWindow))
        return false;
    driveEditingClock(*pWindow, pNow);
    return true;
}

// Closes it: the window goes before its data folder, which it still writes while it closes.
inline void closeEditingWindow(std::unique_ptr<QTemporaryDir>& pData,
                               std::unique_ptr<TfrmMarovane>& pWindow)
{
    pWindow.reset();
    pData.reset();
}

// Whether the start-up's checkerboard plays and the preview shows it: the playing source is the
// checkerboard and the middle of the shown picture is not the black that the preview shows while
// no source has opened yet. For a QTRY_VERIFY.
inline bool checkerboardShows(const TfrmMarovane& window)
{
    const std::shared_ptr<TState> pState = MainPlaybackState();
    if (!pState || !pState->strFileName().endsWith(QStringLiteral("checkerboard.png")))
        return false;
    const QImage shown = window.Preview()->shownImage();
    return !shown.isNull() && qGray(shown.pixel(shown.width() / 2, shown.height() / 2)) > 40;
}

// The stored item of that name; null when there is none.
inline TGDICGRenderer::ItemPtr storedItem(const TfrmMarovane& window, const QString& sName)
{
    const TGDICGRenderer* pStore = window.CompositionStore();
    const int iIndex = pStore->GetItemIndexByName(sName);
    return iIndex < 0 ? nullptr : pStore->GetItemFormQueue(iIndex);
}

// The stored item's box in video pixels; empty when there is no such item.
inline QRect storedGeometry(const TfrmMarovane& window, const QString& sName)
{
    const TGDICGRenderer::ItemPtr pItem = storedItem(window, sName);
    return pItem ? QRect(pItem->PosX(), pItem->PosY(), pItem->Width(), pItem->Height()) : QRect();
}

// A point of the window's preview panel that maps within 2 pixels of the video point (video
// pixels of the 1920 x 1080 picture); the plain scaled point when none does.
inline QPoint panelPointOf(const TfrmMarovane& window, const QWidget& panel, QPoint video)
{
    const QSize size = panel.size();
    QPoint best(video.x() * size.width() / 1920, video.y() * size.height() / 1080);
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QPoint candidate = best + QPoint(dx, dy);
            const QPoint mapped = window.PanelToVideo(candidate);
            if (qAbs(mapped.x() - video.x()) <= 2 && qAbs(mapped.y() - video.y()) <= 2)
                return candidate;
        }
    return best;
}

// A vertical wheel turn of iDelta (120 a notch) on the preview at the point of its panel.
inline void wheelOnPreview(const TfrmMarovane& window, const QWidget& panel, QPoint panelPoint,
                           int iDelta)
{
    VideoPreview* pPreview = window.Preview();
    const QPoint local = pPreview->mapFrom(&panel, panelPoint);
    QWheelEvent event(local, pPreview->mapToGlobal(local), QPoint(), QPoint(0, iDelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pPreview, &event);
}

// Opens the editor of the inspector row with that caption by a click on its value, types the
// value over what it holds and presses Enter; fails the test when a step does not happen.
inline void editInspectorRow(TInspector& inspector, const QString& sCaption, const QString& sValue)
{
    const int iRow = inspector.rowOfCaption(sCaption);
    QVERIFY2(iRow >= 0, qPrintable(sCaption));
    inspector.grid()->scrollTo(inspector.grid()->model()->index(iRow, 1));
    QTest::mouseClick(inspector.grid()->viewport(), Qt::LeftButton, {},
                      inspector.valueRect(iRow).center());
    QTRY_VERIFY(inspector.activeEditor() != nullptr);
    QWidget* pEditor = inspector.activeEditor();
    QTest::keyClick(pEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pEditor, sValue);
    QTest::keyClick(pEditor, Qt::Key_Return);
    QTRY_VERIFY(inspector.activeEditor() == nullptr);
}

// Runs the answer on the next modal window once it is up (the command that opens it waits in
// its own loop meanwhile).
inline void whenModal(std::function<void(QWidget*)> answer)
{
    auto* pPoll = new QTimer;
    pPoll->setInterval(10);
    QObject::connect(pPoll, &QTimer::timeout, pPoll, [pPoll, answer = std::move(answer)] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible())
            return;
        pPoll->stop();
        pPoll->deleteLater();
        answer(pModal);
    });
    pPoll->start();
}

} // namespace MainWindowDriver
