#include "composition/FeedReader.h"

#include "platform/TextFile.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <string_view>

namespace {

// HTML's named character references (HTML 4 and "apos"), sorted by name for a binary search.
struct NamedEntity
{
    std::string_view name;
    char32_t code;
};
constexpr NamedEntity kEntities[] = {
    {"AElig", 0xC6},     {"Aacute", 0xC1},   {"Acirc", 0xC2},     {"Agrave", 0xC0},
    {"Alpha", 0x391},    {"Aring", 0xC5},    {"Atilde", 0xC3},    {"Auml", 0xC4},
    {"Beta", 0x392},     {"Ccedil", 0xC7},   {"Chi", 0x3A7},      {"Dagger", 0x2021},
    {"Delta", 0x394},    {"ETH", 0xD0},      {"Eacute", 0xC9},    {"Ecirc", 0xCA},
    {"Egrave", 0xC8},    {"Epsilon", 0x395}, {"Eta", 0x397},      {"Euml", 0xCB},
    {"Gamma", 0x393},    {"Iacute", 0xCD},   {"Icirc", 0xCE},     {"Igrave", 0xCC},
    {"Iota", 0x399},     {"Iuml", 0xCF},     {"Kappa", 0x39A},    {"Lambda", 0x39B},
    {"Mu", 0x39C},       {"Ntilde", 0xD1},   {"Nu", 0x39D},       {"OElig", 0x152},
    {"Oacute", 0xD3},    {"Ocirc", 0xD4},    {"Ograve", 0xD2},    {"Omega", 0x3A9},
    {"Omicron", 0x39F},  {"Oslash", 0xD8},   {"Otilde", 0xD5},    {"Ouml", 0xD6},
    {"Phi", 0x3A6},      {"Pi", 0x3A0},      {"Prime", 0x2033},   {"Psi", 0x3A8},
    {"Rho", 0x3A1},      {"Scaron", 0x160},  {"Sigma", 0x3A3},    {"THORN", 0xDE},
    {"Tau", 0x3A4},      {"Theta", 0x398},   {"Uacute", 0xDA},    {"Ucirc", 0xDB},
    {"Ugrave", 0xD9},    {"Upsilon", 0x3A5}, {"Uuml", 0xDC},      {"Xi", 0x39E},
    {"Yacute", 0xDD},    {"Yuml", 0x178},    {"Zeta", 0x396},     {"aacute", 0xE1},
    {"acirc", 0xE2},     {"acute", 0xB4},    {"aelig", 0xE6},     {"agrave", 0xE0},
    {"alefsym", 0x2135}, {"alpha", 0x3B1},   {"amp", 0x26},       {"and", 0x2227},
    {"ang", 0x2220},     {"apos", 0x27},     {"aring", 0xE5},     {"asymp", 0x2248},
    {"atilde", 0xE3},    {"auml", 0xE4},     {"bdquo", 0x201E},   {"beta", 0x3B2},
    {"brvbar", 0xA6},    {"bull", 0x2022},   {"cap", 0x2229},     {"ccedil", 0xE7},
    {"cedil", 0xB8},     {"cent", 0xA2},     {"chi", 0x3C7},      {"circ", 0x2C6},
    {"clubs", 0x2663},   {"cong", 0x2245},   {"copy", 0xA9},      {"crarr", 0x21B5},
    {"cup", 0x222A},     {"curren", 0xA4},   {"dArr", 0x21D3},    {"dagger", 0x2020},
    {"darr", 0x2193},    {"deg", 0xB0},      {"delta", 0x3B4},    {"diams", 0x2666},
    {"divide", 0xF7},    {"eacute", 0xE9},   {"ecirc", 0xEA},     {"egrave", 0xE8},
    {"empty", 0x2205},   {"emsp", 0x2003},   {"ensp", 0x2002},    {"epsilon", 0x3B5},
    {"equiv", 0x2261},   {"eta", 0x3B7},     {"eth", 0xF0},       {"euml", 0xEB},
    {"euro", 0x20AC},    {"exist", 0x2203},  {"fnof", 0x192},     {"forall", 0x2200},
    {"frac12", 0xBD},    {"frac14", 0xBC},   {"frac34", 0xBE},    {"frasl", 0x2044},
    {"gamma", 0x3B3},    {"ge", 0x2265},     {"gt", 0x3E},        {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hearts", 0x2665}, {"hellip", 0x2026},  {"iacute", 0xED},
    {"icirc", 0xEE},     {"iexcl", 0xA1},    {"igrave", 0xEC},    {"image", 0x2111},
    {"infin", 0x221E},   {"int", 0x222B},    {"iota", 0x3B9},     {"iquest", 0xBF},
    {"isin", 0x2208},    {"iuml", 0xEF},     {"kappa", 0x3BA},    {"lArr", 0x21D0},
    {"lambda", 0x3BB},   {"lang", 0x2329},   {"laquo", 0xAB},     {"larr", 0x2190},
    {"lceil", 0x2308},   {"ldquo", 0x201C},  {"le", 0x2264},      {"lfloor", 0x230A},
    {"lowast", 0x2217},  {"loz", 0x25CA},    {"lrm", 0x200E},     {"lsaquo", 0x2039},
    {"lsquo", 0x2018},   {"lt", 0x3C},       {"macr", 0xAF},      {"mdash", 0x2014},
    {"micro", 0xB5},     {"middot", 0xB7},   {"minus", 0x2212},   {"mu", 0x3BC},
    {"nabla", 0x2207},   {"nbsp", 0xA0},     {"ndash", 0x2013},   {"ne", 0x2260},
    {"ni", 0x220B},      {"not", 0xAC},      {"notin", 0x2209},   {"nsub", 0x2284},
    {"ntilde", 0xF1},    {"nu", 0x3BD},      {"oacute", 0xF3},    {"ocirc", 0xF4},
    {"oelig", 0x153},    {"ograve", 0xF2},   {"oline", 0x203E},   {"omega", 0x3C9},
    {"omicron", 0x3BF},  {"oplus", 0x2295},  {"or", 0x2228},      {"ordf", 0xAA},
    {"ordm", 0xBA},      {"oslash", 0xF8},   {"otilde", 0xF5},    {"otimes", 0x2297},
    {"ouml", 0xF6},      {"para", 0xB6},     {"part", 0x2202},    {"permil", 0x2030},
    {"perp", 0x22A5},    {"phi", 0x3C6},     {"pi", 0x3C0},       {"piv", 0x3D6},
    {"plusmn", 0xB1},    {"pound", 0xA3},    {"prime", 0x2032},   {"prod", 0x220F},
    {"prop", 0x221D},    {"psi", 0x3C8},     {"quot", 0x22},      {"rArr", 0x21D2},
    {"radic", 0x221A},   {"rang", 0x232A},   {"raquo", 0xBB},     {"rarr", 0x2192},
    {"rceil", 0x2309},   {"rdquo", 0x201D},  {"real", 0x211C},    {"reg", 0xAE},
    {"rfloor", 0x230B},  {"rho", 0x3C1},     {"rlm", 0x200F},     {"rsaquo", 0x203A},
    {"rsquo", 0x2019},   {"sbquo", 0x201A},  {"scaron", 0x161},   {"sdot", 0x22C5},
    {"sect", 0xA7},      {"shy", 0xAD},      {"sigma", 0x3C3},    {"sigmaf", 0x3C2},
    {"sim", 0x223C},     {"spades", 0x2660}, {"sub", 0x2282},     {"sube", 0x2286},
    {"sum", 0x2211},     {"sup", 0x2283},    {"sup1", 0xB9},      {"sup2", 0xB2},
    {"sup3", 0xB3},      {"supe", 0x2287},   {"szlig", 0xDF},     {"tau", 0x3C4},
    {"there4", 0x2234},  {"theta", 0x3B8},   {"thetasym", 0x3D1}, {"thinsp", 0x2009},
    {"thorn", 0xFE},     {"tilde", 0x2DC},   {"times", 0xD7},     {"trade", 0x2122},
    {"uArr", 0x21D1},    {"uacute", 0xFA},   {"uarr", 0x2191},    {"ucirc", 0xFB},
    {"ugrave", 0xF9},    {"uml", 0xA8},      {"upsih", 0x3D2},    {"upsilon", 0x3C5},
    {"uuml", 0xFC},      {"weierp", 0x2118}, {"xi", 0x3BE},       {"yacute", 0xFD},
    {"yen", 0xA5},       {"yuml", 0xFF},     {"zeta", 0x3B6},     {"zwj", 0x200D},
    {"zwnj", 0x200C},
};
static_assert(std::is_sorted(std::begin(kEntities), std::end(kEntities),
                             [](const NamedEntity& a, const NamedEntity& b) {
                                 return a.name < b.name;
                             }));

// Longest reference text between "&" and ";" worth looking at.
constexpr qsizetype kMaxReference = 32;

// The character a named entity stands for; 0 when HTML has no entity of that name.
char32_t namedEntity(QStringView name)
{
    if (name.isEmpty() || name.size() > kMaxReference)
        return 0;
    std::string ascii;
    ascii.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() > 0x7F)
            return 0;
        ascii += char(c.unicode());
    }
    const auto it =
        std::lower_bound(std::begin(kEntities), std::end(kEntities), std::string_view(ascii),
                         [](const NamedEntity& e, std::string_view n) { return e.name < n; });
    return it != std::end(kEntities) && it->name == ascii ? it->code : 0;
}

