/*
 * Supplies per-user folder paths, conversions between seconds, days and times of day, a diagnostic
 * log that puts each new entry at the top, and tests for command-line switches. WriteLog builds
 * its path from GetUserDataFolder and logFileName. Under g_logMutex it reads the old log, puts the
 * new entry first, trims the list to iMaxLines and rewrites the file. HasParam decides whether a
 * switched-only entry is written (DEBUG, DEBUGLOG) and whether it is also shown (SHOWLOG). Showing
 * goes through the shower stored by SetErrorWindowShower, which g_showerMutex guards. ReplaceAll
 * and the a-to-z upper-casing carry out HasParam's normalisation.
 */
#include "shared/untAuxiliarXE.h"

#include "platform/AppFolders.h"
#include "platform/FloatFormat.h"
#include "shared/SharedLog.h"

#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <cmath>

QString GetSpecialFolderPath(int iFolder)
{
    // Only the two identifiers declared in the header are mapped; any other value gives an empty
    // string.
    switch (iFolder) {
    case CSIDL_APPDATA:
        return AppFolders::applicationDataFolder();
    case CSIDL_PERSONAL:
        return AppFolders::documentsFolder();
    default:
        return QString();
    }
}

QString GetUserDataFolder(const QString& sSubFolder)
{
    // A "/" is added after the base folder and again after the subfolder. With an application-data
    // folder "D" and an empty sSubFolder the result is "D/<programName>/".
    QString path = GetSpecialFolderPath(CSIDL_APPDATA);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += sSubFolder.isEmpty() ? AppFolders::programName() : sSubFolder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // mkpath also creates any missing parent folders; its result is ignored, so the path is
    // returned even when the folder could not be made.
    if (!QDir(path).exists())
        QDir().mkpath(path);
    return path;
}

double SecondsToDays(double dSeconds)
{
    // NaN is tested first because fabs keeps NaN and the checks below would let it through.
    if (std::isnan(dSeconds))
        return 0.0;
    // 11574.074074074075 is 1e9 / 86400, so the product is the day count in billionths. Example:
    // 43200 s × 11574.07… = 5e8, and 5e8 / 1e9 = 0.5 day.
    const double scaled = std::fabs(dSeconds) * 11574.074074074075;
    // 9.2e18 lies just below the largest 64-bit integer, so the rounded value always fits;
    // anything larger, including infinity, gives 0.
    if (!std::isfinite(scaled) || scaled >= 9.2e18)
        return 0.0;
    return double(FloatFormat::roundEven(scaled)) / 1000000000.0;
}

double TimeToSeconds(double dTime)
{
    constexpr qint64 kMsPerDay = 86400000;
    if (!std::isfinite(dTime))
        return 0.0;
    // dTime is taken as a count of days, and multiplying by 86400000 turns it into milliseconds.
    const double scaled = dTime * double(kMsPerDay);
    if (std::fabs(scaled) >= 9.2e18)
        return 0.0;
    qint64 ms = FloatFormat::roundEven(scaled);
    // The sign is dropped and whole days are removed. Example: 1.75 becomes 151200000 ms, and %
    // 86400000 leaves 64800000. That is 18 h, 0 min, 0 s, so the function returns 64800. Likewise
    // -0.25 returns 21600.
    ms = (ms < 0 ? -ms : ms) % kMsPerDay;
    const qint64 hour = ms / 3600000;
    const qint64 minute = (ms / 60000) % 60;
    const qint64 second = (ms / 1000) % 60;
    const qint64 milli = ms % 1000;
    return double(milli) / 1000.0 + double(second) + double(minute) * 60.0 + double(hour) * 3600.0;
}

// ---------------------------------------------------------------------------------------------
// Diagnostic log and start-up switches.

