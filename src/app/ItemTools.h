#pragma once

#include <QString>

class QObject;
class TGDICGRenderer;

// The tools that add items: unique item names and the rename check. Works on the composition
// store it is given (not owned); UI thread.
class ItemTools
{
public:
    // Highest suffix tried when the first candidate name is taken.
    static constexpr int kMaxNameSuffix = 10000;

    explicit ItemTools(TGDICGRenderer* pStore) : m_pStore(pStore) {}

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

private:
    TGDICGRenderer* m_pStore;
};