// A Unicode scalar value: a code point that is no surrogate.
bool isScalar(char32_t code)
{
    return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The character of a reference's text between "&" and ";" ("amp", "#38", "#x26"); 0 when it
// names none.
char32_t referencedCharacter(QStringView ref)
{
    if (!ref.startsWith(u'#'))
        return namedEntity(ref);
    const bool hex = ref.size() > 1 && (ref[1] == u'x' || ref[1] == u'X');
    const QStringView digits = ref.mid(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t code = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    return isScalar(code) ? code : 0;
}

// Decodes character references and named entities; any other "&" stays as it is.
QString decodeReferences(QStringView s)
{
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype amp = s.indexOf(u'&', i);
        if (amp < 0)
            break;
        // The ";" is looked for within a reference's length only, so that a text of many "&"
        // takes linear time.
        const qsizetype end = s.mid(amp + 1, kMaxReference + 1).indexOf(u';');
        const char32_t code = end < 0 ? 0 : referencedCharacter(s.mid(amp + 1, end));
        const qsizetype semi = amp + 1 + end;
        if (code == 0) {
            out += s.mid(i, amp + 1 - i);
            i = amp + 1;
            continue;
        }
        out += s.mid(i, amp - i);
        out += QString::fromUcs4(&code, 1);
        i = semi + 1;
    }
    out += s.mid(i);
    return out;
}

// Elements whose start or end separates words: block elements and the line break.
bool isBlock(QStringView name)
{
    static constexpr std::array<std::u16string_view, 28> kBlocks = {
        u"address", u"article", u"aside",      u"blockquote", u"br",     u"dd", u"div",
        u"dl",      u"dt",      u"figcaption", u"figure",     u"footer", u"h1", u"h2",
        u"h3",      u"h4",      u"h5",         u"h6",         u"header", u"hr", u"li",
        u"ol",      u"p",       u"pre",        u"section",    u"td",     u"th", u"tr"};
    return std::any_of(kBlocks.begin(), kBlocks.end(), [name](std::u16string_view b) {
        return name.compare(QStringView(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
    });
}

// The element name of a tag's text between "<" and ">" ("/p", "br/", "a href=...").
QStringView tagName(QStringView tag)
{
    if (tag.startsWith(u'/'))
        tag = tag.mid(1);
    qsizetype n = 0;
    while (n < tag.size() && (tag[n].isLetterOrNumber() || tag[n] == u':'))
        ++n;
    return tag.left(n);
}

bool isNamed(QStringView name, QLatin1StringView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// HTML's named entities for feeds that use them without declaring them (RSS 0.91 declares
// them in its external DTD, which is never fetched).
class HtmlEntityResolver : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        const char32_t code = namedEntity(name);
        // A resolved text is read as markup: the markup characters are left to the reader.
        if (code == 0 || code == U'<' || code == U'&')
            return QString();
        return QString::fromUcs4(&code, 1);
    }
};

// How a text element's content becomes plain text.
enum class TextKind
{
    Plain, // text as it is
    Html,  // escaped HTML: tags removed, then references decoded
    Xhtml, // inline markup: the text of the child elements
    None   // data that is no text (base64 of another media type)
};

// From the element's "type" and "mode" attributes (Atom 1.0: text, html, xhtml; Atom 0.3: a MIME
// type with mode "xml" or "escaped"). Without a type: HTML for RSS descriptions, else text.
TextKind kindOf(const QXmlStreamAttributes& attributes, bool bHtmlByDefault)
{
    QString type;
    QString mode;
    for (const QXmlStreamAttribute& a : attributes) {
        if (isNamed(a.name(), QLatin1StringView("type")))
            type = a.value().trimmed().toString().toLower();
        else if (isNamed(a.name(), QLatin1StringView("mode")))
            mode = a.value().trimmed().toString().toLower();
    }
    if (mode == u"escaped")
        return TextKind::Html;
    if (type.isEmpty())
        return bHtmlByDefault ? TextKind::Html : TextKind::Plain;
    if (type == u"text" || type == u"text/plain")
        return TextKind::Plain;
    if (type == u"html" || type == u"text/html")
        return TextKind::Html;
    if (type == u"xhtml" || type.endsWith(u"+xml") || type.endsWith(u"/xml"))
        return TextKind::Xhtml;
    if (type.startsWith(u"text/"))
        return TextKind::Plain;
    return TextKind::None;
}

// Reads the current element through its end: its text and that of its child elements, a blank
// where a block element starts or ends. An entity the reader could not resolve stays written as
// a reference.
QString readText(QXmlStreamReader& xml)
{
    QString text;
    int level = 1;
    while (level > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++level;
            if (isBlock(xml.name()))
                text += u' ';
            break;
        case QXmlStreamReader::EndElement:
            --level;
            if (level > 0 && isBlock(xml.name()))
                text += u' ';
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::EntityReference:
            text += u'&' + xml.name().toString() + u';';
            break;
        default:
            break;
        }
    }
    return text;
}

// Reads the current text element and makes plain text of it.
QString readTextElement(QXmlStreamReader& xml, bool bHtmlByDefault)
{
    const TextKind kind = kindOf(xml.attributes(), bHtmlByDefault);
    const QString raw = readText(xml);
    switch (kind) {
    case TextKind::Html:
        return FeedReader::htmlToText(raw);
    case TextKind::None:
        return QString();
    case TextKind::Plain:
    case TextKind::Xhtml:
        break;
    }
    return FeedReader::collapse(raw);
}

// One pass of the reader over the whole document; nullopt when it is no well-formed XML.
std::optional<FeedText> parse(QXmlStreamReader& xml)
{
    HtmlEntityResolver resolver;
    xml.setNamespaceProcessing(false); // prefixes are ignored, declared or not
    xml.setEntityResolver(&resolver);

    FeedText feed;
    bool bChannelTitle = false;
    bool bChannelDescription = false;
    int depth = 0;         // elements open around the current one
    int channelDepth = -1; // depth of the open channel (RSS) or feed (Atom) element
    int itemDepth = -1;    // depth of the open item or entry element
    FeedItemText item;
    bool bItemTitle = false;
    // An item's first description, summary and content, in the order they are preferred.
    std::array<std::optional<QString>, 3> descriptions;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (depth == itemDepth) {
                for (const std::optional<QString>& d : descriptions) {
                    if (d && !d->isEmpty()) {
                        item.description = *d;
                        break;
                    }
                }
                feed.items.append(item);
                itemDepth = -1;
            } else if (depth == channelDepth) {
                channelDepth = -1;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (itemDepth >= 0) {
            // Only the item's own children count: never those of a nested source or the like.
            if (depth == itemDepth + 1) {
                if (isNamed(name, QLatin1StringView("title")) && !bItemTitle) {
                    item.title = readTextElement(xml, false);
                    bItemTitle = true;
                    continue;
                }
                int slot = -1;
                if (isNamed(name, QLatin1StringView("description")))
                    slot = 0;
                else if (isNamed(name, QLatin1StringView("summary")))
                    slot = 1;
                else if (isNamed(name, QLatin1StringView("content")))
                    slot = 2;
                if (slot >= 0 && !descriptions[slot]) {
                    descriptions[slot] = readTextElement(xml, slot == 0);
                    continue;
                }
            }
        } else if (isNamed(name, QLatin1StringView("item")) ||
                   isNamed(name, QLatin1StringView("entry"))) {
            itemDepth = depth;
            item = FeedItemText();
            bItemTitle = false;
            descriptions = {};
        } else if (channelDepth < 0 && (isNamed(name, QLatin1StringView("channel")) ||
                                        isNamed(name, QLatin1StringView("feed")))) {
            channelDepth = depth;
        } else if (channelDepth >= 0 && depth == channelDepth + 1) {
            if (isNamed(name, QLatin1StringView("title")) && !bChannelTitle) {
                feed.title = readTextElement(xml, false);
                bChannelTitle = true;
                continue;
            }
            if (isNamed(name, QLatin1StringView("description")) && !bChannelDescription) {
                feed.description = readTextElement(xml, true);
                bChannelDescription = true;
                continue;
            }
        }
        ++depth;
    }
    if (xml.hasError())
        return std::nullopt;
    return feed;
}

QString readerError(const QXmlStreamReader& xml)
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

} // namespace

