// End-to-end on the real main window (offscreen, a data folder of its own, a 1920 x 1080 still
// picture playing behind the composition, the generator's frames driving its event sink): the
// composition played and restarted with the real Play and Restart buttons, the clock caption on
// a clock the test sets, and the repeat. Each change is checked in the store, in the generator
// and, where it shows, in the drawn preview frame.
#include "app/CGEvents.h"
#include "app/CompositionTiming.h"
#include "app/Main.h"
#include "chargen/CharGen.h"
#include "common/MainWindowDriver.h"
#include "common/StillBackground.h"
#include "common/StoreTestAccess.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>

namespace {

constexpr QRgb kBackground = 0xFF282828;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr double kSecond = 1.0 / 86400.0;
const QString kSelector = TGDICGRenderer::kSelectorId;

// Where each item lies in the video.
const QRect kRedBox(100, 100, 300, 200);
const QRect kGreenBox(600, 100, 300, 200);
const QRect kSequenceBox(1100, 100, 300, 200);
// The sequence's pictures, one colour each.
const QList<QRgb> kSequenceColours{0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};

TColor colorOf(QRgb rgb)
{
    return TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

std::shared_ptr<TItemGC> box(const QString& sName, QRect r, QRgb rgb, int iStart, int iEnd,
                             int iFade = 0)
{
    auto pItem =
        std::make_shared<TItemGCRectangle>(r.x(), r.y(), r.width(), r.height(), colorOf(rgb),
                                           colorOf(rgb), 1.0, TItemGC::Ignore, false, sName);
    pItem->SetCGStart(iStart);
    pItem->SetCGEnd(iEnd);
    pItem->SetCGInOut(iFade);
    return pItem;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 &&
           qAbs(qBlue(a) - qBlue(b)) < 40;
}

// Frames the window presented, counted on the playback thread by a slot that holds no
// data of its own: the thread presents frames from the window's start, while the test
// connects, and a captured pointer would be read there before it is seen to be written.
std::atomic<int> g_iFramesPresented{0};

} // namespace

class TestMainWindowTiming : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    std::unique_ptr<TfrmMarovane> m_pWindow;
    double m_dNow = 0.0; // the controlled clock, in days (UI thread)

    TGDICGRenderer* store() const { return m_pWindow->CompositionStore(); }
    QString cg(const QString& sId, const char* pKey) const
    {
        return m_pWindow->CharGenerator()->itemProperty(sId, QString::fromLatin1(pKey));
    }
    QString caption() const { return m_pWindow->form()->pnTimerComposicao->text(); }
    // The drawn preview frame at the centre of a box of the video.
    QRgb shownAt(QRect videoBox) const
    {
        const QImage shown = m_pWindow->Preview()->shownImage();
        if (shown.isNull())
            return 0;
        const QPoint c = videoBox.center();
        return shown.pixel(c.x() * shown.width() / 1920, c.y() * shown.height() / 1080);
    }
    bool drawn(QRect videoBox, QRgb rgb, int iTimeoutMs = 5000) const
    {
        return QTest::qWaitFor([&] { return near(shownAt(videoBox), rgb); }, iTimeoutMs);
    }
    // Waits until iCount more frames reached the preview.
    bool framesPass(int iCount) const
    {
        const int iTarget = g_iFramesPresented.load() + iCount;
        return QTest::qWaitFor([&] { return g_iFramesPresented.load() >= iTarget; }, 10000);
    }
    // The store and the timing read the clock the test sets. It starts 10 s behind the real
    // clock, so a store that kept Play's start in place of the first frame's would be 10 s off.
    void controlClock()
    {
        m_dNow = Clock::now() - 10 * kSecond;
        TGDICGRendererTestAccess::setClock(*store(), [this] { return m_dNow; });
        m_pWindow->Timing()->setNowFunction([this] { return m_dNow; });
    }
    void clickPlay() { QTest::mouseClick(m_pWindow->form()->btItemPlay, Qt::LeftButton); }
    void clickRestart() { QTest::mouseClick(m_pWindow->form()->btItemRestart, Qt::LeftButton); }
    // The start the generator's first frame after Play gave; -1 when none came.
    double firstFrameStart() const
    {
        if (!QTest::qWaitFor([] { return !g_bCompositionStartPending.load(); }, 10000))
            return -1.0;
        return g_dCompositionStartTime.load();
    }

private slots:
    void initTestCase() { QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime)); }
    void init()
    {
        QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
        QVERIFY(MainWindowDriver::showActiveWindow(m_pWindow));
        connect(
            m_pWindow.get(), &TfrmMarovane::framePresented, this, [] { ++g_iFramesPresented; },
            Qt::DirectConnection);
        QCOMPARE(caption(), CompositionTiming::kStoppedCaption);
        QVERIFY(!m_pWindow->TimerComposition()->isActive());
        QCOMPARE(m_pWindow->TimerComposition()->interval(), 100);
    }
    void cleanup()
    {
        Clock::setLocalNowSource({});
        m_pWindow.reset();
        m_pData.reset();
    }
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(10000); }

    void playHidesLaterItemsUntilTheirStart();
    void clockCaptionFromTheFirstFrame_data();
    void clockCaptionFromTheFirstFrame();
    void repeatAfterMoreThanTheRepeatTime();
    void restartShowsEveryItemAndHoldsTheSequence();
    void itemsLeaveAtTheirEndWhateverTheFade();
    void aDayFirstDateOnThePreview();

