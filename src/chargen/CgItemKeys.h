#pragma once

#include "chargen/CgItemData.h"

#include <QString>

// Item properties by key: "text" is the text's content; any other key is an element path and an
// attribute joined by "::" ("cg-props::pos-x", "effects::shadow::offset-x"). "cg-props::color"
// names the item's background colour ("cg-props::bg-color"). Pure functions; not thread-safe
// for one item.
namespace CgItemKeys {

// The keys of the placement and visibility that callers outside the engine set and read.
inline const QString kPosX = QStringLiteral("cg-props::pos-x");
inline const QString kPosY = QStringLiteral("cg-props::pos-y");
inline const QString kWidth = QStringLiteral("cg-props::width");
inline const QString kHeight = QStringLiteral("cg-props::height");
inline const QString kAlpha = QStringLiteral("cg-props::alpha");
inline const QString kShow = QStringLiteral("cg-props::show");

// The key of a text's content.
inline const QString kTextKey = QStringLiteral("text");

// Element paths below an item that the engine reads in several places.
inline const QString kPropsElement = QStringLiteral("cg-props");
inline const QString kGraphicsElement = QStringLiteral("graphics");
inline const QString kTextElement = QStringLiteral("text");
inline const QString kImageElement = QStringLiteral("img");
inline const QString kTickerElement = QStringLiteral("ticker");
inline const QString kShadowElement = QStringLiteral("effects::shadow");

// Attribute names that the engine reads in several places.
inline const QString kPosXAttribute = QStringLiteral("pos-x");
inline const QString kPosYAttribute = QStringLiteral("pos-y");
inline const QString kWidthAttribute = QStringLiteral("width");
inline const QString kHeightAttribute = QStringLiteral("height");
inline const QString kAlphaAttribute = QStringLiteral("alpha");
inline const QString kShowAttribute = QStringLiteral("show");
inline const QString kBgColorAttribute = QStringLiteral("bg-color");
inline const QString kColorAttribute = QStringLiteral("color");
inline const QString kTypeAttribute = QStringLiteral("type");
inline const QString kPathAttribute = QStringLiteral("path");
inline const QString kStartTimeAttribute = QStringLiteral("start-time");
inline const QString kFontAttribute = QStringLiteral("font");
inline const QString kFontSizeAttribute = QStringLiteral("font-size");

// The flag values the engine writes ("cg-props::show"); isYes() reads more.
inline const QString kYes = QStringLiteral("yes");
inline const QString kNo = QStringLiteral("no");

// What a change does to the item.
enum class Effect
{
    Ignored,    // unknown key, or an element this item does not have
    Placement,  // position or opacity: the drawn layer stays
    Visibility, // "cg-props::show"
    Appearance  // the layer has to be drawn again
};

// The stored value; the empty text for an unknown key.
QString get(const CgItemData& item, const QString& key);

// Stores the value when the key is known for this item.
Effect set(CgItemData& item, const QString& key, const QString& value);

// "yes", "true" and "1" (any letter case) are true.
bool isYes(const QString& value);

} // namespace CgItemKeys
