// The composition timing on its own, without the window: the calls Play, Restart and the clock's
// repeat make to the generator (recorded), their effect on a real generator with a clock the test
// sets (drawn pictures), the store's clock and effects, the start hand-over with the event sink,
// and the clock caption.
#include "app/CGEvents.h"
#include "app/CharGenMirror.h"
#include "app/CompositionTiming.h"
#include "chargen/CharGen.h"
#include "common/StoreTestAccess.h"
#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"
#include "platform/AppFolders.h"
#include "shared/untAuxiliarXE.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One second as a fraction of a day, since the store and the timing count time in days; for
// example 120 * kSecond is the two-minute repeat time that init sets.
constexpr double kSecond = 1.0 / 86400.0;

// Every call the timing makes, one line each.
class RecordingGenerator : public CompositionTiming::Generator
{
public:
    // Each override appends one line in the order the calls arrive, so a test can compare the
    // whole sequence with one QCOMPARE; init clears it before every test.
    QStringList calls;
    // Records the id and then the six integers in argument order; for example "First timing 0 300
    // 5000 0 0 1" is start 0, fade 300 and duration 5000.
    void setItemTiming(const QString& sId, int iStart, int iFade, int iDuration, int iA, int iB,
                       int iC) override
    {
        calls << QStringLiteral("%1 timing %2 %3 %4 %5 %6 %7")
                     .arg(sId)
                     .arg(iStart)
                     .arg(iFade)
                     .arg(iDuration)
                     .arg(iA)
                     .arg(iB)
                     .arg(iC);
    }
    // The transition time is recorded after show or hide, so "Later hide 50" and "SeqAtZero hide
    // 0" can be told apart.
    void showItem(const QString& sId, bool bShow, int iTransitionMs) override
    {
        calls << QStringLiteral("%1 %2 %3").arg(sId, bShow ? "show" : "hide").arg(iTransitionMs);
    }
    void holdSequence(const QString& sId, bool bHold) override
    {
        calls << QStringLiteral("%1 hold %2").arg(sId, bHold ? "yes" : "no");
    }
    void rewindSequence(const QString& sId) override { calls << sId + QStringLiteral(" rewind"); }
};

// Builds a rectangle item with one colour for both colour arguments and sets its generator start,
// end and in/out. The end is passed through unchanged, so a test can give an end before its start:
// "Later" from 2000 to 1000 is timed by play with a duration of -1000.
std::shared_ptr<TItemGC> box(const QString& sName, int iStart, int iEnd, int iInOut, QRgb rgb,
                             QRect r)
{
    // TColor keeps red in the low byte.
    const TColor color = TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
    // The name given here is the id the generator calls are recorded under.
    auto pItem = std::make_shared<TItemGCRectangle>(r.x(), r.y(), r.width(), r.height(), color,
                                                    color, 1.0, TItemGC::Ignore, false, sName);
    pItem->SetCGStart(iStart);
    pItem->SetCGEnd(iEnd);
    pItem->SetCGInOut(iInOut);
    return pItem;
}

// A 10 x 10 image sequence whose folder and pattern no test reads. It lasts 1000 ms from its
// start, and bEnabled decides whether play and restart hold, rewind or show it.
std::shared_ptr<TItemGC> sequence(const QString& sName, int iStart, bool bEnabled)
{
    auto pItem = std::make_shared<TItemGCImgSeq>(0, 0, 10, 10, QStringLiteral("/nowhere"),
                                                 QStringLiteral("*.png"), 1.0, sName);
    pItem->SetCGStart(iStart);
    pItem->SetCGEnd(iStart + 1000);
    pItem->SetEnabled(bEnabled);
    return pItem;
}

} // namespace

// Each test gets a fresh store and timing from init; the recording generator and the hand-over
// globals are reset there as well.
class TestCompositionTiming : public QObject
{
    Q_OBJECT

private:
    // The folder that initTestCase points XDG_DATA_HOME at, so the user data folder lands inside
    // it.
    QTemporaryDir m_oData;
    std::unique_ptr<TGDICGRenderer> m_pStore;
    // One recorder serves every test; init empties its calls.
    RecordingGenerator m_oGenerator;
    // Built in init over the store and the recorder. The repeat function reads m_dRepeat on each
    // call, so a test can change the repeat time after construction.
    std::unique_ptr<CompositionTiming> m_pTiming;
    double m_dNow = 45000.5;          // the clock of the store and the timing, in days
    double m_dRepeat = 120 * kSecond; // the repeat time

