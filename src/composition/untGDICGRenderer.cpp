/*
 * Keeps the composition as a list of shared item pointers guarded by m_oLock, loads it from and
 * saves it to XML through the serializer, and runs the composition clock in day fractions. A load
 * builds the new list away from the lock in ReadComposition and swaps it in whole, so Snapshot
 * callers see either the old list or the new one. The CSV and TXT tables sit under the separate
 * m_oTablesLock; LoadComposicaoByFile replaces them before reading and gives the old ones back
 * when reading fails. The end and out points come from the items' CGEnd and CGInOut milliseconds.
 */
#include "composition/untGDICGRenderer.h"

#include "composition/CompositionLog.h"
#include "composition/ImageFileCache.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "shared/ZoltXMLSerializer.h"
#include "shared/untAuxiliarXE.h"

#include <QFileInfo>
#include <utility>

namespace {

QString ItemKey(int iIndex)
{
    // Pads to at least four digits: index 7 gives "Item0007", index 12345 gives "Item12345".
    // Saving and loading use the same keys, so the file's order is the list's order.
    return QStringLiteral("Item%1").arg(iIndex, 4, 10, QLatin1Char('0'));
}

// Replaces the first occurrence of the media folder, ignoring case, by "%APPDATA%".
QString FoldMediaFolder(const QString& sPath, const QString& sMediaFolder)
{
    // Only the first match is replaced, found ignoring case: with media folder "D:/Media",
    // "d:/media/a.png" becomes "%APPDATA%/a.png".
    const qsizetype at = sPath.indexOf(sMediaFolder, 0, Qt::CaseInsensitive);
    if (at < 0)
        return sPath;
    QString folded = sPath;
    folded.replace(at, sMediaFolder.size(), QStringLiteral("%APPDATA%"));
    return folded;
}

// The operator's text of an error met while loading; a general one when the error has none.
QString operatorReason(const EMarovaneError& e)
{
    return e.operatorText().isEmpty()
               ? QStringLiteral("o arquivo não pôde ser lido como uma composição")
               : e.operatorText();
}

void CheckIndex(int iIndex, qsizetype count)
{
    // An empty list rejects every index.
    if (iIndex < 0 || iIndex >= count)
        throw EArgumentOutOfRangeException();
}

} // namespace

TGDICGRenderer::TGDICGRenderer()
    : m_fnNow(&Clock::now), m_oImageCache(std::make_unique<ImageFileCache>()),
      m_vsCSVInfo(std::make_unique<TTable>()), m_vsTXTInfo(std::make_unique<TTable>())
{
    {
        // The tables are cleared with m_oTablesLock held, as LoadComposicaoByFile also does.
        QMutexLocker lock(&m_oTablesLock);
        ClearCSVInfo();
        ClearTXTInfo();
    }
    m_bIgnoreDesc = true;
    DeleteOldFeedFiles();
}

TGDICGRenderer::~TGDICGRenderer() = default;

QList<TGDICGRenderer::ItemPtr> TGDICGRenderer::Snapshot() const
{
    QMutexLocker lock(&m_oLock);
    // Copies the list of pointers, not the items: the items stay alive while the copy is held,
    // even after the list is cleared or swapped, and writes through them reach the items the list
    // holds.
    return m_oItemsQueue;
}

void TGDICGRenderer::AddToQueue(ItemPtr oItemToAdd)
{
    QMutexLocker lock(&m_oLock);
    m_oItemsQueue.append(std::move(oItemToAdd));
}

TGDICGRenderer::ItemPtr TGDICGRenderer::GetItemFormQueue(int iIndex) const
{
    QMutexLocker lock(&m_oLock);
    // The check and the read happen under one lock, so the list cannot shrink between them.
    CheckIndex(iIndex, m_oItemsQueue.size());
    return m_oItemsQueue[iIndex];
}

int TGDICGRenderer::GetCount() const
{
    QMutexLocker lock(&m_oLock);
    return int(m_oItemsQueue.size());
}

void TGDICGRenderer::DeleteObjectByIndex(int iIndex)
{
    QMutexLocker lock(&m_oLock);
    CheckIndex(iIndex, m_oItemsQueue.size());
    m_oItemsQueue.removeAt(iIndex);
}

void TGDICGRenderer::MoveObjectByIndex(int iIndex, int iDestination)
{
    QMutexLocker lock(&m_oLock);
    // Equal indexes return before any check, so (5, 5) on an empty list passes silently.
    if (iIndex == iDestination)
        return;
    CheckIndex(iDestination, m_oItemsQueue.size());
    CheckIndex(iIndex, m_oItemsQueue.size());
    // The item ends at iDestination: [A, B, C] with (0, 2) gives [B, C, A].
    m_oItemsQueue.move(iIndex, iDestination);
}

