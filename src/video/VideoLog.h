#pragma once

#include "platform/PlatformLog.h"

// The video layer's logging category, "marovane.video". Swallowed exceptions go to it through
// swallowedText() warnings, failed FFmpeg steps through Ffmpeg::warnFailed() (the step, the file
// and FFmpeg's own text).
Q_DECLARE_LOGGING_CATEGORY(lcVideo)
