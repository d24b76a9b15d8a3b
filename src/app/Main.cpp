#include "app/Main.h"

#include "app/CGEvents.h"
#include "app/CharGenMirror.h"
#include "app/ColorBox.h"
#include "app/CompositionTiming.h"
#include "app/EditorCommand.h"
#include "app/FileDialogs.h"
#include "app/ItemCommands.h"
#include "app/ItemTools.h"
#include "app/LeftoverFiles.h"
#include "app/MarovaneApplication.h"
#include "app/PlaybackLoop.h"
#include "app/PreviewEditing.h"
#include "app/SettingsKeys.h"
#include "app/ThreadComponent.h"
#include "app/ToolIcons.h"
#include "app/Transport.h"
#include "app/UndoHistory.h"
#include "app/VideoSources.h"
#include "app/untAuxiliarSafeArea.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/AppFolders.h"
#include "platform/Clock.h"
#include "platform/MessageBus.h"
#include "platform/PoolTask.h"
#include "shared/SaveDesktop.h"
#include "shared/untAuxiliarXE.h"
#include "ui_Main.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <cfenv>
#include <thread>

namespace {

// Unit-level state of the main window's unit: one per process.
quint16 g_iMessageId = 0;
QMutex g_oStateLock;
std::shared_ptr<TState> g_pState;

void setBackground(QWidget* pWidget, const QColor& color)
{
    QPalette palette = pWidget->palette();
    palette.setColor(QPalette::Window, color);
    pWidget->setPalette(palette);
    pWidget->setAutoFillBackground(true);
}

// Every floating-point exception masked, rounding to nearest: divisions by zero and overflows
// give infinities and NaNs. The SSE control register of this thread and the environment that
// new threads start from.
void MaskFloatingPointExceptions()
{
    std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__i386__)
    unsigned int iMxcsr = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(iMxcsr));
    iMxcsr |= 0x1F80u;  // the six mask bits
    iMxcsr &= ~0x6000u; // rounding to nearest
    __asm__ volatile("ldmxcsr %0" : : "m"(iMxcsr));
    unsigned short iX87 = 0;
    __asm__ volatile("fnstcw %0" : "=m"(iX87));
    iX87 |= 0x3Fu;    // the six mask bits
    iX87 &= ~0x0C00u; // rounding to nearest
    __asm__ volatile("fldcw %0" : : "m"(iX87));
#endif
    std::feclearexcept(FE_ALL_EXCEPT);
}

} // namespace

quint16 MainMessageId()
{
    return g_iMessageId;
}

void MainUnitInitialization()
{
    g_iMessageId = MessageBus::registerMessage(QStringLiteral("TavrixComposit Message"));
}

void MainUnitFinalization()
{
    QMutexLocker lock(&g_oStateLock);
    g_pState.reset();
}

std::shared_ptr<TState> MainPlaybackState()
{
    QMutexLocker lock(&g_oStateLock);
    return g_pState;
}

QStringList TfrmMarovane::defaultParameters()
{
    return QCoreApplication::arguments().mid(1);
}

TfrmMarovane::TfrmMarovane(const QStringList& oParams, QWidget* pParent)
    : QMainWindow(pParent), ui(std::make_unique<Ui::TfrmMarovane>()), m_oParams(oParams)
{
    if (g_iMessageId == 0)
        MainUnitInitialization();
    ui->setupUi(this);
    SetupControls();
    SetupPopupMenus();
    CreateNonVisualComponents();
    ConnectControls();
    FormCreate();
}

TfrmMarovane::~TfrmMarovane()
{
    FormDestroy();
}