    // Points both the store's clock and the timing's "now" at m_dNow. From then on, time passes
    // for both only when a test changes m_dNow.
    void useClock()
    {
        TGDICGRendererTestAccess::setClock(*m_pStore, [this] { return m_dNow; });
        m_pTiming->setNowFunction([this] { return m_dNow; });
    }
    // Play as the window runs it, then the generator's first frame; the clock is then set
    // relative to the start that frame gave.
    double playAndFirstFrame()
    {
        // Play leaves the start pending with g_dCompositionStartTime at -1, as the first Play test
        // checks; the frame below settles it.
        m_pTiming->play();
        m_pTiming->startStoreClock();
        // A fresh sink is enough, because the hand-over goes through the globals
        // g_bCompositionStartPending and g_dCompositionStartTime.
        TCGEvents sink;
        sink.OnFrame(1, 0.0, 0, 0);
        return g_dCompositionStartTime.load();
    }

private slots:
    // XDG_DATA_HOME is set before GetUserDataFolder is first asked, so the folder it gives lies in
    // the temporary folder; mkpath then creates that folder.
    void initTestCase()
    {
        QVERIFY(m_oData.isValid());
        qputenv("XDG_DATA_HOME", m_oData.path().toLocal8Bit());
        QVERIFY(QDir().mkpath(GetUserDataFolder(QString())));
    }
    // The store is made first, because the timing keeps its pointer. The globals go back to
    // nothing pending and a start of -1, the value the tests read as "no start yet".
    void init()
    {
        m_pStore = std::make_unique<TGDICGRenderer>();
        m_oGenerator.calls.clear();
        m_dRepeat = 120 * kSecond;
        m_pTiming = std::make_unique<CompositionTiming>(m_pStore.get(), &m_oGenerator,
                                                        [this] { return m_dRepeat; });
        g_bCompositionStartPending.store(false);
        g_dCompositionStartTime.store(-1.0);
    }

    void clockCaption_data();
    void clockCaption();
    void playTimesEveryItemAndStartsTheSequences();
    void restartShowsEveryItemAndHoldsTheSequences();
    void theClockStartsAtTheFirstFrameAfterPlay_data();
    void theClockStartsAtTheFirstFrameAfterPlay();
    void repeatOnlyAfterMoreThanTheRepeatTime_data();
    void repeatOnlyAfterMoreThanTheRepeatTime();
    void theRealGeneratorHidesLaterItemsUntilTheirStart();
    void theSinkCallbacksOtherThanTheFrameChangeNothing();
};

// The rows show the format H:MM:SS.t. Tenths are cut, not rounded: 1.05 and 59.999 read ".0" and
// ".9". The time is first rounded to the millisecond, so 1.9996 reads 0:00:02.0. The caption keeps
// at most nine characters, so ten hours loses its last digit. Only the time of day counts, and a
// negative time reads as its size.
void TestCompositionTiming::clockCaption_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("caption");
    QTest::newRow("zero") << 0.0 << "0:00:00.0";
    QTest::newRow("1.25 s") << 1.25 << "0:00:01.2";
    QTest::newRow("12.5 s") << 12.5 << "0:00:12.5";
    // The tenths of the elapsed time: the first tenth of every second reads ".0".
    QTest::newRow("1.05 s") << 1.05 << "0:00:01.0";
    QTest::newRow("1.009 s") << 1.009 << "0:00:01.0";
    QTest::newRow("1.099 s") << 1.099 << "0:00:01.0";
    QTest::newRow("1.1 s") << 1.1 << "0:00:01.1";
    QTest::newRow("61.007 s") << 61.007 << "0:01:01.0";
    QTest::newRow("59.999 s") << 59.999 << "0:00:59.9";
    QTest::newRow("rounded to the millisecond") << 1.9996 << "0:00:02.0";
    QTest::newRow("hours without a leading zero") << 3723.456 << "1:02:03.4";
    QTest::newRow("ten hours cut to nine characters") << 36000.0 << "10:00:00.";
    // A stopped store reads now + 1 day: the time of day only.
    QTest::newRow("a day and two seconds") << 86402.0 << "0:00:02.0";
    QTest::newRow("negative: its size") << -1.25 << "0:00:01.2";
}

void TestCompositionTiming::clockCaption()
{
    QFETCH(double, seconds);
    QFETCH(QString, caption);
    // FormatClock takes days, so the seconds of the row are multiplied by kSecond.
    QCOMPARE(CompositionTiming::FormatClock(seconds * kSecond), caption);
}

