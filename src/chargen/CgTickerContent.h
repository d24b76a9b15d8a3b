#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

// The segments a ticker shows, read from its content file: a text file gives one segment a line
// (blank lines left out), an RSS 2.0 file one segment an item (its title, then its description
// when there is one). A file that is missing, empty, not text or no feed that parses gives no
// segments. Pure functions; thread-safe.
struct CgTickerRun
{
    QString text;
    QColor color; // invalid: the ticker's own colour
};

using CgTickerSegment = QList<CgTickerRun>;

namespace CgTickerContent {

struct Colors
{
    QColor title;       // invalid: the ticker's colour
    QColor description; // invalid: the ticker's colour
};

// From the file's bytes; `path` decides nothing but is kept for the extension: an ".rss" file, or
// any file that begins with an XML declaration or an rss element, is read as a feed.
QList<CgTickerSegment> parse(const QByteArray& bytes, const QString& path, const Colors& colors);

// Text files: one segment a line.
QList<CgTickerSegment> parseText(const QString& text);
// Feeds: the items of an RSS 2.0 channel. No segments when the feed does not parse.
QList<CgTickerSegment> parseFeed(const QString& text, const Colors& colors);

// Reads the file (at most the first few megabytes) and parses it.
QList<CgTickerSegment> read(const QString& path, const Colors& colors);

// What tells a rewritten file from the one read before.
struct Stamp
{
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const Stamp&) const = default;
};
Stamp stamp(const QString& path);

} // namespace CgTickerContent
