// The main window's tools: the names of new items and the rename check (ItemTools).
#include "app/ItemTools.h"
#include "app/Main.h"

QString TfrmMarovane::GenerateItemName(const QString& sClass) const
{
    return m_pItemTools->GenerateItemName(sClass);
}

bool TfrmMarovane::ItemNameExists(const QString& sName) const
{
    return m_pItemTools->ItemNameExists(sName);
}

int TfrmMarovane::CountItemsOfClass(const QString& sClass) const
{
    return m_pItemTools->CountItemsOfClass(sClass);
}

void TfrmMarovane::ItemChangeName(QObject* Sender, const QString& sName, const QString& sOldName)
{
    m_pItemTools->ItemChangeName(Sender, sName, sOldName);
}

void TfrmMarovane::VerificaAdicionarItem(int iPosX, int iPosY)
{
    // Filled in with the tools' item kinds.
    Q_UNUSED(iPosX);
    Q_UNUSED(iPosY);
}