// The items: a box from the start, a box later whose end lies before its start, enabled
// sequences at 0 and later, and a disabled sequence (timed like the others, never driven).
void TestCompositionTiming::playTimesEveryItemAndStartsTheSequences()
{
    // "First" runs from 0 to 5000 with an in/out of 300; the other items each start either at 0 or
    // later.
    m_pStore->AddToQueue(box("First", 0, 5000, 300, qRgb(255, 0, 0), QRect(0, 0, 10, 10)));
    m_pStore->AddToQueue(box("Later", 2000, 1000, 0, qRgb(0, 255, 0), QRect(0, 0, 10, 10)));
    m_pStore->AddToQueue(sequence("SeqAtZero", 0, true));
    m_pStore->AddToQueue(sequence("SeqOff", 500, false));
    m_pStore->AddToQueue(sequence("SeqLater", 1500, true));
    // A stale start, which play must replace with -1 (checked below).
    g_dCompositionStartTime.store(12.0);
    useClock();

    m_pTiming->play();
    // Enabled sequences come first, each unheld, rewound and hidden at once; "SeqAtZero" is then
    // shown at once, while "SeqLater" stays hidden. Then every item, the disabled one too, is
    // timed in list order, and each item starting after 0 is hidden with 50 ms. The duration is
    // end minus start: 1000 - 2000 gives -1000 for "Later".
    QCOMPARE(m_oGenerator.calls, QStringList({
                                     "SeqAtZero hold no",
                                     "SeqAtZero rewind",
                                     "SeqAtZero hide 0",
                                     "SeqAtZero show 0",
                                     "SeqLater hold no",
                                     "SeqLater rewind",
                                     "SeqLater hide 0",
                                     "First timing 0 300 5000 0 0 1",
                                     "Later timing 2000 0 -1000 0 0 1",
                                     "Later hide 50",
                                     "SeqAtZero timing 0 0 1000 0 0 1",
                                     "SeqOff timing 500 0 1000 0 0 1",
                                     "SeqOff hide 50",
                                     "SeqLater timing 1500 0 1000 0 0 1",
                                     "SeqLater hide 50",
                                 }));
    // The start waits for the generator's next frame.
    QVERIFY(g_bCompositionStartPending.load());
    QCOMPARE(g_dCompositionStartTime.load(), -1.0);
    // Until the window starts it, the store's clock stands still.
    QVERIFY(!TGDICGRendererTestAccess::effectsOn(*m_pStore));
    // After the start, half a second on the clock reads as 0.5 s, counted from the start that play
    // gave the store.
    m_pTiming->startStoreClock();
    QVERIFY(TGDICGRendererTestAccess::effectsOn(*m_pStore));
    m_dNow += 0.5 * kSecond;
    QCOMPARE(CompositionTiming::FormatClock(m_pStore->GetCompositionTiming()),
             QStringLiteral("0:00:00.5"));
}

void TestCompositionTiming::restartShowsEveryItemAndHoldsTheSequences()
{
    m_pStore->AddToQueue(box("First", 0, 5000, 300, qRgb(255, 0, 0), QRect(0, 0, 10, 10)));
    m_pStore->AddToQueue(sequence("SeqLater", 1500, true));
    m_pStore->AddToQueue(sequence("SeqOff", 0, false));
    useClock();
    // Play and a first frame come first, so restart meets a running clock and a settled hand-over.
    const double dStart = playAndFirstFrame();
    // Only what restart itself asks of the generator is compared.
    m_oGenerator.calls.clear();

    m_pTiming->restart();
    // Each item in list order, the disabled sequence too, gets an all-zero timing and an immediate
    // show. Only the enabled sequence is then held.
    QCOMPARE(m_oGenerator.calls, QStringList({
                                     "First timing 0 0 0 0 0 0",
                                     "First show 0",
                                     "SeqLater timing 0 0 0 0 0 0",
                                     "SeqLater show 0",
                                     "SeqOff timing 0 0 0 0 0 0",
                                     "SeqOff show 0",
                                     "SeqLater hold yes",
                                 }));
    // Restart stops the store's clock, so the effects are off again.
    QVERIFY(!TGDICGRendererTestAccess::effectsOn(*m_pStore));
    // A stopped clock reads now + 1 day.
    QCOMPARE(m_pStore->GetCompositionTiming(), m_dNow + 1.0);
    // The hand-over is left as it was.
    QVERIFY(!g_bCompositionStartPending.load());
    QCOMPARE(g_dCompositionStartTime.load(), dStart);
}

