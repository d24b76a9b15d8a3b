#include "shared/untAuxiliarXE.h"

#include "platform/AppFolders.h"
#include "platform/FloatFormat.h"

#include <QDir>
#include <cmath>

QString GetSpecialFolderPath(int iFolder)
{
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
    QString path = GetSpecialFolderPath(CSIDL_APPDATA);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += sSubFolder.isEmpty() ? AppFolders::programName() : sSubFolder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    if (!QDir(path).exists())
        QDir().mkpath(path);
    return path;
}

double SecondsToDays(double dSeconds)
{
    if (std::isnan(dSeconds))
        return 0.0;
    const double scaled = std::fabs(dSeconds) * 11574.074074074075;
    if (!std::isfinite(scaled) || scaled >= 9.2e18)
        return 0.0;
    return double(FloatFormat::roundEven(scaled)) / 1000000000.0;
}

double TimeToSeconds(double dTime)
{
    constexpr qint64 kMsPerDay = 86400000;
    if (!std::isfinite(dTime))
        return 0.0;
    const double scaled = dTime * double(kMsPerDay);
    if (std::fabs(scaled) >= 9.2e18)
        return 0.0;
    qint64 ms = FloatFormat::roundEven(scaled);
    ms = (ms < 0 ? -ms : ms) % kMsPerDay;
    const qint64 hour = ms / 3600000;
    const qint64 minute = (ms / 60000) % 60;
    const qint64 second = (ms / 1000) % 60;
    const qint64 milli = ms % 1000;
    return double(milli) / 1000.0 + double(second) + double(minute) * 60.0 + double(hour) * 3600.0;
}
