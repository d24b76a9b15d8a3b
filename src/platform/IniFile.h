#pragma once

#include "platform/Errors.h"

#include <QString>
#include <QStringList>

// A write to an INI file that could not be stored; the message names the file.
class EIniFileException : public EMarovaneError
{
public:
    using EMarovaneError::EMarovaneError;
};

// A Windows-style INI file: "[section]" headers and "name=value" lines. Section and key names
// match without regard to case; the first of several equal sections or keys is the one used.
// Values are taken as they stand after the first "=" (no quoting, no trimming); lines that are
// neither a header nor hold a "=" are kept but never match. Every operation reads the file afresh
// and every write rewrites it atomically, keeping every other line as it was and the encoding it
// was found in (Windows-1252, or UTF-8/UTF-16 with a byte-order mark). Not thread-safe: one
// object per thread, and no two writers on the same file at once.
class IniFile
{
public:
    // Longest string a read gives back; a longer value is cut.
    static constexpr int kMaxValueLength = 2047;

    explicit IniFile(const QString& sFileName);

    QString fileName() const { return m_sFileName; }

    bool sectionExists(const QString& sSection) const;
    bool valueExists(const QString& sSection, const QString& sKey) const;
    QStringList sectionNames() const;

    // A missing key gives sDefault. The text is cut to kMaxValueLength characters.
    QString readString(const QString& sSection, const QString& sKey, const QString& sDefault) const;
    // Decimal, or hexadecimal with "$" or "0x"; a missing or unconvertible value gives iDefault.
    qint32 readInteger(const QString& sSection, const QString& sKey, qint32 iDefault) const;
    // An integer; any value other than 0 is true.
    bool readBool(const QString& sSection, const QString& sKey, bool bDefault) const;
    // The general float format of the user's locale.
    double readFloat(const QString& sSection, const QString& sKey, double dDefault) const;

    // Writes sKey=sValue: replaces the first line of that key in the section, or adds it after the
    // section's last entry, or adds the section at the end of the file. Line breaks in the value
    // become blanks, so that a value can never add lines of its own. Throws EIniFileException.
    void writeString(const QString& sSection, const QString& sKey, const QString& sValue);
    void writeInteger(const QString& sSection, const QString& sKey, qint32 iValue);
    void writeBool(const QString& sSection, const QString& sKey, bool bValue);
    void writeFloat(const QString& sSection, const QString& sKey, double dValue);

    // Adds an empty "[section]" at the end unless the section exists. Throws EIniFileException.
    void addSection(const QString& sSection);

private:
    struct Content;
    Content load() const;
    void store(const Content& content) const;

    QString m_sFileName;
};
