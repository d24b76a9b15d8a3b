#pragma once

#include "composition/FeedDownloads.h"
#include "composition/HttpFetch.h"
#include "composition/WaitedFeeds.h"
#include "composition/untClassesGC.h"
#include "video/IVideoFrame.h"

#include <QByteArray>
#include <QDate>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QSize>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class ImageFileCache;
class QPainter;

// The composition store: the ordered item list (index 0 at the back of the stacking order, the
// last index at the front), composition load and save, the serializer text of undo snapshots and
// the composition clock. The list shares its items: an item taken out of the list stays valid for
// whoever still holds it. The list and the clock may be used from the UI thread and from
// background tasks at once (a lock guards them); an item itself is used by one thread at a time.
// The store also generates the character generator's item XML with the content files of its
// tickers (in "GC_Temp/" of the per-user folder) and keeps the CSV and TXT data tables of its
// special texts; no file is read or written while the lock is held. It can also draw its items
// onto video frames itself (DrawOnFrame), apart from the character generator.
class TGDICGRenderer
{
public:
    using ItemPtr = std::shared_ptr<TItemGC>;

    // Size of each data table: 100 columns (CSV) or item indexes (TXT) by 100 rows or lines.
    static constexpr int kTableSize = 100;
    // Longest cell of a data table, in 8-bit characters.
    static constexpr int kMaxCellLength = 255;
    // The generator item id of the editor's selection frame, generated after the items.
    static inline const QString kSelectorId = QStringLiteral("seletor_editor_gc_pellandor");

    // Create: an empty list, a clock that has not started, empty data tables and feed
    // descriptions left out; feed files of earlier days are deleted from the content folder.
    TGDICGRenderer();
    ~TGDICGRenderer();

    // The end-of-composition event; Sender is the store. Called on the thread that draws.
    using TStoreNotifyEvent = std::function<void(TGDICGRenderer* Sender)>;
    TGDICGRenderer(const TGDICGRenderer&) = delete;
    TGDICGRenderer& operator=(const TGDICGRenderer&) = delete;

    // ---- The list ----
    // Appends the item at the front of the stacking order.
    void AddToQueue(ItemPtr oItemToAdd);
    // The item at the index; EArgumentOutOfRangeException outside 0..GetCount()-1.
    ItemPtr GetItemFormQueue(int iIndex) const;
    int GetCount() const;
    // Takes the item out of the list; EArgumentOutOfRangeException outside the list.
    void DeleteObjectByIndex(int iIndex);
    // Moves the item at iIndex so that it ends at iDestination, the others shifting; nothing when
    // both are equal; EArgumentOutOfRangeException when either lies outside the list.
    void MoveObjectByIndex(int iIndex, int iDestination);
    // Empties the list.
    void LimparListaComposicao();
    // Appends a blank item of the named class (any letter case); False for an unknown class.
    bool AddToQueueByClassName(const QString& sClass);
    // The first index whose item has that name, ignoring case; -1 when none.
    int GetItemIndexByName(const QString& sName) const;
    // The index of that very item (compared by address); -1 when it is not in the list.
    int GetItemIndex(const QObject* pItem) const;
    QString GetSelectedObjectName() const;
    void SetSelectedObjectName(const QString& sName);

    // ---- Files ----
    // Loads a composition file: its items are read into a new list, which replaces the list only
    // when the whole file loaded. Both data tables are emptied first; the TXT table is filled as
    // extTXT items load, the CSV table after the items when one uses extCSV. A file that does not
    // load as a composition (unreadable, no XML document, XML of another kind, a value that does
    // not fit its property, a data file that exists but cannot be read) changes nothing: the
    // list, the file name, the tables and the composition's end stay as they were; False, the
    // reason in English in *pError and on the log, and in Brazilian Portuguese, for the
    // operator's warning, in *pReason. A missing file: False, the list and the file name stay,
    // the tables are emptied and the end and fade-out start become those of no items.
    bool LoadComposicaoByFile(const QString& sFileName, QString* pError = nullptr,
                              QString* pReason = nullptr);
    // Saves the list; image and sequence paths inside the family's media folder are stored as
    // "%APPDATA%" + the rest, in the items too. The file is replaced atomically: False when it
    // could not be written, and the previous file is then untouched.
    bool SalvarComposicao(const QString& sFilename);
    // The serializer text of all items (lines ended by CR LF), without path folding.
    QString GetXMLCode() const;

