/*
 * Creates new items for the editor's drawing tools. AddItem gets text, a picture or a folder
 * through the caller's choosers, builds the item under a name no other item bears and queues it in
 * the store. Items whose real size is known only once drawn, or from their file, need a follow-up.
 * StartFollowUp runs it on a pool task that loads the generator, reads the size and posts the
 * result to a context object, where ApplyMeasured can write the size into the item if the item is
 * still listed. Follow-ups are numbered in start order so that an older document is not loaded
 * over a newer one, and a running count lets the destructor wait for all of them. The class also
 * checks names for clashes regardless of case, and removes vertical fonts from a font list.
 */
#include "app/ItemTools.h"

#include "app/CharGenMirror.h"
#include "app/EditorCommand.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Handover.h"
#include "platform/PoolTask.h"
#include "shared/untUtilitario.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLocale>

namespace {

QString upperName(const QString& sName)
{
    // Names are compared in the locale's upper case, so "Text1" and "TEXT1" count as the same
    // name.
    return QLocale().toUpper(sName);
}

// Transparency in percent to the item's opacity.
double alfaOf(int iTransp)
{
    // Example: 25 percent gives 0.75, and 0 percent gives a fully opaque 1.0.
    return 1.0 - double(iTransp) / 100.0;
}

template <typename Item> QString classOf()
{
    return QString::fromLatin1(Item::staticMetaObject.className());
}

// The integer value of a measured size; 0 for a text that is no integer.
int sizeValue(const QString& sText)
{
    bool bOk = false;
    // Example: " 120 " gives 120, while "12.5" or "" gives 0.
    const int iValue = sText.trimmed().toInt(&bOk, 10);
    return bOk ? iValue : 0;
}

} // namespace

ItemTools::~ItemTools()
{
    // Pool tasks capture this and use its locks, counters and store until they finish, so the
    // object must wait while any of them is still running.
    WaitForFollowUps();
}

ItemTools::ToolPage ItemTools::pageOf(Tool tool)
{
    // The four pages are shared among the tools: the special text and the ticker use the text
    // page, but only the first text tools change its mode. Selection alone has false in the second
    // field.
    switch (tool) {
    case Tool::Selection:
        return {Page::Selection, false, TextMode::Keep};
    case Tool::Text:
        return {Page::Text, true, TextMode::Text};
    case Tool::SpecialText:
        return {Page::Text, true, TextMode::Macro};
    case Tool::Image:
    case Tool::ImageSequence:
        return {Page::Image, true, TextMode::Keep};
    case Tool::Rectangle:
        return {Page::Rectangle, true, TextMode::Keep};
    case Tool::Ticker:
        return {Page::Text, true, TextMode::Keep};
    }
    // Reached only for a value outside the enum.
    return {};
}

ItemTools::NewItem ItemTools::AddItem(Tool tool, int iPosX, int iPosY, const Options& options,
                                      const Choosers& choosers)
{
    NewItem added;
    // The text of a static text or a ticker: the text box, else asked for. A cancelled or blank
    // answer ends the command before anything happens.
    QString sText = options.sText;
    if ((tool == Tool::Text || tool == Tool::Ticker) && sText.isEmpty()) {
        // The default is offered for editing, not used as it stands.
        sText = QStringLiteral("Texto");
        if (!choosers.askText || !choosers.askText(sText) || sText.trimmed().isEmpty()) {
            added.bAbandoned = true;
            return added;
        }
    }
    switch (tool) {
    case Tool::Selection:
        // Selection creates nothing, so the returned NewItem has no item and is not abandoned.
        break;
    case Tool::Rectangle:
        added.pItem = makeRectangle(iPosX, iPosY, options);
        break;
    case Tool::Text:
        added.pItem = makeText(iPosX, iPosY, sText, options);
        // A text's width and height are created as 0, so its drawn size must be read back from the
        // generator.
        added.bUpdateWidth = true;
        break;
    case Tool::SpecialText:
        added.pItem = makeSpecialText(iPosX, iPosY, options);
        added.bUpdateWidth = true;
        break;
    case Tool::Image:
        // Image and sequence return a whole NewItem because they also set the sample file and
        // flag.
        added = makeImage(iPosX, iPosY, options, choosers);
        break;
    case Tool::Ticker:
        added.pItem = makeTicker(iPosY, sText, options);
        added.bUpdateWidth = true;
        break;
    case Tool::ImageSequence:
        added = makeSequence(iPosX, iPosY, options, choosers);
        break;
    }
    // A null item means nothing to add: a tool that creates nothing, or a chooser that was
    // cancelled or is missing.
    if (added.pItem)
        m_pStore->AddToQueue(added.pItem);
    return added;
}