private:
    void playBackground();
    void open(const QList<std::shared_ptr<TItemGC>>& items);
    QString makeSequenceFolder();
};

void TestMainWindowTiming::playBackground()
{
    StillBackground::play(*m_pWindow, m_pData->path(), kBackground);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(near(shownAt(QRect(960, 540, 1, 1)), kBackground), 20000);
}

// The items become the composition, loaded as a file is.
void TestMainWindowTiming::open(const QList<std::shared_ptr<TItemGC>>& items)
{
    StillBackground::openItems(*m_pWindow, m_pData->path(), items);
}

QString TestMainWindowTiming::makeSequenceFolder()
{
    const QString sFolder = m_pData->path() + QStringLiteral("/sequence");
    QDir().mkpath(sFolder);
    for (int i = 0; i < kSequenceColours.size(); ++i) {
        QImage picture(300, 200, QImage::Format_ARGB32);
        picture.fill(kSequenceColours[i]);
        picture.save(sFolder + QStringLiteral("/frame%1.png").arg(i));
    }
    return sFolder;
}

// A box from the start and a box at 2 s whose end lies before its start: the second is hidden
// at Play and shown once the generator's timing reaches 2 s; its negative duration keeps it in
// view afterwards. The selection goes; the store's clock and effects run.
void TestMainWindowTiming::playHidesLaterItemsUntilTheirStart()
{
    playBackground();
    open({box("Red", kRedBox, kRed, 0, 5000), box("Green", kGreenBox, kGreen, 2000, 1000)});
    QVERIFY(drawn(kRedBox, kRed));
    QVERIFY(drawn(kGreenBox, kGreen));
    m_pWindow->SelectItemByName(QStringLiteral("Green"));
    QCOMPARE(cg(kSelector, "cg-props::show"), QStringLiteral("yes"));

    QElapsedTimer sincePlay;
    sincePlay.start();
    clickPlay();
    QVERIFY(m_pWindow->TimerComposition()->isActive());
    QCOMPARE(store()->GetSelectedObjectName(), QString());
    QCOMPARE(cg(kSelector, "cg-props::show"), QStringLiteral("no"));
    QCOMPARE(cg("Red", "cg-props::show"), QStringLiteral("yes"));
    QCOMPARE(cg("Green", "cg-props::show"), QStringLiteral("no"));
    QVERIFY(TGDICGRendererTestAccess::effectsOn(*store()));
    QVERIFY(store()->GetCompositionTiming() < 60 * kSecond);
    QVERIFY(firstFrameStart() > 0.0);

    QVERIFY(drawn(kGreenBox, kBackground));
    QVERIFY(near(shownAt(kRedBox), kRed));
    QVERIFY(drawn(kGreenBox, kGreen, 15000));
    // Not before its start on the generator's clock.
    QVERIFY2(sincePlay.elapsed() >= 2000, qPrintable(QString::number(sincePlay.elapsed())));
    QVERIFY(near(shownAt(kRedBox), kRed));
    // The duration of -1000 ms went as it is: shown for ever, not for one second.
    QTRY_VERIFY_WITH_TIMEOUT(sincePlay.elapsed() > 3500, 10000);
    QVERIFY(framesPass(5));
    QVERIFY(near(shownAt(kGreenBox), kGreen));
    // The clock runs on the real clock here.
    QTRY_VERIFY(caption() != CompositionTiming::kStoppedCaption);
}

void TestMainWindowTiming::clockCaptionFromTheFirstFrame_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1.25 s") << 1.25 << "0:00:01.2";
    QTest::newRow("12.5 s") << 12.5 << "0:00:12.5";
    QTest::newRow("1.05 s: its tenths") << 1.05 << "0:00:01.0";
}

