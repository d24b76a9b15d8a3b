// End-to-end on the real main window: what plays behind the composition. The auto-start of the
// user's last file, the format list, opening in the background, the preview's proportions and
// the safe-area guide, driven through the window's own controls.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/PreviewLayout.h"
#include "app/VideoSources.h"
#include "common/LogCatcher.h"
#include "common/MainWindowDriver.h"
#include "common/MessageBoxWatcher.h"
#include "common/StillBackground.h"
#include "composition/untGDICGRenderer.h"
#include "ui_Main.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>

namespace {

QString clip(const char* pName)
{
    return QStringLiteral(APP_MEDIA_DIR "/") + QLatin1String(pName);
}

QMap<QString, QString> readSettings(const QString& sPath)
{
    QMap<QString, QString> oValues;
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly))
        return oValues;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        const int iEq = line.indexOf('=');
        if (iEq > 0 && !line.startsWith('['))
            oValues.insert(QString::fromUtf8(line.left(iEq)), QString::fromUtf8(line.mid(iEq + 1)));
    }
    return oValues;
}

void writeSettings(const QString& sPath, const QMap<QString, QString>& oValues)
{
    QDir().mkpath(QFileInfo(sPath).path());
    QFile file(sPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(sPath));
    file.write("[marovane]\r\n");
    for (auto it = oValues.cbegin(); it != oValues.cend(); ++it)
        file.write((it.key() + QLatin1Char('=') + it.value() + QStringLiteral("\r\n")).toUtf8());
}

// The preview's picture shows the clip's colour inside the guide (the clips are one colour
// each; the decoder's colour conversion may shift each channel a little).
bool previewShows(const TfrmMarovane& window, QRgb colour)
{
    const QImage shown = window.Preview()->shownImage();
    if (shown.isNull())
        return false;
    const QRgb centre = shown.pixel(shown.width() / 2, shown.height() / 3);
    return qAbs(qRed(centre) - qRed(colour)) < 48 && qAbs(qGreen(centre) - qGreen(colour)) < 48 &&
           qAbs(qBlue(centre) - qBlue(colour)) < 48;
}

// Pixels of the preview's picture far lighter than the blue clip: the white guide.
int lightPixels(const TfrmMarovane& window)
{
    const QImage shown = window.Preview()->shownImage().convertToFormat(QImage::Format_RGB32);
    int iCount = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qRed(shown.pixel(x, y)) > 120)
                ++iCount;
    return iCount;
}

// Moves a list's selection with the arrow keys, as the operator does, to the entry iIndex.
void chooseWithKeys(QComboBox* pBox, int iIndex)
{
    pBox->setFocus();
    while (pBox->currentIndex() < iIndex)
        QTest::keyClick(pBox, Qt::Key_Down);
    while (pBox->currentIndex() > iIndex)
        QTest::keyClick(pBox, Qt::Key_Up);
}

// A reader factory whose reader takes up to two seconds to come: it waits for the test to let
// it go. Shared with the pool task, so it may outlive the window and the test function.
struct SlowOpen : std::enable_shared_from_this<SlowOpen>
{
    QSemaphore gate;
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::weak_ptr<VideoReader> reader;

    VideoSources::ReaderFactory factory()
    {
        return [self = shared_from_this()] {
            self->started = true;
            self->gate.tryAcquire(1, 2000);
            auto pReader = std::make_shared<VideoReader>();
            self->reader = pReader;
            self->done = true;
            return pReader;
        };
    }
};