void TGDICGRenderer::LimparListaComposicao()
{
    QMutexLocker lock(&m_oLock);
    m_oItemsQueue.clear();
}

TGDICGRenderer::ItemPtr TGDICGRenderer::CreateBlank(const QString& sClass)
{
    // Matched ignoring case; an unknown name gives nullptr, which ReadComposition skips and
    // AddToQueueByClassName reports as false.
    const QString upper = sClass.toUpper();
    if (upper == QLatin1String("TITEMGCRECTANGLE"))
        return std::make_shared<TItemGCRectangle>();
    if (upper == QLatin1String("TITEMGCFILE"))
        return std::make_shared<TItemGCFile>();
    if (upper == QLatin1String("TITEMGCIMGSEQ"))
        return std::make_shared<TItemGCImgSeq>();
    if (upper == QLatin1String("TITEMGCTEXT"))
        return std::make_shared<TItemGCText>();
    if (upper == QLatin1String("TITEMGCSPECIALTEXT"))
        return std::make_shared<TItemGCSpecialText>();
    if (upper == QLatin1String("TITEMGCSCROLL"))
        return std::make_shared<TItemGCScroll>();
    return nullptr;
}

bool TGDICGRenderer::AddToQueueByClassName(const QString& sClass)
{
    ItemPtr item = CreateBlank(sClass);
    if (!item)
        return false;
    AddToQueue(std::move(item));
    return true;
}

int TGDICGRenderer::GetItemIndexByName(const QString& sName) const
{
    // The first match wins, so among duplicate names the lowest index is found; -1 when none
    // matches.
    const QString wanted = sName.toUpper();
    QMutexLocker lock(&m_oLock);
    for (int i = 0; i < m_oItemsQueue.size(); ++i) {
        if (m_oItemsQueue[i]->Name().toUpper() == wanted)
            return i;
    }
    return -1;
}

int TGDICGRenderer::GetItemIndex(const QObject* pItem) const
{
    QMutexLocker lock(&m_oLock);
    // Compares addresses only; a null pItem skips the loop and gives -1.
    for (int i = 0; pItem && i < m_oItemsQueue.size(); ++i) {
        if (m_oItemsQueue[i].get() == pItem)
            return i;
    }
    return -1;
}

QString TGDICGRenderer::GetSelectedObjectName() const
{
    QMutexLocker lock(&m_oLock);
    return m_sSelectedObjectName;
}

void TGDICGRenderer::SetSelectedObjectName(const QString& sName)
{
    QMutexLocker lock(&m_oLock);
    m_sSelectedObjectName = sName;
}

TGDICGRenderer::LoadedItems TGDICGRenderer::ReadComposition(const QString& sFileName)
{
    TZoltXMLSerializer serializer;
    serializer.SetFilename(sFileName);
    serializer.LoadFile();
    if (serializer.RootName() != QLatin1String("classes"))
        throw EMarovaneError(
            QStringLiteral("The document holds no composition: its root element is <%1>, not "
                           "<classes>")
                .arg(serializer.RootName()),
            // No angle brackets: the warning's box would take them for markup and hide them.
            QStringLiteral("o arquivo não contém uma composição (o elemento raiz é \"%1\", "
                           "e não \"classes\")")
                .arg(serializer.RootName()));
    // Fills a new list without touching m_oItemsQueue; the caller decides whether it replaces the
    // current one.
    LoadedItems loaded;
    const int count = serializer.GetClassesCount();
    for (int i = 0; i < count; ++i) {
        const QString key = ItemKey(i);
        ItemPtr item = CreateBlank(serializer.GetClassesByName(key));
        // A skipped class leaves a gap in the keys but not in the list: with Item0001 unknown,
        // Item0002 lands at index 1.
        if (!item)
            continue;
        loaded.items.append(item);
        try {
            serializer.LoadObject(item.get(), key);
        } catch (const EMarovaneError& e) {
            // Both texts get the key in front, as "Item0003: ..."; the partly filled list is
            // dropped with the throw.
            throw EMarovaneError(QStringLiteral("%1: %2").arg(key, e.message()),
                                 QStringLiteral("%1: %2").arg(key, operatorReason(e)));
        }

        if (item->CGEnd() > loaded.iMaxEnd)
            loaded.iMaxEnd = item->CGEnd();
        // The difference is taken in 32 bits, as the fields hold it, then widened.
        const qint32 out = qint32(quint32(item->CGEnd()) - quint32(item->CGInOut()));
        // Only items with a positive CGEnd count; the smallest out point wins. With CGEnd 10000
        // and CGInOut 2000, out is 8000 milliseconds.
        if (item->CGEnd() > 0 && out < loaded.iMinOut)
            loaded.iMinOut = out;
        if (auto* special = qobject_cast<TItemGCSpecialText*>(item.get())) {
            // A CSV macro only raises the flag, so the CSV metadata is read once after all items;
            // TXT metadata is read per item, with the item's index in the new list.
            if (special->Macro() == TItemGC::extCSV)
                loaded.bCSV = true;
            else if (special->Macro() == TItemGC::extTXT)
                UpdateTXTMetadata(int(loaded.items.size()) - 1, special->Text());
        }
    }
    return loaded;
}

