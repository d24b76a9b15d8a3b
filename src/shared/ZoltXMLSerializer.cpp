/*
 * Converts objects' published properties to and from an XML document held in memory as a list of
 * object nodes. Each node has a tag, a class name and data children that carry a property name, a
 * type name and value text. SaveObject and LoadObject move values between an object and that list
 * through PublishedProperties, mapping type codes to names with the kVarTypeNames table and value
 * texts to tagged values with convertValue. Text renders the list as XML, Parse rebuilds it, and
 * LoadFile and SaveFile add file access through Codec1252. Lookups by tag go through an index of
 * each tag's first node, rebuilt lazily after a removal or a parse marks it stale.
 */
#include "shared/ZoltXMLSerializer.h"

#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Errors.h"
#include "platform/FloatFormat.h"
#include "platform/TextFile.h"
#include "shared/PublishedProperties.h"
#include "shared/SharedLog.h"

#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>
#include <limits>

namespace {

struct VarTypeName
{
    int code;
    const char* name;
};

// The named value-type codes, in code order; every other code has the empty name.
constexpr VarTypeName kVarTypeNames[] = {
    {0, "Empty"},     {1, "Null"},     {2, "Smallint"},  {3, "Integer"},     {4, "Single"},
    {5, "Double"},    {6, "Currency"}, {7, "Date"},      {8, "OleStr"},      {9, "Dispatch"},
    {10, "Error"},    {11, "Boolean"}, {12, "Variant"},  {13, "Unknown"},    {16, "ShortInt"},
    {17, "Byte"},     {18, "Word"},    {19, "LongWord"}, {20, "Int64"},      {72, "StrArg"},
    {256, "String"},  {257, "Any"},    {258, "String"},  {4095, "TypeMask"}, {8192, "Array"},
    {16384, "ByRef"},
};

// The codes that convertValue gives a kind to; names that map to any other code convert to no
// value.
enum Code
{
    cEmpty = 0,
    cNull = 1,
    cSmallint = 2,
    cInteger = 3,
    cSingle = 4,
    cDouble = 5,
    cCurrency = 6,
    cDate = 7,
    cOleStr = 8,
    cBoolean = 11,
    cShortInt = 16,
    cByte = 17,
    cWord = 18,
    cLongWord = 19,
    cInt64 = 20,
    cStrArg = 72,
    cString = 256,
    cAny = 257,
    cUString = 258,
};

void appendEscaped(QString& out, const QString& text, bool attribute)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        // In an attribute, quotes and line breaks become character references, so a parser returns
        // them unchanged instead of normalising line breaks to spaces.
        case '"':
            if (attribute)
                out += QLatin1String("&quot;");
            else
                out += c;
            break;
        case '\r':
        case '\n':
            if (attribute) {
                out += c == QLatin1Char('\r') ? QLatin1String("&#13;") : QLatin1String("&#10;");
            } else {
                // Every line break of a value becomes CR LF, as the line form of the text has it.
                if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                    ++i;
                // Example: "a", CR, "b", LF, "c", CR LF, "d" becomes "a", CR LF, "b", CR LF, "c",
                // CR LF, "d"; a CR LF pair stays one break because its LF is skipped.
                out += QLatin1String("\r\n");
            }
            break;
        case '\t':
            out += c;
            break;
        default:
            // Control characters cannot stand in an XML document: a file holding one could
            // never be read back, so they are left out.
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
}

// A value element that holds more than text.
EXmlParseError notOnlyText(const QString& sName)
{
    // Returns the error rather than throwing it, and each caller throws it; the second message is
    // the Portuguese text.
    return EXmlParseError(
        QStringLiteral("Element \"%1\" does not contain a single text node").arg(sName),
        QStringLiteral("o elemento \"%1\" deveria conter somente texto").arg(sName));
}

// The ampersand is replaced first, so a doubly escaped "&amp;lt;" becomes "&lt;" and then "<"; a
// text escaped only once is decoded as well.
QString unescapeTwice(QString s)
{
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return s;
}

