#pragma once

#include "composition/untClassesGC.h"

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class CharGen;
class QAbstractItemModel;
class QObject;
class TGDICGRenderer;

// The tools that add items: the option pages each tool shows, new items built from the options,
// unique item names, the rename check and the follow-up after an add (the generator reloaded,
// the new item's size read back). Works on the composition store it is given (not owned). UI
// thread, except where a method says otherwise. No widgets: the window hands in the options as
// plain values and the dialogs as choosers.
class ItemTools
{
public:
    // Highest suffix tried when the first candidate name is taken.
    static constexpr int kMaxNameSuffix = 10000;
    // Height in pixels of a new ticker (it is as wide as the video).
    static constexpr int kTickerHeight = 30;
    // Size of a new image sequence whose folder holds no picture and whose size boxes are 0.
    static constexpr int kEmptySequenceSize = 100;

    // The seven tools of the tool column, one of which is always down.
    enum class Tool
    {
        Selection,
        Text,
        SpecialText,
        Image,
        ImageSequence,
        Rectangle,
        Ticker
    };
    // The options pages; Selection is the empty one.
    enum class Page
    {
        Selection,
        Text,
        Image,
        Rectangle
    };
    // What the text page shows: the text box ("Texto:"), the macro list ("Macro:"), or as it was.
    enum class TextMode
    {
        Keep,
        Text,
        Macro
    };
    // What a click on a tool's button does: the page it shows, whether the selection is dropped
    // (every tool but the selection tool) and the text page's mode.
    struct ToolPage
    {
        Page page = Page::Selection;
        bool bDeselect = false;
        TextMode textMode = TextMode::Keep;
    };
    static ToolPage pageOf(Tool tool);

    // The values of the options pages a new item takes. Transparencies in percent (0..100),
    // sizes in pixels of the video, colours as $00BBGGRR.
    struct Options
    {
        // Rectangle page.
        TColor iRectangleColor1 = 0xC0C0C0;
        TColor iRectangleColor2 = 0x808080;
        int iRectangleWidth = 0;
        int iRectangleHeight = 0;
        int iRectangleTransp = 0;
        // Index of the chosen gradient entry; -1 for a typed text that is no entry.
        int iGradientIndex = 0;
        // Image page (pictures and image sequences).
        int iImageWidth = 0;
        int iImageHeight = 0;
        int iImageTransp = 0;
        // Text page (static and special texts, tickers).
        QString sText;      // the text box; "" asks for the text
        QString sMacroText; // the macro list's text
        TColor iFontColor = 0;
        QString sFontName;
        int iFontSize = 20;
        int iTextTransp = 0;
        bool bBold = false;
        bool bItalic = false;
        bool bShadow = false;
        // The video's width in pixels (the ticker's width).
        int iVideoWidth = 0;
    };

    // The dialogs an add may need. Each returns false / "" when the user cancelled.
    struct Choosers
    {
        // Asks for a text; sText comes in as the proposal and goes out as the answer.
        std::function<bool(QString& sText)> askText;
        // The picture file of a new image.
        std::function<QString()> choosePicture;
        // The folder of a new image sequence.
        std::function<QString()> chooseFolder;
    };

    // An item just added and what its follow-up must do. pItem is null when nothing was added.
    struct NewItem
    {
        std::shared_ptr<TItemGC> pItem;
        bool bUpdateWidth = false;      // read the item's drawn size back from the generator
        bool bUpdateImageWidth = false; // give the item the size of sSampleImageFile
        QString sSampleImageFile;
        // True when the command ended before anything happened (a blank text): no undo state.
        bool bAbandoned = false;
    };

    // The first picture an image-sequence folder lists and the mask it gives.
    struct SequenceScan
    {
        QString sMask;        // "*" + the picture's extension as written; "*.png" without one
        QString sSampleImage; // the picture's path; "" without one
    };

    explicit ItemTools(TGDICGRenderer* pStore) : m_pStore(pStore) {}
    // Waits for the follow-ups still measuring.
    ~ItemTools();
    ItemTools(const ItemTools&) = delete;
    ItemTools& operator=(const ItemTools&) = delete;

    // Builds an item of the tool's kind at (iPosX, iPosY) in video pixels from the options,
    // names it and appends it to the store (the front of the stacking order). Not selected; no
    // event handler set. Nothing for the selection tool, a cancelled dialog or a blank text
    // (bAbandoned).
    NewItem AddItem(Tool tool, int iPosX, int iPosY, const Options& options,
                    const Choosers& choosers);

    // The folder's entries in the order the file system lists them: the first whose extension
    // is .PNG, .JPG, .JPEG or .TGA (any letter case) gives the mask and the sample. Any thread.
    static SequenceScan ScanSequenceFolder(const QString& sFolder);