std::shared_ptr<TItemGC> ItemTools::makeRectangle(int iPosX, int iPosY,
                                                  const Options& options) const
{
    const int iWidth = options.iRectangleWidth;
    const int iHeight = options.iRectangleHeight;
    const int iGradient = options.iGradientIndex;
    // A gradient index outside Ignore .. Radial falls back to Ignore.
    const auto gradient = iGradient >= TItemGC::Ignore && iGradient <= TItemGC::Radial
                              ? TItemGC::TGradientType(iGradient)
                              : TItemGC::Ignore;
    // Centred on the click: a 200x100 rectangle at (640, 360) gets its corner at (540, 310).
    return std::make_shared<TItemGCRectangle>(
        iPosX - iWidth / 2, iPosY - iHeight / 2, iWidth, iHeight, options.iRectangleColor1,
        options.iRectangleColor2, alfaOf(options.iRectangleTransp), gradient, false,
        GenerateItemName(classOf<TItemGCRectangle>()));
}

std::shared_ptr<TItemGC> ItemTools::makeText(int iPosX, int iPosY, const QString& sText,
                                             const Options& options) const
{
    return std::make_shared<TItemGCText>(sText, options.iFontSize, iPosX, iPosY, 0, 0,
                                         options.iFontColor, alfaOf(options.iTextTransp),
                                         options.sFontName, options.bBold, options.bItalic,
                                         options.bShadow, GenerateItemName(classOf<TItemGCText>()));
}

std::shared_ptr<TItemGC> ItemTools::makeSpecialText(int iPosX, int iPosY,
                                                    const Options& options) const
{
    // The macro list's text by its place among the four clock and date macros; 0 when absent.
    static const QStringList kMacros{QStringLiteral("hhmm"), QStringLiteral("hhmmss"),
                                     QStringLiteral("ddmmyyyy"), QStringLiteral("mmddyyyy")};
    // Example: "ddmmyyyy" is at place 2, so it selects the third macro value.
    const qsizetype iMacro = kMacros.indexOf(options.sMacroText);
    return std::make_shared<TItemGCSpecialText>(
        TItemGC::TSpecialTextMacro(iMacro < 0 ? 0 : iMacro), options.iFontSize, iPosX, iPosY, 0, 0,
        options.iFontColor, alfaOf(options.iTextTransp), options.sFontName, options.bBold,
        options.bItalic, GenerateItemName(classOf<TItemGCSpecialText>()));
}

std::shared_ptr<TItemGC> ItemTools::makeTicker(int iPosY, const QString& sText,
                                               const Options& options) const
{
    // A ticker ignores the click's x: it starts at 0, spans the video width and is kTickerHeight
    // tall.
    return std::make_shared<TItemGCScroll>(
        sText, TItemGC::sHorizontal, options.iFontSize, 0, iPosY, options.iVideoWidth,
        kTickerHeight, options.iFontColor, alfaOf(options.iTextTransp), options.sFontName,
        options.bBold, options.bItalic, GenerateItemName(classOf<TItemGCScroll>()));
}

