#pragma once

#include "chargen/CgItemData.h"

#include <QString>

// Item properties by key: "text" is the text's content; any other key is an element path and an
// attribute joined by "::" ("cg-props::pos-x", "effects::shadow::offset-x"). "cg-props::color"
// names the item's background colour ("cg-props::bg-color"). Pure functions; not thread-safe
// for one item.
namespace CgItemKeys {

// What a change does to the item.
enum class Effect
{
    Ignored,    // unknown key, or an element this item does not have
    Placement,  // position or opacity: the drawn layer stays
    Visibility, // "cg-props::show"
    Appearance  // the layer has to be drawn again
};

// The stored value; the empty text for an unknown key.
QString get(const CgItemData& item, const QString& sKey);

// Stores the value when the key is known for this item.
Effect set(CgItemData& item, const QString& sKey, const QString& sValue);

// "yes", "true" and "1" (any letter case) are true.
bool isYes(const QString& sValue);

} // namespace CgItemKeys
