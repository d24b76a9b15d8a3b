#pragma once

#include "app/State.h"
#include "video/IVideoFrame.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>

namespace Ui {
class TfrmMarovane;
}
class CharGen;
class CharGenMirror;
class CharGenTiming;
class CompositionTiming;
class ItemCommands;
class ItemTools;
class MirrorGenerator;
class PreviewEditing;
class QAction;
class MessageBusListener;
class PlaybackLoop;
class QButtonGroup;
class SafeAreaFrame;
class QFileDialog;
class QMenu;
class QTimer;
class TGDICGRenderer;
class TInspector;
class TSaveDesktop;
class TThreadComponent;
class Transport;
class UndoHistory;
class VideoPreview;
class VideoReader;
class VideoSources;

// The id of the registered message "TavrixComposit Message", registered once per process before
// the main window exists (MainUnitInitialization).
quint16 MainMessageId();
void MainUnitInitialization();
// Releases the process-wide objects still held (the frame factory's pictures, the state).
void MainUnitFinalization();

// The one playback state of the process (null before the main window made it).
std::shared_ptr<TState> MainPlaybackState();

// The editor's main window: the composition's tools, the preview with the character generator's
// output, the item list and the settings. It is the wiring: each group of commands lives in a
// feature object (the generator mirror, the undo history, the video sources, the playback loop),
// and a method named here hands its work to one of them. Owns its controls, the composition
// store, the settings store, the feature objects, the preview and the playback thread. UI thread
// only, except where a method says otherwise.
class TfrmMarovane : public QMainWindow
{
    Q_OBJECT

public:
    // Creates the window and runs the whole start-up. oParams: the command-line parameters
    // without the program's path.
    explicit TfrmMarovane(const QStringList& oParams = defaultParameters(),
                          QWidget* pParent = nullptr);
    // Shutdown: notice, settings, playback thread, stacks, reader, generator, store.
    ~TfrmMarovane() override;

    static QStringList defaultParameters();

    Ui::TfrmMarovane* form() const { return ui.get(); }
    QMenu* PopupMenuObjects() const { return m_pPopupMenuObjects; }
    QMenu* PopupMenuInspector() const { return m_pPopupMenuInspector; }
    QMenu* PopupMenuOpcoes() const { return m_pPopupMenuOpcoes; }
    QTimer* TimerIniciarAuto() const { return m_pTimerIniciarAuto; }
    QFileDialog* OpenDialog() const { return m_pOpenDialog; }
    TGDICGRenderer* CompositionStore() const { return m_oGDIPlusRenderer.get(); }
    TSaveDesktop* SaveDesktop1() const { return m_pSaveDesktop1; }
    std::shared_ptr<CharGen> CharGenerator() const;
    VideoPreview* Preview() const { return m_pPreview; }
    std::shared_ptr<VideoReader> Reader() const;
    TThreadComponent* ThreadPlayback() const { return m_pThreadPlayback; }
    // True when an outside object could not be made: the application was asked to end.
    bool StartFailed() const { return m_bStartFailed; }

    // ---- Start-up and shutdown ----
    // Notifies the family's other program, one second later on a pool task, that compositions
    // changed (lParam iParam, wParam this window's handle). Returns at once.
    void SendUpdaterMessage(int iParam);
    // Logs an exception that escaped an event handler; shows nothing. Never raises.
    void AppException(QObject* Sender, const QString& sMessage);
    static void ShowWarning(const QString& sMessage);

    // ---- Settings, command line and auto-start ----
    void LoadSettings();
    void SaveSettings();
    void ProcessCommandLine();
    void TimerIniciarAutoTimer();
    static quint32 StringToColorDef(const QString& sColor, quint32 oDefault);
    static QString GetShellFolderPath(int iFolder);
    void SalvarPosiodaJanela1Click();
    void IncioFimMilisegundos1Click();

    // ---- Character-generator document and item mirror (CharGenMirror) ----
    // Writes "zoltgc.xml" in the per-user folder and loads it into oCG. Any thread. Raises
    // EMarovaneError when the document cannot be written.
    void LoadXMLInChargen(CharGen* oCG, const QString& sItemsXML, int iWidth, int iHeight);
    void PushItemGeometryToCG(int iIndex);
    void ReadItemSizeFromCG(int iIndex);
    int GetSelectedItemIndex() const;
    void SelectItemByName(const QString& sName);
    void ShowSelectorOnItem(int iIndex);
    // The document's full path.
    static QString ChargenDocumentPath();

