#pragma once

#include <QString>
#include <QStringList>

class TGDICGRenderer;
class TItemGC;

// The rows of the item list without the widget: one text per item, the topmost item first.
// Pure functions; the store is read under its own lock, one item at a time.
namespace ItemList {

// "Name", or "Name | Details" when the details are not empty.
QString rowText(const TItemGC& item);

// The rows of the whole store: row r shows the item at index GetCount() - 1 - r.
QStringList rows(const TGDICGRenderer& store);

// The item name a row stands for: the whole text when it holds no "|", otherwise the text
// before the first "|" less the one character before it (the blank of " | ").
QString nameOfRow(const QString& sRow);

// The row of the item at iIndex in a list of iRowCount rows; iIndex -1 gives iRowCount, one
// past the last row, which selects none.
int rowOfIndex(int iRowCount, int iIndex);

} // namespace ItemList
