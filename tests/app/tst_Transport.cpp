// The transport over the playback state, without the window: the routines of the six buttons,
// seeking, the position bar, the playback thread's write-back and the preview's switches.
#include "app/State.h"
#include "app/Transport.h"
#include "video/ui/VideoPreview.h"

#include <QTest>
#include <cmath>
#include <limits>

// Each slot runs against a fresh state and preview made in init; the transport reaches both only
// through the two lambdas it is built with, so it sees whatever the members hold at the time of
// each call.
class TestTransport : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<TState> m_pState;
    std::unique_ptr<VideoPreview> m_pPreview;
    std::unique_ptr<Transport> m_pTransport;

private slots:
    void init()
    {
        // Paused, frame request 3, duration 10 and rate 2: the expected values below start from
        // these, such as a half-way seek giving 5 and a button leaving the request at 3.
        m_pState = std::make_shared<TState>(eST_Pause, 3.0, 10.0, 2.0, QString(), true);
        m_pPreview = std::make_unique<VideoPreview>();
        // Getters rather than pointers: once m_pPreview is released its getter yields null, which
        // switchesAndVolumeDriveThePreview relies on.
        m_pTransport = std::make_unique<Transport>([this] { return m_pState; },
                                                   [this] { return m_pPreview.get(); });
    }

    void cleanup()
    {
        // The transport goes first, so it never outlives the preview its getter points to; the
        // state is replaced by the next init.
        m_pTransport.reset();
        m_pPreview.reset();
    }

    void buttons_data()
    {
        QTest::addColumn<int>("button"); // left to right
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("rate"); // the state starts at rate 2
        QTest::newRow("fast backward") << 0 << int(eST_PlayRev) << 5.0;
        QTest::newRow("step back") << 1 << int(eST_StepRev) << 2.0;
        QTest::newRow("reverse") << 2 << int(eST_PlayRev) << 1.0;
        QTest::newRow("play") << 3 << int(eST_PlayFwd) << 1.0;
        QTest::newRow("step forward") << 4 << int(eST_StepFwd) << 2.0;
        QTest::newRow("fast forward") << 5 << int(eST_PlayFwd) << 2.0;
    }

    void buttons()
    {
        QFETCH(int, button);
        QFETCH(int, state);
        QFETCH(double, rate);
        const std::array<void (Transport::*)(), 6> routines{
            &Transport::FastBackward, &Transport::StepBackward, &Transport::PlayReverse,
            &Transport::PlayForward,  &Transport::StepForward,  &Transport::FastForward};
        // Rows expecting rate 2 start at 2 and the others at 3, so a changed rate is seen to come
        // from the press: fast backward takes 3 to 5, while reverse and play take 3 to 1.
        m_pState->setDblRate(rate == 2.0 ? 2.0 : 3.0);
        ((*m_pTransport).*routines[size_t(button)])();
        QCOMPARE(int(m_pState->state()), state);
        QCOMPARE(m_pState->dblRate(), rate);
        // A button never seeks.
        QCOMPARE(m_pState->dblFrameRequest(), 3.0);
    }

    // Requests are clamped to the range 0 through the duration: with duration 10, −1 gives 0 and
    // 11 gives 10; a duration of 0 or a NaN time gives 0.
    void seekIsClampedAndKeepsTheState_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("request");
        QTest::newRow("inside") << 10.0 << 4.5 << 4.5;
        QTest::newRow("below 0") << 10.0 << -1.0 << 0.0;
        QTest::newRow("past the end") << 10.0 << 11.0 << 10.0;
        QTest::newRow("no duration") << 0.0 << 4.0 << 0.0;
        QTest::newRow("not a number") << 10.0 << std::nan("") << 0.0;
    }

    void seekIsClampedAndKeepsTheState()
    {
        QFETCH(double, duration);
        QFETCH(double, time);
        QFETCH(double, request);
        m_pState->setDblDuration(duration);
        m_pState->SeekTo(time);
        QCOMPARE(m_pState->dblFrameRequest(), request);
        // Seeking moves only the request: the paused state and rate 2 from init stay.
        QCOMPARE(int(m_pState->state()), int(eST_Pause));
        QCOMPARE(m_pState->dblRate(), 2.0);
        // The end is the duration itself, so with no duration both ends are 0.
        m_pState->SeekToEnd();
        QCOMPARE(m_pState->dblFrameRequest(), duration);
        m_pState->SeekToStart();
        QCOMPARE(m_pState->dblFrameRequest(), 0.0);
    }

    // The request is position over maximum times the duration of 10: 500 of 1000 gives 5, 1 of
    // 1000 gives 0.01, and a maximum of 0 gives 0.
    void seekBar_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("max");
        QTest::addColumn<double>("request");
        QTest::newRow("half") << 500 << 1000 << 5.0;
        QTest::newRow("a thousandth") << 1 << 1000 << 0.01;
        QTest::newRow("end") << 1000 << 1000 << 10.0;
        QTest::newRow("no range") << 0 << 0 << 0.0;
    }

    void seekBar()
    {
        QFETCH(int, position);
        QFETCH(int, max);
        QFETCH(double, request);
        m_pTransport->trackBarSeekChange(position, max);
        QCOMPARE(m_pState->dblFrameRequest(), request);
    }

    // The rows take 10,000,000 ticks per second: 25,000,000 ticks is 2.5 s of 10, so a quarter of
    // 557 pixels, 139.25, which becomes 139. Halves round to even: 2.5 gives 2 and 3.5 gives 4.
    // Negative times and a duration of 0 give an empty bar.
    void positionBar_data()
    {
        QTest::addColumn<qint64>("ticks");
        QTest::addColumn<int>("trackWidth");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("width");
        QTest::newRow("139.25") << qint64(25'000'000) << 557 << 10.0 << 139;
        QTest::newRow("half to even, down") << qint64(25'000'000) << 10 << 10.0 << 2;
        QTest::newRow("half to even, up") << qint64(35'000'000) << 10 << 10.0 << 4;
        QTest::newRow("the end") << qint64(100'000'000) << 557 << 10.0 << 557;
        QTest::newRow("negative time") << qint64(-10'000'000) << 557 << 10.0 << 0;
        QTest::newRow("still picture") << qint64(40'000'000) << 557 << 0.0 << 0;
        QTest::newRow("still picture at 0") << qint64(0) << 557 << 0.0 << 0;
    }

    void positionBar()
    {
        QFETCH(qint64, ticks);
        QFETCH(int, trackWidth);
        QFETCH(double, duration);
        QFETCH(int, width);
        // The static form takes the duration as an argument and the member form reads it from the
        // state; both must give the same width.
        QCOMPARE(Transport::positionBarWidth(FrameTime{ticks, 0}, trackWidth, duration), width);
        m_pState->setDblDuration(duration);
        QCOMPARE(m_pTransport->positionBarWidth(FrameTime{ticks, 0}, trackWidth), width);
    }

    // The playback thread's write-back after a frame, with and without the user acting while
    // the reader worked.
    void writeBack_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("endOfStream");
        QTest::addColumn<int>("userButton");  // -1 none, else as in buttons()
        QTest::addColumn<double>("userSeek"); // < 0: none
        QTest::addColumn<int>("after");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("request");
        // Rate 2 throughout, unless a button changes it.
        QTest::newRow("playing") << int(eST_PlayFwd) << true << false << -1 << -1.0
                                 << int(eST_PlayFwd) << 2.0 << -2.0;
        // A step pass pauses once its frame is delivered, unless step forward is pressed again
        // while the reader works.
        QTest::newRow("step ends paused")
            << int(eST_StepFwd) << true << false << -1 << -1.0 << int(eST_Pause) << 2.0 << -2.0;
        QTest::newRow("step pressed again")
            << int(eST_StepFwd) << true << false << 4 << -1.0 << int(eST_StepFwd) << 2.0 << -2.0;
        // A button pressed meanwhile wins: fast backward turns forward play into reverse at rate
        // 5.
        QTest::newRow("fast backward pressed")
            << int(eST_PlayFwd) << true << false << 0 << -1.0 << int(eST_PlayRev) << 5.0 << -5.0;
        QTest::newRow("seek while playing")
            << int(eST_PlayFwd) << true << false << -1 << 7.0 << int(eST_PlayFwd) << 2.0 << 7.0;
        // Without looping, the end of the stream pauses and sets rate 1; reverse pressed meanwhile
        // keeps playing in reverse instead.
        QTest::newRow("end without loop")
            << int(eST_PlayFwd) << false << true << -1 << -1.0 << int(eST_Pause) << 1.0 << -2.0;
        QTest::newRow("end without loop, reverse pressed")
            << int(eST_PlayFwd) << false << true << 2 << -1.0 << int(eST_PlayRev) << 1.0 << -1.0;
        // Looping rewinds the request to 0 going forward and to the duration of 10 going backward;
        // a seek made meanwhile is kept instead of the rewind.
        QTest::newRow("loop forward")
            << int(eST_PlayFwd) << true << true << -1 << -1.0 << int(eST_PlayFwd) << 2.0 << 0.0;
        QTest::newRow("loop backward")
            << int(eST_PlayRev) << true << true << -1 << -1.0 << int(eST_PlayRev) << 2.0 << 10.0;
        QTest::newRow("loop, seek meanwhile")
            << int(eST_PlayFwd) << true << true << -1 << 3.5 << int(eST_PlayFwd) << 2.0 << 3.5;
        // The rewind follows the state after the press, not the one taken: the pass was forward,
        // yet the request goes to the end, 10.
        QTest::newRow("loop, reverse pressed")
            << int(eST_PlayFwd) << true << true << 2 << -1.0 << int(eST_PlayRev) << 1.0 << 10.0;
    }

    void writeBack()
    {
        QFETCH(int, state);
        QFETCH(bool, loop);
        QFETCH(bool, endOfStream);
        QFETCH(int, userButton);
        QFETCH(double, userSeek);
        QFETCH(int, after);
        QFETCH(double, rate);
        QFETCH(double, request);
        m_pState->setBLoop(loop);
        m_pState->setState(eState(state));
        // The state and request the pass works from are taken first; any button or seek after this
        // acts as if the user did it while the reader worked.
        const TState::TPassRequest taken = m_pState->takeRequest();
        QCOMPARE(int(taken.state), state);
        QCOMPARE(taken.dblFrameRequest, 3.0);
        if (userButton >= 0) {
            const std::array<void (TState::*)(), 6> routines{
                &TState::FastBackward, &TState::StepBackward, &TState::PlayReverse,
                &TState::PlayForward,  &TState::StepForward,  &TState::FastForward};
            ((*m_pState).*routines[size_t(userButton)])();
        }
        if (userSeek >= 0)
            m_pState->SeekTo(userSeek);
        // Given the request taken, the write-back tells the user's changes since then apart from
        // the pass's own, as the rows with a button or seek show.
        m_pState->frameDelivered(taken, endOfStream);
        QCOMPARE(int(m_pState->state()), after);
        QCOMPARE(m_pState->dblRate(), rate);
        QCOMPARE(m_pState->dblFrameRequest(), request);
    }

    // After one fast-forward pass, a step asks for request −2 rather than the 3 of init; the step
    // then pauses, and a paused pass keeps −2.
    void aStepAfterFastForwardAsksForTheStepLeftBehind()
    {
        m_pState->FastForward();
        m_pState->frameDelivered(m_pState->takeRequest(), false);
        m_pState->StepForward();
        const TState::TPassRequest taken = m_pState->takeRequest();
        QCOMPARE(int(taken.state), int(eST_StepFwd));
        QCOMPARE(taken.dblFrameRequest, -2.0);
        m_pState->frameDelivered(taken, false);
        QCOMPARE(int(m_pState->state()), int(eST_Pause));
        // Later passes (paused) leave the request where it was.
        m_pState->frameDelivered(m_pState->takeRequest(), false);
        QCOMPARE(m_pState->dblFrameRequest(), -2.0);
    }

    void switchesAndVolumeDriveThePreview()
    {
        // Each switch sets the preview's matching flag; the volume, in decibels, reaches the
        // preview as the same number.
        m_pTransport->ApplyAudioVideo(false, false);
        QVERIFY(!m_pPreview->videoEnabled());
        QVERIFY(!m_pPreview->audioEnabled());
        m_pTransport->ApplyAudioVideo(true, true);
        QVERIFY(m_pPreview->videoEnabled());
        QVERIFY(m_pPreview->audioEnabled());
        for (int iDecibels : {-30, -17, 0}) {
            m_pTransport->trackBarVolumeChange(iDecibels);
            QCOMPARE(m_pPreview->volume(), double(iDecibels));
        }
        // Without a preview the switches change nothing that exists.
        VideoPreview* pPreview = m_pPreview.release();
        // The getter now yields null: the released preview keeps video on and the volume 0 left by
        // the loop's last value.
        m_pTransport->ApplyAudioVideo(false, false);
        m_pTransport->trackBarVolumeChange(-5);
        QVERIFY(pPreview->videoEnabled());
        QCOMPARE(pPreview->volume(), 0.0);
        delete pPreview;
    }
};

QTEST_MAIN(TestTransport)
#include "tst_Transport.moc"
