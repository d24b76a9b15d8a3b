/*
 * Turns a ticker's content file into segments. read caps how much of the file is read, then parse
 * picks a feed or plain text by the extension or by how the bytes begin, and rejects non-UTF-16
 * bytes that hold a zero. parseText makes one uncoloured run for each non-blank line, and
 * parseFeed makes one segment per item with a title run and a description run. stamp lets a caller
 * tell a rewritten file from the one it read.
 */
#include "chargen/CgTickerContent.h"

#include "chargen/CgDocument.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString kFeedItem = QStringLiteral("item");

// A content file larger than this is read only this far, to its last whole line.
constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

// Removes everything from each '<' to the next '>' and then collapses whitespace, so "<p>Rain
// <b>later</b></p>" gives "Rain later".
QString withoutTags(QString text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    text.remove(tag);
    return text.simplified();
}

// The extension wins whatever the bytes hold. Otherwise only the first 512 bytes are decoded, and
// they are trimmed, so a declaration after leading blank lines still counts.
bool looksLikeFeed(const QByteArray& bytes, const QString& path)
{
    if (path.endsWith(QStringLiteral(".rss"), Qt::CaseInsensitive))
        return true;
    const QString head = CgDocument::decode(bytes.left(512)).trimmed();
    return head.startsWith(QStringLiteral("<?xml"), Qt::CaseInsensitive) ||
           head.startsWith(QStringLiteral("<rss"), Qt::CaseInsensitive);
}

// A byte-order mark in either order. Such text holds zero bytes and two-byte characters, so the
// zero-byte test in parse and the line cut in read both leave it alone.
bool hasUtf16Mark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

} // namespace

QList<CgTickerSegment> CgTickerContent::parseText(const QString& text)
{
    QList<CgTickerSegment> segments;
    // Lines of only whitespace are dropped, but kept lines are not trimmed. Their invalid colour
    // makes the ticker's own colour draw them.
    for (const QString& line : TextFile::splitLines(text)) {
        if (!line.trimmed().isEmpty())
            segments.append(CgTickerSegment{{line, QColor()}});
    }
    return segments;
}

QList<CgTickerSegment> CgTickerContent::parseFeed(const QString& text, const Colors& colors)
{
    QList<CgTickerSegment> segments;
    QXmlStreamReader xml(text);
    bool inRss = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // This only records that an rss element was seen. Items are collected wherever they stand,
        // but without one the whole result is thrown away.
        if (xml.name() == u"rss") {
            inRss = true;
        } else if (xml.name() == kFeedItem) {
            QString title;
            QString description;
            // Runs to this item's closing tag. readElementText consumes each title or description
            // through its own end tag, so markup inside them does not end the loop.
            while (!(xml.isEndElement() && xml.name() == kFeedItem) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"title")
                    title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                else if (xml.isStartElement() && xml.name() == u"description")
                    description =
                        withoutTags(xml.readElementText(QXmlStreamReader::IncludeChildElements));
            }
            CgTickerSegment segment;
            // The description was already collapsed by withoutTags, so both runs end with single
            // spaces.
            title = title.simplified();
            if (!title.isEmpty())
                segment.append({title, colors.title});
            if (!description.isEmpty())
                segment.append({description, colors.description});
            // The placeholder's empty item shows nothing.
            if (!segment.isEmpty())
                segments.append(segment);
        }
    }
    // A parse error anywhere, even after good items, drops every segment.
    if (xml.hasError() || !inRss)
        return {};
    return segments;
}

QList<CgTickerSegment> CgTickerContent::parse(const QByteArray& bytes, const QString& path,
                                              const Colors& colors)
{
    if (bytes.isEmpty())
        return {};
    if (looksLikeFeed(bytes, path))
        return parseFeed(CgDocument::decode(bytes), colors);
    // Text never holds a zero byte outside UTF-16.
    if (!hasUtf16Mark(bytes) && bytes.contains('\0'))
        return {};
    const QString text = TextFile::decode(bytes);
    // A zero character after decoding also marks the bytes as not text.
    if (text.contains(QChar(0)))
        return {};
    return parseText(text);
}

QList<CgTickerSegment> CgTickerContent::read(const QString& path, const Colors& colors)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // At most 4 MiB. atEnd below tells whether anything was left unread.
    QByteArray bytes = file.read(kMaxBytes);
    // A file cut here ends at its last whole line: the cut never splits a character, so a UTF-8
    // file still reads as UTF-8.
    if (!file.atEnd() && !hasUtf16Mark(bytes)) {
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        // With no newline in the part that was read, the bytes are kept as read.
        if (lastBreak >= 0)
            bytes.truncate(lastBreak + 1);
    }
    return parse(bytes, path, colors);
}

CgTickerContent::Stamp CgTickerContent::stamp(const QString& path)
{
    Stamp s;
    if (path.isEmpty())
        return s;
    const QFileInfo info(path);
    if (!info.isFile())
        return s;
    // A missing path or a folder keeps the default stamp, so a file that appears or vanishes still
    // compares unequal.
    s.exists = true;
    s.size = info.size();
    s.modified = info.lastModified();
    return s;
}
