/*
 * Keeps an INI file as a list of text lines and answers every query by loading the whole file and
 * scanning it line by line; a write changes or inserts one line and stores the whole list again.
 * load() reads the lines and their encoding through TextFile, and store() writes them back with
 * CRLF breaks in that same encoding, so lines the scanners do not understand survive untouched.
 * The anonymous helpers locate a section header and then the key lines below it, up to the next
 * header. Readers all go through readString, and the typed writers all go through writeString.
 */
#include "platform/IniFile.h"

#include "platform/FloatFormat.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QLocale>

// One snapshot of the file: its lines without breaks, the encoding to store them in, and whether a
// failed read must block every later store.
struct IniFile::Content
{
    QStringList lines;
    // A missing file keeps this default, so a file first made by a write is stored in it.
    TextFile::Encoding encoding = TextFile::Encoding::Ansi;
    bool unreadable = false; // the file exists but could not be read
};

namespace {

// The name of a section header line, or a null string when the line is no header.
QString headerName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    const QString name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    // The null or non-null result is the header test, so an empty name such as "[]" comes back as
    // an empty but non-null string. A missing "]" takes the rest of the line, so "[Main" names
    // "Main".
    return name.trimmed().isNull() ? QStringLiteral("") : name.trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header of sSection, or -1.
qsizetype findSection(const QStringList& lines, const QString& sSection)
{
    const QString wanted = sSection.trimmed();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = headerName(lines[i]);
        if (!name.isNull() && sameName(name, wanted))
            return i;
    }
    return -1;
}

// One past the last line of the section whose header is at iHeader.
qsizetype sectionEnd(const QStringList& lines, qsizetype iHeader)
{
    qsizetype i = iHeader + 1;
    // Stops at the next header line or the end of the list, so blank lines and unmatched lines
    // before the next header belong to this section.
    while (i < lines.size() && headerName(lines[i]).isNull())
        ++i;
    return i;
}

// The key of an entry line, or a null string when the line holds no "=".
QString entryKey(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    const QString key = line.left(eq).trimmed();
    // Likewise "=x" yields an empty, non-null key, and the line still counts as an entry.
    return key.isNull() ? QStringLiteral("") : key;
}

// Index of the first line of sKey inside the section at iHeader, or -1.
qsizetype findKey(const QStringList& lines, qsizetype iHeader, const QString& sKey)
{
    const QString wanted = sKey.trimmed();
    const qsizetype end = sectionEnd(lines, iHeader);
    for (qsizetype i = iHeader + 1; i < end; ++i) {
        const QString key = entryKey(lines[i]);
        if (!key.isNull() && sameName(key, wanted))
            return i;
    }
    return -1;
}

} // namespace

IniFile::IniFile(const QString& sFileName) : m_sFileName(sFileName) {}

IniFile::Content IniFile::load() const
{
    Content c;
    bool ok = false;
    const QString text = TextFile::read(m_sFileName, &ok, &c.encoding);
    if (ok)
        c.lines = TextFile::splitLines(text);
    else
        c.unreadable = QFile::exists(m_sFileName);
    return c;
}

void IniFile::store(const Content& content) const
{
    // Never replace a file whose lines could not be read: they would be lost.
    if (content.unreadable)
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(m_sFileName));
    const QByteArray bytes = TextFile::encode(TextFile::joinCrLf(content.lines), content.encoding);
    if (!TextFile::writeAtomically(m_sFileName, bytes))
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(m_sFileName));
}

bool IniFile::sectionExists(const QString& sSection) const
{
    return findSection(load().lines, sSection) >= 0;
}

bool IniFile::valueExists(const QString& sSection, const QString& sKey) const
{
    const Content c = load();
    const qsizetype header = findSection(c.lines, sSection);
    return header >= 0 && findKey(c.lines, header, sKey) >= 0;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const QString& line : load().lines) {
        const QString name = headerName(line);
        if (!name.isNull())
            names.append(name);
    }
    return names;
}

