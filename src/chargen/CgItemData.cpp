/*
 * Normalises line breaks in item texts and picks an item's kind from the content elements it
 * holds.
 */
#include "chargen/CgItemData.h"

#include "chargen/CgItemKeys.h"

QString CgItemData::withLineFeeds(QString text)
{
    // Pairs are replaced first, so "a\r\nb" becomes "a\nb", not "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

CgItemKind CgItemData::kindOf(const CgItemData& item)
{
    using namespace CgItemKeys;
    // The checks run in a fixed order, so an item holding both `graphics` and `text` is a Rect.
    if (item.hasElement(kGraphicsElement))
        return CgItemKind::Rect;
    if (item.hasElement(kTextElement)) {
        const QString type = item.attribute(kTextElement, kTypeAttribute);
        return type.isEmpty() || type == u"text" ? CgItemKind::Text : CgItemKind::SpecialText;
    }
    if (item.hasElement(kImageElement)) {
        const QString path = item.attribute(kImageElement, kPathAttribute);
        // A wildcard in the path or a `rate` element makes the image a sequence.
        const bool hasMask = path.contains(u'*') || path.contains(u'?');
        return hasMask || item.hasElement(QStringLiteral("rate")) ? CgItemKind::ImageSequence
                                                                  : CgItemKind::Image;
    }
    if (item.hasElement(kTickerElement))
        return CgItemKind::Ticker;
    return CgItemKind::Unknown;
}
