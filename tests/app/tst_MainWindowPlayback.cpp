// End-to-end: playback on the real main window with its own playback thread. The transport
// buttons and the seek bar get real mouse events; what the playback thread asks of the reader is
// recorded as it asks. Waits are bounded by outcomes (the requests seen, the state reached),
// never by how fast the machine is.
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "app/State.h"
#include "app/ThreadComponent.h"
#include "app/VideoSources.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <atomic>

namespace {

const QString kTenSeconds = QStringLiteral(APP_MEDIA_DIR "/ten_seconds.mkv");
const QString kOneSecond = QStringLiteral(APP_MEDIA_DIR "/five_frames.mkv");
constexpr int kWait = 20000; // ms; an upper bound only

struct Request
{
    double time;
    QString options;
};

// The requests the playback thread makes, in order.
class RequestLog
{
public:
    void add(double dTime, const QString& sOptions)
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append({dTime, sOptions});
    }
    QList<Request> all() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_requests.clear();
    }
    int count(double dTime, const QString& sOptions) const
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_requests.cbegin(), m_requests.cend(), [&](const Request& r) {
            return r.time == dTime && r.options == sOptions;
        }));
    }
    int size() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_requests.size());
    }

private:
    mutable QMutex m_mutex;
    QList<Request> m_requests;
};

// Frames the window presented, counted on the playback thread by a slot that holds no
// data of its own: the thread presents frames from the window's start, while the test
// connects, and a captured pointer would be read there before it is seen to be written.
std::atomic<int> g_iFramesPresented{0};

} // namespace

class TestMainWindowPlayback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void stepsAskOnceThenPause_data();
    void stepsAskOnceThenPause();
    void fastButtonsSetTheRate_data();
    void fastButtonsSetTheRate();
    void loopStartsAgainAtTheOtherEnd_data();
    void loopStartsAgainAtTheOtherEnd();
    void theEndWithoutLoopPausesAtRateOne();
    void seekBarHalfWayRequestsHalfTheDuration();
    void positionBarFollowsThePausedFrame();
    void positionBarStaysEmptyWithoutDuration();
    void snapshotWaitsForTheFirstFrame();
    void safeAreaOnlyOnThePreview();
    void switchesAndVolumeReachThePreview();
    void clicksAndSeeksWhilePlaying();

private:
    std::shared_ptr<TState> state() const { return MainPlaybackState(); }
    Ui::TfrmMarovane* ui() const { return m_pWindow->form(); }
    void open(const QString& sFile, bool bLoop = true);
    void click(QToolButton* pButton) { QTest::mouseClick(pButton, Qt::LeftButton); }
    // Waits until the thread asked n more times.
    bool waitForRequests(int n);
    // A step forward, and its frame, so that playback is paused.
    void pause();
    // Drags the seek bar's handle with the mouse to the pixel that stands for iValue; false when
    // no pixel of the bar does.
    bool dragSeekBarTo(int iValue);

    QTemporaryDir m_oData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    RequestLog m_oRequests;
};

void TestMainWindowPlayback::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(QFile::exists(kTenSeconds));
    QVERIFY(m_oData.isValid() && m_oRuntime.isValid());
    QFile::setPermissions(m_oRuntime.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_oRuntime.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_oData.path().toLocal8Bit());
    m_pWindow = std::make_unique<TfrmMarovane>(QStringList());
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    QVERIFY(!m_pWindow->StartFailed());
    m_pWindow->Playback()->setRequestObserver(
        [this](double dTime, const QString& sOptions) { m_oRequests.add(dTime, sOptions); });
    connect(
        m_pWindow.get(), &TfrmMarovane::framePresented, this, [] { ++g_iFramesPresented; },
        Qt::DirectConnection);
}

void TestMainWindowPlayback::cleanupTestCase()
{
    m_pWindow.reset();
    QThreadPool::globalInstance()->waitForDone(5000);
}

void TestMainWindowPlayback::init()
{
    m_oRequests.clear();
    m_pWindow->Playback()->setUseSafeArea(false);
    m_pWindow->Playback()->setSafeAreaFrame(nullptr);
}