QString IniFile::readString(const QString& sSection, const QString& sKey,
                            const QString& sDefault) const
{
    const Content c = load();
    const qsizetype header = findSection(c.lines, sSection);
    if (header < 0)
        return sDefault;
    const qsizetype at = findKey(c.lines, header, sKey);
    if (at < 0)
        return sDefault;
    const QString& line = c.lines[at];
    // The value is everything after the first "=", untrimmed: "Key = a=b" gives " a=b".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).left(kMaxValueLength);
}

qint32 IniFile::readInteger(const QString& sSection, const QString& sKey, qint32 iDefault) const
{
    // A null default lets a missing key and an empty value both fall back to iDefault.
    const QString text = readString(sSection, sKey, QString());
    if (text.isEmpty())
        return iDefault;
    bool ok = false;
    const qint64 v = FloatFormat::parseInteger(text, &ok);
    if (!ok)
        return iDefault;
    const QString t = text.trimmed();
    const bool hex = t.contains(QLatin1Char('$')) || t.contains(QLatin1String("0x")) ||
                     t.contains(QLatin1String("0X"));
    // Hex is detected by its marker anywhere in the trimmed text, because parseInteger gives back
    // only the number.
    if (hex) {
        // Up to 32 bits of hexadecimal digits, read as the signed 32-bit pattern they form.
        if (v < -qint64(0xFFFFFFFF) || v > qint64(0xFFFFFFFF))
            return iDefault;
        // For example "$FFFFFFFF" parses to 4294967295, which passes this range test and becomes
        // the pattern 0xFFFFFFFF, that is -1. The same number written in decimal fails the signed
        // range check below and gives iDefault.
        return qint32(quint32(quint64(v)));
    }
    if (v < qint64(INT32_MIN) || v > qint64(INT32_MAX))
        return iDefault;
    return qint32(v);
}

bool IniFile::readBool(const QString& sSection, const QString& sKey, bool bDefault) const
{
    // The default is passed through as 1 or 0, so a missing key gives bDefault, and any non-zero
    // value, hex included, gives true.
    return readInteger(sSection, sKey, bDefault ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& sSection, const QString& sKey, double dDefault) const
{
    const QString text = readString(sSection, sKey, QString());
    if (text.isEmpty())
        return dDefault;
    bool ok = false;
    const double v = FloatFormat::parse(text, &ok, QLocale());
    return ok ? v : dDefault;
}

void IniFile::writeString(const QString& sSection, const QString& sKey, const QString& sValue)
{
    QString value = sValue;
    // CRLF is replaced first so that it becomes one blank, not two: "a\r\nb" is stored as "a b".
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = sKey.trimmed() + QLatin1Char('=') + value;

    Content c = load();
    const qsizetype header = findSection(c.lines, sSection);
    if (header < 0) {
        // A new section goes at the end of the file, with its entry straight after the header.
        c.lines.append(QLatin1Char('[') + sSection.trimmed() + QLatin1Char(']'));
        c.lines.append(entry);
    } else {
        const qsizetype at = findKey(c.lines, header, sKey);
        if (at >= 0) {
            c.lines[at] = entry;
        } else {
            // After the section's last non-empty line, so that blank lines separating it from
            // the next section stay where they are.
            qsizetype insertAt = sectionEnd(c.lines, header);
            // For the lines [A], x=1, a blank line and [B], the section ends at 3 and the blank
            // line moves the point back to 2, so the entry lands between x=1 and the blank. The
            // header+1 bound puts an entry for an empty section right under its header.
            while (insertAt > header + 1 && c.lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            c.lines.insert(insertAt, entry);
        }
    }
    store(c);
}

void IniFile::writeInteger(const QString& sSection, const QString& sKey, qint32 iValue)
{
    writeString(sSection, sKey, QString::number(iValue));
}

void IniFile::writeBool(const QString& sSection, const QString& sKey, bool bValue)
{
    writeString(sSection, sKey, bValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& sSection, const QString& sKey, double dValue)
{
    writeString(sSection, sKey, FloatFormat::formatGeneral(dValue, QLocale()));
}

void IniFile::addSection(const QString& sSection)
{
    Content c = load();
    // A section that already exists, in any case, leaves the file unwritten.
    if (findSection(c.lines, sSection) >= 0)
        return;
    c.lines.append(QLatin1Char('[') + sSection.trimmed() + QLatin1Char(']'));
    store(c);
}
