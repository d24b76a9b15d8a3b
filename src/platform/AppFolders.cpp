/*
 * Finds the per-user, temporary and executable folders through Qt and strips trailing slashes from
 * the folder paths it returns. temporaryFolderTemplate and isTemporaryFolderName both build on
 * temporaryFolderPrefix, so a change to the prefix moves the template and the check together.
 */
#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AppFolders {

QString programName()
{
    return QStringLiteral("marovane");
}

static QString withoutTrailingSlash(QString s)
{
    // A lone "/" is kept so the root folder stays a path: "/home/u//" becomes "/home/u", and an
    // empty text stays empty.
    while (s.size() > 1 && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

QString applicationDataFolder()
{
    return withoutTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString documentsFolder()
{
    return withoutTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

namespace {

// The six characters QTemporaryDir puts in place of "XXXXXX".
constexpr qsizetype kTemporarySuffixLength = 6;

bool isTemporarySuffixCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString temporaryFolderPrefix()
{
    return programName() + QLatin1Char('-');
}

} // namespace

QString temporaryFolderTemplate()
{
    return QDir::tempPath() + QLatin1Char('/') + temporaryFolderPrefix() +
           QString(kTemporarySuffixLength, QLatin1Char('X'));
}

bool isTemporaryFolderName(QStringView sName)
{
    const QString sPrefix = temporaryFolderPrefix();
    // The length is checked first: "marovane-" has 9 characters, so only 15-character names can
    // match. The prefix compare is case-sensitive.
    if (sName.size() != sPrefix.size() + kTemporarySuffixLength || !sName.startsWith(sPrefix))
        return false;
    for (const QChar c : sName.right(kTemporarySuffixLength))
        if (!isTemporarySuffixCharacter(c))
            return false;
    return true;
}

QString executableFolder()
{
    // With no application object the result is an empty text instead of a path.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QString();
}

} // namespace AppFolders
