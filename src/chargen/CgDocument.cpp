/*
 * Turns generator document text into a CgDocumentData by walking the markup tokens once. Tokens
 * are skipped until a `chargen` start tag is seen. After that, a `cg-item` start tag opens an
 * ItemBuilder that collects, by path, the attributes of every element nested in it and the text of
 * its top-level `text` element. An item ends at its end tag, at the next item's start tag or at
 * the end of input, and is kept only if it holds `cg-props`. `video-props` is read only outside
 * items.
 */
#include "chargen/CgDocument.h"

#include "chargen/CgItemKeys.h"
#include "chargen/CgMarkupReader.h"
#include "platform/TextFile.h"

#include <QFile>

namespace {

const QString kItemTag = QStringLiteral("cg-item");

// Builds one item from the tokens between its start tag and the next item.
struct ItemBuilder
{
    CgItemData item;
    // Names of the elements opened inside the item and not yet closed, outermost first; joined
    // with "::" they form the keys of item.elements.
    QStringList path; // open elements below the item
    // Set by any incomplete tag in the item; such an item is dropped when finished.
    bool broken = false;
    // True once a `cg-props` element directly under the item was seen.
    bool hasProps = false;

    // With path ["ticker", "content"] and name "content-item" this gives
    // "ticker::content::content-item"; with an empty path, the name alone.
    QString currentPath(const QString& name) const
    {
        return path.isEmpty() ? name
                              : path.join(QStringLiteral("::")) + QStringLiteral("::") + name;
    }

    bool usable() const { return !broken && hasProps; }

    // An element start tag inside the item: its attributes are kept under its path.
    void startElement(const CgMarkupReader& reader)
    {
        if (!reader.complete()) {
            broken = true;
            return;
        }
        const QString elementPath = currentPath(reader.name());
        // operator[] creates the entry, so an element with no attributes still counts for
        // hasElement(); a repeated element at the same path merges its attributes, later values
        // replacing earlier ones.
        CgItemData::Attributes& attrs = item.elements[elementPath];
        for (const auto& [attr, value] : reader.attributes())
            attrs.insert(attr, value);
        if (elementPath == CgItemKeys::kPropsElement)
            hasProps = true;
        // Only elements that will get an end tag are pushed, so self-closing ones never become a
        // path prefix.
        if (!reader.selfClosing())
            path.append(reader.name());
    }

    // Closes up to the matching open element; an end tag with no match is ignored.
    void endElement(const QString& name)
    {
        // Searching from the end also closes inner elements left open: path [a, b, c] and end tag
        // "b" leave [a].
        const qsizetype at = path.lastIndexOf(name);
        if (at >= 0)
            path.resize(at);
    }
};

void readVideoProps(const CgMarkupReader& reader, CgDocumentData& doc)
{
    for (const auto& [attr, value] : reader.attributes()) {
        // Non-numeric sizes become 0 through toInt().
        if (attr == u"width")
            doc.videoWidth = value.toInt();
        else if (attr == u"height")
            doc.videoHeight = value.toInt();
    }
}

} // namespace

QString CgDocument::decode(const QByteArray& bytes)
{
    return TextFile::decode(bytes);
}

CgDocumentData CgDocument::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(decode(file.readAll()));
}

CgDocumentData CgDocument::parse(const QString& text)
{
    CgDocumentData doc;
    CgMarkupReader reader(text);
    // The item being read; empty between items.
    std::optional<ItemBuilder> current;

    // The kind is chosen only here, once all of the item's elements are known. current is cleared
    // in every case.
    const auto finishItem = [&]() {
        if (current && current->usable()) {
            current->item.kind = CgItemData::kindOf(current->item);
            doc.items.append(std::move(current->item));
        }
        current.reset();
    };

    for (;;) {
        const CgMarkupReader::Token token = reader.next();
        if (token == CgMarkupReader::Token::End)
            break;
        const QString& name = reader.name();
        if (token == CgMarkupReader::Token::StartTag) {
            // Until a `chargen` tag appears, every other start tag is skipped, so text with no
            // root gives no items.
            if (name == u"chargen") {
                doc.isDocument = true;
                continue;
            }
            if (!doc.isDocument)
                continue;
            if (name == kItemTag) {
                // A new item closes the previous one even if its end tag never came.
                finishItem();
                current.emplace();
                for (const auto& [attr, value] : reader.attributes())
                    if (attr == u"id")
                        current->item.id = value;
                current->broken = !reader.complete();
                // A self-closing item cannot contain `cg-props`, so finishing it here drops it.
                if (reader.selfClosing())
                    finishItem();
                continue;
            }
            // Inside an item any other element, even one named `video-props`, belongs to the item.
            if (current)
                current->startElement(reader);
            else if (name == u"video-props")
                readVideoProps(reader, doc);
        } else if (token == CgMarkupReader::Token::EndTag) {
            if (!current)
                continue;
            if (name == kItemTag)
                finishItem();
            else
                current->endElement(name);
        } else if (token == CgMarkupReader::Token::Text) {
            // Only text directly inside the item's `text` element is kept. Pieces are appended as
            // they arrive.
            if (current && current->path.size() == 1 &&
                current->path.first() == CgItemKeys::kTextElement)
                current->item.text += reader.text();
        }
    }
    finishItem();

    for (CgItemData& item : doc.items)
        item.text = CgItemData::withLineFeeds(std::move(item.text));
    return doc;
}
