/*
 * Splits a text at a delimiter in one left-to-right scan, reading quoted pieces with doubled
 * quotes as escapes.
 */
#include "composition/DelimitedText.h"

namespace DelimitedText {

QStringList split(const QString& sText, QChar cDelimiter)
{
    const QChar quote = QLatin1Char('"');
    QStringList pieces;
    const qsizetype n = sText.size();
    qsizetype p = 0;
    while (p < n) {
        QString piece;
        if (sText[p] == quote) {
            ++p;
            while (p < n) {
                if (sText[p] == quote) {
                    // A doubled quote inside a quoted piece adds one quote and reading goes on.
                    if (p + 1 < n && sText[p + 1] == quote) {
                        piece += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                piece += sText[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && sText[p] != cDelimiter)
                ++p;
            piece = sText.mid(start, p - start);
        }
        // After a closing quote p may not rest on a delimiter; the next pass then starts a new
        // piece there, so "a"b|c (a in quotes) gives a, b and c.
        pieces.append(piece);
        if (p < n && sText[p] == cDelimiter) {
            // The loop ends once p reaches n, so a final delimiter would add nothing; here it adds
            // the empty last piece: "a|" gives "a" and "".
            if (p + 1 == n)
                pieces.append(QString());
            ++p;
        }
    }
    return pieces;
}

} // namespace DelimitedText