qint64 parseIntegerOrThrow(const QString& text)
{
    bool ok = false;
    const qint64 v = FloatFormat::parseInteger(text, &ok);
    if (!ok)
        throw EConvertError::notAnInteger(text);
    return v;
}

// Both bounds are inclusive: for Byte, "255" passes while "256" or "-1" throws ERangeError; a text
// that is not an integer throws EConvertError before the range is checked.
QVariant checkedInteger(const QString& text, qint64 lo, qint64 hi)
{
    const qint64 v = parseIntegerOrThrow(text);
    if (v < lo || v > hi)
        throw ERangeError();
    return QVariant(qlonglong(v));
}

// A value text converted to the kind its type code names (no value for names without a kind).
QVariant convertValue(const QString& text, int code)
{
    // Floats and dates are parsed in the default locale.
    const QLocale locale;
    switch (code) {
    case cInt64:
        return QVariant(qlonglong(parseIntegerOrThrow(text)));
    case cInteger:
        return checkedInteger(text, std::numeric_limits<qint32>::min(),
                              std::numeric_limits<qint32>::max());
    case cSmallint:
        return checkedInteger(text, -32768, 32767);
    case cShortInt:
        return checkedInteger(text, -128, 127);
    case cByte:
        return checkedInteger(text, 0, 255);
    case cWord:
        return checkedInteger(text, 0, 65535);
    case cLongWord:
        return checkedInteger(text, 0, 4294967295LL);
    case cSingle:
    case cDouble:
    case cCurrency: {
        bool ok = false;
        const double d = FloatFormat::parse(text, &ok, locale);
        if (!ok)
            throw EConvertError::notAFloat(text);
        return QVariant(d);
    }
    case cDate: {
        // A short date-time is tried first, and a short date alone becomes midnight of that day;
        // the result is stored as the day count from Clock::toDays.
        QDateTime dt = locale.toDateTime(text.trimmed(), QLocale::ShortFormat);
        if (!dt.isValid()) {
            const QDate d = locale.toDate(text.trimmed(), QLocale::ShortFormat);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text),
                                QStringLiteral("'%1' não é uma data válida").arg(text));
        return QVariant(Clock::toDays(dt));
    }
    case cBoolean: {
        const QString t = text.trimmed();
        // "True" and "False" match in any case, and any other integer text counts as true when
        // nonzero, so "2" loads as true and "0" as false.
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        bool ok = false;
        const qint64 v = FloatFormat::parseInteger(t, &ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text),
                                QStringLiteral("'%1' não é um valor lógico válido").arg(text));
        return QVariant(v != 0);
    }
    case cString:
        // Plain String texts pass through Codec1252::roundTrip, while the other string codes keep
        // the text as it is.
        return QVariant(Codec1252::roundTrip(text));
    case cOleStr:
    case cStrArg:
    case cAny:
    case cUString:
        return QVariant(text);
    default:
        // Empty, Null and every code without a case give no value.
        return QVariant();
    }
}

// Booleans print as "True" or "False", which convertValue reads back. Any kind not listed,
// including no value, gives the empty text, which Text writes as an empty element and LoadObject
// skips.
QString variantText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return FloatFormat::formatGeneral(v.toDouble());
    case QMetaType::QString:
        return v.toString();
    default:
        return QString();
    }
}

} // namespace

TZoltXMLSerializer::TZoltXMLSerializer(QObject* AOwner)
    : QObject(AOwner), m_sVersion(QStringLiteral("1.0")), m_sEncoding(QStringLiteral("ISO-8859-1")),
      m_sStandalone(QStringLiteral("yes")), m_sRootName(QStringLiteral("classes"))
{
}

QString TZoltXMLSerializer::GetVarTypeName(int iCode)
{
    // Built once and shared, so that a save does not allocate a type name per value.
    static const QHash<int, QString> names = [] {
        QHash<int, QString> h;
        for (const VarTypeName& e : kVarTypeNames) {
            if (!h.contains(e.code))
                h.insert(e.code, QString::fromLatin1(e.name));
        }
        return h;
    }();
    return names.value(iCode);
}