void TfrmMarovane::CreateNonVisualComponents()
{
    m_pTimerIniciarAuto = new QTimer(this);
    m_pTimerIniciarAuto->setObjectName(QStringLiteral("TimerIniciarAuto"));
    m_pTimerIniciarAuto->setInterval(500);
    m_pTimerIniciarAuto->setSingleShot(true);
    // The file dialog the commands share, kept for the window's lifetime; Qt's own, the same on
    // every desktop.
    m_pOpenDialog = new QFileDialog(this);
    m_pOpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    FileDialogs::prepare(*m_pOpenDialog, QString());
    m_pOpenDialog->setFileMode(QFileDialog::ExistingFile);
    m_pOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_pSaveDesktop1 = new TSaveDesktop(this);
    m_pSaveDesktop1->setObjectName(QStringLiteral("SaveDesktop1"));
    m_pSaveDesktop1->SetRegDiretorio(AppFolders::programName());
    m_pSaveDesktop1->SetHKey(TCustomSaveDesktop::hkCurrentUser);
    m_pSaveDesktop1->SetStyle(TCustomSaveDesktop::toIniFile);
    m_pSaveDesktop1->SetStoreIni(TCustomSaveDesktop::toUserSettingsFolder);

    // The feature objects that live as long as the window.
    m_pUndoHistory = std::make_unique<UndoHistory>();
    m_pPlaybackLoop = new PlaybackLoop(&MainPlaybackState, this);
    m_pVideoSources = std::make_unique<VideoSources>(*m_pPlaybackLoop);
    m_pThreadPlayback = new TThreadComponent(this);
    m_pThreadPlayback->setObjectName(QStringLiteral("ThreadPlayback"));
    m_pThreadPlayback->SetOnExecute([this] { ThreadPlaybackExecute(); });
    // ---- Preview proportions and safe-area frame ----
    // A frame of a new size redoes the layout (on the UI thread) and the safe-area frame.
    m_pSafeArea = std::make_unique<SafeAreaFrame>(*m_pPlaybackLoop);
    m_pPlaybackLoop->setOnVideoSizeChanged([this] {
        ExecutaTaskProporcoes();
        RebuildSafeAreaFrame();
    });
    // ---- Transport ----
    m_pTransport = std::make_unique<Transport>(&MainPlaybackState, [this] { return m_pPreview; });

    // The family's programs find this window on the local message bus by its class.
    m_pBusListener = new MessageBusListener(QStringLiteral("TfrmMarovane"), this);
}

