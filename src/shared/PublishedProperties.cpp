/*
 * Gives access by name to the properties a QObject subclass adds beyond QObject's own. tableFor
 * builds and caches, per meta-object, the property list, the names and a case-insensitive name
 * index; list, names and indexOf read that cache. read widens each value to qlonglong, bool,
 * double or QString. write converts a value to the target property's kind through the to*
 * converters and throws on out-of-range or unparsable input. copyAll chains read and write over
 * every property except Name.
 */
#include "shared/PublishedProperties.h"

#include "platform/Errors.h"
#include "platform/FloatFormat.h"

#include <QHash>
#include <QMetaEnum>
#include <QReadWriteLock>
#include <limits>
#include <memory>
#include <unordered_map>

namespace PublishedProperties {

namespace {

// properties and names share one order. byUpperName holds the meta-object's absolute index, which
// counts QObject's properties too, so it is the value meta->property() takes and not a position in
// the lists.
struct ClassTable
{
    QList<QMetaProperty> properties;
    QStringList names;
    QHash<QString, int> byUpperName; // upper-cased name -> meta-object index (first one wins)
};

// One table per class, made on first use and kept until the program exits. The tables are owned
// by a function-local static map, so they are released at exit (and the leak checker sees them);
// a table never moves once made, so the reference handed out stays valid while others are added.
const ClassTable& tableFor(const QMetaObject* pMeta)
{
    // Readers share the lock for lookups. Once the read lock is dropped another thread may build
    // the same table, so the lookup repeats under the write lock and each class is built once.
    static QReadWriteLock lock;
    static std::unordered_map<const QMetaObject*, std::unique_ptr<const ClassTable>> tables;
    {
        QReadLocker r(&lock);
        const auto it = tables.find(pMeta);
        if (it != tables.end())
            return *it->second;
    }
    QWriteLocker w(&lock);
    if (const auto it = tables.find(pMeta); it != tables.end())
        return *it->second;
    auto t = std::make_unique<ClassTable>();
    for (int i = QObject::staticMetaObject.propertyCount(); i < pMeta->propertyCount(); ++i) {
        const QMetaProperty p = pMeta->property(i);
        t->properties.append(p);
        t->names.append(QString::fromLatin1(p.name()));
        const QString upper = t->names.last().toUpper();
        // Of two names that differ only in case, the lower index keeps the entry, and indexOf
        // never reaches the other.
        if (!t->byUpperName.contains(upper))
            t->byUpperName.insert(upper, i);
    }
    const ClassTable& table = *t;
    tables.emplace(pMeta, std::move(t));
    return table;
}

enum class Kind
{
    Integer,
    Enumeration,
    Boolean,
    Float,
    Text,
    Other
};

Kind kindOf(const QMetaProperty& p)
{
    // Tested before the type switch, so an enum property is always Enumeration whatever its meta
    // type id. Types not listed, such as short, give Other, which write passes through
    // unconverted.
    if (p.isEnumType())
        return Kind::Enumeration;
    switch (p.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Kind::Integer;
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

qint64 toOrdinal(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double d = value.toDouble();
        // The test is negated so that NaN, which fails every comparison, throws as well. ±9.2e18
        // stays inside qint64's range of about ±9.22e18.
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throw ERangeError();
        return FloatFormat::roundEven(d);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 v = FloatFormat::parseInteger(value.toString(), &ok);
        if (!ok)
            throw EConvertError::notAnInteger(value.toString());
        return v;
    }
    default:
        return 0;
    }
}

// An ordinal that must be 0 or 1, as a truth value.
bool ordinalToBool(const QVariant& value)
{
    // For example, 1, 1.0 and "1" give true, while 2 throws ERangeError.
    const qint64 v = toOrdinal(value);
    if (v != 0 && v != 1)
        throw ERangeError();
    return v == 1;
}

// The converters of a tagged value to the value a property of each kind takes; none is "no
// value". Each throws as write() says.

QVariant toEnumeration(const QMetaProperty& p, const QVariant& value, bool none)
{
    qint64 v = 0;
    if (!none && value.typeId() == QMetaType::QString) {
        bool ok = false;
        // A string is first tried as a key of the enumerator. Only when no key matches is it
        // parsed as a number, which throws EConvertError when it is not one.
        const int byKey = p.enumerator().keyToValue(value.toString().toLatin1().constData(), &ok);
        v = ok ? byKey : toOrdinal(value);
    } else if (!none) {
        v = toOrdinal(value);
    }
    // The value must lie from 0 to below the key count: an enumeration with three keys accepts 0,
    // 1 and 2. none gives 0.
    if (v < 0 || v >= p.enumerator().keyCount())
        throw ERangeError();
    return QVariant(int(v));
}

QVariant toInteger(const QVariant& value, bool none)
{
    const qint64 v = none ? 0 : toOrdinal(value);
    // A LongLong of 3000000000 throws here even though it would fit an unsigned 32-bit property.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw ERangeError();
    return QVariant(int(v));
}

QVariant toBoolean(const QVariant& value, bool none)
{
    if (none)
        return QVariant(false);
    // Bool values and the words True and False (any case, surrounding spaces ignored) are taken
    // directly. Anything else goes through ordinalToBool, so 2 throws ERangeError and "yes" throws
    // EConvertError.
    if (value.typeId() == QMetaType::Bool)
        return QVariant(value.toBool());
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
    }
    return QVariant(ordinalToBool(value));
}

QVariant toFloat(const QVariant& value, bool none)
{
    if (none)
        return QVariant(0.0);
    switch (value.typeId()) {
    case QMetaType::QString: {
        bool ok = false;
        const double d = FloatFormat::parse(value.toString(), &ok);
        if (!ok)
            throw EConvertError::notAFloat(value.toString());
        return QVariant(d);
    }
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1.0 : 0.0);
    default:
        return QVariant(value.toDouble());
    }
}

