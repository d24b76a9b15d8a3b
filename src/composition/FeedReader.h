#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// Reading RSS (0.9x, 1.0, 2.0) and Atom (0.3, 1.0) feeds into the plain texts a ticker shows, and
// writing them as the small RSS 2.0 file the character generator reads. Pure functions;
// thread-safe.

// One item of a feed (an RSS item or an Atom entry): plain text, blanks collapsed.
struct FeedItemText
{
    QString title;
    QString description; // its description, summary or content, whichever it has first
};

// A feed's texts: plain text, blanks collapsed.
struct FeedText
{
    QString title;       // the channel's (RSS) or the feed's (Atom) own title
    QString description; // the channel's own description (RSS)
    QList<FeedItemText> items;
};

namespace FeedReader {

// Reads the feed as XML: the encoding comes from the byte-order mark or the XML declaration
// (UTF-8 without either). Elements are known by their local names in any letter case, whatever
// their prefixes; an item's and the channel's texts are their own child elements, never those of
// nested elements (an entry's source, a channel's image). Atom text constructs follow their type
// (text, html, xhtml, and the MIME types of Atom 0.3 with mode "escaped"); RSS descriptions are
// HTML. HTML's named entities are known as well as XML's. When the bytes do not read in the
// encoding they declare (mislabelled, or an encoding this system cannot decode), they are read
// once more as UTF-8 when they are valid UTF-8, else as Windows-1252, and *pProblem tells why.
// Nullopt when the bytes are no well-formed XML either way; *pProblem then holds the error.
std::optional<FeedText> read(const QByteArray& bytes, QString* pProblem = nullptr);

// Text to read with the text scan when the bytes are no XML: the byte-order mark's encoding, else
// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (as the generator reads a feed file).
QString decodeLoosely(const QByteArray& bytes);

// Plain text of raw markup that a text scan cut out of a file that is no XML: CDATA sections
// taken as they are, tags removed elsewhere and references decoded there; blanks collapsed.
QString markupToText(QStringView raw);

// Plain text of HTML: comments and tags removed (a block element or line break leaves a blank),
// then character references and HTML's named entities decoded; blanks collapsed. A "<" that no
// ">" closes and a reference that names no character stay as they are.
QString htmlToText(QStringView html);

// Removes every tag: from a "<" through the first ">" after it; a "<" that no ">" closes stays,
// with the rest of the text. With bBlocksAsBlanks (HTML), a comment goes whole and the tag of a
// block element or a line break leaves one blank.
QString stripTags(QStringView text, bool bBlocksAsBlanks = false);

// The text with blanks collapsed (runs of white space become one blank, none at either end) and
// without the characters XML cannot hold (controls other than white space, lone surrogates,
// U+FFFE and U+FFFF).
QString collapse(QStringView text);

// The normalised feed file: the fixed head lines (the channel's description only when it is not
// empty and the feed has items), each item as its lines ("<item>", "<title>", the title,
// "</title>", unless bIgnoreDescriptions the description between its tags, "</item>"), then the
// closing lines. Texts are collapsed and escaped; the bytes are UTF-8, as the first line says,
// with CR LF after every line.
QByteArray write(const FeedText& feed, bool bIgnoreDescriptions);

} // namespace FeedReader
