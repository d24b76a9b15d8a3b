/*
 * Defines the shared layer's logging category, with only critical messages enabled by default.
 */
#include "shared/SharedLog.h"

Q_LOGGING_CATEGORY(lcShared, "marovane.shared", QtCriticalMsg)