// "Fundo..." pressed, and sFile typed over the name its dialog fills in and opened, as the
// operator does.
void chooseBackground(TfrmMarovane& window, const QString& sFile)
{
    MainWindowDriver::whenModal([sFile](QWidget* pModal) {
        auto* pDialog = qobject_cast<QFileDialog*>(pModal);
        if (!pDialog)
            return;
        auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTRY_VERIFY(pName->hasFocus());
        QTest::keyClicks(pName, sFile);
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QTest::mouseClick(pButtons->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    QTest::mouseClick(window.form()->bfLoadFundo, Qt::LeftButton);
}

// The preview's picture at a point of the 1920 x 1080 video.
QRgb shownAt(const TfrmMarovane& window, QPoint video)
{
    const QImage shown = window.Preview()->shownImage();
    if (shown.isNull())
        return 0;
    return shown.pixel(qMin(shown.width() - 1, video.x() * shown.width() / 1920),
                       qMin(shown.height() - 1, video.y() * shown.height() / 1080));
}

// The box's blue, darkened where the selection frame lies over it.
bool blue(QRgb c)
{
    return qBlue(c) > qRed(c) + 100 && qBlue(c) > qGreen(c) + 100;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 &&
           qAbs(qBlue(a) - qBlue(b)) < 40;
}

} // namespace

class TestMainWindowSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void autoStartReopensTheUsersFile();
    void formatListStoresAtOnce();
    void previewKeepsTheVideosProportions();
    void safeAreaBuiltOncePerSize();
    void uncheckingSafeAreaRemovesTheGuide();
    void redGuideStoredByName();
    void aSlowOpenLeavesTheWindowAnswering();
    void closingWhileAnOpenRuns();
    void aBackgroundThatDoesNotOpenLeavesThePictureOn();
    void aRememberedFileThatNoLongerOpensAtStartUp();

private:
    QString settingsPath() const
    {
        return m_pData->path() + QStringLiteral("/marovane/marovane.sav");
    }
    std::unique_ptr<TfrmMarovane> start(const QMap<QString, QString>& oSettings = {});
    // Plays a clip in the window and waits until the preview shows it.
    bool play(TfrmMarovane& window, const QString& sClip, QRgb colour);

    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
};

void TestMainWindowSources::initTestCase()
{
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
    QVERIFY(QFile::exists(clip("blue_1080.mkv")));
    QVERIFY(QFile::exists(clip("green_1080.mkv")));
}

void TestMainWindowSources::init()
{
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
}

void TestMainWindowSources::cleanup()
{
    m_pData.reset();
}

void TestMainWindowSources::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(10000);
}

std::unique_ptr<TfrmMarovane> TestMainWindowSources::start(const QMap<QString, QString>& oSettings)
{
    if (!oSettings.isEmpty())
        writeSettings(settingsPath(), oSettings);
    auto pWindow = std::make_unique<TfrmMarovane>(QStringList());
    pWindow->resize(1200, 800);
    pWindow->show();
    return pWindow;
}

bool TestMainWindowSources::play(TfrmMarovane& window, const QString& sClip, QRgb colour)
{
    window.OpenInReader(sClip);
    return QTest::qWaitFor(
        [&] { return MainPlaybackState()->strFileName() == sClip && previewShows(window, colour); },
        30000);
}

// No command line, "Iniciar Auto" on and the last file still there: the checkerboard opens at
// start-up, then the user's file replaces it, and it is still the remembered one afterwards.
void TestMainWindowSources::autoStartReopensTheUsersFile()
{
    const QString sClip = clip("blue_1080.mkv");
    {
        auto pWindow = start({{"IniciarAuto", "1"}, {"UltimoArqReader", sClip}});
        QVERIFY(pWindow->TimerIniciarAuto()->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(pWindow->form()->lbNome->text(), QStringLiteral("blue_1080.mkv"),
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(MainPlaybackState()->strFileName() == sClip &&
                                     previewShows(*pWindow, qRgb(0x1E, 0x3C, 0xC8)),
                                 30000);
        QCOMPARE(pWindow->LastFileReader(), sClip);
        QVERIFY(MainPlaybackState()->dblDuration() > 1.5);
    }
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("UltimoArqReader")), sClip);
}

// Each choice in the list is stored at once and reaches the reader's record; the interlaced
// 1080-line entries all send the 50i value, and a named format keeps the custom geometry.
void TestMainWindowSources::formatListStoresAtOnce()
{
    auto pWindow = start();
    QComboBox* pList = pWindow->form()->comboBoxVidFormat;
    chooseWithKeys(pList, 16);
    QCOMPARE(pList->currentText(), QStringLiteral("eMVF_HD1080_5994i"));
    QCOMPARE(pWindow->CurrentVideoProps().format, 14);
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("FormatIndex")),
             QStringLiteral("16"));
    chooseWithKeys(pList, 17);
    QCOMPARE(pWindow->CurrentVideoProps().format, 14);

    // Typed names select as the arrows do.
    pList->setFocus();
    QTest::keyClicks(pList, QStringLiteral("360"));
    QCOMPARE(pList->currentText(), QStringLiteral("360p"));
    // A new search begins once the typing interval has passed.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(pList, QStringLiteral("PAL"));
    QCOMPARE(pList->currentText(), QStringLiteral("PAL"));
    const VideoProps props = pWindow->CurrentVideoProps();
    QCOMPARE(props.format, 4);
    QCOMPARE(QSize(props.width, props.height), QSize(640, 360));
    QCOMPARE(QSize(props.aspectX, props.aspectY), QSize(16, 9));
    QCOMPARE(props.frameRate, 30.0);
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("FormatIndex")),
             QStringLiteral("5"));
}

