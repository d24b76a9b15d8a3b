#pragma once

#include "platform/PlatformLog.h"

// The composition layer's logging category, "marovane.composition". Swallowed exceptions go to it
// as swallowedText() warnings.
Q_DECLARE_LOGGING_CATEGORY(lcComposition)