ItemTools::NewItem ItemTools::makeImage(int iPosX, int iPosY, const Options& options,
                                        const Choosers& choosers) const
{
    NewItem added;
    const QString sFile = choosers.choosePicture ? choosers.choosePicture() : QString();
    // A cancelled chooser, or no chooser at all, adds nothing.
    if (sFile.isEmpty())
        return added;
    // The boxes place the item; the follow-up gives it the file's own size.
    const int iWidth = options.iImageWidth;
    const int iHeight = options.iImageHeight;
    added.pItem = std::make_shared<TItemGCFile>(iPosX - iWidth / 2, iPosY - iHeight / 2, iWidth,
                                                iHeight, sFile, alfaOf(options.iImageTransp),
                                                GenerateItemName(classOf<TItemGCFile>()));
    added.sSampleImageFile = sFile;
    added.bUpdateImageWidth = true;
    return added;
}

ItemTools::NewItem ItemTools::makeSequence(int iPosX, int iPosY, const Options& options,
                                           const Choosers& choosers) const
{
    NewItem added;
    const QString sFolder = choosers.chooseFolder ? choosers.chooseFolder() : QString();
    // A cancelled or missing folder chooser adds nothing.
    if (sFolder.isEmpty())
        return added;
    const SequenceScan scan = ScanSequenceFolder(sFolder);
    const int iWidth = options.iImageWidth;
    const int iHeight = options.iImageHeight;
    auto pItem = std::make_shared<TItemGCImgSeq>(
        iPosX - iWidth / 2, iPosY - iHeight / 2, iWidth, iHeight, sFolder, scan.sMask,
        alfaOf(options.iImageTransp), GenerateItemName(classOf<TItemGCImgSeq>()));
    // Without a box size and without any picture in the folder, the item would be 0x0 and could
    // not be seen or picked, so it gets a kEmptySequenceSize square.
    if (iWidth == 0 && iHeight == 0 && scan.sSampleImage.isEmpty()) {
        pItem->SetWidth(kEmptySequenceSize);
        pItem->SetHeight(kEmptySequenceSize);
    }
    // The follow-up sizes the item only from a picture that was found.
    if (!scan.sSampleImage.isEmpty()) {
        added.sSampleImageFile = scan.sSampleImage;
        added.bUpdateImageWidth = true;
    }
    added.pItem = std::move(pItem);
    return added;
}

ItemTools::SequenceScan ItemTools::ScanSequenceFolder(const QString& sFolder)
{
    static const QStringList kPictures{QStringLiteral(".PNG"), QStringLiteral(".JPG"),
                                       QStringLiteral(".JPEG"), QStringLiteral(".TGA")};
    SequenceScan scan;
    scan.sMask = QStringLiteral("*.png");
    // The listing is unsorted, so which picture becomes the sample is not defined when there are
    // several.
    const QStringList entries = QDir(sFolder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& sEntry : entries) {
        const qsizetype iDot = sEntry.lastIndexOf(QLatin1Char('.'));
        if (iDot < 0)
            continue;
        const QString sExtension = sEntry.mid(iDot);
        // The extension is matched without regard to case but kept as found: "a.Jpg" gives the
        // mask "*.Jpg". The mask stays "*.png" when no picture is found.
        if (!kPictures.contains(sExtension.toUpper()))
            continue;
        scan.sMask = QLatin1Char('*') + sExtension;
        QString sPrefix = sFolder;
        // A separator is added only when the folder does not already end in one.
        if (!sPrefix.endsWith(QLatin1Char('/')))
            sPrefix += QLatin1Char('/');
        scan.sSampleImage = sPrefix + sEntry;
        break;
    }
    return scan;
}