// The border panels leave the preview panel at the frames' aspect: on the first frame, on a
// change of format (frame size) and when the window is resized.
void TestMainWindowSources::previewKeepsTheVideosProportions()
{
    auto pWindow = start();
    Ui::TfrmMarovane& form = *pWindow->form();
    QVERIFY(play(*pWindow, clip("blue_1080.mkv"), qRgb(0x1E, 0x3C, 0xC8)));
    const int iInset = form.pnCentral->frameWidth() + form.layoutCentral->contentsMargins().left();
    const auto settled = [&](QSize video) {
        const std::optional<PreviewLayout> layout =
            PreviewLayout::compute(form.pnCentral->size(), iInset, video.width(), video.height());
        return layout && form.pnAjusteSuperior->height() == layout->topBottom &&
               form.pnAjusteInferior->height() == layout->topBottom &&
               form.pnAjusteEsquerda->width() == layout->leftRight &&
               form.pnAjusteDireita->width() == layout->leftRight &&
               form.panelPreview->size() == layout->preview;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(QSize(1920, 1080)), 10000);
    // The panel is at 16:9 within a few pixels (the height margin counts the border).
    const QSize preview = form.panelPreview->size();
    QVERIFY2(qAbs(preview.width() * 9 - preview.height() * 16) <= 16 * 4,
             qPrintable(QStringLiteral("%1 x %2").arg(preview.width()).arg(preview.height())));

    // The tall format: frames 720 x 1280, the sides take the margin.
    chooseWithKeys(form.comboBoxVidFormat, 33);
    QTRY_COMPARE_WITH_TIMEOUT(pWindow->VideoWidth(), 720, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(QSize(720, 1280)), 10000);
    QCOMPARE(form.pnAjusteSuperior->height(), 0);
    QVERIFY(form.pnAjusteEsquerda->width() > 0);

    // A resize of the window redoes the layout.
    const QSize before = form.pnCentral->size();
    pWindow->resize(1400, 900);
    QTRY_VERIFY_WITH_TIMEOUT(form.pnCentral->size() != before, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(QSize(720, 1280)), 10000);
}

// The first full-HD frame builds the guide at that size; a second source of the same size keeps
// it; a format of another size builds it anew.
void TestMainWindowSources::safeAreaBuiltOncePerSize()
{
    auto pWindow = start();
    QVERIFY(play(*pWindow, clip("blue_1080.mkv"), qRgb(0x1E, 0x3C, 0xC8)));
    QTRY_VERIFY_WITH_TIMEOUT(pWindow->FrameSafeArea() != nullptr, 10000);
    QCOMPARE(pWindow->VideoWidth(), 1920);
    QCOMPARE(pWindow->VideoHeight(), 1080);
    const std::shared_ptr<IVideoFrame> pFirst = pWindow->FrameSafeArea();
    QCOMPARE(QSize(pFirst->width(), pFirst->height()), QSize(1920, 1080));
    // White, opaque, on the outer rectangle's left side; transparent at the centre.
    QCOMPARE(pFirst->constImage().pixel(96, 300), qRgba(255, 255, 255, 255));
    QCOMPARE(qAlpha(pFirst->constImage().pixel(960, 540)), 0);

    QVERIFY(play(*pWindow, clip("green_1080.mkv"), qRgb(0x1E, 0xC8, 0x3C)));
    QCOMPARE(pWindow->FrameSafeArea(), pFirst);

    QComboBox* pList = pWindow->form()->comboBoxVidFormat;
    pList->setFocus();
    QTest::keyClicks(pList, QStringLiteral("PAL")); // 720 x 576
    QCOMPARE(pList->currentText(), QStringLiteral("PAL"));
    QTRY_VERIFY_WITH_TIMEOUT(pWindow->FrameSafeArea()->width() == 720, 10000);
    const std::shared_ptr<IVideoFrame> pPal = pWindow->FrameSafeArea();
    QCOMPARE(pPal->height(), 576);
    QCOMPARE(pPal->constImage().pixel(36, 300), qRgba(255, 255, 255, 255));
}

