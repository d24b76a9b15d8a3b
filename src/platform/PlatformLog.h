#pragma once

#include <QLoggingCategory>
#include <QString>

// The platform layer's logging category, "marovane.platform". Every layer has one, named
// "marovane.<layer>"; all are quiet by default (only critical messages pass) and are switched
// on with QT_LOGGING_RULES, for example QT_LOGGING_RULES="marovane.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Call only inside a catch block. The message of the exception being handled: the system's own
// exceptions give their QString message, any other std::exception its what() read as UTF-8, and
// anything else sUnknown. Thread-safe.
QString currentExceptionMessage(const QString& sUnknown = QString());

// Call only inside a catch block. The warning a catch that swallows the exception writes:
// "<sWhere> failed: <message>", or "<sWhere> failed with an unknown exception". A handler that
// swallows writes it as qCWarning(lcLayer).noquote() << swallowedText("Saving the file").
// Thread-safe.
QString swallowedText(const QString& sWhere);