std::optional<FeedText> FeedReader::read(const QByteArray& bytes, QString* pProblem)
{
    QString sProblem;
    {
        QXmlStreamReader xml(bytes);
        std::optional<FeedText> feed = parse(xml);
        if (feed)
            return feed;
        sProblem = readerError(xml);
    }
    // A declared encoding the bytes do not follow, or one without a decoder here: the text as the
    // generator would read it.
    QXmlStreamReader xml(decodeLoosely(bytes));
    std::optional<FeedText> feed = parse(xml);
    if (pProblem) {
        *pProblem =
            feed ? sProblem + QStringLiteral("; read as UTF-8 or Windows-1252 instead") : sProblem;
    }
    return feed;
}

QString FeedReader::decodeLoosely(const QByteArray& bytes)
{
    // A mark decides; without one, valid UTF-8 reads as UTF-8, anything else as Windows-1252.
    return TextFile::decode(bytes);
}

QString FeedReader::markupToText(QStringView raw)
{
    static constexpr QStringView kOpen = u"<![CDATA[";
    static constexpr QStringView kClose = u"]]>";
    QString out;
    out.reserve(raw.size());
    qsizetype i = 0;
    while (i < raw.size()) {
        const qsizetype open = raw.indexOf(kOpen, i);
        const qsizetype end = open < 0 ? raw.size() : open;
        out += decodeReferences(stripTags(raw.mid(i, end - i), true));
        if (open < 0)
            break;
        const qsizetype close = raw.indexOf(kClose, open + kOpen.size());
        if (close < 0) {
            out += raw.mid(open + kOpen.size()); // cut off: the rest is its text
            break;
        }
        out += raw.mid(open + kOpen.size(), close - open - kOpen.size());
        i = close + kClose.size();
    }
    return collapse(out);
}