void TestMainWindowPlayback::open(const QString& sFile, bool bLoop)
{
    if (ui()->checkBoxLoop->isChecked() != bLoop)
        QTest::mouseClick(ui()->checkBoxLoop, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(ui()->checkBoxLoop->isChecked(), bLoop);
    // The source opens in the background; the window takes it over when the reader is ready.
    QSignalSpy opened(m_pWindow->Sources(), &VideoSources::opened);
    m_pWindow->OpenInReader(sFile);
    QVERIFY(opened.wait(kWait));
    QCOMPARE(state()->strFileName(), sFile);
    QCOMPARE(state()->bLoop(), bLoop);
    QVERIFY(m_pWindow->ThreadPlayback()->Enabled());
}

bool TestMainWindowPlayback::waitForRequests(int n)
{
    const int iTarget = m_oRequests.size() + n;
    return QTest::qWaitFor([&] { return m_oRequests.size() >= iTarget; }, kWait);
}

void TestMainWindowPlayback::pause()
{
    click(ui()->buttonFrFwd);
    QTRY_COMPARE_WITH_TIMEOUT(int(state()->state()), int(eST_Pause), kWait);
}

bool TestMainWindowPlayback::dragSeekBarTo(int iValue)
{
    QSlider* pBar = ui()->trackBarSeek;
    QStyleOptionSlider option;
    option.initFrom(pBar);
    option.orientation = pBar->orientation();
    option.minimum = pBar->minimum();
    option.maximum = pBar->maximum();
    option.sliderPosition = pBar->sliderPosition();
    option.sliderValue = pBar->value();
    option.subControls = QStyle::SC_All;
    const QRect groove =
        pBar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, pBar);
    const QRect handle =
        pBar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, pBar);
    const int iSpan = groove.right() - handle.width() + 1 - groove.x();
    for (int p = 0; p <= iSpan; ++p) {
        if (QStyle::sliderValueFromPosition(pBar->minimum(), pBar->maximum(), p, iSpan) != iValue)
            continue;
        // Grabbed at the handle's left edge, the handle follows the mouse pixel for pixel.
        const QPoint grab(handle.left(), handle.center().y());
        QTest::mousePress(pBar, Qt::LeftButton, {}, grab);
        QTest::mouseMove(pBar, QPoint(groove.x() + p, grab.y()));
        QTest::mouseRelease(pBar, Qt::LeftButton, {}, QPoint(groove.x() + p, grab.y()));
        return true;
    }
    return false;
}

void TestMainWindowPlayback::stepsAskOnceThenPause_data()
{
    QTest::addColumn<bool>("backward");
    QTest::addColumn<QString>("options");
    QTest::newRow("forward") << false << QString();
    QTest::newRow("backward") << true << QStringLiteral(" reverse=true");
}

void TestMainWindowPlayback::stepsAskOnceThenPause()
{
    QFETCH(bool, backward);
    QFETCH(QString, options);
    open(kTenSeconds);
    QVERIFY(waitForRequests(3));
    pause();
    QVERIFY(waitForRequests(2));
    m_oRequests.clear();
    click(backward ? ui()->buttonFrBack : ui()->buttonFrFwd);
    QVERIFY(QTest::qWaitFor([&] { return m_oRequests.count(-1.0, options) == 1; }, kWait));
    QTRY_COMPARE_WITH_TIMEOUT(int(state()->state()), int(eST_Pause), kWait);
    QVERIFY(waitForRequests(3));
    // Paused before and after: the one step is the only request without " pause=true".
    const QList<Request> oSeen = m_oRequests.all();
    int iSteps = 0;
    for (const Request& r : oSeen) {
        if (r.options == QLatin1String(" pause=true"))
            continue;
        ++iSteps;
        QCOMPARE(r.options, options);
        QCOMPARE(r.time, -1.0);
    }
    QCOMPARE(iSteps, 1);
    QCOMPARE(oSeen.last().options, QStringLiteral(" pause=true"));
    QCOMPARE(state()->dblRate(), 1.0);
}