void TfrmMarovane::FormCreate()
{
    // 1. Floating-point exceptions masked.
    MaskFloatingPointExceptions();
    // 2. The generator's event sink (the generator itself comes at step 21).
    m_pCharGenMirror = std::make_unique<CharGenMirror>();
    // 3. and 16. Editing state: nothing under way (the preview's editing state starts so when
    // it is made, with the store).
    m_bEditingDetails = false;
    g_bCompositionStartPending.store(false);
    m_sLastFileName.clear();
    m_pPlaybackLoop->requestSnapshot(QString());
    // 4. The per-user folder, and what an editor killed earlier left in it and in the system's
    // temporary folder.
    QDir().mkpath(GetUserDataFolder(QString()));
    LeftoverFiles::removeStaleInBackground(GetUserDataFolder(QString()),
                                           TGDICGRenderer::ContentFolder(), QDir::tempPath());
    // 5. The undo and redo stacks.
    m_pUndoHistory->clear();
    // 6. The adjustment panels around the preview start empty.
    ui->pnAjusteSuperior->setFixedHeight(0);
    ui->pnAjusteInferior->setFixedHeight(0);
    ui->pnAjusteDireita->setFixedWidth(0);
    ui->pnAjusteEsquerda->setFixedWidth(0);
    // 7. No command line evaluated yet.
    m_sLiveInput.clear();
    m_sXMLToLoad.clear();
    // 8. and 9. The composition store, fed with the feed setting.
    m_bRSSUseDescription = m_pSaveDesktop1->AdicionarVariavel(QStringLiteral("RSSUseDescription"),
                                                              &m_bRSSUseDescription, false);
    m_oGDIPlusRenderer = std::make_unique<TGDICGRenderer>();
    m_oGDIPlusRenderer->SetIgnorarDescricaoRSS(!m_bRSSUseDescription);
    m_pCharGenMirror->setStore(m_oGDIPlusRenderer.get());
    m_pCharGenMirror->setOnSelectorPlaced([this] { RequestInspectorRefresh(); });
    m_pItemTools = std::make_unique<ItemTools>(m_oGDIPlusRenderer.get());
    // ---- Composition timing ----
    CreateCompositionTiming();
    // ---- Editing on the preview and item commands ----
    m_pPreviewEditing =
        std::make_unique<PreviewEditing>(m_oGDIPlusRenderer.get(), m_pCharGenMirror.get(),
                                         [this](const QString& sName) { SelectItemByName(sName); });
    m_pItemGenerator = std::make_unique<MirrorGenerator>(
        m_pCharGenMirror.get(), [this] { return QSize(VideoWidth(), VideoHeight()); });
    m_pItemCommands = std::make_unique<ItemCommands>(
        m_oGDIPlusRenderer.get(), m_pItemGenerator.get(), [this] { return GetSelectedItemIndex(); },
        [this](const QString& sClass) { return GenerateItemName(sClass); });
    // 10. to 12. Timing in milliseconds, the repeat time, the checkerboard.
    LoadStartSettings();
    // 13. The tool options: tabs hidden, the first page active.
    ui->PageControl1->tabBar()->hide();
    ui->PageControl1->setCurrentIndex(0);
    // 14. No frame seen yet.
    m_pPlaybackLoop->resetVideoSize();
    // 15. Nothing selected (no generator yet: nothing is sent).
    SelectItemByName(QString());
    // 17. Exceptions that escape an event handler are logged.
    if (MarovaneApplication* pApp = MarovaneApplication::instance())
        pApp->setOnException(
            [this](QObject* pSender, const QString& sMessage) { AppException(pSender, sMessage); });
    m_pThreadPlayback->SetOnException(
        [this](const QString& sMessage) { AppException(m_pThreadPlayback, sMessage); });
    // 18. The window's position, when one was saved; else centred on the main screen.
    RestoreWindowPosition();
    // 19. The safe-area frame's switch and colour.
    LoadSafeAreaSettings();
    m_pSafeArea->setColor(ColorBox::toQColor(ColorBox::selected(ui->ColorBoxSafeArea)));
    // 20. The transparent base of the safe-area frame, beside the program.
    m_pPlaybackLoop->setTranspFrame(VideoSources::LoadImageFrame(
        AppFolders::executableFolder() + QStringLiteral("/back_transp.png")));
    // 21. The outside objects; start-up ends here when one cannot be made.
    if (!CreateOutsideObjects())
        return;
    // 22. and 23. The video format.
    m_iFormatIndex = m_pSaveDesktop1->AdicionarVariavel(SettingsKeys::kFormatIndex, &m_iFormatIndex,
                                                        VideoSources::kDefaultFormatIndex);
    FillVideoFormats();
    // 24. The remaining settings, the command line and the auto-start.
    LoadSettings();
    // The temporaries that saves killed earlier left in the compositions folder.
    LeftoverFiles::removeStaleTemporariesInBackground(m_sSavePath);
    // 25. The playback thread.
    m_pThreadPlayback->SetEnabled(true);
    // 26. The empty composition is the first undo state.
    PushUndoState(true);
}

bool TfrmMarovane::CreateOutsideObjects()
{
    return EditorCommand::swallow(
        "Creating the preview and the generator",
        [this] {
            // a. the preview, b. the generator, c. the sink registered with it.
            CreatePreview();
            m_pCharGenMirror->createCharGen();
            m_pPlaybackLoop->setCharGen(m_pCharGenMirror->charGen());
            // d. the playback state.
            {
                QMutexLocker lock(&g_oStateLock);
                g_pState = std::make_shared<TState>(eST_PlayFwd, -1, 0, 1.0, QString(), true);
            }
            // e. the preview draws into the preview panel, f. with its fixed properties, g.
            // with sound and picture on.
            AttachPreview();
        },
        [this](const QString& sMessage) {
            ShowWarning(QStringLiteral("Não foi possível criar o objeto VideoPreview: \r\n") +
                        sMessage);
            m_bStartFailed = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        });
}

void TfrmMarovane::CreatePreview()
{
    m_pPreview = new VideoPreview(ui->panelPreview);
    m_pPreview->setObjectName(QStringLiteral("VideoPreview"));
}

void TfrmMarovane::AttachPreview()
{
    ui->panelPreview->layout()->addWidget(m_pPreview);
    SetPreviewProperties(m_pPreview);
    m_pPreview->enableOutput(true, true);
    m_pPlaybackLoop->setPreview(m_pPreview);
}

void TfrmMarovane::CloseReader()
{
    if (const std::shared_ptr<VideoReader> pReader = Reader())
        pReader->close();
}

