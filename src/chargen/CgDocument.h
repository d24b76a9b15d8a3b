#pragma once

#include "chargen/CgItemData.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the generator document: the `chargen` root, `video-props` and the `cg-item` elements in
// document order. Forgiving: an item cut short is kept when its content element and its
// `cg-props` were written whole and skipped otherwise; the items after it load as usual. Text
// that is no document gives no items. Pure functions; thread-safe.
struct CgDocumentData
{
    bool isDocument = false; // a `chargen` root was found
    int videoWidth = 0;
    int videoHeight = 0;
    QList<CgItemData> items;
};

namespace CgDocument {

CgDocumentData parse(const QString& text);

// File bytes to text as every text file is read (TextFile::decode): UTF-8 or UTF-16 with a
// byte-order mark, UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise (the code page
// the editor writes the document in).
QString decode(const QByteArray& bytes);

// Reads and parses a file; a file that cannot be read gives no items.
CgDocumentData readFile(const QString& path);

} // namespace CgDocument