    // A name no item bears yet for a new item of the class sClass ("TItemGCRectangle", ...): the
    // class name less its first "TItem", then the count of items of that class or a descendant
    // plus one; when that is taken, the first free of base1 ... base10000; "" when all are taken.
    QString GenerateItemName(const QString& sClass) const;
    // Whether an item bears sName, letter case ignored (the user's locale).
    bool ItemNameExists(const QString& sName) const;
    // The items of the class sClass or of a class derived from it.
    int CountItemsOfClass(const QString& sClass) const;
    // Run after an item's name was set: when another item bears the same name (letter case
    // ignored, the user's locale), the item takes its old name back. Not checked again then.
    void ItemChangeName(QObject* pSender, const QString& sName, const QString& sOldName) const;
    // Deletes, from the last row to the first, every row of the font list whose name begins
    // with "@" (the vertical variants of a font). Returns how many went.
    static int RemoveVerticalFonts(QAbstractItemModel& fontList);

    // ---- The follow-up after an add ----
    // What the pool thread is handed: the generator document's items as they were right after
    // the add, the video size, and what to measure.
    struct FollowUp
    {
        std::weak_ptr<TItemGC> pItem; // the item the add made, by identity
        QString sItemId;              // its id in that document
        QString sItemsXML;            // GenerateXMLChargen(True, False) after the add
        QString sStoreState;          // the store's serializer text after the add
        int iVideoWidth = 0;
        int iVideoHeight = 0;
        bool bUpdateWidth = false;
        bool bUpdateImageWidth = false;
        QString sSampleImageFile;
        quint64 iSequence = 0; // the order of the follow-ups' starts (set by StartFollowUp)
    };
    // What the pool thread found.
    struct Measured
    {
        bool bLoaded = false; // the document was written and loaded
        bool bHasSize = false;
        int iWidth = 0;
        int iHeight = 0;
    };
    // The slow part, on any thread: writes and loads the document into pCG (may be null) when
    // bLoad, reads the item's drawn size back (bUpdateWidth; no size when the generator lacks
    // the item) and probes the sample picture (bUpdateImageWidth; 0 x 0 when it cannot be
    // read). Errors are logged and swallowed.
    static Measured Measure(const FollowUp& followUp, CharGen* pCG, bool bLoad = true);
    // The UI thread's part: the index of the item in the store (by identity) with its new size
    // written, or -1 when the item has left the store (deleted, or an undo state loaded), in
    // which case nothing is written. *pStoreChanged tells whether the store changed since the
    // add, so that the document the pool loaded may be older than the store.
    int ApplyMeasured(const FollowUp& followUp, const Measured& measured,
                      bool* pStoreChanged) const;

    // Runs Measure on the application's thread pool and then, on pContext's thread (queued),
    // onMeasured. Not waited for. pContext must stay alive until WaitForFollowUps() returned
    // (its owner waits before it goes); a call still queued when it goes is dropped. The
    // generator is kept alive until Measure returns.
    void StartFollowUp(FollowUp followUp, std::shared_ptr<CharGen> pCG, QObject* pContext,
                       std::function<void(const FollowUp&, const Measured&)> onMeasured);
    // Blocks until no follow-up is measuring any more (their UI parts may still be queued).
    // Any thread but a pool thread.
    void WaitForFollowUps();
    // The follow-ups started and not yet through Measure.
    int RunningFollowUps() const;

private:
    std::shared_ptr<TItemGC> makeRectangle(int iPosX, int iPosY, const Options& options) const;
    std::shared_ptr<TItemGC> makeText(int iPosX, int iPosY, const QString& sText,
                                      const Options& options) const;
    std::shared_ptr<TItemGC> makeSpecialText(int iPosX, int iPosY, const Options& options) const;
    std::shared_ptr<TItemGC> makeTicker(int iPosY, const QString& sText,
                                        const Options& options) const;
    NewItem makeImage(int iPosX, int iPosY, const Options& options, const Choosers& choosers) const;
    NewItem makeSequence(int iPosX, int iPosY, const Options& options,
                         const Choosers& choosers) const;

    TGDICGRenderer* m_pStore;
    // Measure for one follow-up after the other, leaving out the load of a document older
    // than the last one loaded. Pool thread.
    Measured measureInOrder(const FollowUp& followUp, CharGen* pCG);

    // The follow-ups between their start and the end of their Measure.
    mutable std::mutex m_runningLock;
    std::condition_variable m_runningDone;
    int m_iRunning = 0;
    quint64 m_iStartedSequence = 0;
    // Held by one follow-up's load and read-back.
    std::mutex m_measureLock;
    quint64 m_iLoadedSequence = 0;
};
