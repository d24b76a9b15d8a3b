#pragma once

#include "composition/untClassesGC.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>

// The composition store: the ordered item list (index 0 at the back of the stacking order, the
// last index at the front), composition load and save, the serializer text of undo snapshots and
// the composition clock. The list shares its items: an item taken out of the list stays valid for
// whoever still holds it. The list and the clock may be used from the UI thread and from
// background tasks at once (a lock guards them); an item itself is used by one thread at a time.
class TGDICGRenderer
{
public:
    using ItemPtr = std::shared_ptr<TItemGC>;

    // Create: an empty list and a clock that has not started.
    TGDICGRenderer();
    ~TGDICGRenderer();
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
    QString GetSelectedObjectName() const;
    void SetSelectedObjectName(const QString& sName);

    // ---- Files ----
    // Loads a composition file into the list (a missing file leaves the list as it was). Errors
    // of an unreadable or malformed file propagate after the items read so far were added.
    void LoadComposicaoByFile(const QString& sFileName);
    // Saves the list; image and sequence paths inside the family's media folder are stored as
    // "%APPDATA%" + the rest, in the items too. The file is replaced atomically: False when it
    // could not be written, and the previous file is then untouched.
    bool SalvarComposicao(const QString& sFilename);
    // The serializer text of all items (lines ended by CR LF), without path folding.
    QString GetXMLCode() const;

    // ---- The composition clock (date-times in days) ----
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

    // ---- State of the last load ----
    double GetEndOfComposition() const;
    double GetStartOutComposition() const;
    bool IsLoadingComposition() const { return m_bLoadingComposition; }
    QString GetCompositionFileName() const;

private:
    QList<ItemPtr> Snapshot() const;
    static ItemPtr CreateBlank(const QString& sClass);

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
};