int TZoltXMLSerializer::GetVarTypeByName(const QString& sName)
{
    // The first entry with the name wins, so "String" always reads back as 256, never 258, and an
    // unknown or empty name gives 0.
    for (const VarTypeName& e : kVarTypeNames) {
        if (sName == QLatin1String(e.name))
            return e.code;
    }
    return 0;
}

// Tags are taken in list order, so each tag maps to its earliest node; const lookups call this, so
// the index and its flag change even on a const object.
void TZoltXMLSerializer::RebuildIndex() const
{
    m_oFirstIndex.clear();
    for (int i = 0; i < m_oObjects.size(); ++i) {
        if (!m_oFirstIndex.contains(m_oObjects[i].tag))
            m_oFirstIndex.insert(m_oObjects[i].tag, i);
    }
    m_bIndexValid = true;
}

int TZoltXMLSerializer::FindObject(const QString& sName) const
{
    // Without a root there are no objects to find.
    if (!m_bHasRoot)
        return -1;
    if (!m_bIndexValid)
        RebuildIndex();
    return m_oFirstIndex.value(sName, -1);
}

void TZoltXMLSerializer::SaveObject(const QObject* Instance, const QString& Name)
{
    // Saving into an empty document starts one with the root "classes".
    if (!m_bHasRoot) {
        m_bHasRoot = true;
        m_sRootName = QStringLiteral("classes");
    }
    const QString sClass = QString::fromLatin1(Instance->metaObject()->className());
    // Removes nodes with this tag while the first one found has the same class; a first node of
    // another class stops the loop and is kept. Each removal shifts later indexes, so the index is
    // marked stale.
    for (;;) {
        const int i = FindObject(Name);
        if (i < 0 || m_oObjects[i].classname != sClass)
            break;
        m_oObjects.removeAt(i);
        m_bIndexValid = false;
    }

    ObjectNode node;
    node.tag = Name;
    node.classname = sClass;
    // The properties and their names come back in the same order, so names[i] is the name of
    // props[i].
    const QList<QMetaProperty> props = PublishedProperties::list(Instance->metaObject());
    const QStringList names = PublishedProperties::names(Instance->metaObject());
    node.children.reserve(props.size());
    for (qsizetype i = 0; i < props.size(); ++i) {
        const QVariant v = PublishedProperties::read(Instance, props[i]);
        DataNode d;
        d.name = names[i];
        // The type is stored by name; a string property (code 258) is written as "String".
        d.type = GetVarTypeName(PublishedProperties::typeCode(v));
        d.text = variantText(v);
        node.children.append(std::move(d));
    }
    m_oObjects.append(std::move(node));
    // Appending leaves earlier indexes valid, so a valid index gains the new tag only when no
    // earlier node holds it already.
    if (m_bIndexValid && !m_oFirstIndex.contains(Name))
        m_oFirstIndex.insert(Name, int(m_oObjects.size() - 1));
}

void TZoltXMLSerializer::LoadObject(QObject* Instance, const QString& Name)
{
    const int i = FindObject(Name);
    if (i < 0)
        return;
    const ObjectNode& node = m_oObjects[i];
    // A node saved from another class is ignored without error.
    if (node.classname != QString::fromLatin1(Instance->metaObject()->className()))
        return;
    const QMetaObject* meta = Instance->metaObject();
    for (const DataNode& d : node.children) {
        // A value element that holds elements stops the load with an error, and properties written
        // before it keep their new values.
        if (d.hasElements)
            throw EXmlParseError(notOnlyText(d.name));
        if (d.text.isEmpty())
            continue;
        // Conversion comes before the property lookup, so a text that does not convert throws even
        // when the object has no property of that name.
        const QVariant value = convertValue(d.text, GetVarTypeByName(d.type));
        if (PublishedProperties::indexOf(meta, d.name) < 0)
            continue;
        // The property named Text, in any case, is written as unescaped text whatever type it was
        // stored with.
        if (d.name.toUpper() == QLatin1String("TEXT"))
            PublishedProperties::write(Instance, d.name,
                                       QVariant(unescapeTwice(variantText(value))));
        else
            PublishedProperties::write(Instance, d.name, value);
    }
}

