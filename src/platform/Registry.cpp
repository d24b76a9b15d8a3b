/*
 * Emulates typed registry keys on top of IniFile: each hive is one INI file, each key a section
 * named by its backslash-joined path, and each value a line whose text begins with a type prefix.
 * The object holds only the hive, whether a key is open and that key's path. Every call opens a
 * fresh IniFile on the hive file, so nothing is cached between calls. Reads fetch the raw text
 * through rawValue and convert it by prefix, throwing on a mismatch; writes format the text and
 * store it through writeRaw.
 */
#include "platform/Registry.h"

#include "platform/AppFolders.h"
#include "platform/IniFile.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstring>

namespace {

const QLatin1String kDword("dword:");
const QLatin1String kBinary("hex:");
const QLatin1String kText("sz:");

// Escaping keeps the text on one line, so IniFile never turns its line breaks into blanks: a real
// line feed is stored as a backslash followed by n.
QString escapeText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString unescapeText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A backslash followed by a character yields that character, or CR or LF for r and n; a
        // lone trailing backslash is kept as it stands.
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[++i];
            if (n == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

QStringList pathParts(const QString& sPath)
{
    // Empty parts are skipped, so leading, trailing and doubled backslashes vanish: "\A\\B\" gives
    // A and B.
    return sPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString invalidType(const QString& sName)
{
    return QStringLiteral("Invalid data type for '%1'").arg(sName);
}

} // namespace

QString Registry::hiveFileName(Hive hive)
{
    return AppFolders::applicationDataFolder() + QLatin1String("/.registry/") +
           (hive == Hive::CurrentUser ? QLatin1String("HKEY_CURRENT_USER.ini")
                                      : QLatin1String("HKEY_LOCAL_MACHINE.ini"));
}

void Registry::setRootKey(Hive hive)
{
    m_hive = hive;
    closeKey();
}

void Registry::closeKey()
{
    m_bKeyOpen = false;
    m_sPath.clear();
}

QString Registry::resolve(const QString& sKey) const
{
    QStringList parts;
    // With SOFTWARE open, "Pellandor" resolves to SOFTWARE\Pellandor, and "\Pellandor" resolves to
    // Pellandor.
    if (!sKey.startsWith(QLatin1Char('\\')) && m_bKeyOpen)
        parts = pathParts(m_sPath);
    parts += pathParts(sKey);
    return parts.join(QLatin1Char('\\'));
}

bool Registry::keyExists(const QString& sKey) const
{
    const QString path = resolve(sKey);
    // The empty path is the hive's root, which counts as existing without reading the file.
    return path.isEmpty() || IniFile(hiveFileName(m_hive)).sectionExists(path);
}

bool Registry::openKey(const QString& sKey, bool bCanCreate)
{
    const QString path = resolve(sKey);
    if (!path.isEmpty()) {
        IniFile hive(hiveFileName(m_hive));
        if (!hive.sectionExists(path)) {
            if (!bCanCreate)
                return false;
            try {
                QDir().mkpath(QFileInfo(hive.fileName()).absolutePath());
                const QStringList parts = pathParts(path);
                // Adds each ancestor in turn (A, then A\B, then A\B\C), so every parent exists as
                // its own section; addSection leaves existing ones alone.
                for (qsizetype i = 1; i <= parts.size(); ++i)
                    hive.addSection(parts.mid(0, i).join(QLatin1Char('\\')));
            } catch (const EIniFileException& e) {
                qCWarning(lcPlatform).noquote() << "Key" << path << "not made -" << e.message();
                return false;
            }
            // Read back from the file, so true is returned only once the section is really there.
            if (!hive.sectionExists(path))
                return false;
        }
    }
    // Reached only on success, so a failed open leaves the previous key open.
    m_bKeyOpen = true;
    m_sPath = path;
    return true;
}

QString Registry::rawValue(const QString& sName) const
{
    // With no open key the result is a null string, which matches no prefix, so every typed read
    // throws.
    if (!m_bKeyOpen)
        return QString();
    return IniFile(hiveFileName(m_hive)).readString(m_sPath, sName, QString());
}

bool Registry::valueExists(const QString& sName) const
{
    return m_bKeyOpen && IniFile(hiveFileName(m_hive)).valueExists(m_sPath, sName);
}

qint32 Registry::readInteger(const QString& sName) const
{
    const QString raw = rawValue(sName);
    if (raw.startsWith(kDword)) {
        bool ok = false;
        // "dword:ffffffff" reads as 0xFFFFFFFF and becomes -1 as a qint32.
        const uint v = raw.mid(kDword.size()).toUInt(&ok, 16);
        if (ok)
            return qint32(v);
    }
    throw ERegistryException(invalidType(sName));
}

bool Registry::readBool(const QString& sName) const
{
    return readInteger(sName) != 0;
}

double Registry::readFloat(const QString& sName) const
{
    const QString raw = rawValue(sName);
    if (raw.startsWith(kBinary)) {
        const QStringList bytes = raw.mid(kBinary.size()).split(QLatin1Char(','));
        // Exactly eight comma-separated hex bytes, each below 256, are copied in their stored
        // order into the double's memory, which reverses writeFloat.
        if (bytes.size() == int(sizeof(double))) {
            unsigned char buf[sizeof(double)];
            bool allOk = true;
            for (int i = 0; i < int(sizeof(double)); ++i) {
                bool ok = false;
                const uint b = bytes[i].toUInt(&ok, 16);
                allOk = allOk && ok && b < 256;
                buf[i] = static_cast<unsigned char>(b);
            }
            if (allOk) {
                double d = 0.0;
                std::memcpy(&d, buf, sizeof d);
                return d;
            }
        }
    }
    throw ERegistryException(invalidType(sName));
}

QString Registry::readString(const QString& sName) const
{
    const QString raw = rawValue(sName);
    if (raw.startsWith(kText))
        return unescapeText(raw.mid(kText.size()));
    throw ERegistryException(invalidType(sName));
}

void Registry::writeRaw(const QString& sName, const QString& sRaw)
{
    const QString failed = QStringLiteral("Failed to set data for '%1'").arg(sName);
    // Writes need an open key below the root; the root itself takes no values.
    if (!m_bKeyOpen || m_sPath.isEmpty())
        throw ERegistryException(failed);
    try {
        IniFile(hiveFileName(m_hive)).writeString(m_sPath, sName, sRaw);
    } catch (const EIniFileException&) {
        // The INI failure is reported as the registry's own exception, with a message naming the
        // value.
        throw ERegistryException(failed);
    }
}

void Registry::writeInteger(const QString& sName, qint32 iValue)
{
    // The value's 32-bit pattern as eight zero-padded hex digits: 10 gives dword:0000000a and -1
    // gives dword:ffffffff.
    writeRaw(sName, kDword + QStringLiteral("%1").arg(quint32(iValue), 8, 16, QLatin1Char('0')));
}

void Registry::writeBool(const QString& sName, bool bValue)
{
    writeInteger(sName, bValue ? 1 : 0);
}

void Registry::writeFloat(const QString& sName, double dValue)
{
    unsigned char buf[sizeof(double)];
    // The double's bytes in memory order, two hex digits each; on a little-endian machine 1.0
    // gives hex:00,00,00,00,00,00,f0,3f.
    std::memcpy(buf, &dValue, sizeof buf);
    QStringList bytes;
    for (unsigned char b : buf)
        bytes.append(QStringLiteral("%1").arg(uint(b), 2, 16, QLatin1Char('0')));
    writeRaw(sName, kBinary + bytes.join(QLatin1Char(',')));
}

void Registry::writeString(const QString& sName, const QString& sValue)
{
    writeRaw(sName, kText + escapeText(sValue));
}
