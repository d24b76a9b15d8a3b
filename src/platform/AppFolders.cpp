#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace AppFolders {

QString programName()
{
    return QStringLiteral("marovane");
}

static QString withoutTrailingSlash(QString s)
{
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

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QString();
}

} // namespace AppFolders