    // ---- The composition clock (date-times in days) ----
    // Setting or restarting the clock starts a composition run: it arms the end-of-composition
    // event; stopping the clock disarms it.
    void SetupCompositionTimer(double dInit);
    void RestartCompositionTimer();
    void StopCompositionTimer();
    // Now minus the start, in days (Now + 1 while stopped).
    double GetCompositionTiming() const;
    // Moves the start so that the elapsed time becomes the first fade-out, unless the
    // composition's end has passed.
    void ForceOutOfComposition();

    // ---- Settings read by the frame renderer ----
    void SetCompositionEffectsOn(bool bOn);
    void SetForceFontSizeFitWidthHeight(const QString& sObjectName, bool bVertical);
    void SetIgnoreCenterTextUpdate(bool bIgnore);
    void SetExportToImageFile(const QString& sExportImageFileName);

    // ---- Drawing the items onto frames ----
    // Draws every item, in list order, onto a copy of FrameIn (cloned in mode 0x312, 32-bit BGRA
    // with straight alpha, drawn through QPainter on the copy's own pixels) and returns the copy.
    // FrameIn itself comes back, never modified, when nothing was drawn: no frame, an empty list,
    // a load in progress, no frame geometry taken yet, a frame smaller than that geometry, or an
    // error (logged; a failed export included). bInit takes the geometry (width, height, row
    // bytes) from this frame: pass True on the first call and whenever the size changes.
    // bCPUEconomy draws without antialiasing and smooth scaling. Item fades follow the
    // composition clock (started by the first draw when it was 0). A pending export is written
    // once as a JPEG file and kept for the next frame when that fails.
    // Threading: may run on a frame thread while other threads edit the list. The items are
    // copied under the store's lock, drawn from the copies, and what drawing changes in them
    // (measured sizes, centred positions, fitted font sizes) is written back under the lock,
    // only into items still in the list; OnChangeFont of a fitted text runs on the drawing
    // thread, after the lock is released. Another thread that writes an item's properties
    // directly must not do so while frames are drawn.
    VideoFramePtr DrawOnFrame(const VideoFramePtr& FrameIn, bool bCPUEconomy, bool bInit);
    // The end-of-composition event: fired once per composition run, by the first draw after the
    // composition's end (GetEndOfComposition) has passed. Safe from any thread.
    void SetOnEndCompostion(TStoreNotifyEvent fnEvent);

    // ---- Character-generator item XML ----
    // The item part of the generator document: one cg-item per item in list order, then the
    // hidden selector. Lines end with LF then CR. Writes the unfolded "%APPDATA%" path back into
    // image and sequence items and the content files of tickers; starts background downloads of
    // feeds for crawl and roll tickers (never waited for), and downloads the feeds of vertical
    // tickers side by side first, waiting at most kWaitedDownloadMs for all of them together.
    QString GenerateXMLChargen(bool bVisibility, bool bIgnoreSpecialTextDelta);
    // The cg-item of one item, as GenerateXMLChargen writes it (with the same work done for it);
    // empty for a class that has no writer. Raises what the item's writer raises.
    QString GenerateItemXMLChargen(TItemGC& oItem, bool bVisibility, bool bIgnoreSpecialTextDelta);
    // "RRGGBB(alpha)" with alpha = Round(dAlfa * 255), halves to even.
    static QString ColorToHtmlCG(TColor oColor, double dAlfa);

    // ---- Ticker content ----
    // The file a ticker's generator item names: an existing local .txt/.rss file as it is, a
    // feed address as a normalised feed file (downloaded now when bIgnorePreload, else a
    // placeholder at once and the download by a background task), any other text saved as the
    // ticker's text file. Never throws; "" when nothing could be made.
    QString GenerateContentPath(const QString& sText, const QString& sName, bool bIgnoreDescricao,
                                bool bIgnorePreload);
    // Whether normalised feeds leave item descriptions out.
    void SetIgnorarDescricaoRSS(bool bIgnorar);
    bool GetIgnorarDescricaoRSS() const { return m_bIgnoreDesc; }
    // The folder of ticker content files: the per-user folder + "GC_Temp/" (not created here).
    static QString ContentFolder();

