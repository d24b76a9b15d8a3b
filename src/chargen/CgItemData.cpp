#include "chargen/CgItemData.h"

CgItemKind CgItemData::kindOf(const CgItemData& item)
{
    if (item.hasElement(QStringLiteral("graphics")))
        return CgItemKind::Rect;
    if (item.hasElement(QStringLiteral("text"))) {
        const QString type = item.attribute(QStringLiteral("text"), QStringLiteral("type"));
        return type.isEmpty() || type == u"text" ? CgItemKind::Text : CgItemKind::SpecialText;
    }
    if (item.hasElement(QStringLiteral("img"))) {
        const QString path = item.attribute(QStringLiteral("img"), QStringLiteral("path"));
        const bool hasMask = path.contains(u'*') || path.contains(u'?');
        return hasMask || item.hasElement(QStringLiteral("rate")) ? CgItemKind::ImageSequence
                                                                  : CgItemKind::Image;
    }
    if (item.hasElement(QStringLiteral("ticker")))
        return CgItemKind::Ticker;
    return CgItemKind::Unknown;
}