QVariant toText(const QVariant& value, bool none)
{
    if (none)
        return QVariant(QString());
    switch (value.typeId()) {
    case QMetaType::Bool:
        // These are the words toBoolean accepts, so a boolean written into a text property can
        // later be written back into a boolean one.
        return QVariant(value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    case QMetaType::Double:
        return QVariant(FloatFormat::formatGeneral(value.toDouble()));
    default:
        return QVariant(value.toString());
    }
}

} // namespace

QList<QMetaProperty> list(const QMetaObject* pMeta)
{
    return tableFor(pMeta).properties;
}

QStringList names(const QMetaObject* pMeta)
{
    return tableFor(pMeta).names;
}

int indexOf(const QMetaObject* pMeta, const QString& sName)
{
    return tableFor(pMeta).byUpperName.value(sName.toUpper(), -1);
}

QVariant read(const QObject* pObject, const QMetaProperty& property)
{
    const QVariant v = property.read(pObject);
    switch (kindOf(property)) {
    case Kind::Enumeration:
    case Kind::Integer:
        // Integers and enumerations are both widened to qlonglong, so typeCode reports kInt64 for
        // either.
        return QVariant(qlonglong(v.toLongLong()));
    case Kind::Boolean:
        return QVariant(v.toBool());
    case Kind::Float:
        return QVariant(v.toDouble());
    case Kind::Text:
        return QVariant(v.toString());
    case Kind::Other:
        break;
    }
    return v;
}

int typeCode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return kInt64;
    case QMetaType::Bool:
        return kBoolean;
    case QMetaType::Double:
        return kDouble;
    case QMetaType::QString:
        return kString;
    default:
        // Any other type, an invalid QVariant included, gives kEmpty.
        return kEmpty;
    }
}

void write(QObject* pObject, const QString& sName, const QVariant& value)
{
    const QMetaObject* meta = pObject->metaObject();
    const int index = indexOf(meta, sName);
    // The name is matched case-insensitively through indexOf. An unknown name throws before
    // anything is written.
    if (index < 0)
        throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(sName));
    const QMetaProperty p = meta->property(index);
    // none makes each converter return its kind's zero value: 0, false, 0.0, an empty string, or
    // the enumeration's ordinal 0.
    const bool none = !value.isValid() || value.isNull();

    QVariant out;
    switch (kindOf(p)) {
    case Kind::Enumeration:
        out = toEnumeration(p, value, none);
        break;
    case Kind::Integer:
        out = toInteger(value, none);
        break;
    case Kind::Boolean:
        out = toBoolean(value, none);
        break;
    case Kind::Float:
        out = toFloat(value, none);
        break;
    case Kind::Text:
        out = toText(value, none);
        break;
    case Kind::Other:
        out = value;
        break;
    }
    p.write(pObject, out);
}

void copyAll(const QObject* pSource, QObject* pDestination)
{
    for (const QMetaProperty& p : list(pSource->metaObject())) {
        // Name is skipped, so the destination keeps its own. write looks names up on the
        // destination's class, so a source property the destination lacks throws EPropertyError
        // and stops the copy midway.
        if (qstrcmp(p.name(), "Name") == 0)
            continue;
        write(pDestination, QString::fromLatin1(p.name()), read(pSource, p));
    }
}

} // namespace PublishedProperties