    // ---- Special-text data tables ----
    // Re-reads the CSV table from the composition's file name with ".csv" when that file is
    // newer than the one read last; a missing file empties the table. Throws EMarovaneError when
    // the file exists but cannot be read (the table is then empty and its stamp recorded).
    void UpdateCSVMetadata();
    // Reads the TXT file sLocalizacao into row iIndex of the TXT table when it is newer than the
    // TXT file read last (one stamp for all items; a reload empties every row); a missing file
    // empties the table. Throws EMarovaneError when the file exists but cannot be read (table and
    // stamp unchanged). Rows and lines beyond the table are dropped.
    void UpdateTXTMetadata(int iIndex, const QString& sLocalizacao);
    // A cell of the CSV table (column, row) or of the TXT table (item index, line); "" outside.
    QString GetCSVInfo(int iColumn, int iRow) const;
    QString GetTXTInfo(int iIndex, int iLine) const;
    // Stamps of the files read last: the packed date and time of their last write, -1 for none.
    double GetCSVFileModification() const;
    double GetTXTFileModification() const;
    // The packed last-write stamp of a file (date in the high 16 bits, time of day in 2-second
    // steps in the low 16 bits), or -1 when the file is missing or older than 1980.
    static double FileAge(const QString& sFileName);

    // ---- State of the last load ----
    double GetEndOfComposition() const;
    double GetStartOutComposition() const;
    bool IsLoadingComposition() const { return m_bLoadingComposition; }
    QString GetCompositionFileName() const;

private:
    friend struct TGDICGRendererTestAccess;
    using TTable = std::array<std::array<QByteArray, kTableSize>, kTableSize>;

    QList<ItemPtr> Snapshot() const;
    // What one composition file holds, read into a new list. Throws when it does not load.
    struct LoadedItems
    {
        QList<ItemPtr> items;
        qint64 iMaxEnd = 0;                 // the largest CGEnd, milliseconds
        qint64 iMinOut = 999999999999999LL; // the smallest CGEnd - CGInOut of a timed item
        bool bCSV = false;                  // an item shows the CSV table
    };
    LoadedItems ReadComposition(const QString& sFileName);
    // The composition's end and fade-out start from the loaded items' figures.
    void SetCompositionFigures(qint64 iMaxEnd, qint64 iMinOut);
    static ItemPtr CreateBlank(const QString& sClass);
    // The store's clock: the current local date-time in days.
    double Now() const { return m_fnNow(); }

    // Frame drawing (untGDICGRenderer_Draw.cpp). The painter stands for the frame copy.
    struct DrawnItem;
    struct FrameState;
    void SetupGraphics(QPainter& oGraphics, bool bCPUEconomy);
    void DrawItems(QPainter& oGraphics, FrameState& state, QList<DrawnItem>& items);
    void DrawItem(QPainter& oGraphics, FrameState& state, DrawnItem& item);
    double GetFadeFactor(const DrawnItem& item, const FrameState& state) const;
    void CheckCompositionEnd(const FrameState& state);
    // The text of a special text; throws when a data file cannot be read.
    QString GetMacroText(int iIndex, TItemGC::TSpecialTextMacro oMacro, int iX, int iY,
                         const QString& sText);
    // Writes the warning of an item that was not drawn, once per item name and reason (until a
    // composition is loaded).
    void LogNotDrawn(const QString& sName, const QString& sReason);
    // Copies the list and the drawing settings under the lock; starts the clock when it was 0.
    QList<DrawnItem> takeDrawSnapshot(FrameState& state);
    // Writes what drawing changed back into the items still in the list, under the lock.
    void writeBack(const FrameState& state, const QList<DrawnItem>& items);
    // Writes the drawn copy as a JPEG file; False (logged) when it could not be written.
    static bool ExportFrame(const IVideoFrame& oFrame, const QString& sFileName);

