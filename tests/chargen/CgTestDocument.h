/*
 * Builds chargen documents as bytes for the tests. Each item helper (rect, text, image, selector,
 * Ticker::lines, clockItem, sequenceItem) returns one cg-item as a list of lines. itemText joins
 * such a list into item text. document splits that text back into lines at its breaks, wraps it in
 * the root, video-props and cg-items lines, and encodes the result. write stores the bytes in a
 * file. The intended order is: build the item lines, pass them through itemText, concatenate the
 * items, call document, then call write.
 */
#pragma once

// Writes generator documents the way the editor does: item lines each followed by LF CR, the
// item text split into lines at every CR and LF (CR LF counting once), wrapped in the chargen
// root and written in Windows-1252 with CR LF line ends.

#include "platform/Codec1252.h"

#include <QFile>
#include <QRect>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace CgTestDocument {

// The id of the editor's selection rectangle, the last item of every document it writes.
inline const QString kSelectorId = QStringLiteral("seletor_editor_gc_pellandor");

// Appends "\n\r" after every line, including the last; an empty list gives an empty string. For
// {"a", "b"} the result is "a\n\rb\n\r".
inline QString itemText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\n\r");
    return text;
}

// Every CR or LF ends a line, and CR LF counts once, but LF CR counts twice. So "a\n\rb\n\r" from
// itemText splits into {"a", "", "b", ""}: in the document, each item line is followed by an empty
// line. Empty text gives an empty list.
inline QStringList splitAtBreaks(const QString& text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            // Skips the LF of a CR LF pair so it does not end a second, empty line.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    // Text after the last break is kept. An empty remainder is dropped, so the final break adds no
    // extra line.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

// width and height, 1920 x 1080 by default, go only into the video-props line. Every line, the
// last included, gets CR LF before encoding.
inline QByteArray document(const QString& itemXml, int width = 1920, int height = 1080)
{
    QStringList lines{QStringLiteral("<chargen>"),
                      QStringLiteral("<video-props interlace='auto' extra-buffer='1' width='%1' "
                                     "height='%2'/>")
                          .arg(width)
                          .arg(height),
                      QStringLiteral("<cg-items>")};
    lines += splitAtBreaks(itemXml);
    lines << QStringLiteral("</cg-items>") << QStringLiteral("</chargen>");
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Codec1252::encode(text);
}

// Truncate makes a shorter document fully replace a longer one. Returns true only if the open
// succeeded and every byte was written; the file closes when the QFile leaves scope.
inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The cg-props line: head and the first tail.
inline QString props(int x, int y, int w, int h, bool show = true, int alpha = 255)
{
    // Width and height are written only when either is at least 1. props(10, 10, 0, 0) omits both,
    // leaving two spaces between pos-y and show.
    const QString size =
        w >= 1 || h >= 1 ? QStringLiteral("width='%1' height='%2'").arg(w).arg(h) : QString();
    // The two-argument arg fills %3 and %4 in a single pass, so a marker-like text inside size is
    // not replaced again.
    return QStringLiteral("<cg-props pos-x='%1' pos-y='%2' %3 show='%4' move-type='accel-both' "
                          "alpha='%5' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
                          "interlace='auto' pause='no' edges-smooth='0'>")
        .arg(x)
        .arg(y)
        .arg(size, show ? QStringLiteral("yes") : QStringLiteral("no"))
        .arg(alpha);
}

// The trailing space is part of the returned line. Blur, alpha and colour are fixed; only the
// offsets vary.
inline QString shadowLine(bool enabled, int dx = 0, int dy = 0)
{
    return enabled ? QStringLiteral("<shadow enabled='yes' blur='6' alpha='200' color='Black' "
                                    "offset-x='%1' offset-y='%2'/> ")
                         .arg(dx)
                         .arg(dy)
                   : QStringLiteral("<shadow enabled='no'/> ");
}

// Alpha stays 255 through the props default; show and the shadow line are the only per-item
// switches besides geometry and colour.
inline QStringList rect(const QString& id, const QString& color, int x, int y, int w, int h,
                        bool show = true, const QString& shadow = shadowLine(false))
{
    return {QStringLiteral("<cg-item id='%1'>").arg(id),
            QStringLiteral("<graphics type='rect' round-corners='0.0' outline='0.0' color='%1' "
                           "outline-color='FF0000(0)'/>")
                .arg(color),
            props(x, y, w, h, show),
            QStringLiteral("<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>"),
            QStringLiteral("<group-indent left='0' right='0' top='0' bottom='0'/>"),
            QStringLiteral("</cg-props><effects>"),
            shadow,
            QStringLiteral("</effects>"),
            QStringLiteral("</cg-item>")};
}

// escapedText is inserted as it stands, with no escaping here. Because colour and text go in one
// arg call, a "%1" inside the text stays literal. A w and h of 0 leave out the size attributes.
inline QStringList text(const QString& id, const QString& font, int size, const QString& color,
                        const QString& escapedText, int x, int y, int w = 0, int h = 0,
                        const QString& shadow = shadowLine(false))
{
    return {QStringLiteral("<cg-item id='%1'>").arg(id),
            QStringLiteral("\t<text type='text' font='%1' font-size='%2' outline='0'  "
                           "outline-color='#000000(255)' color='%3'  word-break='yes'>%4</text>")
                .arg(font)
                .arg(size)
                .arg(color, escapedText),
            props(x, y, w, h),
            QStringLiteral("<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>"),
            QStringLiteral("<group-indent left='0' right='0' top='0' bottom='0'/>"),
            QStringLiteral("</cg-props><effects>"),
            shadow,
            QStringLiteral("</effects>"),
            QStringLiteral("</cg-item>")};
}

// Writes its own cg-props line, with interlace 'fit' and scale 'exact-fit', instead of calling
// props, and has no effects block. The size rule is the same as in props.
inline QStringList image(const QString& id, const QString& path, int x, int y, int w, int h,
                         int alpha = 255)
{
    const QString size =
        w >= 1 || h >= 1 ? QStringLiteral("width='%1' height='%2'").arg(w).arg(h) : QString();
    return {QStringLiteral("<cg-item id='%1'>").arg(id),
            QStringLiteral("<img path='%1' in='0.0' out='0.0'/>").arg(path),
            QStringLiteral("<cg-props pos-x='%1' pos-y='%2' %3 show='yes' move-type='accel-both' "
                           "alpha='%4' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
                           "interlace='fit' scale='exact-fit' pause='no' edges-smooth='0'>")
                .arg(x)
                .arg(y)
                .arg(size)
                .arg(alpha),
            QStringLiteral("<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>"),
            QStringLiteral("<group-indent left='0' right='0' top='0' bottom='0'/>"),
            QStringLiteral("</cg-props>"),
            QStringLiteral("</cg-item>")};
}

// A hidden rectangle of zero size with alpha 125; its last line closes both cg-props and cg-item.
inline QStringList selector()
{
    return {QStringLiteral("<cg-item id='%1'>").arg(kSelectorId),
            QStringLiteral("<graphics type='rect' round-corners='0' outline='1.0' "
                           "color='black(125)' outline-color='white(255)'/>"),
            QStringLiteral("<cg-props pos-x='0' pos-y='0' width='0' height='0'  show='no' "
                           "move-type='accel-both' alpha='125' bg-color='Black(0)' pixel-ar='0' "
                           "play-mode='loop' interlace='auto' pause='no' edges-smooth='0'>"),
            QStringLiteral("</cg-props> </cg-item>")};
}

// A ticker item: crawl, roll or the vertical ticker, its content read from `path`; the feed
// style line is written when titleColor is given.
struct Ticker
{
    QString id = QStringLiteral("Tk");
    QString type = QStringLiteral("crawl");
    QString path;
    QRect box{0, 40, 640, 40};
    // Written into the head line as it stands; the vertical ticker ignores it.
    QString speed = QStringLiteral("-1.00");
    QString uppercase = QStringLiteral("False");
    QString color = QStringLiteral("FFFFFF(255)");
    int fontSize = 30;
    QString titleColor; // the feed style line, when given
    QString gapless = QStringLiteral("yes");

    QStringList lines() const
    {
        const QString defaultText =
            QStringLiteral("<default-text bold='False' uppercase='%1' italic='False' size='1.0' "
                           "font='Arial' font-size='%2' outline='0'  "
                           "outline-color='#000000(255)' color='%3' /> ")
                .arg(uppercase)
                .arg(fontSize)
                .arg(color);
        QString head;
        // The vertical ticker uses a fixed timing head and ignores speed, gapless and box height.
        // Other types compute lines as box height over font size, at least 1: the default 40 / 30
        // gives 1, a height of 100 gives 3, and 20 gives 0, raised to 1.
        if (type == u"ticker-vert-1")
            head = QStringLiteral("<ticker type='ticker-vert-1' start-time='0.5' show-time='2.0' "
                                  "line-width='0.9' line-height='1.0' distance='0.2' "
                                  "intro-time='0.2' exit-time='0.2' group-show='bottom, blur-y' "
                                  "group-hide='top, blur-y'> ");
        else
            head = QStringLiteral("\t<ticker type='%1' lines='%2' speed='%3' gapless-crawl='%4' "
                                  "distance='1.0' line-height='1.0'> ")
                       .arg(type)
                       .arg(std::max(1, box.height() / fontSize))
                       .arg(speed, gapless);
        QStringList out{QStringLiteral("<cg-item id='%1'>").arg(id), head + defaultText};
        // The rss block is added only when titleColor is non-empty. Both %1 markers take the same
        // colour from one arg call.
        if (!titleColor.isEmpty())
            out.append(QStringLiteral("\t<rss rewind-update='true'><rss-header> <block><title "
                                      "bg-color='black(00)' color='%1' word-break='true'/> "
                                      "<description style='normal' word-break='true'/></block>"
                                      "</rss-header>\t<rss-item><block><title indent='0,0' "
                                      "color='%1' word-break='true'/> <description "
                                      "style='normal' word-break='true'/></block></rss-item>"
                                      "\t</rss>")
                           .arg(titleColor));
        // The content path is inserted unescaped. The cg-props geometry comes from box and is
        // always written, even when it is zero.
        out << QStringLiteral("<content><content-item path='%1' track-file='yes'/></content>"
                              "</ticker>")
                   .arg(path)
            << QStringLiteral("<cg-props pos-x='%1' pos-y='%2' width='%3' height='%4' show='yes' "
                              "move-type='accel-both' alpha='255' bg-color='Black(0)' "
                              "pixel-ar='0' play-mode='loop' scale='no-scale' interlace='auto' "
                              "pause='no' edges-smooth='0'>")
                   .arg(box.x())
                   .arg(box.y())
                   .arg(box.width())
                   .arg(box.height())
            << "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>"
            << "<group-indent left='0' right='0' top='0' bottom='0'/>"
            << "</cg-props>"
            << "</cg-item>";
        return out;
    }
};

// A clock item: a stopwatch or timer counting from `start`, or a date-time.
inline QStringList clockItem(const QString& id, const QString& type, const QString& start,
                             const QString& pattern)
{
    // date-time gets no start-time attribute. The quotes live in typeText because the template
    // writes type=%1 bare. For example, type "timer" with start "00:05" gives type='timer'
    // start-time='00:05'.
    const QString typeText = type == u"date-time"
                                 ? QStringLiteral("'date-time'")
                                 : QStringLiteral("'%1' start-time='%2'").arg(type, start);
    // Font, colour and position (10, 10, no size) are fixed; only the type, start and pattern
    // vary.
    return {QStringLiteral("<cg-item id='%1'>").arg(id),
            QStringLiteral("\t<text type=%1 font='Arial' font-size='30' outline='0'  "
                           "outline-color='#000000(255)' color='FFFFFF(255)'  word-break='yes'>"
                           "%2</text>")
                .arg(typeText, pattern),
            props(10, 10, 0, 0),
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props><effects>",
            shadowLine(false),
            "</effects>",
            "</cg-item>"};
}

// A picture sequence: the pictures matching `pathWithMask`, played in `playMode`.
inline QStringList sequenceItem(const QString& id, const QString& pathWithMask, QRect box,
                                int alpha, const QString& playMode)
{
    // Unlike image, the box is always written, even when zero. The play mode comes from the
    // caller, and the rate line is fixed at speed 0.1 with original='yes'.
    return {QStringLiteral("<cg-item id='%1'>").arg(id),
            QStringLiteral("<img path='%1' in='0.0' out='0.0'/>").arg(pathWithMask),
            QStringLiteral("<cg-props pos-x='%1' pos-y='%2' width='%3' height='%4' show='yes' "
                           "move-type='accel-both' alpha='%5' bg-color='Black(0)' pixel-ar='0' "
                           "play-mode='%6' interlace='fit' scale='exact-fit' pause='no' "
                           "edges-smooth='0'>")
                .arg(box.x())
                .arg(box.y())
                .arg(box.width())
                .arg(box.height())
                .arg(alpha)
                .arg(playMode),
            "<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>",
            "<group-indent left='0' right='0' top='0' bottom='0'/>",
            "</cg-props> <rate original='yes' speed='0.1'/>",
            "</cg-item>"};
}

} // namespace CgTestDocument
