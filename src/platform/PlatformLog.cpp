#include "platform/PlatformLog.h"

#include "platform/Errors.h"

#include <exception>

Q_LOGGING_CATEGORY(lcPlatform, "marovane.platform", QtCriticalMsg)

namespace {

// The exception being handled, told apart by rethrowing it: its message, or false for one that
// is no std::exception. The exception stays with the caller's catch block.
bool describeCurrent(QString* pMessage)
{
    try {
        throw;
    } catch (const EMarovaneError& e) {
        *pMessage = e.message();
    } catch (const std::exception& e) {
        *pMessage = QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcPlatform) << "An exception that carries no message is being handled";
        return false; // no message to read: the caller says so in its own words
    }
    return true;
}

} // namespace

QString currentExceptionMessage(const QString& sUnknown)
{
    QString sMessage;
    return describeCurrent(&sMessage) ? sMessage : sUnknown;
}

QString swallowedText(const QString& sWhere)
{
    QString sMessage;
    if (describeCurrent(&sMessage))
        return sWhere + QStringLiteral(" failed: ") + sMessage;
    return sWhere + QStringLiteral(" failed with an unknown exception");
}
