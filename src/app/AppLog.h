#pragma once

#include "platform/PlatformLog.h"

// The editor's logging category, "marovane.app". Swallowed exceptions go to it as
// swallowedText() warnings.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