int TZoltXMLSerializer::GetClassesCount() const
{
    // Only a root named exactly "classes" counts; any other root gives 0 even when objects were
    // parsed.
    if (!m_bHasRoot || m_sRootName != QLatin1String("classes"))
        return 0;
    return int(m_oObjects.size());
}

QString TZoltXMLSerializer::GetClassesByName(const QString& sClassName) const
{
    // sClassName is matched as a tag, and the result is the class name of the first node with that
    // tag, or empty.
    const int i = FindObject(sClassName);
    return i < 0 ? QString() : m_oObjects[i].classname;
}

QString TZoltXMLSerializer::GetValueByName(const QString& sName, const QString& sValueKey) const
{
    const int i = FindObject(sName);
    if (i < 0)
        return QString();
    // Data names match ignoring case, and the value is converted and printed again, so a Boolean
    // stored as "1" comes back as "True".
    const QString key = sValueKey.toUpper();
    for (const DataNode& d : m_oObjects[i].children) {
        if (d.name.toUpper() == key) {
            if (d.hasElements)
                throw EXmlParseError(notOnlyText(d.name));
            return variantText(convertValue(d.text, GetVarTypeByName(d.type)));
        }
    }
    return QString();
}

QString TZoltXMLSerializer::Text() const
{
    QString out;
    // An estimate of 64 characters per object and per value keeps the appends from reallocating
    // often.
    qsizetype estimate = 128;
    for (const ObjectNode& o : m_oObjects)
        estimate += 64 + o.children.size() * 64;
    out.reserve(estimate);

    out += QLatin1String("<?xml version=\"");
    appendEscaped(out, m_sVersion, true);
    out += QLatin1Char('"');
    if (!m_sEncoding.isEmpty()) {
        out += QLatin1String(" encoding=\"");
        appendEscaped(out, m_sEncoding, true);
        out += QLatin1Char('"');
    }
    if (!m_sStandalone.isEmpty()) {
        out += QLatin1String(" standalone=\"");
        appendEscaped(out, m_sStandalone, true);
        out += QLatin1Char('"');
    }
    out += QLatin1String("?>\r\n");
    // Without a root only the declaration is written.
    if (!m_bHasRoot)
        return out;

    if (m_oObjects.isEmpty()) {
        out += QLatin1Char('<') + m_sRootName + QLatin1String("/>\r\n");
        return out;
    }
    out += QLatin1Char('<') + m_sRootName + QLatin1String(">\r\n");
    for (const ObjectNode& o : m_oObjects) {
        out += QLatin1String("  <") + o.tag + QLatin1String(" classname=\"");
        appendEscaped(out, o.classname, true);
        // Objects without values and values with empty text become self-closing elements, which
        // Parse reads back as nodes with no children and empty text.
        if (o.children.isEmpty()) {
            out += QLatin1String("\"/>\r\n");
            continue;
        }
        out += QLatin1String("\">\r\n");
        for (const DataNode& d : o.children) {
            out += QLatin1String("    <data name=\"");
            appendEscaped(out, d.name, true);
            out += QLatin1String("\" type=\"");
            appendEscaped(out, d.type, true);
            if (d.text.isEmpty()) {
                out += QLatin1String("\"/>\r\n");
                continue;
            }
            out += QLatin1String("\">");
            appendEscaped(out, d.text, false);
            out += QLatin1String("</data>\r\n");
        }
        out += QLatin1String("  </") + o.tag + QLatin1String(">\r\n");
    }
    out += QLatin1String("</") + m_sRootName + QLatin1String(">\r\n");
    return out;
}

QStringList TZoltXMLSerializer::XMLText() const
{
    return TextFile::splitLines(Text());
}

