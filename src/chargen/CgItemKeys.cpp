/*
 * Reads and writes an item's properties through keys. A key other than "text" is split at its last
 * "::" into an element path and an attribute. set() accepts only attributes listed in
 * knownAttributes(). Outside `cg-props` and `effects::shadow`, it also needs the item to hold that
 * element already. The returned Effect tells the caller whether the layer must be drawn again or
 * only moved or shown.
 */
#include "chargen/CgItemKeys.h"

#include <QSet>

namespace {

struct Target
{
    QString path;
    QString attribute;
    bool valid = false;
};

Target split(const QString& key)
{
    const qsizetype at = key.lastIndexOf(QStringLiteral("::"));
    // Rejects keys without "::" and keys that start with it, which would have an empty path.
    // "effects::shadow::offset-x" splits into "effects::shadow" and "offset-x".
    if (at <= 0)
        return {};
    Target target{key.left(at), key.mid(at + 2), true};
    // The alias applies to get() and set() alike, so "cg-props::color" reads and writes bg-color.
    if (target.path == CgItemKeys::kPropsElement && target.attribute == CgItemKeys::kColorAttribute)
        target.attribute = CgItemKeys::kBgColorAttribute;
    return target;
}

// The attributes an item may be given by key, per element. Elements that every item may gain
// (its properties, its shadow) are created on first use.
const QHash<QString, QSet<QString>>& knownAttributes()
{
    // Built once, on the first call.
    static const QHash<QString, QSet<QString>> known{
        {CgItemKeys::kPropsElement,
         {"pos-x", "pos-y", "width", "height", "show", "alpha", "bg-color", "move-type", "pixel-ar",
          "play-mode", "interlace", "scale", "pause", "edges-smooth"}},
        {CgItemKeys::kGraphicsElement,
         {"type", "round-corners", "outline", "color", "outline-color"}},
        {CgItemKeys::kTextElement,
         {"type", "font", "font-size", "outline", "outline-color", "color", "word-break",
          "start-time"}},
        {CgItemKeys::kImageElement, {"path", "in", "out"}},
        {CgItemKeys::kShadowElement, {"enabled", "blur", "alpha", "color", "offset-x", "offset-y"}},
    };
    return known;
}

} // namespace

bool CgItemKeys::isYes(const QString& value)
{
    // " Yes " counts as true after trimming; "2" or "on" do not.
    const QString v = value.trimmed();
    return v.compare(kYes, Qt::CaseInsensitive) == 0 ||
           v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1";
}

QString CgItemKeys::get(const CgItemData& item, const QString& key)
{
    if (key == kTextKey)
        return item.hasElement(kTextElement) ? item.text : QString();
    const Target target = split(key);
    if (!target.valid)
        return {};
    return item.attribute(target.path, target.attribute);
}

CgItemKeys::Effect CgItemKeys::set(CgItemData& item, const QString& key, const QString& value)
{
    if (key == kTextKey) {
        if (!item.hasElement(kTextElement))
            return Effect::Ignored;
        // Stored with line feeds only, as parse() leaves parsed texts.
        item.text = CgItemData::withLineFeeds(value);
        return Effect::Appearance;
    }
    const Target target = split(key);
    if (!target.valid)
        return Effect::Ignored;
    const auto known = knownAttributes().constFind(target.path);
    if (known == knownAttributes().constEnd() || !known->contains(target.attribute))
        return Effect::Ignored;
    // Only these two elements may be added to an item by set(); any other must come from the
    // document.
    const bool creatable = target.path == kPropsElement || target.path == kShadowElement;
    if (!creatable && !item.hasElement(target.path))
        return Effect::Ignored;
    item.setAttribute(target.path, target.attribute, value);
    // Under `cg-props` only show, position and opacity avoid a redraw. Width, height, colours and
    // every attribute elsewhere, shadow alpha included, give Appearance.
    if (target.path == kPropsElement) {
        if (target.attribute == kShowAttribute)
            return Effect::Visibility;
        if (target.attribute == kPosXAttribute || target.attribute == kPosYAttribute ||
            target.attribute == kAlphaAttribute)
            return Effect::Placement;
    }
    return Effect::Appearance;
}