void TestMainWindowPlayback::fastButtonsSetTheRate_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("options");
    QTest::newRow("fast backward")
        << "buttonFastBackward" << 5.0 << int(eST_PlayRev) << " reverse=true";
    QTest::newRow("reverse") << "buttonReverse" << 1.0 << int(eST_PlayRev) << " reverse=true";
    QTest::newRow("fast forward") << "buttonFastForward" << 2.0 << int(eST_PlayFwd) << "";
    QTest::newRow("play") << "buttonPlay" << 1.0 << int(eST_PlayFwd) << "";
}

void TestMainWindowPlayback::fastButtonsSetTheRate()
{
    QFETCH(QString, button);
    QFETCH(double, rate);
    QFETCH(int, after);
    QFETCH(QString, options);
    open(kTenSeconds);
    pause();
    // From the middle, so that neither end is reached.
    state()->SeekTo(5.0);
    click(m_pWindow->findChild<QToolButton*>(button));
    QCOMPARE(int(state()->state()), after);
    QCOMPARE(state()->dblRate(), rate);
    // The thread now asks for the rate's step in the playing order.
    QVERIFY(QTest::qWaitFor([&] { return m_oRequests.count(-rate, options) >= 2; }, kWait));
}

void TestMainWindowPlayback::loopStartsAgainAtTheOtherEnd_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("toTheEnd");
    QTest::newRow("forward") << "buttonFastForward" << false;
    QTest::newRow("backward") << "buttonReverse" << true;
}

void TestMainWindowPlayback::loopStartsAgainAtTheOtherEnd()
{
    QFETCH(QString, button);
    QFETCH(bool, toTheEnd);
    open(kOneSecond, true);
    const double dDuration = state()->dblDuration();
    QVERIFY(dDuration > 0.5);
    click(m_pWindow->findChild<QToolButton*>(button));
    const QString sOptions = toTheEnd ? QStringLiteral(" reverse=true") : QString();
    const double dAgain = toTheEnd ? dDuration : 0.0;
    QVERIFY2(QTest::qWaitFor([&] { return m_oRequests.count(dAgain, sOptions) >= 2; }, kWait),
             "the stream did not start again at the other end twice");
    QVERIFY(state()->state() == (toTheEnd ? eST_PlayRev : eST_PlayFwd));
}

void TestMainWindowPlayback::theEndWithoutLoopPausesAtRateOne()
{
    open(kOneSecond, false);
    click(ui()->buttonFastForward);
    QTRY_COMPARE_WITH_TIMEOUT(int(state()->state()), int(eST_Pause), kWait);
    QCOMPARE(state()->dblRate(), 1.0);
    // It stays there: the following requests are pauses, and it never starts again at 0.
    m_oRequests.clear();
    QVERIFY(waitForRequests(5));
    QCOMPARE(m_oRequests.count(0.0, QString()), 0);
    QCOMPARE(int(state()->state()), int(eST_Pause));
    QCOMPARE(m_oRequests.all().last().options, QStringLiteral(" pause=true"));
    ui()->checkBoxLoop->setChecked(true);
}