    // ---- Editing on the preview (PreviewEditing) ----
    // The preview's mouse handlers; points in panelPreview's client pixels. The double click
    // (two left releases within half a second, and "&Editar Texto") edits a static text.
    void panelPreviewMouseDown(Qt::MouseButton Button, QPoint oPoint);
    void panelPreviewMouseMove(Qt::MouseButtons Buttons, QPoint oPoint);
    void panelPreviewMouseUp(Qt::MouseButton Button, QPoint oPoint);
    void panelPreviewDblClick();
    // The wheel anywhere over the window; true (handled) when the pointer is over the preview.
    bool FormMouseWheel(int iDelta, QPoint oGlobalPos);
    // The arrow keys over the preview: nudge, Ctrl: 5 pixels, Shift: size. The key goes on.
    void CMDialogKey(int iKey, Qt::KeyboardModifiers Modifiers);
    // Ctrl+C, Ctrl+V, Ctrl+X and Delete over the preview; true when the key was handled.
    bool ApplicationEvents1Message(int iKey, Qt::KeyboardModifiers Modifiers);
    void SelectAtPoint(int x, int y);
    void UpdatePreviewCursor(int x, int y);
    void DragSelectedItem(int x, int y);
    void RequestFontFit(int iIndex);
    void GrowShrinkItem(int iIndex, int iStep);
    // The pointer in the control's client pixels.
    static QPoint GetCursorPosInControl(const QWidget* pControl);
    // A panel point in video pixels.
    QPoint PanelToVideo(QPoint oPoint) const;
    // Whether the pointer lies inside panelPreview's client rectangle.
    bool PointerOverPreview() const;
    // The editing state (tests set its clock).
    PreviewEditing* Editing() const { return m_pPreviewEditing.get(); }

    // ---- Tools and adding items (ItemTools) ----
    // Adds an item of the pressed creation tool's kind at a point in video pixels.
    void VerificaAdicionarItem(int iPosX, int iPosY);
    QString GenerateItemName(const QString& sClass) const;
    bool ItemNameExists(const QString& sName) const;
    int CountItemsOfClass(const QString& sClass) const;
    // The items' rename handler: a name another item bears is put back.
    void ItemChangeName(QObject* Sender, const QString& sName, const QString& sOldName);
    // The tool buttons: the tool's options page, the selection dropped, the text page's mode.
    void btSelecaoClick();
    void btTextoClick(); // both text tools
    void btImagemClick();
    void btImgSeqClick();
    void btRectangleClick();
    void btScrollClick();
    // Selects nothing unless the selection tool is down.
    void DeselectUnlessSelecting();
    // The text page shows the text box for the text tool and the macro list for the special
    // text tool; other tools leave it as it is.
    void UpdateTextToolPage();
    // The font list drops down: names beginning with "@" are removed.
    void cxFontNameTextoPropertiesPopup();
    // The selected image takes its file's own size; the generator is reloaded; no undo state.
    void TamanhoOriginal1Click();
    ItemTools* Tools() const { return m_pItemTools.get(); }

    // ---- Video formats and sources (VideoSources) ----
    void LoadCheckerboard();
    void OpenInReader(const QString& sFileName);
    // Opens a background the operator sees named above the preview: sTitle shows there once it
    // plays; when it does not open, the title stays, what played goes on, and bWarn shows the
    // operator why (else only the log has it).
    void OpenBackground(const QString& sFileName, const QString& sTitle, bool bWarn);
    // Asks for a file ("Selecione Arquivo de Fundo") and plays it behind the composition.
    void bfLoadFundoClick();
    void FillVideoFormats();
    void comboBoxVidFormatChange();
    void LoadImageFrame(const QString& sFileName, std::shared_ptr<IVideoFrame>& oFrame);
    // The video properties record handed to the reader (copied whole under a lock).
    VideoProps CurrentVideoProps() const;