void TestMainWindowTiming::clockCaptionFromTheFirstFrame()
{
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    playBackground();
    open({box("Red", kRedBox, kRed, 0, 5000)});
    controlClock();
    clickPlay();
    const double dStart = firstFrameStart();
    QVERIFY(dStart > 0.0);
    m_dNow = dStart + seconds * kSecond;
    QTRY_COMPARE(caption(), expected);
    QCOMPARE(CompositionTiming::FormatClock(store()->GetCompositionTiming()), expected);
    QCOMPARE(g_dCompositionStartTime.load(), dStart);
}

// On the controlled clock: 119.9 s after the first frame nothing starts over; past 120 s the
// clock starts again and every item's timing goes out again: the later box is hidden anew and
// comes back 2 s later.
void TestMainWindowTiming::repeatAfterMoreThanTheRepeatTime()
{
    playBackground();
    open({box("Red", kRedBox, kRed, 0, 0), box("Green", kGreenBox, kGreen, 2000, 0)});
    controlClock();
    clickPlay();
    const double dStart = firstFrameStart();
    QVERIFY(dStart > 0.0);
    QVERIFY(drawn(kGreenBox, kBackground));
    QVERIFY(drawn(kGreenBox, kGreen, 15000));

    m_dNow = dStart + 119.9 * kSecond;
    QTRY_COMPARE(caption(), QStringLiteral("0:01:59.9"));
    QVERIFY(framesPass(3));
    // Still shown, and the run was not started over (a frame that lags behind the caption on a
    // crowded machine is waited for, not taken for a repeat).
    QVERIFY(drawn(kGreenBox, kGreen));
    QCOMPARE(g_dCompositionStartTime.load(), dStart);

    m_dNow = dStart + 120.1 * kSecond;
    QTRY_COMPARE(caption(), QStringLiteral("0:00:00.0"));
    QCOMPARE(g_dCompositionStartTime.load(), m_dNow);
    QCOMPARE(store()->GetCompositionTiming(), 0.0);
    QCOMPARE(cg("Green", "cg-props::show"), QStringLiteral("no"));
    QVERIFY(drawn(kGreenBox, kBackground));
    QVERIFY(near(shownAt(kRedBox), kRed));
    QVERIFY(drawn(kGreenBox, kGreen, 15000));
    QVERIFY(m_pWindow->TimerComposition()->isActive());
}

// Restart right after Play: the box due in a minute shows at once, the sequence stands on one
// picture, the clock stops at "0:00:00.0" and the store's clock and effects stop.
void TestMainWindowTiming::restartShowsEveryItemAndHoldsTheSequence()
{
    playBackground();
    auto pSequence = std::make_shared<TItemGCImgSeq>(
        kSequenceBox.x(), kSequenceBox.y(), kSequenceBox.width(), kSequenceBox.height(),
        makeSequenceFolder(), QStringLiteral("*.png"), 1.0, QStringLiteral("Seq"));
    pSequence->SetEnabled(true);
    open({box("Red", kRedBox, kRed, 0, 0), box("Green", kGreenBox, kGreen, 60000, 0), pSequence});
    controlClock();
    clickPlay();
    const double dStart = firstFrameStart();
    QVERIFY(dStart > 0.0);
    QVERIFY(drawn(kGreenBox, kBackground));
    // The sequence runs: its picture changes from frame to frame.
    QSet<QRgb> seen;
    QVERIFY(QTest::qWaitFor(
        [&] {
            seen << shownAt(kSequenceBox);
            return seen.size() >= 3;
        },
        10000));
    m_dNow = dStart + 3 * kSecond;
    QTRY_COMPARE(caption(), QStringLiteral("0:00:03.0"));

    clickRestart();
    QVERIFY(!m_pWindow->TimerComposition()->isActive());
    QCOMPARE(caption(), CompositionTiming::kStoppedCaption);
    QVERIFY(!TGDICGRendererTestAccess::effectsOn(*store()));
    QCOMPARE(store()->GetCompositionTiming(), m_dNow + 1.0);
    QCOMPARE(cg("Green", "cg-props::show"), QStringLiteral("yes"));
    QCOMPARE(cg("Seq", "cg-props::show"), QStringLiteral("yes"));
    QVERIFY(drawn(kGreenBox, kGreen));
    QVERIFY(near(shownAt(kRedBox), kRed));
    // Held: the same picture over many frames.
    QVERIFY(framesPass(3));
    const QRgb held = shownAt(kSequenceBox);
    QVERIFY(std::any_of(kSequenceColours.begin(), kSequenceColours.end(),
                        [held](QRgb c) { return near(held, c); }));
    for (int i = 0; i < 10; ++i) {
        QVERIFY(framesPass(1));
        QCOMPARE(shownAt(kSequenceBox), held);
    }
    // The timer stays off: the caption does not move on.
    m_dNow += 5 * kSecond;
    QTest::qWait(300);
    QCOMPARE(caption(), CompositionTiming::kStoppedCaption);
}