void TZoltXMLSerializer::SetXMLText(const QStringList& lines)
{
    // The lines are joined with CR LF before they are parsed.
    Parse(TextFile::joinCrLf(lines));
}

void TZoltXMLSerializer::Parse(const QString& text)
{
    // Until the text parses, the document is empty: a failed parse leaves nothing to read.
    m_oObjects.clear();
    m_bHasRoot = false;
    m_bIndexValid = false;

    // Results go into locals and are committed only after the reader finishes without error.
    QList<ObjectNode> objects;
    QString rootName;
    QString version;
    QString encoding;
    QString standalone;
    bool hasRoot = false;
    // Depth 1 is the root, 2 an object and 3 a value; anything deeper only marks the enclosing
    // value as holding elements.
    int depth = 0;

    QXmlStreamReader r(text);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument:
            version = r.documentVersion().toString();
            encoding = r.documentEncoding().toString();
            // A document not marked standalone keeps the empty text, so Text then leaves that
            // attribute out.
            standalone = r.isStandaloneDocument() ? QStringLiteral("yes") : QString();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                hasRoot = true;
                rootName = r.name().toString();
            } else if (depth == 2) {
                ObjectNode o;
                o.tag = r.name().toString();
                o.classname = r.attributes().value(QLatin1String("classname")).toString();
                objects.append(std::move(o));
            } else if (depth == 3) {
                DataNode d;
                d.name = r.attributes().value(QLatin1String("name")).toString();
                d.type = r.attributes().value(QLatin1String("type")).toString();
                objects.last().children.append(std::move(d));
            } else {
                objects.last().children.last().hasElements = true;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces, so the pieces are appended; text at other depths,
            // such as indentation, is dropped.
            if (depth == 3)
                objects.last().children.last().text += r.text();
            break;
        default:
            break;
        }
    }
    if (r.hasError()) {
        // The reader's own text comes in the language of Qt's installed translations.
        throw EXmlParseError(QStringLiteral("%1 (line %2, column %3)")
                                 .arg(r.errorString())
                                 .arg(r.lineNumber())
                                 .arg(r.columnNumber()),
                             QStringLiteral("%1 (linha %2, coluna %3)")
                                 .arg(r.errorString())
                                 .arg(r.lineNumber())
                                 .arg(r.columnNumber()));
    }
    // An empty or declaration-only text has no root and throws, which leaves the document empty.
    if (!hasRoot)
        throw EXmlParseError(QStringLiteral("The document has no root element"),
                             QStringLiteral("o documento não tem elemento raiz"));

    m_oObjects = std::move(objects);
    m_sRootName = rootName;
    m_bHasRoot = true;
    // A missing version falls back to "1.0", while encoding and standalone keep whatever the text
    // declared, including nothing.
    m_sVersion = version.isEmpty() ? QStringLiteral("1.0") : version;
    m_sEncoding = encoding;
    m_sStandalone = standalone;
}

bool TZoltXMLSerializer::LoadFile()
{
    QFile f(FFilename);
    // A missing file returns false and leaves the document as it was. Open and read failures
    // throw, and a parse failure propagates after the document has been emptied.
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw EMarovaneError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(FFilename, f.errorString()),
            QStringLiteral("o arquivo não pôde ser aberto: %1").arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EMarovaneError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(FFilename, f.errorString()),
            QStringLiteral("o arquivo não pôde ser lido: %1").arg(f.errorString()));
    // The bytes are decoded with Codec1252, whatever encoding the declaration names.
    Parse(Codec1252::decode(bytes));
    return true;
}

bool TZoltXMLSerializer::SaveFile()
{
    try {
        // The text is encoded with Codec1252 and written through TextFile::writeAtomically, whose
        // result is returned.
        return TextFile::writeAtomically(FFilename, Codec1252::encode(Text()));
    } catch (...) {
        qCWarning(lcShared).noquote()
            << swallowedText(QStringLiteral("Saving \"%1\"").arg(FFilename));
        return false;
    }
}