void TGDICGRenderer::SetCompositionFigures(qint64 iMaxEnd, qint64 iMinOut)
{
    // Milliseconds become seconds, then days, outside the lock; both figures are stored under one
    // lock so no reader sees one updated without the other.
    const double dEnd = SecondsToDays(double(iMaxEnd) / 1000.0);
    const double dOut = SecondsToDays(double(iMinOut) / 1000.0);
    QMutexLocker lock(&m_oLock);
    m_dEndOfComposition = dEnd;
    m_dStartOutComposition = dOut;
}

bool TGDICGRenderer::LoadComposicaoByFile(const QString& sFileName, QString* pError,
                                          QString* pReason)
{
    // The tables as they were, given back when the file does not load.
    std::unique_ptr<TTable> oldCSV;
    std::unique_ptr<TTable> oldTXT;
    double dOldCSV = -1.0;
    double dOldTXT = -1.0;
    {
        QMutexLocker lock(&m_oTablesLock);
        // The fresh tables take the old ones' place; the old ones and their modification stamps
        // are kept for notLoaded to restore.
        oldCSV = std::exchange(m_vsCSVInfo, std::make_unique<TTable>());
        oldTXT = std::exchange(m_vsTXTInfo, std::make_unique<TTable>());
        dOldCSV = m_dCSVFileModification;
        dOldTXT = m_dTXTFileModification;
        ClearCSVInfo();
        ClearTXTInfo();
    }

    if (!QFileInfo::exists(sFileName)) {
        const LoadedItems none;
        // A missing file leaves the list and the file name as they were; the figures take those of
        // an empty load.
        SetCompositionFigures(none.iMaxEnd, none.iMinOut);
        if (pError)
            *pError = QStringLiteral("The file \"%1\" does not exist").arg(sFileName);
        if (pReason)
            *pReason = QStringLiteral("o arquivo não existe");
        return false;
    }

    QString sOldFileName;
    {
        QMutexLocker lock(&m_oLock);
        // The new name is in place while the file is read; notLoaded puts the old one back.
        sOldFileName = std::exchange(m_sCompositionFileName, sFileName);
    }
    m_bLoadingComposition = true;
    struct ClearFlag
    {
        std::atomic<bool>& flag;
        // The destructor clears the flag on every way out, return or exception.
        ~ClearFlag() { flag = false; }
    } clearFlag{m_bLoadingComposition};

    // A file that did not load: logged, and the file name and the tables as they were.
    const auto notLoaded = [&](const QString& sError, const QString& sReason) {
        qCWarning(lcComposition).noquote()
            << QStringLiteral("The composition \"%1\" did not load (the list stays as it was): %2")
                   .arg(sFileName, sError);
        {
            QMutexLocker lock(&m_oLock);
            m_sCompositionFileName = sOldFileName;
        }
        {
            QMutexLocker lock(&m_oTablesLock);
            m_vsCSVInfo = std::move(oldCSV);
            m_vsTXTInfo = std::move(oldTXT);
            m_dCSVFileModification = dOldCSV;
            m_dTXTFileModification = dOldTXT;
        }
        if (pError)
            *pError = sError;
        if (pReason)
            *pReason = sReason;
    };
    try {
        LoadedItems loaded = ReadComposition(sFileName);
        if (loaded.bCSV)
            UpdateCSVMetadata();
        // The items of the list before go with `loaded`, outside the lock.
        {
            QMutexLocker lock(&m_oLock);
            // The list is replaced whole in one step; the old items, now in `loaded`, are released
            // when it leaves scope.
            m_oItemsQueue.swap(loaded.items);
        }
        SetCompositionFigures(loaded.iMaxEnd, loaded.iMinOut);
        {
            QMutexLocker lock(&m_oWarnedLock);
            // The warned-item set is emptied so the new list starts with no warnings recorded.
            m_oWarnedItems.clear();
        }
        return true;
    } catch (const EMarovaneError& e) {
        notLoaded(e.message(), operatorReason(e));
    } catch (...) {
        // Any other exception also leaves everything as it was, with a generic operator text.
        notLoaded(currentExceptionMessage(QStringLiteral("unknown exception")),
                  QStringLiteral("erro inesperado ao ler o arquivo"));
    }
    return false;
}

