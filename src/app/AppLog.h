#pragma once

#include "platform/PlatformLog.h"

// The editor's logging category, "marovane.app". Swallowed exceptions go to it through
// logSwallowed().
Q_DECLARE_LOGGING_CATEGORY(lcApp)
