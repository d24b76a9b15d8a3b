#pragma once

#include <QLoggingCategory>

// The platform layer's logging category, "marovane.platform". Every layer has one, named
// "marovane.<layer>"; all are quiet by default (only critical messages pass) and are switched
// on with QT_LOGGING_RULES, for example QT_LOGGING_RULES="marovane.*=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

// Call only inside a catch block: writes the exception being handled (its message, or that it
// is no std::exception) and where it was swallowed, as a warning of the category. Never throws.
// Thread-safe.
void logSwallowed(const QLoggingCategory& category, const QString& sWhere) noexcept;