namespace {

// g_showerMutex guards g_fnShower. GetErrorWindowShower returns a copy, so the shower runs with no
// lock held.
QMutex g_showerMutex;
TErrorWindowShower g_fnShower;

// Serialises the log file's read-modify-write, so that two threads never lose an entry.
QMutex g_logMutex;

// The separator line that starts each log entry.
const QString kHyphenLine(65, QLatin1Char('-'));

char16_t upperAscii(char16_t c)
{
    // Only the ASCII letters a to z are shifted; every other character, accented ones included,
    // stays as it is. The length never changes, which ReplaceAll relies on.
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

QString upperAsciiText(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        c = QChar(upperAscii(c.unicode()));
    return out;
}

// Trims blanks and control characters (everything up to the space) from both ends.
QString trimControl(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && s[end - 1].unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// Removes every "/" and "-" anywhere in the text, then trims and upper-cases it. Example:
// "--Show-Log " becomes "SHOWLOG".
QString normalisedParam(const QString& s)
{
    const QString noSlash = ReplaceAll(s, QStringLiteral("/"), QString(), true);
    const QString noDash = ReplaceAll(noSlash, QStringLiteral("-"), QString(), true);
    return upperAsciiText(trimControl(noDash));
}

// The log's file name: "marovane" + sSuffix, its extension (after the last "." that follows the
// last "/") replaced by sExtension, reduced to the name after the last "/".
QString logFileName(const QString& sExtension, const QString& sSuffix)
{
    QString name = AppFolders::programName() + sSuffix;
    // The comparison truncates only at a dot in the last path segment. With no dot, both indexes
    // are -1 and nothing is removed.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > name.lastIndexOf(QLatin1Char('/')))
        name.truncate(dot);
    name += sExtension;
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Today's date in the short date format, "-", the time in the long time format (without the
// time zone that Qt's long format adds).
QString logDateTime()
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removes Qt's time-zone token (a run of "t") along with the blanks before it.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char('-') +
           locale.toString(now.time(), timeFormat.trimmed());
}

// Checked on every call, so the command line is scanned and the debug.param file looked for each
// time a switched entry is logged.
bool switchedOn()
{
    return HasParam(QStringLiteral("DEBUG")) || HasParam(QStringLiteral("DEBUGLOG")) ||
           QFile::exists(AppFolders::executableFolder() + QStringLiteral("/debug.param"));
}

} // namespace

const QString kShowLogCaption = QStringLiteral(
    "Foi gerado um erro (Para desativar, retire o parâmetro /SHOWLOG ao iniciar a aplicação)");

void SetErrorWindowShower(TErrorWindowShower fnShower)
{
    QMutexLocker lock(&g_showerMutex);
    g_fnShower = std::move(fnShower);
}

TErrorWindowShower GetErrorWindowShower()
{
    QMutexLocker lock(&g_showerMutex);
    return g_fnShower;
}

void WriteLog(const QString& sMessage, const QString& sExtension, bool bOnlyWhenSwitched,
              int iMaxLines, const QString& sSuffix)
{
    // The switch test runs before any lock is taken, so a switched-off call costs no file access.
    if (bOnlyWhenSwitched && !switchedOn())
        return;

    // Declared outside the try block so that SHOWLOG can still show the entry. If the file part
    // threw before the entry was built, entryText stays empty.
    QString entryText;
    try {
        // The lock lives only inside the try block, so it is released before the shower opens its
        // window and other threads can keep logging meanwhile.
        QMutexLocker lock(&g_logMutex);
        const QString path = GetUserDataFolder(QString()) + logFileName(sExtension, sSuffix);
        // For a new file, lines is just this two-line entry, which is why iMaxLines counts it as
        // two lines there.
        QStringList lines{kHyphenLine,
                          QStringLiteral("[%1] %2: %3")
                              .arg(logDateTime(), QStringLiteral("Executando.."), sMessage)};
        entryText = TextFile::joinCrLf(lines);

        // The default encoding is used only for a new file; a successful read replaces it with the
        // encoding the old log was found in.
        TextFile::Encoding encoding = TextFile::Encoding::Ansi;
        bool ready = true;
        if (QFile::exists(path)) {
            bool ok = false;
            QString text;
            // Up to ten read attempts, stopping at the first success.
            for (int attempt = 0; attempt < 10 && !ok; ++attempt)
                text = TextFile::read(path, &ok, &encoding);
            if (ok) {
                lines = TextFile::splitLines(text);
                // The entry text ends with a line break of its own: the empty line after it.
                lines.prepend(entryText);
            } else {
                // Leave a log that cannot be read as it is rather than replace it.
                ready = false;
            }
        }
        // Example: with iMaxLines 3 and an old log of 5 lines, the list holds the entry plus 5
        // lines, 6 items in all. The entry and the first two old lines are kept.
        if (ready && iMaxLines > 0 && lines.size() > iMaxLines)
            lines.erase(lines.begin() + iMaxLines, lines.end());
        if (ready && !lines.isEmpty()) {
            const QByteArray bytes = TextFile::encode(TextFile::joinCrLf(lines), encoding);
            bool written = false;
            // Up to ten atomic writes, stopping at the first success.
            for (int attempt = 0; attempt < 10 && !written; ++attempt)
                written = TextFile::writeAtomically(path, bytes);
            // The log as it was stays in place; the entry is lost.
            if (!written)
                qCWarning(lcShared).noquote() << "Log entry not written to" << path;
        }
    } catch (...) {
        // Any exception from the file part is logged and swallowed, and the SHOWLOG step below
        // still runs.
        qCWarning(lcShared).noquote() << swallowedText(QStringLiteral("Writing a log entry"));
    }

    if (HasParam(QStringLiteral("SHOWLOG"))) {
        if (const TErrorWindowShower fnShower = GetErrorWindowShower())
            fnShower(kShowLogCaption, entryText);
    }
}

bool HasParam(const QString& sName)
{
    // Without an application object the arguments are not available, so no switch is ever seen.
    if (!QCoreApplication::instance())
        return false;
    const QString wanted = normalisedParam(sName);
    const QStringList args = QCoreApplication::arguments();
    bool found = false;
    // Starts at 1 to skip the program's own path.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (normalisedParam(args[i]) == wanted)
            found = true;
    }
    return found;
}

QString ReplaceAll(const QString& sText, const QString& sFind, const QString& sReplace,
                   bool bIgnoreCase)
{
    // An empty sFind would match at the same position forever, so the text is returned as it is.
    if (sFind.isEmpty())
        return sText;
    // Both strings are upper-cased character for character, so positions in searched match
    // positions in sText. The pieces that are kept come from sText, so text outside the matches
    // keeps its case.
    const QString find = bIgnoreCase ? upperAsciiText(sFind) : sFind;
    const QString searched = bIgnoreCase ? upperAsciiText(sText) : sText;
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = searched.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(sText).mid(from, at - from);
        result += sReplace;
        // The search resumes after the match in the original text, so inserted text is never
        // scanned again.
        from = at + find.size();
    }
    result += QStringView(sText).mid(from);
    return result;
}