// Unchecking "Safe Area" takes the guide off the following frames and stores the setting at
// once; the frame is kept, and checking it again brings the guide back.
void TestMainWindowSources::uncheckingSafeAreaRemovesTheGuide()
{
    auto pWindow = start();
    QVERIFY(play(*pWindow, clip("blue_1080.mkv"), qRgb(0x1E, 0x3C, 0xC8)));
    QTRY_VERIFY_WITH_TIMEOUT(lightPixels(*pWindow) > 100, 10000);
    const std::shared_ptr<IVideoFrame> pGuide = pWindow->FrameSafeArea();

    QCheckBox* pBox = pWindow->form()->CheckBoxSafeArea;
    QTest::mouseClick(pBox, Qt::LeftButton);
    QVERIFY(!pBox->isChecked());
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("UseSafeArea")),
             QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(lightPixels(*pWindow), 0, 10000);
    QCOMPARE(pWindow->FrameSafeArea(), pGuide);

    QTest::mouseClick(pBox, Qt::LeftButton);
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("UseSafeArea")),
             QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(lightPixels(*pWindow) > 100, 10000);
}

// Choosing red in the colour box stores "clRed" at once and redraws the guide in red.
void TestMainWindowSources::redGuideStoredByName()
{
    auto pWindow = start();
    QVERIFY(play(*pWindow, clip("blue_1080.mkv"), qRgb(0x1E, 0x3C, 0xC8)));
    QTRY_VERIFY_WITH_TIMEOUT(pWindow->FrameSafeArea() != nullptr, 10000);
    QComboBox* pColours = pWindow->form()->ColorBoxSafeArea;
    const int iRed = pColours->findData(QVariant::fromValue(quint32(0x0000FF)));
    QVERIFY(iRed >= 0);
    chooseWithKeys(pColours, iRed);
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("ColorSafeArea")),
             QStringLiteral("clRed"));
    const std::shared_ptr<IVideoFrame> pGuide = pWindow->FrameSafeArea();
    QCOMPARE(pGuide->constImage().pixel(96, 300), qRgba(255, 0, 0, 255));
    pWindow.reset();
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("ColorSafeArea")),
             QStringLiteral("clRed"));
}

// A source that takes two seconds to open: the window goes on answering the operator
// meanwhile, and the source plays once it has opened.
void TestMainWindowSources::aSlowOpenLeavesTheWindowAnswering()
{
    auto pWindow = start();
    QTRY_VERIFY_WITH_TIMEOUT(
        MainPlaybackState()->strFileName().endsWith(QStringLiteral("checkerboard.png")), 20000);
    const auto pSlow = std::make_shared<SlowOpen>();
    pWindow->Sources()->setReaderFactory(pSlow->factory());
    const QString sClip = clip("blue_1080.mkv");
    pWindow->OpenInReader(sClip);
    QVERIFY(MainPlaybackState()->strFileName() != sClip);

    // The operator unticks "Safe Area" while the source is still opening: handled at once.
    QTest::mouseClick(pWindow->form()->CheckBoxSafeArea, Qt::LeftButton);
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("UseSafeArea")),
             QStringLiteral("0"));
    QVERIFY(!pSlow->done.load());
    QVERIFY(MainPlaybackState()->strFileName() != sClip);

    pSlow->gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(MainPlaybackState()->strFileName() == sClip &&
                                 previewShows(*pWindow, qRgb(0x1E, 0x3C, 0xC8)),
                             30000);
    QCOMPARE(pWindow->LastFileReader(), sClip);
}

// The window closes while a source is still opening: nothing breaks, the late reader is
// released, and the source that never opened is not remembered.
void TestMainWindowSources::closingWhileAnOpenRuns()
{
    auto pWindow = start();
    const auto pSlow = std::make_shared<SlowOpen>();
    pWindow->Sources()->setReaderFactory(pSlow->factory());
    pWindow->OpenInReader(clip("green_1080.mkv"));
    QVERIFY(QTest::qWaitFor([&] { return pSlow->started.load(); }, 20000));
    pWindow.reset();
    pSlow->gate.release();
    QVERIFY(QTest::qWaitFor([&] { return pSlow->done.load(); }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return pSlow->reader.expired(); }, 20000));
    QVERIFY(readSettings(settingsPath()).value(QStringLiteral("UltimoArqReader")).isEmpty());
}