QString FeedReader::htmlToText(QStringView html)
{
    return collapse(decodeReferences(stripTags(html, true)));
}

QString FeedReader::stripTags(QStringView text, bool bBlocksAsBlanks)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    bool bCommentEnds = true; // false once no "-->" follows: later comments are tags then
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0)
            break;
        if (bBlocksAsBlanks && bCommentEnds && text.mid(lt).startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(u"-->", lt + 4);
            bCommentEnds = close >= 0;
            if (close >= 0) {
                out += text.mid(i, lt - i);
                i = close + 3;
                continue;
            }
        }
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0)
            break; // a "<" that no ">" closes is no tag: it and the rest stay as text
        out += text.mid(i, lt - i);
        if (bBlocksAsBlanks && isBlock(tagName(text.mid(lt + 1, gt - lt - 1))))
            out += u' ';
        i = gt + 1;
    }
    out += text.mid(i);
    return out;
}

QString FeedReader::collapse(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF ||
            (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r'))
            continue;
        out += c;
    }
    return out.simplified();
}

QByteArray FeedReader::write(const FeedText& feed, bool bIgnoreDescriptions)
{
    QByteArray out;
    const auto line = [&out](const QString& s) {
        out += s.toUtf8();
        out += "\r\n";
    };
    const auto escaped = [](const QString& s) {
        QString text = collapse(s);
        text.replace(u'&', QStringLiteral("&amp;"));
        text.replace(u'<', QStringLiteral("&lt;"));
        text.replace(u'>', QStringLiteral("&gt;"));
        return text;
    };
    line(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    line(QStringLiteral("<rss version=\"2.0\">"));
    line(QStringLiteral("<channel>"));
    line(QStringLiteral("<title>") + escaped(feed.title) + QStringLiteral("</title>"));
    const QString description = escaped(feed.description);
    if (!description.isEmpty() && !feed.items.isEmpty())
        line(QStringLiteral("<description>") + description + QStringLiteral("</description>"));
    line(QStringLiteral("<language>pt-BR</language>"));
    for (const FeedItemText& item : feed.items) {
        line(QStringLiteral("<item>"));
        line(QStringLiteral("<title>"));
        line(escaped(item.title));
        line(QStringLiteral("</title>"));
        if (!bIgnoreDescriptions) {
            line(QStringLiteral("<description>"));
            line(escaped(item.description));
            line(QStringLiteral("</description>"));
        }
        line(QStringLiteral("</item>"));
    }
    line(QStringLiteral("</channel>"));
    line(QStringLiteral("</rss>"));
    return out;
}