    // ---- Preview proportions and safe-area frame (PreviewLayout, SafeAreaFrame) ----
    void SetPreviewProperties(VideoPreview* pPreview);
    void UpdatePreviewProportions();
    // Any thread: the layout is redone on the UI thread; returns at once.
    void ExecutaTaskProporcoes();
    void FormResize();
    // Any thread; two rebuilds never interleave.
    void RebuildSafeAreaFrame();
    void CheckBoxSafeAreaClick();
    void ColorBoxSafeAreaChange();
    std::shared_ptr<IVideoFrame> FrameSafeArea() const;
    // The name last opened by the user in the reader (setting "UltimoArqReader").
    QString LastFileReader() const { return m_sLastFileReader; }
    VideoSources* Sources() const;

    // ---- Playback (PlaybackLoop) and transport (Transport) ----
    void PlayForward();
    // Any thread: the position bar follows on the UI thread.
    void ShowSeekPosition(const FrameTime& oTime);
    // One pass of the playback thread (runs on that thread).
    void ThreadPlaybackExecute();
    // The seek bar moved by the user; the sound and picture switches; the volume bar.
    void trackBarSeekChange();
    void ApplyAudioVideo();
    void trackBarVolumeChange();
    PlaybackLoop* Playback() const { return m_pPlaybackLoop; }

    // ---- Composition timing (CompositionTiming) ----
    // Plays the composition on its clock: items timed, sequences from their start, no selection,
    // the clock caption running.
    void btItemPlayClick();
    // Stops the composition's clock and shows every item from the start; sequences held.
    void btItemRestartClick();
    void SendItemsTiming();
    void ClearItemsTiming();
    void ControlImageSequences(bool bHold, bool bRestart);
    // The clock caption and the repeat, every 100 ms while the composition plays.
    void TimerCompositionTimer();
    QTimer* TimerComposition() const { return m_pTimerComposition; }
    CompositionTiming* Timing() const { return m_pCompositionTiming.get(); }

    // ---- Composition files (CompositionFiles) ----
    // "Abrir": asks for a composition and loads it as the only undo state.
    void btAbrirClick();
    void OpenCompositionDialog();
    // "Limpar": after a question the composition is empty, unnamed and without undo states.
    void btLimparClick();
    // "Salvar": asks for a file (and whether to replace another one), saves the composition,
    // its thumbnail and its text lines, then notifies the family's other program, also after a
    // cancelled dialog. A failed save shows a warning and leaves the old files as they were.
    void btSalvarClick();
    // The playback thread writes its next output frame to sFileName ("" drops a request).
    void RequestSnapshot(const QString& sFileName);
    // The current composition file ("" when never opened or saved, and after clearing).
    QString LastFileName() const { return m_sLastFileName; }
    QString SavePath() const { return m_sSavePath; }

    // ---- Composition, item list and undo (UndoHistory) ----
    // Opens the file as the composition, with the list, the generator, the format and the
    // repeat time in line, and with bOnlyUndoState as the only undo state (the dialog and the
    // command line); a file that does not load changes nothing and is shown in a warning naming
    // the file and the reason. True when it opened.
    bool LoadComposition(const QString& sFileName, bool bOnlyUndoState = false);
    void RefreshItemList();
    void SyncListSelection();
    void ShowSelectedInInspector(bool bNoUndo);
    // The inspector follows the selection and the selected item, whatever changed them: each
    // placing or hiding of the selection frame asks for it, and it is done once, after the
    // change's events. Nothing selected: the inspector lets its item go and hides.
    void RequestInspectorRefresh();
    void RefreshInspector();
    void PushUndoState(bool bClearRedo);
    void CheckBoxImagemAltLargAutoClick();

    // ---- Item list and property inspector (TInspector, PropertyRows, ItemList) ----
    TInspector* cxRTTIInspector1() const { return m_pInspector; }
    void ListBoxListaObjetosClick();
    // Read-only rows, colour rows and the Portuguese captions of the inspector's rows.
    void SetupInspectorRows();
    void cxRTTIInspector1FilterProperty(const QString& sName, bool& bAccept);
    void cxRTTIInspector1Click();
    void cxRTTIInspector1Editing(int iRow);
    // An edit in the inspector: undo step, rows, generator update, list.
    void cxRTTIInspector1EditValueChanged(int iRow);
    // Sends the selected item's rows to the generator (or the whole document for the kinds that
    // need it). Raises the store's range error when the selected name names no item.
    void ApplyInspectorToCG();
    // Asks, then copies the selected item's CGStart, CGEnd and CGInOut to every item.
    void AplicarInOuIncioFimatodacomposio1Click();
    // ---- Undo and redo (UndoHistory) ----
    // The undo and redo commands of the three popup menus (Ctrl+Z, Shift+Ctrl+Z). A state that
    // cannot be loaded stays in the history (see UndoHistory) and its error goes to the log
    // through AppException, as any error of an event handler; nothing is raised.
    void UndoVoltar1Click();
    void Refazer1Click();
    // The menus' undo entries enabled while the undo stack holds a state, the redo entries while
    // the redo stack does. UI thread.
    void UpdateUndoRedoEntries();

