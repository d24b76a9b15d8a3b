#include "platform/PlatformLog.h"

#include <exception>

Q_LOGGING_CATEGORY(lcPlatform, "marovane.platform", QtCriticalMsg)

void logSwallowed(const QLoggingCategory& category, const QString& sWhere) noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            qCWarning(category).noquote() << sWhere << "failed:" << QString::fromUtf8(e.what());
        } catch (...) {
            qCWarning(category).noquote() << sWhere << "failed with an unknown exception";
        }
    } catch (...) {
        // Logging itself failed (out of memory): nothing more can be said.
    }
}
