#include "app/ItemTools.h"

#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"

#include <QLocale>

namespace {

QString upperName(const QString& sName)
{
    return QLocale().toUpper(sName);
}

} // namespace

QString ItemTools::GenerateItemName(const QString& sClass) const
{
    QString sBase = sClass;
    const qsizetype iAt = sBase.indexOf(QLatin1String("TItem"));
    if (iAt >= 0)
        sBase.remove(iAt, 5);

    const QString sCandidate = sBase + QString::number(CountItemsOfClass(sClass) + 1);
    if (!ItemNameExists(sCandidate))
        return sCandidate;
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