void TestCompositionTiming::theClockStartsAtTheFirstFrameAfterPlay_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1.25 s") << 1.25 << "0:00:01.2";
    QTest::newRow("12.5 s") << 12.5 << "0:00:12.5";
}

// Play and the clock start without a frame; the store counts from the start that play gave it
// until the sink's first frame replaces it.
void TestCompositionTiming::theClockStartsAtTheFirstFrameAfterPlay()
{
    QFETCH(double, seconds);
    QFETCH(QString, caption);
    useClock();
    m_pTiming->play();
    m_pTiming->startStoreClock();
    // Before the first frame the store keeps the start Play gave it.
    m_dNow += 0.3 * kSecond;
    QCOMPARE(m_pTiming->tick(), QStringLiteral("0:00:00.3"));
    QVERIFY(g_bCompositionStartPending.load());

    TCGEvents sink;
    // The first frame returns 0, clears the pending flag and stores the start; it is above 0
    // because the clock reads about 45000.5 days.
    QCOMPARE(sink.OnFrame(1, 0.0, 0, 0), 0);
    QVERIFY(!g_bCompositionStartPending.load());
    const double dStart = g_dCompositionStartTime.load();
    QVERIFY(dStart > 0.0);
    // Later frames leave the start alone.
    QCOMPARE(sink.OnFrame(1, 0.04, 40, 1), 0);
    QCOMPARE(g_dCompositionStartTime.load(), dStart);

    // Setting the clock relative to the start the frame gave makes the caption and the store's
    // time both equal the row's seconds.
    m_dNow = dStart + seconds * kSecond;
    QCOMPARE(m_pTiming->tick(), caption);
    QCOMPARE(m_pStore->GetCompositionTiming(), m_dNow - dStart);
    // Ticks below the repeat time ask nothing of the generator.
    QVERIFY(m_oGenerator.calls.isEmpty());
}

void TestCompositionTiming::repeatOnlyAfterMoreThanTheRepeatTime_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("repeatSeconds");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("repeats");
    // A start of 0 keeps the sums exact: the elapsed time equals the repeat time.
    QTest::newRow("exactly 120 s") << 0.0 << 120 << 120.0 << "0:02:00.0" << false;
    // With a start of 45000.5 days, the sums in days are not exact, so these rows stay a tenth of
    // a second away from 120.
    QTest::newRow("119.9 s") << 45000.5 << 120 << 119.9 << "0:01:59.9" << false;
    QTest::newRow("120.1 s") << 45000.5 << 120 << 120.1 << "0:02:00.1" << true;
    QTest::newRow("another repeat time") << 45000.5 << 5 << 5.2 << "0:00:05.2" << true;
}

void TestCompositionTiming::repeatOnlyAfterMoreThanTheRepeatTime()
{
    QFETCH(double, start);
    QFETCH(int, repeatSeconds);
    QFETCH(double, seconds);
    QFETCH(QString, caption);
    QFETCH(bool, repeats);
    // SecondsToDays turns the row's whole seconds into the days the repeat function returns.
    m_dRepeat = SecondsToDays(repeatSeconds);
    m_pStore->AddToQueue(box("First", 0, 5000, 300, qRgb(255, 0, 0), QRect(0, 0, 10, 10)));
    m_pStore->AddToQueue(box("Later", 2000, 4000, 0, qRgb(0, 255, 0), QRect(0, 0, 10, 10)));
    useClock();
    // The generator's first frame gave the start.
    g_dCompositionStartTime.store(start);
    m_dNow = start + SecondsToDays(seconds);

    // Tick compares the elapsed time (now minus start) with the repeat time, and repeats only when
    // it is strictly greater.
    QCOMPARE(m_pTiming->tick(), caption);
    if (!repeats) {
        QVERIFY(m_oGenerator.calls.isEmpty());
        QCOMPARE(g_dCompositionStartTime.load(), start);
        return;
    }
    // A repeat re-times every item and hides the later one, as play does; "Later" from 2000 to
    // 4000 gets a duration of 2000.
    QCOMPARE(m_oGenerator.calls, QStringList({"First timing 0 300 5000 0 0 1",
                                              "Later timing 2000 0 2000 0 0 1", "Later hide 50"}));
    // The start moves to now, so the store's elapsed time and the caption start again from 0 and
    // then count on.
    QCOMPARE(g_dCompositionStartTime.load(), m_dNow);
    QCOMPARE(m_pStore->GetCompositionTiming(), 0.0);
    QCOMPARE(m_pTiming->tick(), QStringLiteral("0:00:00.0"));
    m_dNow += 1.25 * kSecond;
    QCOMPARE(m_pTiming->tick(), QStringLiteral("0:00:01.2"));
}

