#pragma once

#include <QString>
#include <QStringList>

// Splitting of delimited text as ticker texts ("|") and CSV lines (",") are written. Thread-safe;
// no state.
namespace DelimitedText {

// Splits sText at every cDelimiter and at nothing else: blanks and line breaks stay in their
// piece, two delimiters in a row give an empty piece, a delimiter at the very end gives an empty
// last piece and an empty text gives no piece. A piece that begins with a double quote is quoted:
// the quotes are dropped, two double quotes inside stand for one, delimiters inside belong to the
// piece (an unclosed quote runs to the end) and any text after the closing quote up to the next
// delimiter is a piece of its own.
QStringList split(const QString& sText, QChar cDelimiter);

} // namespace DelimitedText