    // Width and height in pixels, each rounded to the nearest, of the text laid out in that font
    // (size in pixels), one line per line break, never wrapped; 0 x 0 for a font family that is
    // not installed or a size below 1.
    static QSize MeasureText(QPainter& oGraphics, const QString& sText, int iFontSize,
                             const QString& sFontName, bool bBold, bool bItalic);
    // The size from 1 to 500 whose measured height (bByHeight) or width comes closest to the
    // target, the smaller one on ties; 0 for a font family that is not installed.
    static int FitFontSize(QPainter& oGraphics, int iWidth, int iHeight, const QString& sText,
                           const QString& sFontName, bool bBold, bool bItalic, bool bByHeight);
    // Draws the text with its top-left corner at (x, y): no wrapping, no clipping. A see-through
    // text (alpha below 1) is drawn opaque on a layer the size of its glyphs, laid with the
    // alpha. Throws for a font family that is not installed.
    static void DrawItemText(QPainter& oGraphics, const QString& sText, int iFontSize, int iX,
                             int iY, TColor oColor, double dAlfa, const QString& sFontName,
                             bool bBold, bool bItalic);
    static void FillItemRectangle(QPainter& oGraphics, int iX, int iY, int iWidth, int iHeight,
                                  TColor oColor1, TColor oColor2, double dAlfa,
                                  TItemGC::TGradientType oGradient);
    // Draws the image file scaled to (x, y, w, h) at the alpha; a size of 0 x 0 becomes the
    // image's own. Throws when the file cannot be loaded.
    void DrawImageFile(QPainter& oGraphics, const QString& sFileName, int iX, int iY, int& iWidth,
                       int& iHeight, double dAlfa);
    static void DrawOutline(QPainter& oGraphics, int iX, int iY, int iWidth, int iHeight,
                            double dPenWidth, TColor oColor, double dAlfa, bool bDashed);

    // Item XML.
    static void AppendLine(QString& sText, const QString& sLine);
    static QString MacroToCGFormat(TItemGC::TSpecialTextMacro oMacro);
    // Writes the item's lines with the writer of its exact class; nothing for a class without.
    // pWaitedFeeds: the content files of the generation's vertical tickers, by their Text.
    void AppendItem(QString& sText, TItemGC* oItem, const QString& sVisibility,
                    bool bIgnoreSpecialTextDelta, bool bIgnoreDesc,
                    const QHash<QString, QString>* pWaitedFeeds = nullptr);
    static void appendLines(QString& sText, const QStringList& lines);
    // What every item of one generation is written with.
    struct ItemXMLOptions
    {
        QString sVisibility; // "yes" or "no"
        bool bIgnoreSpecialTextDelta = false;
        bool bIgnoreDesc = false;
        // The vertical tickers' content files fetched for the generation (by Text); may be null.
        const QHash<QString, QString>* pWaitedFeeds = nullptr;
    };
    // A writer of one kind's lines; the item is exactly of the kind's class.
    using ItemWriter = void (TGDICGRenderer::*)(QString& sText, TItemGC& oItem,
                                                const ItemXMLOptions& options);
    // The writer of exactly that class; null for any other class, derived ones included.
    static ItemWriter writerFor(const QMetaObject* pMeta);
    void appendRectangle(QString& sText, TItemGC& oItem, const ItemXMLOptions& options);
    void appendStaticText(QString& sText, TItemGC& oItem, const ItemXMLOptions& options);
    void appendSpecialText(QString& sText, TItemGC& oItem, const ItemXMLOptions& options);
    void appendImageFile(QString& sText, TItemGC& oItem, const ItemXMLOptions& options);
    void appendImageSequence(QString& sText, TItemGC& oItem, const ItemXMLOptions& options);
    void appendTicker(QString& sText, TItemGC& oItem, const ItemXMLOptions& options);