void TestMainWindowPlayback::seekBarHalfWayRequestsHalfTheDuration()
{
    open(kTenSeconds);
    QCOMPARE(state()->dblDuration(), 10.0);
    pause();
    QSlider* pBar = ui()->trackBarSeek;
    QCOMPARE(pBar->maximum(), 1000);
    // A bar whose pixels reach the value 500 exactly (an even span of pixels).
    bool bDragged = false;
    for (int iWidth = 557; iWidth < 561 && !bDragged; ++iWidth) {
        pBar->setFixedWidth(iWidth);
        QTRY_COMPARE(pBar->width(), iWidth);
        pBar->setValue(0);
        state()->SeekTo(1.0);
        m_oRequests.clear();
        bDragged = dragSeekBarTo(500);
    }
    QVERIFY(bDragged);
    QCOMPARE(pBar->value(), 500);
    QVERIFY(QTest::qWaitFor([&] { return m_oRequests.count(5.0, " pause=true") == 1; }, kWait));
    // Playback never moves the bar.
    QVERIFY(waitForRequests(10));
    QCOMPARE(pBar->value(), 500);
    pBar->setMinimumWidth(0);
    pBar->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TestMainWindowPlayback::positionBarFollowsThePausedFrame()
{
    open(kTenSeconds);
    pause();
    ui()->trackBarSeek->setFixedWidth(557);
    QTRY_COMPARE(ui()->trackBarSeek->width(), 557);
    // Paused at 2.5 s, each fifth frame puts the bar at 557 * 2.5 / 10 = 139.25 pixels.
    state()->SeekTo(2.5);
    QTRY_COMPARE_WITH_TIMEOUT(ui()->labelPos->width(), 139, kWait);
    state()->SeekTo(10.0);
    // The last frame is at 9.9 s: 551.43 pixels.
    QTRY_COMPARE_WITH_TIMEOUT(ui()->labelPos->width(), 551, kWait);
    ui()->trackBarSeek->setMinimumWidth(0);
    ui()->trackBarSeek->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TestMainWindowPlayback::positionBarStaysEmptyWithoutDuration()
{
    // A live source has no duration while its frames' times run on.
    open(kTenSeconds);
    QTRY_VERIFY_WITH_TIMEOUT(ui()->labelPos->width() > 0, kWait);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("labelPos")));
    open(QStringLiteral("live://TavrixInput1"));
    QCOMPARE(state()->dblDuration(), 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(ui()->labelPos->width(), 0, kWait);
    const int iPresented = g_iFramesPresented.load();
    QVERIFY(QTest::qWaitFor([&] { return g_iFramesPresented.load() > iPresented + 5; }, kWait));
    QCoreApplication::processEvents();
    QCOMPARE(ui()->labelPos->width(), 0);
}

void TestMainWindowPlayback::snapshotWaitsForTheFirstFrame()
{
    // Passes that draw no frame (they find no preview) leave the snapshot waiting.
    m_pWindow->Playback()->setPreview(nullptr);
    const auto restore =
        qScopeGuard([this] { m_pWindow->Playback()->setPreview(m_pWindow->Preview()); });
    // A pass that took the preview before it was cleared has ended.
    const quint64 iCleared = m_pWindow->ThreadPlayback()->passCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->ThreadPlayback()->passCount() > iCleared + 1, kWait);
    const QString sSnapshot = m_oData.filePath(QStringLiteral("snapshot.png"));
    m_pWindow->Playback()->requestSnapshot(sSnapshot);
    const quint64 iPasses = m_pWindow->ThreadPlayback()->passCount();
    QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->ThreadPlayback()->passCount() > iPasses + 5, kWait);
    QVERIFY(!QFile::exists(sSnapshot));
    m_pWindow->Playback()->setPreview(m_pWindow->Preview());
    open(kTenSeconds);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sSnapshot), kWait);
    const QImage snapshot(sSnapshot);
    QCOMPARE(snapshot.size(), QSize(m_pWindow->VideoWidth(), m_pWindow->VideoHeight()));
    QVERIFY(!snapshot.isNull());
}

