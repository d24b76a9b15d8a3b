#pragma once

#include "platform/PlatformLog.h"

// The shared layer's logging category, "marovane.shared". Swallowed exceptions go to it as
// swallowedText() warnings.
Q_DECLARE_LOGGING_CATEGORY(lcShared)