void TfrmMarovane::ReleaseReaderAndPreview()
{
    m_pPlaybackLoop->setReader(nullptr);
    m_pPlaybackLoop->setPreview(nullptr);
    if (m_pPreview) {
        m_pPreview->enableOutput(false, false);
        delete m_pPreview;
        m_pPreview = nullptr;
    }
}

void TfrmMarovane::FormDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    // ---- Editing on the preview ----
    // No mouse, wheel or key event reaches the editing any more.
    delete m_pPreviewInput;
    m_pPreviewInput = nullptr;
    // 1. The family's other program hears that compositions may have changed.
    SendUpdaterMessage(1);
    // 2. Every registered setting is written.
    EditorCommand::swallow(
        "Saving the settings", [this] { SaveSettings(); },
        [this](const QString& sMessage) { AppException(this, sMessage); });
    // No open still running reaches the reader any more.
    m_pVideoSources->cancelOpens();
    // 3. The playback thread ends its pass and stops.
    m_pThreadPlayback->SetEnabled(false);
    // 4. The stacks.
    m_pUndoHistory->clear();
    // 5. The reader.
    CloseReader();
    // 6. The sink leaves the generator.
    m_pCharGenMirror->unregisterEvents();
    // 7. The reader, the preview and the generator are released.
    ReleaseReaderAndPreview();
    m_pPlaybackLoop->setCharGen(nullptr);
    m_pCharGenMirror->releaseCharGen();
    // 8. The composition store.
    m_pCharGenMirror->setStore(nullptr);
    // ---- Tools and adding items ----
    // Waits for the follow-ups of added items still measuring: they post to this window.
    m_pItemTools.reset();
    m_pItemCommands.reset();
    m_pItemGenerator.reset();
    m_pPreviewEditing.reset();
    m_oGDIPlusRenderer.reset();
    // 9. The application ends.
    if (MarovaneApplication* pApp = MarovaneApplication::instance())
        pApp->setOnException({});
    QCoreApplication::quit();
}

void TfrmMarovane::showEvent(QShowEvent* pEvent)
{
    QMainWindow::showEvent(pEvent);
    m_iWindowHandle = quint64(winId());
}

void TfrmMarovane::SendUpdaterMessage(int iParam)
{
    // The handle the family's other program knew while the window ran; a window never shown
    // has none yet and gets one now.
    const quint64 iHandle = m_iWindowHandle != 0 ? m_iWindowHandle : quint64(winId());
    // The task gets only plain values: the window may be gone when it runs.
    const quint16 iMessage = g_iMessageId;
    const qint64 iLParam = iParam;
    PoolTask::start([iHandle, iMessage, iLParam] {
        // The notice is a courtesy to the other program: a failure never stops the editor.
        EditorCommand::swallow("The notice to the family's other program", [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            const QString sClass = QStringLiteral("TfrmComposicoesEntrada");
            if (MessageBus::findWindow(sClass))
                MessageBus::sendNotifyMessage(sClass, iMessage, iHandle, iLParam);
            else
                MessageBus::broadcastNotifyMessage(iMessage, iHandle, iLParam);
        });
    });
}

void TfrmMarovane::AppException(QObject* Sender, const QString& sMessage)
{
    EditorCommand::swallow("Writing an exception to the log", [&] {
        QString sSender;
        if (Sender)
            sSender = QString::fromLatin1(Sender->metaObject()->className()) + QLatin1Char(' ') +
                      Sender->objectName();
        else
            sSender = QStringLiteral(" ");
        WriteLog(sMessage + QStringLiteral(" OEX - ") + sSender, QStringLiteral(".LOG"), false, 0,
                 QString());
    });
}