QString ItemTools::GenerateItemName(const QString& sClass) const
{
    QString sBase = sClass;
    // Only the first "TItem" is removed: "TItemGCText" becomes "GCText".
    const qsizetype iAt = sBase.indexOf(QLatin1String("TItem"));
    if (iAt >= 0)
        sBase.remove(iAt, 5);

    // Example: with two items of the class already present, the candidate is "GCText3". Subclasses
    // count too, because CountItemsOfClass uses inherits.
    const QString sCandidate = sBase + QString::number(CountItemsOfClass(sClass) + 1);
    if (!ItemNameExists(sCandidate))
        return sCandidate;
    // When the candidate is taken, the lowest free suffix from 1 to kMaxNameSuffix is used; ""
    // comes back when all of them are taken.
    for (int i = 1; i <= kMaxNameSuffix; ++i) {
        const QString sNext = sBase + QString::number(i);
        if (!ItemNameExists(sNext))
            return sNext;
    }
    return QString();
}

bool ItemTools::ItemNameExists(const QString& sName) const
{
    const QString sWanted = upperName(sName);
    const int iCount = m_pStore->GetCount();
    for (int i = 0; i < iCount; ++i)
        if (upperName(m_pStore->GetItemFormQueue(i)->Name()) == sWanted)
            return true;
    return false;
}

int ItemTools::CountItemsOfClass(const QString& sClass) const
{
    const QByteArray oClass = sClass.toLatin1();
    int iFound = 0;
    const int iCount = m_pStore->GetCount();
    for (int i = 0; i < iCount; ++i)
        if (m_pStore->GetItemFormQueue(i)->inherits(oClass.constData()))
            ++iFound;
    return iFound;
}

void ItemTools::ItemChangeName(QObject* pSender, const QString& sName,
                               const QString& sOldName) const
{
    auto* pItem = qobject_cast<TItemGC*>(pSender);
    if (pItem == nullptr)
        return;
    const QString sWanted = upperName(sName);
    int iSame = 0;
    const int iCount = m_pStore->GetCount();
    // An item in the store matches its own new name once, so only a count above one means another
    // item already holds the name.
    for (int i = 0; i < iCount; ++i)
        if (upperName(m_pStore->GetItemFormQueue(i)->Name()) == sWanted)
            ++iSame;
    if (iSame > 1) {
        // Putting the old name back fires the handler again; it must not check a second time.
        const TNotifyEventName oHandler = pItem->OnChangeName;
        pItem->OnChangeName = nullptr;
        pItem->SetName(sOldName);
        pItem->OnChangeName = oHandler;
    }
}

int ItemTools::RemoveVerticalFonts(QAbstractItemModel& fontList)
{
    int iRemoved = 0;
    // Rows are walked from the end, so a removal does not shift the rows still to be visited. Only
    // rows that were actually removed are counted.
    for (int iRow = fontList.rowCount() - 1; iRow >= 0; --iRow) {
        if (fontList.index(iRow, 0).data().toString().startsWith(QLatin1Char('@')) &&
            fontList.removeRow(iRow))
            ++iRemoved;
    }
    return iRemoved;
}

// ---- The follow-up after an add ----

ItemTools::Measured ItemTools::Measure(const FollowUp& followUp, CharGen* pCG, bool bLoad)
{
    // Runs on a pool thread. Each step is wrapped in swallow, so a load or read that fails leaves
    // the result at its defaults: not loaded, no size.
    Measured measured;
    if (bLoad)
        EditorCommand::swallow("Loading the generator after an add", [&] {
            CharGenMirror::LoadXMLInChargen(pCG, followUp.sItemsXML, followUp.iVideoWidth,
                                            followUp.iVideoHeight);
            measured.bLoaded = true;
        });
    // Reading the drawn size needs a generator; with none, the size is not read.
    if (followUp.bUpdateWidth && pCG) {
        EditorCommand::swallow("Reading a new item's drawn size", [&] {
            const QString sWidth = pCG->itemProperty(followUp.sItemId, CgItemKeys::kWidth);
            const QString sHeight = pCG->itemProperty(followUp.sItemId, CgItemKeys::kHeight);
            // Nothing when the generator no longer holds the item (another document came).
            if (sWidth.isEmpty() && sHeight.isEmpty())
                return;
            measured.iWidth = sizeValue(sWidth);
            measured.iHeight = sizeValue(sHeight);
            measured.bHasSize = true;
        });
    }
    // For a picture, the file's own size replaces any size read from the generator.
    if (followUp.bUpdateImageWidth) {
        quint16 wWidth = 0;
        quint16 wHeight = 0;
        GetImageSize(followUp.sSampleImageFile, wWidth, wHeight);
        measured.iWidth = wWidth;
        measured.iHeight = wHeight;
        measured.bHasSize = true;
    }
    return measured;
}