// Two boxes with the same end, without a fade and with a fade of a second: the faded one is
// fading out while the other still shows, and both are gone at the end.
void TestMainWindowTiming::itemsLeaveAtTheirEndWhateverTheFade()
{
    playBackground();
    open({box("Red", kRedBox, kRed, 0, 3000, 0), box("Green", kGreenBox, kGreen, 0, 3000, 1000)});
    clickPlay();
    QVERIFY(firstFrameStart() > 0.0);
    QVERIFY(drawn(kGreenBox, kGreen, 15000));
    // One frame with the red box on and the green one half faded.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QImage shown = m_pWindow->Preview()->shownImage();
            if (shown.isNull())
                return false;
            const auto at = [&shown](QRect r) {
                return shown.pixel(r.center().x() * shown.width() / 1920,
                                   r.center().y() * shown.height() / 1080);
            };
            const int iGreen = qGreen(at(kGreenBox));
            return near(at(kRedBox), kRed) && iGreen > 80 && iGreen < 200;
        },
        15000));
    QVERIFY(drawn(kRedBox, kBackground, 15000));
    QVERIFY(framesPass(2));
    QVERIFY(near(shownAt(kGreenBox), kBackground));
    QVERIFY(near(shownAt(kRedBox), kBackground));
}

// On 13 December 2026 (the process's clock fixed) a ddmmyyyy clock on the preview shows the day
// first: its part of the drawn frame is nearer a plain text of "13/12/2026" in the same font
// than one of "12/13/2026", which it would match were the day and the month swapped.
void TestMainWindowTiming::aDayFirstDateOnThePreview()
{
    Clock::setLocalNowSource([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30)); });
    playBackground();
    const QString sFont = QStringLiteral("DejaVu Sans");
    const auto text = [&](const QString& sText, int iY, const QString& sName) {
        return std::make_shared<TItemGCText>(sText, 72, 200, iY, 0, 0, 0xFFFFFF, 1.0, sFont, false,
                                             false, false, sName);
    };
    open({std::make_shared<TItemGCSpecialText>(TItemGC::ddmmyyyy, 72, 200, 200, 0, 0, 0xFFFFFF, 1.0,
                                               sFont, false, false, QStringLiteral("Data")),
          text(QStringLiteral("13/12/2026"), 500, QStringLiteral("DiaPrimeiro")),
          text(QStringLiteral("12/13/2026"), 800, QStringLiteral("MesPrimeiro"))});
    const QRect dateBox = MainWindowDriver::storedGeometry(*m_pWindow, QStringLiteral("Data"));
    QVERIFY(!dateBox.isEmpty());
    QCOMPARE(MainWindowDriver::storedGeometry(*m_pWindow, QStringLiteral("DiaPrimeiro")).size(),
             dateBox.size());
    QVERIFY(framesPass(3));
    const QImage shown = m_pWindow->Preview()->shownImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!shown.isNull());
    // The box at video row y, in the shown picture's pixels.
    const auto part = [&](int iY) {
        const double sx = shown.width() / 1920.0;
        const double sy = shown.height() / 1080.0;
        return shown.copy(qRound(dateBox.x() * sx), qRound(iY * sy), qRound(dateBox.width() * sx),
                          qRound(dateBox.height() * sy));
    };
    // The sum of the channel differences of two pictures of one size.
    const auto distance = [](const QImage& a, const QImage& b) {
        qint64 sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) +
                       qAbs(qBlue(p) - qBlue(q));
            }
        return sum;
    };
    const QImage date = part(200);
    const qint64 toDayFirst = distance(date, part(500));
    const qint64 toMonthFirst = distance(date, part(800));
    QVERIFY2(toDayFirst * 4 < toMonthFirst,
             qPrintable(QStringLiteral("%1 to day first, %2 to month first")
                            .arg(toDayFirst)
                            .arg(toMonthFirst)));
}

QTEST_MAIN(TestMainWindowTiming)
#include "tst_MainWindowTiming.moc"
