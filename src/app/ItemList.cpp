#include "app/ItemList.h"

#include "composition/untGDICGRenderer.h"

namespace ItemList {

QString rowText(const TItemGC& item)
{
    const QString sDetails = item.Details();
    return sDetails.isEmpty() ? item.Name() : item.Name() + QStringLiteral(" | ") + sDetails;
}

QStringList rows(const TGDICGRenderer& store)
{
    QStringList oRows;
    const int iCount = store.GetCount();
    oRows.reserve(iCount);
    for (int i = iCount - 1; i >= 0; --i)
        oRows.append(rowText(*store.GetItemFormQueue(i)));
    return oRows;
}

QString nameOfRow(const QString& sRow)
{
    const qsizetype iBar = sRow.indexOf(QLatin1Char('|'));
    if (iBar < 0)
        return sRow;
    // A bar in the first place has no blank before it: the name is empty.
    return sRow.left(iBar > 0 ? iBar - 1 : 0);
}

int rowOfIndex(int iRowCount, int iIndex)
{
    return iRowCount - iIndex - 1;
}

} // namespace ItemList
