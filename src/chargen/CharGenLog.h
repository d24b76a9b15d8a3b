#pragma once

#include "platform/PlatformLog.h"

// The character-generator engine's logging category, "marovane.chargen". Swallowed exceptions go to
// it as swallowedText() warnings.
Q_DECLARE_LOGGING_CATEGORY(lcCharGen)