    // ---- Item commands (ItemCommands) ----
    void Copiar1Click();
    void Recortar1Click();
    void Colar1Click();
    void Excluir1Click();
    void btExcluirClick();
    void Trazerparafrente1Click();
    void Enviarparatrs1Click();
    void btItemUpClick();
    void btItemDownClick();
    void MoveSelectedItem(int iDelta);
    // A transparency entry: its "Tag" property gives the percent.
    void N02Click(QAction* Sender);
    void EditarTexto1Click();
    void PopupMenuObjectsPopup();
    ItemCommands* Commands() const { return m_pItemCommands.get(); }

    // State read by tests and by the commands of the other parts.
    QStringList UndoStack() const;
    QStringList RedoStack() const;
    QString LiveInput() const { return m_sLiveInput; }
    QString XMLToLoad() const { return m_sXMLToLoad; }
    int ApplicationTag() const { return m_iApplicationTag; }
    int VideoWidth() const;
    int VideoHeight() const;
    std::shared_ptr<IVideoFrame> TranspFrame() const;

signals:
    // A frame from the playback thread reached the preview (emitted on that thread).
    void framePresented();

protected:
    // Remembers the native window's handle for the notice at shutdown.
    void showEvent(QShowEvent* pEvent) override;
    // The preview's proportions follow the window's size.
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreateNonVisualComponents();
    // Start-up steps that read settings (MainSettings.cpp).
    void LoadStartSettings();
    void RestoreWindowPosition();
    void LoadSafeAreaSettings();
    bool CreateOutsideObjects(); // FormCreate step 21
    // The video component's objects: made, attached and released by these alone.
    void CreatePreview();
    void AttachPreview();
    void CloseReader();
    void ReleaseReaderAndPreview();
    void SetupControls();
    void SetupPopupMenus();
    void ConnectControls();
    // ---- Item list and property inspector ----
    void SetupInspector();
    void ConnectInspector();
    // Undo and redo: the entries' signals, and the entries following the stacks.
    void ConnectUndoRedo();
    // Loads an undo or redo state into the store through a hand-over file and shows it; gives
    // the store's state afterwards.
    QString LoadUndoState(const QString& sState);
    // The list, the generator and the inspector show what the store holds.
    void ShowLoadedComposition();
    // A source has opened: it plays; the user's source is remembered.
    void SourceOpened(const QString& sFileName, double dDuration, bool bUserSource);
    // A source asked for last did not open: the background that plays stays, and its title.
    void SourceNotOpened(const QString& sFileName);

    std::unique_ptr<Ui::TfrmMarovane> ui;
    QStringList m_oParams;
    bool m_bStartFailed = false;
    bool m_bDestroyed = false;
    // The native handle the window had while shown (0 before): closing destroys the native
    // window before the shutdown notice goes out, so winId() would then make a new one.
    quint64 m_iWindowHandle = 0;
    QButtonGroup* m_pToolGroup = nullptr;
    QMenu* m_pPopupMenuObjects = nullptr;
    QMenu* m_pPopupMenuInspector = nullptr;
    QMenu* m_pPopupMenuOpcoes = nullptr;
    QTimer* m_pTimerIniciarAuto = nullptr;
    QFileDialog* m_pOpenDialog = nullptr;
    TThreadComponent* m_pThreadPlayback = nullptr;
    TSaveDesktop* m_pSaveDesktop1 = nullptr;
    MessageBusListener* m_pBusListener = nullptr;