void TfrmMarovane::ShowWarning(const QString& sMessage)
{
    // Plain text: a file name or a reason that looks like markup is shown as written.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Marovane"), sMessage, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TfrmMarovane::SetupControls()
{
    // The seven tools form one group: exactly one is down, the selection tool at start.
    m_pToolGroup = new QButtonGroup(this);
    m_pToolGroup->setExclusive(true);
    for (QToolButton* pTool : {ui->btSelecao, ui->btTexto, ui->btTextoEspecial, ui->btImagem,
                               ui->btImgSeq, ui->btRectangle, ui->btScroll}) {
        m_pToolGroup->addButton(pTool);
        pTool->setIcon(ToolIcons::icon(pTool->objectName()));
    }
    ui->btSelecao->setChecked(true);

    // Colours of the form: the black preview area, its four grey adjustment panels, the light
    // blue lower panel and its position bar.
    setBackground(ui->pnCentral, Qt::black);
    setBackground(ui->panelPreview, Qt::black);
    for (QWidget* pPanel :
         {ui->pnAjusteSuperior, ui->pnAjusteInferior, ui->pnAjusteEsquerda, ui->pnAjusteDireita})
        setBackground(pPanel, QColor(54, 54, 56));
    setBackground(ui->Panel1, QColor(222, 232, 254));
    setBackground(ui->labelPos, QColor(128, 179, 234));

    ColorBox::fill(ui->ColorBoxSafeArea, true);
    ColorBox::fill(ui->cxColorComboBoxRectangleInicio, false);
    ColorBox::fill(ui->cxColorComboBoxRectangleFinal, false);
    ColorBox::fill(ui->cxColorComboBoxTextoCorFonte, false);
    ui->cxFontNameTexto->setFontFilters(QFontComboBox::ScalableFonts);

    ui->pnTempoRepeticao->hide();
    ui->ComboBoxTextoEspecial->hide();

    // ---- Item list and property inspector ----
    SetupInspector();
}

void TfrmMarovane::ConnectControls()
{
    connect(m_pTimerIniciarAuto, &QTimer::timeout, this, &TfrmMarovane::TimerIniciarAutoTimer);
    connect(ui->SalvarPosiodaJanela1, &QAction::triggered, this,
            &TfrmMarovane::SalvarPosiodaJanela1Click);
    connect(ui->IncioFimMilisegundos1, &QAction::triggered, this,
            &TfrmMarovane::IncioFimMilisegundos1Click);
    connect(ui->CheckBoxImagemAltLargAuto, &QCheckBox::clicked, this,
            &TfrmMarovane::CheckBoxImagemAltLargAutoClick);
    connect(ui->comboBoxVidFormat, &QComboBox::activated, this,
            &TfrmMarovane::comboBoxVidFormatChange);
    connect(ui->bfLoadFundo, &QToolButton::clicked, this, &TfrmMarovane::bfLoadFundoClick);
    // ---- Video sources and safe-area frame ----
    connect(m_pVideoSources.get(), &VideoSources::opened, this,
            [this](const QString& sFileName, double dDuration, VideoSources::SourceKind kind) {
                SourceOpened(sFileName, dDuration, kind == VideoSources::SourceKind::User);
            });
    connect(m_pVideoSources.get(), &VideoSources::notOpened, this,
            [this](const QString& sFileName) { SourceNotOpened(sFileName); });
    connect(m_pVideoSources.get(), &VideoSources::readerNotCreated, this,
            [](const QString& sError) {
                ShowWarning(QStringLiteral("Não foi possível criar o objeto VideoReader: \r\n") +
                            sError);
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            });
    connect(ui->CheckBoxSafeArea, &QCheckBox::clicked, this, &TfrmMarovane::CheckBoxSafeAreaClick);
    connect(ui->ColorBoxSafeArea, &QComboBox::activated, this,
            &TfrmMarovane::ColorBoxSafeAreaChange);
    // The playback loop's signals come from the playback thread and are passed on there.
    connect(m_pPlaybackLoop, &PlaybackLoop::framePresented, this, &TfrmMarovane::framePresented,
            Qt::DirectConnection);
    connect(
        m_pPlaybackLoop, &PlaybackLoop::positionReached, this,
        [this](const FrameTime& oTime) { ShowSeekPosition(oTime); }, Qt::DirectConnection);
    // ---- Undo and redo ----
    ConnectUndoRedo();

    // ---- Transport ----
    connect(ui->buttonFastBackward, &QToolButton::clicked, this,
            [this] { m_pTransport->FastBackward(); });
    connect(ui->buttonFrBack, &QToolButton::clicked, this,
            [this] { m_pTransport->StepBackward(); });
    connect(ui->buttonReverse, &QToolButton::clicked, this,
            [this] { m_pTransport->PlayReverse(); });
    connect(ui->buttonPlay, &QToolButton::clicked, this, &TfrmMarovane::PlayForward);
    connect(ui->buttonFrFwd, &QToolButton::clicked, this, [this] { m_pTransport->StepForward(); });
    connect(ui->buttonFastForward, &QToolButton::clicked, this,
            [this] { m_pTransport->FastForward(); });
    connect(ui->trackBarSeek, &QSlider::valueChanged, this, &TfrmMarovane::trackBarSeekChange);
    connect(ui->checkBoxAudio, &QCheckBox::clicked, this, &TfrmMarovane::ApplyAudioVideo);
    connect(ui->checkBoxVideo, &QCheckBox::clicked, this, &TfrmMarovane::ApplyAudioVideo);
    connect(ui->trackBarVolume, &QSlider::valueChanged, this, &TfrmMarovane::trackBarVolumeChange);

    // ---- Item list and property inspector ----
    ConnectInspector();

    // ---- Tools and adding items ----
    ConnectItemTools();
    // ---- Editing on the preview ----
    ConnectPreviewEditing();
    // ---- Item commands ----
    ConnectItemCommands();
    // ---- Composition timing ----
    ConnectCompositionTiming();
    // ---- Composition files ----
    ConnectCompositionFiles();
}

void TfrmMarovane::SetupPopupMenus()
{
    // The preview's menu.
    m_pPopupMenuObjects = new QMenu(this);
    m_pPopupMenuObjects->setObjectName(QStringLiteral("PopupMenuObjects"));
    m_pPopupMenuObjects->addActions({ui->Copiar1, ui->Colar1, ui->Recortar1, ui->Excluir1});
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addActions({ui->UndoVoltar1, ui->Refazer1});
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addAction(ui->TamanhoOriginal1);
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addAction(ui->EditarTexto1);
    m_pPopupMenuObjects->addSeparator();
    m_pPopupMenuObjects->addActions({ui->Trazerparafrente1, ui->Enviarparatrs1});
    auto* pTransparencia = new QMenu(m_pPopupMenuObjects);
    pTransparencia->setObjectName(QStringLiteral("ransparncia1Menu"));
    pTransparencia->addActions({ui->N0pct1, ui->N10pct1, ui->N20pct1, ui->N30pct1, ui->N40pct1,
                                ui->N50pct1, ui->N60pct1, ui->N70pct1, ui->N80pct1, ui->N90pct1});
    ui->ransparncia1->setMenu(pTransparencia);
    m_pPopupMenuObjects->addAction(ui->ransparncia1);

    // The inspector's menu.
    m_pPopupMenuInspector = new QMenu(this);
    m_pPopupMenuInspector->setObjectName(QStringLiteral("PopupMenuInspector"));
    m_pPopupMenuInspector->addActions(
        {ui->AplicarInOuIncioFimatodacomposio1, ui->IncioFimMilisegundos1});
    m_pPopupMenuInspector->addSeparator();
    m_pPopupMenuInspector->addActions({ui->Voltar2, ui->Refazer3});

    // The central panel's menu.
    m_pPopupMenuOpcoes = new QMenu(this);
    m_pPopupMenuOpcoes->setObjectName(QStringLiteral("PopupMenuOpcoes"));
    m_pPopupMenuOpcoes->addAction(ui->SalvarPosiodaJanela1);
    m_pPopupMenuOpcoes->addSeparator();
    m_pPopupMenuOpcoes->addActions({ui->Voltar1, ui->Refazer2});

    // Each menu's shortcuts act while the focus is on the control that owns the menu.
    ui->panelPreview->addActions(m_pPopupMenuObjects->actions());
    ui->pnInspector->addActions(m_pPopupMenuInspector->actions());
    ui->pnCentral->addActions(m_pPopupMenuOpcoes->actions());

    connect(ui->panelPreview, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                m_pPopupMenuObjects->popup(ui->panelPreview->mapToGlobal(pos));
            });
    connect(ui->pnInspector, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_pPopupMenuInspector->popup(ui->pnInspector->mapToGlobal(pos));
    });
    connect(ui->pnCentral, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        m_pPopupMenuOpcoes->popup(ui->pnCentral->mapToGlobal(pos));
    });
}