// Through the real generator, on a clock the test sets: the later box waits hidden until its
// start, the first shows at once; after a Restart both show at once.
void TestCompositionTiming::theRealGeneratorHidesLaterItemsUntilTheirStart()
{
    // The generator's clock in milliseconds, captured by reference, so adding to iMs moves time
    // for the drawn checks.
    qint64 iMs = 1000000;
    auto pCG = std::make_shared<CharGen>([&iMs] { return iMs; });
    // The timing drives the real generator through this adapter, which fetches the shared
    // generator through its function.
    CharGenTiming generator([pCG] { return pCG; });
    CompositionTiming timing(m_pStore.get(), &generator, [this] { return m_dRepeat; });
    // Red starts at 0 and Green at 2000 ms; both have an end and an in/out of 0.
    m_pStore->AddToQueue(box("Red", 0, 0, 0, qRgb(255, 0, 0), QRect(0, 0, 40, 40)));
    m_pStore->AddToQueue(box("Green", 2000, 0, 0, qRgb(0, 255, 0), QRect(60, 0, 40, 40)));
    // The store's XML is loaded at 160 x 90, the same size as the image draw fills.
    CharGenMirror::LoadXMLInChargen(pCG.get(), m_pStore->GenerateXMLChargen(true, false), 160, 90);
    // Draws onto a black image and tests one pixel inside each box: (20, 20) lies in Red's 0..40
    // and (80, 20) in Green's 60..100.
    const auto draw = [&] {
        QImage image(160, 90, QImage::Format_ARGB32);
        image.fill(qRgb(0, 0, 0));
        pCG->drawOnto(image);
        return QStringLiteral("%1 %2")
            .arg(qRed(image.pixel(20, 20)) > 200 ? "red" : "-")
            .arg(qGreen(image.pixel(80, 20)) > 200 ? "green" : "-");
    };
    QCOMPARE(draw(), QStringLiteral("red green"));

    timing.play();
    QCOMPARE(pCG->itemProperty("Red", "cg-props::show"), QStringLiteral("yes"));
    QCOMPARE(pCG->itemProperty("Green", "cg-props::show"), QStringLiteral("no"));
    QCOMPARE(draw(), QStringLiteral("red -"));
    // 1990 ms after play, Green is still hidden; 20 ms later, past its 2000 ms start, it shows.
    iMs += 1990;
    QCOMPARE(draw(), QStringLiteral("red -"));
    iMs += 20;
    QCOMPARE(draw(), QStringLiteral("red green"));

    // A second play hides Green again, and 100 ms later it is still hidden.
    timing.play();
    iMs += 100;
    QCOMPARE(draw(), QStringLiteral("red -"));
    // Restart shows Green at once.
    timing.restart();
    QCOMPARE(pCG->itemProperty("Green", "cg-props::show"), QStringLiteral("yes"));
    QCOMPARE(draw(), QStringLiteral("red green"));
    // Untimed: it stays.
    iMs += 60000;
    QCOMPARE(draw(), QStringLiteral("red green"));
}

// The pending flag is set with no start; each callback other than the frame returns 0 and leaves
// both globals as they were.
void TestCompositionTiming::theSinkCallbacksOtherThanTheFrameChangeNothing()
{
    g_bCompositionStartPending.store(true);
    g_dCompositionStartTime.store(-1.0);
    TCGEvents sink;
    QCOMPARE(sink.OnEndOfClip(1, "Red"), 0);
    QCOMPARE(sink.OnTransitionDone(1, "Red", true), 0);
    QCOMPARE(sink.OnFlashCallback(1, "Red", "m", "p"), 0);
    QCOMPARE(sink.OnCGEvent(1, "Red", "t", "p"), 0);
    QVERIFY(g_bCompositionStartPending.load());
    QCOMPARE(g_dCompositionStartTime.load(), -1.0);
}

QTEST_GUILESS_MAIN(TestCompositionTiming)
#include "tst_CompositionTiming.moc"