    // Feature objects and outside objects. The playback loop is a child of the window; the
    // preview is a child of its panel.
    std::unique_ptr<CharGenMirror> m_pCharGenMirror;
    std::unique_ptr<UndoHistory> m_pUndoHistory;
    PlaybackLoop* m_pPlaybackLoop = nullptr;
    std::unique_ptr<VideoSources> m_pVideoSources;
    std::unique_ptr<SafeAreaFrame> m_pSafeArea;
    std::unique_ptr<Transport> m_pTransport;
    VideoPreview* m_pPreview = nullptr;
    std::unique_ptr<TGDICGRenderer> m_oGDIPlusRenderer;
    // ---- Tools and adding items ----
    std::unique_ptr<ItemTools> m_pItemTools;
    // The tool buttons, the font list's drop-down and the picture-size entry.
    void ConnectItemTools();
    // The picture and folder dialogs of the image tools (Qt's own, modal); "" when cancelled.
    QString ChooseToolPicture();
    QString ChooseToolFolder();
    // ---- Editing on the preview ----
    // The editing state (selection part, grab, double-click time, wheel guard, paste point).
    std::unique_ptr<PreviewEditing> m_pPreviewEditing;
    // Routes the preview's mouse events, the wheel and the keys to the handlers below.
    QObject* m_pPreviewInput = nullptr;
    void ConnectPreviewEditing();
    // ---- Composition timing ----
    // The generator's side of the timing, the timing itself and its clock's timer (a child of
    // the window, made with the connections).
    std::unique_ptr<CharGenTiming> m_pTimingGenerator;
    std::unique_ptr<CompositionTiming> m_pCompositionTiming;
    QTimer* m_pTimerComposition = nullptr;
    // The timing over the store and the generator (after the store is made).
    void CreateCompositionTiming();
    // The play and restart buttons and the clock's timer.
    void ConnectCompositionTiming();
    // ---- Item commands ----
    std::unique_ptr<MirrorGenerator> m_pItemGenerator;
    std::unique_ptr<ItemCommands> m_pItemCommands;
    void ConnectItemCommands();

    // Editing state of the other commands.
    bool m_bEditingDetails = false;
    QString m_sLastFileName;

    // ---- Item list and property inspector ----
    TInspector* m_pInspector = nullptr; // a child of pnInspector
    bool m_bSyncingList = false;        // the window itself is setting the list's rows
    bool m_bInspectorRefreshPending = false;

    // ---- Composition files ----
    bool m_bSaving = false; // a save is waiting for its snapshot
    void ConnectCompositionFiles();
    // The save dialog (Qt's own, modal); nothing when cancelled.
    std::optional<QString> ChooseSaveFile(const QString& sFolder, const QString& sFileName);
    // The list, the generator, the format and the repeat time follow an opened composition.
    void ShowOpenedComposition(const QString& sFileName);
    // The save itself once the file is chosen; false (after a warning) when it failed.
    bool SaveCompositionAs(const QString& sFile);

    // Command line.
    QString m_sLiveInput;
    QString m_sXMLToLoad;
    int m_iApplicationTag = 0;

    // Settings (keys in MainSettings.cpp).
    bool m_bRSSUseDescription = false;
    bool m_bTimeInspectorMSec = false;
    int m_iTempoReiniciaComposicao = 120;
    double m_dTempoReiniciaComp = 0.0;
    bool m_bUseCheckBackground = true;
    int m_iPosX = -999999;
    int m_iPosY = -999999;
    QString m_sColorSafeArea;
    bool m_bUseSafeArea = true;
    int m_iFormatIndex = 10;
    QString m_sCorRectangleInicio;
    QString m_sCorRectangleFinal;
    QString m_sTextoCorFonte;
    QString m_sTextoFontName;
    int m_iTextoTamFonte = 20;
    bool m_bIniciarAuto = false;
    QString m_sLastFileReader;
    // The background asked for last through OpenBackground, until its open has ended.
    struct AskedBackground
    {
        QString sFileName;
        QString sTitle;
        bool bWarn = false;
    } m_oAskedBackground;
    int m_iTipoGradiente = 0;
    int m_iImagemAltura = 0;
    int m_iImagemLargura = 0;
    int m_iImagemTransp = 0;
    bool m_bImagemAltLargAuto = true;
    QString m_sAppDestination;
    QString m_sInicialPath;
    QString m_sSavePath;
};