// A picture plays under a composition; "Fundo..." is given a text file named .mp4: a warning
// names it and says why, the picture goes on playing, the title and the remembered file stay the
// picture's, and an item moved afterwards shows at its new place on the preview.
void TestMainWindowSources::aBackgroundThatDoesNotOpenLeavesThePictureOn()
{
    auto pWindow = start();
    QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
    const QString sFolder = m_pData->path();
    const QRgb kGrey = qRgb(40, 40, 40);
    StillBackground::play(*pWindow, sFolder, kGrey);
    const QString sPicture = sFolder + QStringLiteral("/background.png");
    // The picture chosen as the operator does, so that it is the remembered file and the title.
    chooseBackground(*pWindow, sPicture);
    QTRY_COMPARE_WITH_TIMEOUT(pWindow->form()->lbNome->text(), QStringLiteral("background.png"),
                              20000);
    QCOMPARE(pWindow->LastFileReader(), sPicture);
    auto pBox = std::make_shared<TItemGCRectangle>(200, 200, 200, 100, 0xFF0000, 0xFF0000, 1.0,
                                                   TItemGC::Ignore, false, QStringLiteral("Box"));
    StillBackground::openItems(*pWindow, sFolder, {pBox});
    QTRY_VERIFY_WITH_TIMEOUT(blue(shownAt(*pWindow, {300, 250})), 20000);

    const QString sNoMedia = sFolder + QStringLiteral("/noticias.mp4");
    QFile text(sNoMedia);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a video\n");
    text.close();
    LogCatcher log("marovane.app");
    MessageBoxWatcher boxes;
    chooseBackground(*pWindow, sNoMedia);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 20000);
    const QString sSeen = boxes.seen().constFirst();
    QVERIFY2(sSeen.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(sNoMedia))),
             qPrintable(sSeen));
    QVERIFY2(sSeen.contains(QStringLiteral("não contém vídeo nem imagem")), qPrintable(sSeen));
    QVERIFY2(sSeen.contains(QStringLiteral("O fundo que estava tocando continua.")),
             qPrintable(sSeen));
    QVERIFY(log.warnings().join(QLatin1Char('\n')).contains(sNoMedia));
    QCOMPARE(pWindow->form()->lbNome->text(), QStringLiteral("background.png"));
    QCOMPARE(pWindow->LastFileReader(), sPicture);
    QCOMPARE(MainPlaybackState()->strFileName(), sPicture);

    // Frames keep coming: the box dragged on the preview shows at its new place.
    double dNow = 45000.0;
    MainWindowDriver::driveEditingClock(*pWindow, &dNow);
    QWidget* pPanel = pWindow->form()->panelPreview;
    const QPoint from = MainWindowDriver::panelPointOf(*pWindow, *pPanel, {300, 250});
    const QPoint to = MainWindowDriver::panelPointOf(*pWindow, *pPanel, {1300, 750});
    QTest::mousePress(pWindow->Preview(), Qt::LeftButton, {}, from);
    QTest::mouseMove(pWindow->Preview(), from + QPoint(5, 5));
    QTest::mouseMove(pWindow->Preview(), to);
    QTest::mouseRelease(pWindow->Preview(), Qt::LeftButton, {}, to);
    const TGDICGRenderer::ItemPtr pMoved = MainWindowDriver::storedItem(*pWindow, "Box");
    QVERIFY(pMoved->PosX() > 1000);
    const QPoint centre(pMoved->PosX() + 100, pMoved->PosY() + 50);
    QTRY_VERIFY_WITH_TIMEOUT(blue(shownAt(*pWindow, centre)), 10000);
    QVERIFY(near(shownAt(*pWindow, {300, 250}), kGrey));
}

// The remembered file no longer opens at start-up: the checkerboard goes on playing, the log
// says why, the title stays empty and the remembered file stays for a later start.
void TestMainWindowSources::aRememberedFileThatNoLongerOpensAtStartUp()
{
    const QString sGone = m_pData->path() + QStringLiteral("/gone.mp4");
    QFile text(sGone);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no longer a video\n");
    text.close();
    LogCatcher log("marovane.app");
    MessageBoxWatcher boxes;
    auto pWindow = start({{"IniciarAuto", "1"}, {"UltimoArqReader", sGone}});
    QTRY_VERIFY_WITH_TIMEOUT(log.warnings().join(QLatin1Char('\n')).contains(sGone), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(
        MainPlaybackState()->strFileName().endsWith(QStringLiteral("checkerboard.png")), 20000);
    QVERIFY(pWindow->Reader() && pWindow->Reader()->isOpen());
    QCOMPARE(pWindow->form()->lbNome->text(), QString());
    QCOMPARE(pWindow->LastFileReader(), sGone);
    QVERIFY(boxes.seen().isEmpty());
    pWindow.reset();
    QCOMPARE(readSettings(settingsPath()).value(QStringLiteral("UltimoArqReader")), sGone);
}

int main(int argc, char* argv[])
{
    MarovaneApplication app(argc, argv);
    TestMainWindowSources test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowSources.moc"