void TestMainWindowPlayback::safeAreaOnlyOnThePreview()
{
    // A red still picture, and a guide of one green square.
    QImage red(64, 36, QImage::Format_ARGB32);
    red.fill(qRgb(200, 40, 40));
    const QString sRed = m_oData.filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(sRed));
    open(sRed);
    QTRY_VERIFY_WITH_TIMEOUT(m_pWindow->VideoWidth() > 0, kWait);
    const int iWidth = m_pWindow->VideoWidth(), iHeight = m_pWindow->VideoHeight();
    auto pGuide = IVideoFrame::create(VideoProps::ofSize(iWidth, iHeight));
    {
        QImage guide = pGuide->image();
        guide.fill(Qt::transparent);
        for (int y = 96; y < 128; ++y)
            for (int x = 96; x < 128; ++x)
                guide.setPixel(x, y, 0xFF00FF00u);
    }
    const auto shownAt = [&](int x, int y) {
        const QImage shown = m_pWindow->Preview()->shownImage();
        return shown.isNull()
                   ? QRgb(0)
                   : shown.pixel(x * shown.width() / iWidth, y * shown.height() / iHeight);
    };
    m_pWindow->Playback()->setSafeAreaFrame(pGuide);
    m_pWindow->Playback()->setUseSafeArea(true);
    QTRY_COMPARE_WITH_TIMEOUT(shownAt(112, 112), qRgb(0, 255, 0), kWait);
    // The snapshot is the output without the guide.
    const QString sSnapshot = m_oData.filePath(QStringLiteral("guide.png"));
    m_pWindow->Playback()->requestSnapshot(sSnapshot);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sSnapshot), kWait);
    QCOMPARE(QImage(sSnapshot).pixel(112, 112), qRgb(200, 40, 40));
    // Off: the preview shows the output as it is.
    m_pWindow->Playback()->setUseSafeArea(false);
    QTRY_COMPARE_WITH_TIMEOUT(shownAt(112, 112), qRgb(200, 40, 40), kWait);
}

void TestMainWindowPlayback::switchesAndVolumeReachThePreview()
{
    VideoPreview* pPreview = m_pWindow->Preview();
    QVERIFY(ui()->checkBoxVideo->isChecked());
    QTest::mouseClick(ui()->checkBoxVideo, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!pPreview->videoEnabled());
    QTest::mouseClick(ui()->checkBoxVideo, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(pPreview->videoEnabled());
    const bool bAudio = ui()->checkBoxAudio->isChecked();
    QTest::mouseClick(ui()->checkBoxAudio, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(pPreview->audioEnabled(), !bAudio);
    QSlider* pVolume = ui()->trackBarVolume;
    QCOMPARE(pVolume->minimum(), -30);
    QCOMPARE(pVolume->maximum(), 0);
    pVolume->setValue(-30);
    QCOMPARE(pPreview->volume(), -30.0);
    QTest::keyClick(pVolume, Qt::Key_End);
    QCOMPARE(pPreview->volume(), 0.0);
    QTest::mouseClick(ui()->checkBoxAudio, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(pPreview->audioEnabled(), bAudio);
}

void TestMainWindowPlayback::clicksAndSeeksWhilePlaying()
{
    // The user plays with every control while a file plays; the last button wins.
    open(kTenSeconds);
    QVERIFY(waitForRequests(2));
    const QList<QToolButton*> oButtons{ui()->buttonFastBackward, ui()->buttonFrBack,
                                       ui()->buttonReverse,      ui()->buttonPlay,
                                       ui()->buttonFrFwd,        ui()->buttonFastForward};
    QRandomGenerator oRandom(15);
    const int iPresented = g_iFramesPresented.load();
    for (int i = 0; i < 150; ++i) {
        switch (oRandom.bounded(4)) {
        case 0:
        case 1:
            click(oButtons[oRandom.bounded(int(oButtons.size()))]);
            break;
        case 2:
            QTest::mouseClick(ui()->trackBarSeek, Qt::LeftButton, {},
                              QPoint(oRandom.bounded(ui()->trackBarSeek->width()),
                                     ui()->trackBarSeek->height() / 2));
            break;
        default:
            ui()->comboBoxVidFormat->setFocus();
            QTest::keyClick(ui()->comboBoxVidFormat,
                            oRandom.bounded(2) ? Qt::Key_Down : Qt::Key_Up);
            break;
        }
        QTest::qWait(oRandom.bounded(8));
    }
    click(ui()->buttonFastForward);
    QCOMPARE(int(state()->state()), int(eST_PlayFwd));
    QCOMPARE(state()->dblRate(), 2.0);
    m_oRequests.clear();
    QVERIFY(QTest::qWaitFor([&] { return m_oRequests.count(-2.0, QString()) >= 3; }, kWait));
    QCOMPARE(int(state()->state()), int(eST_PlayFwd));
    QVERIFY(g_iFramesPresented.load() > iPresented);
}

QTEST_MAIN(TestMainWindowPlayback)
#include "tst_MainWindowPlayback.moc"
