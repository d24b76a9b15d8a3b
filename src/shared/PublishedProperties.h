#pragma once

#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QVariant>

// Generic access to an object's published properties: the Q_PROPERTYs of its class in declared
// order, base class first, without QObject's own. Values travel as tagged values: a QVariant
// holding qlonglong (integers, colours, enumerations), bool, double or QString; an invalid
// QVariant is "no value". Stateless apart from a lookup cache; safe from any thread.
namespace PublishedProperties {

// Value-type codes of tagged values, as the composition file names them.
enum TypeCode
{
    kEmpty = 0,
    kDouble = 5,
    kBoolean = 11,
    kInt64 = 20,
    kString = 258,
};

// The published properties of the object's class, in declared order.
QList<QMetaProperty> list(const QMetaObject* pMeta);

// The names of those properties, in the same order (shared, not copied per call).
QStringList names(const QMetaObject* pMeta);

// The index (in the meta-object) of the published property named sName, ignoring case; -1 if none.
int indexOf(const QMetaObject* pMeta, const QString& sName);

// Reads a property as a tagged value.
QVariant read(const QObject* pObject, const QMetaProperty& property);

// The type code of a tagged value (kInt64, kBoolean, kDouble, kString or kEmpty).
int typeCode(const QVariant& value);

// Writes a tagged value to the published property named sName (ignoring case) through its
// accessor. Throws EPropertyError when there is no such property, ERangeError for an ordinal
// outside the property type's range (an enumeration past its last value, a Boolean other than
// 0 or 1, an integer beyond 32 bits) and EConvertError for a text that does not convert. No value
// writes 0, 0.0, False or the empty text.
void write(QObject* pObject, const QString& sName, const QVariant& value);

// Copies every published property except the one named exactly "Name" from pSource to
// pDestination, in declared order, each through write() above.
void copyAll(const QObject* pSource, QObject* pDestination);

} // namespace PublishedProperties