    // Ticker content and feeds. None of these touches the store's state, so the background
    // download can run after the store is gone.
    // A download that a generation waits for ends within this, both attempts included; the
    // downloads of one generation run side by side under one such deadline.
    static constexpr int kWaitedDownloadMs = 5000;
    static QString DownloadRSS(const QString& sAddress, bool bIgnoreDescricao);
    // The work of a background download (FeedDownloads::Work): the body into a file of its own,
    // then into every file that waits for it, each normalised as it asked.
    static void StoreBackgroundFeed(const QString& sAddress, FetchCancel* pCancel, int iTimeLimitMs,
                                    const FeedDownloads::TakeTargets& takeTargets);
    static QString DownloadFile(const QString& sURL, const QString& sFile);
    // DownloadFile within the limits (one deadline for both attempts), given up when pCancel
    // (null: the application's quitting) is cancelled; *pProblem: why the last attempt failed.
    static QString DownloadFile(const QString& sURL, const QString& sFile,
                                const HttpFetch::Limits& limits, FetchCancel* pCancel = nullptr,
                                QString* pProblem = nullptr);
    // The feed of a vertical ticker, downloaded and normalised before the generation goes on,
    // by the deadline; an address that failed is not waited for again for
    // WaitedFeeds::kRestMs. On failure its last good copy, or "" when there is none.
    // Thread-safe.
    QString DownloadWaitedFeed(const QString& sAddress, bool bIgnoreDescricao,
                               const QDeadlineTimer& deadline);
    // The content files of the feeds of the items' vertical tickers, by their Text, downloaded
    // side by side under one deadline of kWaitedDownloadMs; "" for a feed that failed without a
    // good copy.
    QHash<QString, QString> FetchWaitedFeeds(const QList<ItemPtr>& items, bool bIgnoreDescricao);
    static void NormalizeFeedFile(const QString& sFile, bool bIgnoreDescricao);
    static QString StripTags(const QString& sText);
    static QString GetTempFeedFileName();
    static QString SaveTextToTempFile(const QString& sName, const QString& sText);
    static void DeleteOldFeedFiles();
    static void DeleteOldFeedFiles(const QDate& oToday);

    // Data tables (callers hold m_oTablesLock).
    void ClearCSVInfo();
    void ClearTXTInfo();
    // The data file of a table is missing: the table empties when a file had been read, and its
    // stamp becomes -1. Takes m_oTablesLock itself.
    void forgetMissingFile(std::unique_ptr<TTable>& table, double& dStamp);

    mutable QMutex m_oLock;
    QList<ItemPtr> m_oItemsQueue;
    bool m_bIgnoreCenterTextUpdate = false;
    QString m_sSelectedObjectName;
    QString m_sForceFontSizeFitObject;
    bool m_bForceFontSizeFitVertical = false;
    double m_dCompositionStart = 0.0;
    bool m_dCompositionEffectsOn = false;
    QString m_sExportImageFileName;
    double m_dEndOfComposition = 0.0;
    std::atomic<bool> m_bLoadingComposition{false};
    QString m_sCompositionFileName;
    double m_dStartOutComposition = 0.0;
    std::atomic<bool> m_bIgnoreDesc{true};
    WaitedFeeds m_oWaitedFeeds;

    // Frame drawing. The clock and the geometry are read and written under m_oLock; the
    // settings serial counts the writes of the one-shot text settings, so that a draw does not
    // undo a write made while it ran.
    std::function<double()> m_fnNow;
    int m_iVideoWidth = 0;
    int m_iVideoHeight = 0;
    int m_iRowBytes = 0;
    quint64 m_iTextSettingsSerial = 0;
    bool m_bNotifyCompostionEnd = false;
    TStoreNotifyEvent FOnCompositionEnd;
    std::atomic<int> m_iControlCSVCounter{0};
    std::atomic<int> m_iControlTXTCounter{0};
    std::unique_ptr<ImageFileCache> m_oImageCache;
    // "name LF reason" of the items not drawn that were warned about.
    QMutex m_oWarnedLock;
    QSet<QString> m_oWarnedItems;

    // The data tables have their own lock: the frame renderer re-checks them while it draws.
    mutable QMutex m_oTablesLock;
    std::unique_ptr<TTable> m_vsCSVInfo;
    std::unique_ptr<TTable> m_vsTXTInfo;
    double m_dCSVFileModification = -1.0;
    double m_dTXTFileModification = -1.0;
};
