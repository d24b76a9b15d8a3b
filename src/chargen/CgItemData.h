#pragma once

#include <QHash>
#include <QString>

// What one `cg-item` of the generator document holds: its id, its kind and the attributes of
// every element inside it, keyed by the element's path below the item ("cg-props", "text",
// "effects::shadow", "ticker::content::content-item", ...). A plain value; not thread-safe.
enum class CgItemKind
{
    Unknown,
    Rect,
    Text,
    SpecialText,
    Image,
    ImageSequence,
    Ticker
};

struct CgItemData
{
    using Attributes = QHash<QString, QString>;

    QString id;
    CgItemKind kind = CgItemKind::Unknown;
    QHash<QString, Attributes> elements;
    QString text; // the content of the `text` element, line breaks as "\n"

    bool hasElement(const QString& path) const { return elements.contains(path); }
    QString attribute(const QString& path, const QString& name) const
    {
        const auto it = elements.constFind(path);
        return it == elements.constEnd() ? QString() : it->value(name);
    }
    void setAttribute(const QString& path, const QString& name, const QString& value)
    {
        elements[path].insert(name, value);
    }

    friend bool operator==(const CgItemData&, const CgItemData&) = default;

    // The kind that the item's content elements give.
    static CgItemKind kindOf(const CgItemData& item);

    // The text with every "\r\n" and lone "\r" turned into "\n", as `text` holds it.
    static QString withLineFeeds(QString text);
};
