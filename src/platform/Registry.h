#pragma once

#include "platform/Errors.h"

#include <QString>

// A registry operation that failed: a value of another type or missing, a write not stored.
class ERegistryException : public EMarovaneError
{
public:
    using EMarovaneError::EMarovaneError;
};

// The per-user registry: two hives, each one INI file under <app-data>/.registry/
// ("HKEY_CURRENT_USER.ini", "HKEY_LOCAL_MACHINE.ini"). A key is a section named by its path
// below the hive's root ("SOFTWARE\Pellandor\SaveDesktop"); key paths and value names match
// without regard to case. Values are typed: "dword:" and eight hexadecimal digits (32-bit
// integers and Booleans), "hex:" and comma-separated bytes (binary, the 8 bytes of a double),
// "sz:" and the text (with "\\", "\r" and "\n" escaped). Like the accessor it replaces, an object
// has a root hive and at most one open key, which the reads and writes use.
// Not thread-safe: one object per thread.
class Registry
{
public:
    enum class Hive
    {
        CurrentUser,
        LocalMachine
    };

    Registry() = default;

    // Changes the hive; closes the open key.
    void setRootKey(Hive hive);
    Hive rootKey() const { return m_hive; }

    // Opens a key: a path beginning with "\" from the hive's root, any other path below the key
    // that is open (or the root when none is). With bCanCreate a missing key is made, with every
    // missing parent. False when the key is missing (and not to be made) or cannot be made; the
    // previously open key then stays open.
    bool openKey(const QString& sKey, bool bCanCreate);
    void closeKey();
    bool hasCurrentKey() const { return m_bKeyOpen; }
    // The open key's path from the hive's root, without a leading "\" ("" for none or the root).
    QString currentPath() const { return m_sPath; }

    bool keyExists(const QString& sKey) const;
    bool valueExists(const QString& sName) const;

    // Reads from the open key. Throw ERegistryException when the value is missing or of
    // another type.
    qint32 readInteger(const QString& sName) const;
    bool readBool(const QString& sName) const;
    double readFloat(const QString& sName) const;
    QString readString(const QString& sName) const;

    // Writes into the open key. Throw ERegistryException when no key is open or the hive's file
    // cannot be written.
    void writeInteger(const QString& sName, qint32 iValue);
    void writeBool(const QString& sName, bool bValue);
    void writeFloat(const QString& sName, double dValue);
    void writeString(const QString& sName, const QString& sValue);

    // The file that holds a hive.
    static QString hiveFileName(Hive hive);

private:
    QString resolve(const QString& sKey) const;
    QString rawValue(const QString& sName) const;
    void writeRaw(const QString& sName, const QString& sRaw);

    Hive m_hive = Hive::CurrentUser;
    bool m_bKeyOpen = false;
    QString m_sPath;
};