bool TGDICGRenderer::SalvarComposicao(const QString& sFilename)
{
    // The snapshot shares the live items, so the folded FileName and Path below stay in the list's
    // items after saving.
    const QList<ItemPtr> items = Snapshot();
    const QString sMediaFolder = GetUserDataFolder(QStringLiteral("Tavrix"));
    TZoltXMLSerializer serializer;
    serializer.SetFilename(sFilename);
    for (int i = 0; i < items.size(); ++i) {
        TItemGC* item = items[i].get();
        if (auto* file = qobject_cast<TItemGCFile*>(item))
            file->SetFileName(FoldMediaFolder(file->FileName(), sMediaFolder));
        else if (auto* seq = qobject_cast<TItemGCImgSeq*>(item))
            seq->SetPath(FoldMediaFolder(seq->Path(), sMediaFolder));
        // Keys follow the list position, matching what ReadComposition reads back.
        serializer.SaveObject(item, ItemKey(i));
    }
    // The result is the serializer's own success flag.
    return serializer.SaveFile();
}

QString TGDICGRenderer::GetXMLCode() const
{
    const QList<ItemPtr> items = Snapshot();
    TZoltXMLSerializer serializer;
    // The same keys as a save, but paths are left unfolded and nothing is written to disk.
    for (int i = 0; i < items.size(); ++i)
        serializer.SaveObject(items[i].get(), ItemKey(i));
    return serializer.Text();
}

void TGDICGRenderer::SetupCompositionTimer(double dInit)
{
    QMutexLocker lock(&m_oLock);
    // Takes the start as given in days, and arms the end notification for the new run.
    m_dCompositionStart = dInit;
    m_bNotifyCompostionEnd = true;
}

void TGDICGRenderer::RestartCompositionTimer()
{
    const double now = Now();
    QMutexLocker lock(&m_oLock);
    m_dCompositionStart = now;
    m_bNotifyCompostionEnd = true;
}

void TGDICGRenderer::StopCompositionTimer()
{
    QMutexLocker lock(&m_oLock);
    m_dCompositionStart = -1.0;
    // A stopped clock reads as Now + 1 day, which would pass any end: no event until the next
    // run.
    m_bNotifyCompostionEnd = false;
}

double TGDICGRenderer::GetCompositionTiming() const
{
    const double now = Now();
    QMutexLocker lock(&m_oLock);
    // Elapsed time in days: a start of 0.5 read one second later gives about 0.0000116.
    return now - m_dCompositionStart;
}

void TGDICGRenderer::ForceOutOfComposition()
{
    const double now = Now();
    QMutexLocker lock(&m_oLock);
    // Before the end, the start moves back so the elapsed time equals the out point: end 0.001,
    // out 0.0008, elapsed 0.0009 becomes 0.0008. Past the end nothing changes.
    if (m_dEndOfComposition > now - m_dCompositionStart)
        m_dCompositionStart = now - m_dStartOutComposition;
}

void TGDICGRenderer::SetCompositionEffectsOn(bool bOn)
{
    QMutexLocker lock(&m_oLock);
    m_dCompositionEffectsOn = bOn;
}

void TGDICGRenderer::SetForceFontSizeFitWidthHeight(const QString& sObjectName, bool bVertical)
{
    QMutexLocker lock(&m_oLock);
    m_sForceFontSizeFitObject = sObjectName;
    m_bForceFontSizeFitVertical = bVertical;
    // The serial grows by one on every call, also when the values are unchanged, and is written
    // under the same lock as the settings.
    ++m_iTextSettingsSerial;
}

void TGDICGRenderer::SetIgnoreCenterTextUpdate(bool bIgnore)
{
    QMutexLocker lock(&m_oLock);
    m_bIgnoreCenterTextUpdate = bIgnore;
    ++m_iTextSettingsSerial;
}

void TGDICGRenderer::SetExportToImageFile(const QString& sExportImageFileName)
{
    QMutexLocker lock(&m_oLock);
    m_sExportImageFileName = sExportImageFileName;
}

void TGDICGRenderer::SetOnEndCompostion(TStoreNotifyEvent fnEvent)
{
    QMutexLocker lock(&m_oLock);
    // Stored under m_oLock, like the other settings the clock reads.
    FOnCompositionEnd = std::move(fnEvent);
}

double TGDICGRenderer::GetEndOfComposition() const
{
    QMutexLocker lock(&m_oLock);
    return m_dEndOfComposition;
}

double TGDICGRenderer::GetStartOutComposition() const
{
    QMutexLocker lock(&m_oLock);
    return m_dStartOutComposition;
}

QString TGDICGRenderer::GetCompositionFileName() const
{
    QMutexLocker lock(&m_oLock);
    return m_sCompositionFileName;
}
