#pragma once

// One table of text files for every reader of them: the same accented lines as UTF-8 without a
// byte-order mark (as Linux writes text), as UTF-8 with one, in Windows-1252 (as files from the
// other platform come), and plain ASCII lines, with the encoding the decoder finds. Call rows()
// from a _data() function: columns "bytes" (the file), "lines" (what it reads as) and
// "encoding" (TextFile::Encoding as int).

#include "platform/TextFile.h"

#include <QByteArray>
#include <QStringList>
#include <QtTest>

namespace EncodedLines {

// Accents of Portuguese and a sign of the code page beyond Latin-1 (the euro); the lines end in
// CR LF and LF.
inline QStringList accented()
{
    return {QStringLiteral("São Paulo"), QStringLiteral("Ação às 18h"),
            QStringLiteral("Preço: € 5")};
}

inline QByteArray crLf(const QByteArray& a, const QByteArray& b, const QByteArray& c)
{
    return a + "\r\n" + b + "\n" + c + "\r\n";
}

inline void rows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("encoding");
    QTest::newRow("UTF-8 without a mark")
        << crLf("S\xC3\xA3o Paulo", "A\xC3\xA7\xC3\xA3o \xC3\xA0s 18h",
                "Pre\xC3\xA7o: \xE2\x82\xAC 5")
        << accented() << int(TextFile::Encoding::Utf8);
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") + crLf("S\xC3\xA3o Paulo", "A\xC3\xA7\xC3\xA3o \xC3\xA0s 18h",
                                             "Pre\xC3\xA7o: \xE2\x82\xAC 5")
        << accented() << int(TextFile::Encoding::Utf8Bom);
    QTest::newRow("Windows-1252") << crLf("S\xE3o Paulo", "A\xE7\xE3o \xE0s 18h",
                                          "Pre\xE7o: \x80 5")
                                  << accented() << int(TextFile::Encoding::Ansi);
    QTest::newRow("plain ASCII") << crLf("Sao Paulo", "Acao as 18h", "Preco: 5")
                                 << QStringList{"Sao Paulo", "Acao as 18h", "Preco: 5"}
                                 << int(TextFile::Encoding::Ansi);
}

} // namespace EncodedLines
