#pragma once

#include "platform/PlatformLog.h"

// The composition layer's logging category, "marovane.composition". Swallowed exceptions go to it
// through logSwallowed().
Q_DECLARE_LOGGING_CATEGORY(lcComposition)
