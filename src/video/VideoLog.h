#pragma once

#include "platform/PlatformLog.h"

// The video layer's logging category, "marovane.video". Swallowed exceptions go to it through
// logSwallowed().
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
