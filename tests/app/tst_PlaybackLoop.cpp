// One pass of the playback thread on its own: a reader, the generator and a preview paced by a
// clock of the test's own, so nothing depends on how busy the machine is.
#include "app/PlaybackLoop.h"
#include "app/State.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "chargen/ICharGenCallback.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <vector>

namespace {

const QRgb kRed = qRgb(200, 40, 40);
const QRgb kGuide = qRgb(0, 255, 0);

// A preview clock that is never late: waiting moves it to the moment waited for.
void pacePreviewOnItsOwnClock(VideoPreview& preview)
{
    auto pNow = std::make_shared<std::chrono::steady_clock::time_point>();
    preview.setPacingClock({[pNow] { return *pNow; },
                            [pNow](std::chrono::steady_clock::time_point t) {
                                if (t > *pNow)
                                    *pNow = t;
                            }});
}

// After each processed frame: what the UI thread does while the generator draws.
class AfterFrame : public ICharGenCallback
{
public:
    explicit AfterFrame(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) {}
    int OnFrame(qint64, double, int, int) override
    {
        if (m_onFrame)
            std::exchange(m_onFrame, {})();
        return 0;
    }
    int OnEndOfClip(qint64, const QString&) override { return 0; }
    int OnTransitionDone(qint64, const QString&, bool) override { return 0; }
    int OnFlashCallback(qint64, const QString&, const QString&, const QString&) override
    {
        return 0;
    }
    int OnCGEvent(qint64, const QString&, const QString&, const QString&) override { return 0; }

private:
    std::function<void()> m_onFrame;
};

} // namespace

class TestPlaybackLoop : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<TState> m_pState;
    std::unique_ptr<VideoPreview> m_pPreview;
    std::unique_ptr<PlaybackLoop> m_pLoop;

    QString picture(int iWidth, int iHeight)
    {
        const QString sPath = m_dir.filePath(QStringLiteral("still%1.png").arg(iWidth));
        QImage image(iWidth, iHeight, QImage::Format_ARGB32);
        image.fill(kRed);
        if (!image.save(sPath))
            return {};
        return sPath;
    }

    void open(const QString& sName)
    {
        auto pReader = std::make_shared<VideoReader>();
        QVERIFY(pReader->open(sName));
        m_pLoop->setReader(pReader);
    }