ItemTools::Measured ItemTools::measureInOrder(const FollowUp& followUp, CharGen* pCG)
{
    // One follow-up at a time loads and reads back, so that another's document cannot come
    // between the two; a document older than one already loaded is not loaded again (the newer
    // one holds the item too, unless the item has gone since).
    const std::lock_guard lock(m_measureLock);
    // Example: follow-ups 3 and 4 start together. If 4 takes the lock first, it loads and 3 only
    // reads its size from 4's document.
    const bool bLoad = followUp.iSequence > m_iLoadedSequence;
    if (bLoad)
        m_iLoadedSequence = followUp.iSequence;
    return Measure(followUp, pCG, bLoad);
}

int ItemTools::ApplyMeasured(const FollowUp& followUp, const Measured& measured,
                             bool* pStoreChanged) const
{
    if (pStoreChanged)
        *pStoreChanged = m_pStore->GetXMLCode() != followUp.sStoreState;
    const std::shared_ptr<TItemGC> pItem = followUp.pItem.lock();
    // The item is held weakly: once it has been freed, -1 comes back and nothing is written.
    if (!pItem)
        return -1;
    const int iIndex = m_pStore->GetItemIndex(pItem.get());
    // An item no longer listed gives index -1 and keeps its size.
    if (iIndex >= 0 && measured.bHasSize) {
        pItem->SetWidth(measured.iWidth);
        pItem->SetHeight(measured.iHeight);
    }
    return iIndex;
}

void ItemTools::StartFollowUp(FollowUp followUp, std::shared_ptr<CharGen> pCG, QObject* pContext,
                              std::function<void(const FollowUp&, const Measured&)> onMeasured)
{
    {
        // The count and the sequence number are taken under one lock before the task starts, so
        // WaitForFollowUps already sees this follow-up and numbers follow start order.
        const std::lock_guard lock(m_runningLock);
        ++m_iRunning;
        followUp.iSequence = ++m_iStartedSequence;
    }
    PoolTask::start([this, followUp = std::move(followUp), pCG = std::move(pCG), pContext,
                     onMeasured = std::move(onMeasured)]() mutable {
        const Measured measured = measureInOrder(followUp, pCG.get());
        // Dropping the reference here keeps the pool task from holding the generator beyond its
        // measuring.
        pCG.reset(); // the generator may go with the window from here on
        // The context is alive: whoever owns it waits for the follow-ups before it goes. When
        // it has gone by the time the call is due, the call is dropped with its events.
        Handover::post(pContext,
                       [followUp = std::move(followUp), measured,
                        onMeasured = std::move(onMeasured)] { onMeasured(followUp, measured); });
        // The count drops only after the result has been posted, so a waiter that returns finds
        // every result already handed over.
        const std::lock_guard lock(m_runningLock);
        if (--m_iRunning == 0)
            m_runningDone.notify_all();
    });
}

void ItemTools::WaitForFollowUps()
{
    std::unique_lock lock(m_runningLock);
    // The predicate covers spurious wakeups and the case where none is running at the time of the
    // call.
    m_runningDone.wait(lock, [this] { return m_iRunning == 0; });
}

int ItemTools::RunningFollowUps() const
{
    // The count can change as soon as the lock is released.
    const std::lock_guard lock(m_runningLock);
    return m_iRunning;
}