private slots:
    void init()
    {
        m_pState = std::make_shared<TState>(eST_PlayFwd, 0.0, 0.0, 1.0, QString(), false);
        m_pPreview = std::make_unique<VideoPreview>();
        pacePreviewOnItsOwnClock(*m_pPreview);
        m_pPreview->enableOutput(false, true);
        m_pLoop = std::make_unique<PlaybackLoop>([this] { return m_pState; });
        m_pLoop->setCharGen(std::make_shared<CharGen>());
        m_pLoop->setPreview(m_pPreview.get());
    }

    void cleanup()
    {
        m_pLoop.reset();
        m_pPreview.reset();
    }

    void passWithoutEverythingDoesNothing_data()
    {
        QTest::addColumn<int>("missing");
        QTest::newRow("generator") << 1;
        QTest::newRow("preview") << 2;
        QTest::newRow("state") << 3;
    }

    void passWithoutEverythingDoesNothing()
    {
        QFETCH(int, missing);
        open(picture(64, 36));
        if (missing == 1)
            m_pLoop->setCharGen(nullptr);
        if (missing == 2)
            m_pLoop->setPreview(nullptr);
        if (missing == 3)
            m_pState.reset();
        QSignalSpy presented(m_pLoop.get(), &PlaybackLoop::framePresented);
        m_pLoop->runPass();
        QCOMPARE(presented.count(), 0);
        QCOMPARE(m_pLoop->videoWidth(), 0);
    }

    // Nothing plays behind the composition: it is shown over black in the format's size, and
    // every change reaches the preview; a source that comes takes the black's place.
    void withoutASourceTheCompositionIsShownOverBlack_data()
    {
        QTest::addColumn<int>("format"); // the record's format value
        QTest::addColumn<QSize>("custom");
        QTest::addColumn<QSize>("size");
        QTest::newRow("HD1080 25p") << 11 << QSize() << QSize(1920, 1080);
        QTest::newRow("PAL") << 4 << QSize() << QSize(720, 576);
        QTest::newRow("custom 360p") << 0 << QSize(640, 360) << QSize(640, 360);
        QTest::newRow("custom without a size") << 0 << QSize(0, 0) << QSize(1920, 1080);
    }

    void withoutASourceTheCompositionIsShownOverBlack()
    {
        QFETCH(int, format);
        QFETCH(QSize, custom);
        QFETCH(QSize, size);
        m_pLoop->updateVideoProps([&](VideoProps& props) {
            props.format = format;
            if (custom.isValid()) {
                props.width = custom.width();
                props.height = custom.height();
                props.frameRate = 30.0;
            }
        });
        const QString sDocument = m_dir.filePath(QStringLiteral("black.xml"));
        QFile document(sDocument);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write(QStringLiteral("<chargen><video-props width='%1' height='%2'/><cg-items>")
                           .arg(size.width())
                           .arg(size.height())
                           .toUtf8() +
                       "<cg-item id='Faixa'><graphics type='rect' color='blue(255)'/>"
                       "<cg-props pos-x='0' pos-y='0' width='20' height='20' show='yes'/>"
                       "</cg-item></cg-items></chargen>");
        document.close();
        auto pCG = std::make_shared<CharGen>();
        pCG->loadFile(sDocument);
        m_pLoop->setCharGen(pCG);
        QSignalSpy presented(m_pLoop.get(), &PlaybackLoop::framePresented);
        m_pLoop->runPass();
        QCOMPARE(presented.count(), 1);
        QCOMPARE(QSize(m_pLoop->videoWidth(), m_pLoop->videoHeight()), size);
        const auto shown = [this](int x, int y) {
            return m_pPreview->shownImage().pixel(x, y) | 0xFF000000u;
        };
        QCOMPARE(shown(5, 5), qRgb(0, 0, 255));
        QCOMPARE(shown(100, 100), qRgb(0, 0, 0));
        // An edit: the item moves, and the preview follows on the next pass.
        pCG->setItemProperty(QStringLiteral("Faixa"), CgItemKeys::kPosX, QStringLiteral("50"));
        m_pLoop->runPass();
        QCOMPARE(presented.count(), 2);
        QCOMPARE(shown(5, 5), qRgb(0, 0, 0));
        QCOMPARE(shown(55, 5), qRgb(0, 0, 255));
        open(picture(64, 36));
        m_pLoop->runPass();
        QCOMPARE(shown(m_pLoop->videoWidth() / 2, m_pLoop->videoHeight() / 2), kRed);
    }

    void framesReachThePreviewAndGiveTheVideoSize()
    {
        QCOMPARE(m_pLoop->borderCoef(), 1);
        open(picture(1280, 720));
        QSignalSpy presented(m_pLoop.get(), &PlaybackLoop::framePresented);
        m_pLoop->runPass();
        QCOMPARE(presented.count(), 1);
        QCOMPARE(m_pLoop->videoWidth(), 1280);
        QCOMPARE(m_pLoop->videoHeight(), 720);
        QCOMPARE(m_pLoop->borderCoef(), 1280 / 500 + 2);
        QCOMPARE(m_pPreview->shownImage().pixel(10, 10), kRed);

        // Another size (the format record now asks for 640 x 360).
        m_pLoop->updateVideoProps([](VideoProps& props) {
            props.width = 640;
            props.height = 360;
        });
        m_pLoop->runPass();
        QCOMPARE(m_pLoop->videoWidth(), 640);
        QCOMPARE(m_pLoop->borderCoef(), 3);
        m_pLoop->resetVideoSize();
        QCOMPARE(m_pLoop->videoWidth(), 0);
        QCOMPARE(m_pLoop->borderCoef(), 1);
    }

    void theGuideIsOnThePreviewOnlyAndTheSnapshotIsTakenOnce()
    {
        open(picture(64, 36));
        auto pGuide = IVideoFrame::create(VideoProps::ofSize(64, 36));
        {
            QImage guide = pGuide->image();
            guide.fill(Qt::transparent);
            guide.setPixel(5, 5, kGuide | 0xFF000000u);
            guide.setPixel(6, 5, qRgba(0, 0, 255, 128)); // half covering
        }
        m_pLoop->setSafeAreaFrame(pGuide);
        const QString sSnapshot = m_dir.filePath(QStringLiteral("snapshot.png"));
        m_pLoop->requestSnapshot(sSnapshot);
        m_pLoop->runPass();
        QCOMPARE(m_pPreview->shownImage().pixel(5, 5), kGuide | 0xFF000000u);
        QCOMPARE(m_pPreview->shownImage().pixel(6, 5), qRgb(100, 20, 148));
        QCOMPARE(m_pPreview->shownImage().pixel(4, 5), kRed);
        QCOMPARE(QImage(sSnapshot).pixel(5, 5), kRed);
        // Once: the next pass writes nothing.
        QVERIFY(QFile::remove(sSnapshot));
        m_pLoop->runPass();
        QVERIFY(!QFile::exists(sSnapshot));
        // With the guide off the preview shows the frame as it is.
        m_pLoop->setUseSafeArea(false);
        m_pLoop->runPass();
        QCOMPARE(m_pPreview->shownImage().pixel(5, 5), kRed);
    }

    // A snapshot asked for while the generator draws a frame is not that frame: the file gets the
    // first frame drawn after the request, so every change sent to the generator before it is in.
    void theSnapshotIsAFrameDrawnAfterTheRequest()
    {
        open(picture(64, 36));
        const QString sDocument = m_dir.filePath(QStringLiteral("chargen.xml"));
        QFile document(sDocument);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("<chargen><video-props width='64' height='36'/><cg-items>"
                       "<cg-item id='Faixa'><graphics type='rect' color='blue(255)'/>"
                       "<cg-props pos-x='0' pos-y='0' width='20' height='20' show='no'/>"
                       "</cg-item></cg-items></chargen>");
        document.close();
        auto pCG = std::make_shared<CharGen>();
        pCG->loadFile(sDocument);
        QCOMPARE(pCG->itemProperty(QStringLiteral("Faixa"), CgItemKeys::kShow), CgItemKeys::kNo);
        m_pLoop->setCharGen(pCG);
        const QString sSnapshot = m_dir.filePath(QStringLiteral("after.png"));
        // The edit and the request come in while the first frame is being drawn.
        auto pEdit = std::make_shared<AfterFrame>([&] {
            pCG->setItemProperty(QStringLiteral("Faixa"), CgItemKeys::kShow, CgItemKeys::kYes);
            m_pLoop->requestSnapshot(sSnapshot);
        });
        pCG->registerCallback(pEdit);
        m_pLoop->runPass();
        QCOMPARE(m_pPreview->shownImage().pixel(5, 5), kRed);
        m_pLoop->runPass();
        pCG->unregisterCallback(pEdit);
        QVERIFY(QFile::exists(sSnapshot));
        QCOMPARE(QImage(sSnapshot).pixel(5, 5), qRgb(0, 0, 255));
        QCOMPARE(QImage(sSnapshot).pixel(40, 30), kRed);
    }

    // A still background under a still composition: the same picture pass after pass is shown
    // as it was; a new guide, the guide switched off or another background is shown at once.
    void anUnchangedPictureStaysAndEveryChangeIsShown()
    {
        open(picture(64, 36));
        const auto guideAt = [](int x, int y) {
            auto pGuide = IVideoFrame::create(VideoProps::ofSize(64, 36));
            QImage guide = pGuide->image();
            guide.fill(Qt::transparent);
            guide.setPixel(x, y, kGuide | 0xFF000000u);
            return pGuide;
        };
        m_pLoop->setSafeAreaFrame(guideAt(5, 5));
        m_pLoop->runPass();
        const QImage first = m_pPreview->shownImage();
        QCOMPARE(first.pixel(5, 5), kGuide | 0xFF000000u);
        for (int i = 0; i < 3; ++i) {
            m_pLoop->runPass();
            QCOMPARE(m_pPreview->shownImage().constBits(), first.constBits());
        }
        m_pLoop->setSafeAreaFrame(guideAt(7, 7));
        m_pLoop->runPass();
        QCOMPARE(m_pPreview->shownImage().pixel(5, 5), kRed);
        QCOMPARE(m_pPreview->shownImage().pixel(7, 7), kGuide | 0xFF000000u);
        m_pLoop->setUseSafeArea(false);
        m_pLoop->runPass();
        QCOMPARE(m_pPreview->shownImage().pixel(7, 7), kRed);
        m_pLoop->setUseSafeArea(true);
        m_pLoop->runPass();
        QCOMPARE(m_pPreview->shownImage().pixel(7, 7), kGuide | 0xFF000000u);
        // Another background under the same guide.
        QImage blue(64, 36, QImage::Format_ARGB32);
        blue.fill(qRgb(0, 0, 200));
        const QString sBlue = m_dir.filePath(QStringLiteral("blue.png"));
        QVERIFY(blue.save(sBlue));
        open(sBlue);
        m_pLoop->runPass();
        QCOMPARE(m_pPreview->shownImage().pixel(10, 10), qRgb(0, 0, 200));
        QCOMPARE(m_pPreview->shownImage().pixel(7, 7), kGuide | 0xFF000000u);
    }

    // One frame stands for another only when nothing the user sees or hears differs: a paused
    // picture without sound never stands for the played frame that carried sound.
    void theSameOutput_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << 0 << true;
        QTest::newRow("last pixel") << 1 << false;
        QTest::newRow("time") << 2 << false;
        QTest::newRow("aspect") << 3 << false;
        QTest::newRow("sound") << 4 << false;
    }

    void theSameOutput()
    {
        QFETCH(int, change);
        QFETCH(bool, same);
        const auto frame = [](int iChange) {
            VideoProps props = VideoProps::ofSize(64, 36, 25.0);
            if (iChange == 3)
                props.aspectX = 4;
            auto pFrame = IVideoFrame::create(props, FrameTime{iChange == 2 ? 400'000 : 0, 0});
            pFrame->image().fill(kRed);
            if (iChange == 1)
                pFrame->image().setPixel(63, 35, kGuide);
            if (iChange != 4)
                pFrame->setAudio(QByteArray(7680, 'a'), 48000, 2);
            return pFrame;
        };
        QCOMPARE(PlaybackLoop::sameOutput(*frame(0), *frame(change)), same);
        QCOMPARE(PlaybackLoop::sameOutput(*frame(change), *frame(0)), same);
    }

    void stepsEndInAPauseAndTheRequestBecomesTheRelativeStep_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("after");
        QTest::addColumn<double>("request");
        QTest::newRow("play") << int(eST_PlayFwd) << 1.0 << int(eST_PlayFwd) << -1.0;
        QTest::newRow("fast forward") << int(eST_PlayFwd) << 2.0 << int(eST_PlayFwd) << -2.0;
        QTest::newRow("step forward") << int(eST_StepFwd) << 1.0 << int(eST_Pause) << -1.0;
        QTest::newRow("step back") << int(eST_StepRev) << 1.0 << int(eST_Pause) << -1.0;
        QTest::newRow("pause") << int(eST_Pause) << 1.0 << int(eST_Pause) << -1.0;
    }

    void stepsEndInAPauseAndTheRequestBecomesTheRelativeStep()
    {
        QFETCH(int, state);
        QFETCH(double, rate);
        QFETCH(int, after);
        QFETCH(double, request);
        open(picture(64, 36));
        m_pState->setState(eState(state));
        m_pState->setDblRate(rate);
        m_pState->setDblFrameRequest(0.0);
        m_pLoop->runPass();
        QCOMPARE(int(m_pState->state()), after);
        QCOMPARE(m_pState->dblFrameRequest(), request);
    }

    void thePositionGoesOutEveryFifthFrame()
    {
        open(picture(64, 36));
        QSignalSpy position(m_pLoop.get(), &PlaybackLoop::positionReached);
        for (int i = 0; i < 4; ++i)
            m_pLoop->runPass();
        QCOMPARE(position.count(), 0);
        m_pLoop->runPass();
        QCOMPARE(position.count(), 1);
        for (int i = 0; i < 5; ++i)
            m_pLoop->runPass();
        QCOMPARE(position.count(), 2);
    }

    // The rest after each pass: the full rest when the pass waited nothing (no frame, or a
    // frame due at once), less the time the preview waited for the frame's moment otherwise.
    void theRestCountsTheWaitInThePreview_data()
    {
        QTest::addColumn<double>("frameRate");
        QTest::addColumn<qint64>("secondRestUs"); // the first frame is due at once
        QTest::newRow("250 frames/s: a 4 ms wait") << 250.0 << qint64(6000);
        QTest::newRow("50 frames/s: a 20 ms wait") << 50.0 << qint64(0);
        QTest::newRow("100 frames/s: a 10 ms wait") << 100.0 << qint64(0);
    }

    void theRestCountsTheWaitInThePreview()
    {
        QFETCH(double, frameRate);
        QFETCH(qint64, secondRestUs);
        std::vector<qint64> rests;
        m_pLoop->setRestFunction(
            [&rests](std::chrono::microseconds length) { rests.push_back(length.count()); });
        // Nothing to show yet: the whole rest.
        m_pLoop->runPass();
        QCOMPARE(rests, std::vector<qint64>{10000});
        open(picture(64, 36));
        // A record of its own size asks for the rate.
        m_pLoop->updateVideoProps(
            [frameRate](VideoProps& props) { props = VideoProps::ofSize(64, 36, frameRate); });
        QSignalSpy presented(m_pLoop.get(), &PlaybackLoop::framePresented);
        m_pLoop->runPass();
        m_pLoop->runPass();
        QCOMPARE(presented.count(), 2);
        std::vector<qint64> expected{10000, 10000};
        if (secondRestUs > 0)
            expected.push_back(secondRestUs);
        QCOMPARE(rests, expected);
    }

    void theEndOfTheStream_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("after");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("request");
        // Without the loop: a pause at rate 1; the request is left as the pass set it.
        QTest::newRow("once") << false << int(eST_PlayFwd) << int(eST_Pause) << 1.0 << -2.0;
        // With it: forward starts again at 0, backward at the end.
        QTest::newRow("loop forward") << true << int(eST_PlayFwd) << int(eST_PlayFwd) << 2.0 << 0.0;
        QTest::newRow("loop backward")
            << true << int(eST_PlayRev) << int(eST_PlayRev) << 2.0 << 1.0;
    }

    void theEndOfTheStream()
    {
        QFETCH(bool, loop);
        QFETCH(int, state);
        QFETCH(int, after);
        QFETCH(double, rate);
        QFETCH(double, request);
        // A clip of one second at 5 frames a second, played from its end (forward) or its start
        // (backward): the first frame given is flagged as the end of the stream.
        open(QStringLiteral(APP_MEDIA_DIR "/five_frames.mkv"));
        m_pState->setBLoop(loop);
        m_pState->setDblDuration(1.0);
        m_pState->setDblRate(2.0);
        m_pState->setState(eState(state));
        m_pState->setDblFrameRequest(state == eST_PlayFwd ? 0.8 : 0.0);
        QSignalSpy presented(m_pLoop.get(), &PlaybackLoop::framePresented);
        for (int i = 0;
             i < 8 && m_pState->state() == eState(state) && m_pState->dblFrameRequest() != request;
             ++i)
            m_pLoop->runPass();
        QVERIFY(presented.count() > 0);
        QCOMPARE(int(m_pState->state()), after);
        QCOMPARE(m_pState->dblRate(), rate);
        QCOMPARE(m_pState->dblFrameRequest(), request);
    }

    // What the user does while the reader works on a request (between the request and the
    // pass's write-back) outlives the pass.
    void aUserActionDuringTheRequestIsKept_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<double>("request");
        QTest::addColumn<int>("userState");      // -1: the user leaves the state alone
        QTest::addColumn<double>("userRequest"); // < 0: the user does not seek
        QTest::addColumn<int>("after");
        QTest::addColumn<double>("requestAfter");
        // A second click on "step forward" while the first step's frame is read.
        QTest::newRow("step twice") << int(eST_StepFwd) << true << 0.4 << int(eST_StepFwd) << -1.0
                                    << int(eST_StepFwd) << -1.0;
        QTest::newRow("step back twice") << int(eST_StepRev) << true << 0.4 << int(eST_StepRev)
                                         << -1.0 << int(eST_StepRev) << -1.0;
        // "Reverse" pressed while the last frame of a stream without loop is read.
        QTest::newRow("reverse at the end") << int(eST_PlayFwd) << false << 0.8 << int(eST_PlayRev)
                                            << -1.0 << int(eST_PlayRev) << -1.0;
        // A seek while the last frame of a looping stream is read.
        QTest::newRow("seek at the loop")
            << int(eST_PlayFwd) << true << 0.8 << -1 << 0.4 << int(eST_PlayFwd) << 0.4;
        QTest::newRow("seek at the backward loop")
            << int(eST_PlayRev) << true << 0.0 << -1 << 0.6 << int(eST_PlayRev) << 0.6;
        // A seek while a step's frame is read: the step still ends in a pause.
        QTest::newRow("seek during a step")
            << int(eST_StepFwd) << true << 0.2 << -1 << 0.6 << int(eST_Pause) << 0.6;
    }

    void aUserActionDuringTheRequestIsKept()
    {
        QFETCH(int, state);
        QFETCH(bool, loop);
        QFETCH(double, request);
        QFETCH(int, userState);
        QFETCH(double, userRequest);
        QFETCH(int, after);
        QFETCH(double, requestAfter);
        open(QStringLiteral(APP_MEDIA_DIR "/five_frames.mkv"));
        m_pState->setBLoop(loop);
        m_pState->setDblDuration(1.0);
        m_pState->setState(eState(state));
        m_pState->setDblFrameRequest(request);
        int iRequests = 0;
        m_pLoop->setRequestObserver([&](double, const QString&) {
            ++iRequests;
            if (userState >= 0)
                m_pState->setState(eState(userState));
            if (userRequest >= 0)
                m_pState->setDblFrameRequest(userRequest);
        });
        QSignalSpy presented(m_pLoop.get(), &PlaybackLoop::framePresented);
        m_pLoop->runPass();
        QCOMPARE(iRequests, 1);
        QCOMPARE(presented.count(), 1);
        QCOMPARE(int(m_pState->state()), after);
        QCOMPARE(m_pState->dblFrameRequest(), requestAfter);
    }
};

QTEST_MAIN(TestPlaybackLoop)
#include "tst_PlaybackLoop.moc"
