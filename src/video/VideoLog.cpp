/*
 * Video logging category; by default only critical messages are shown.
 */
#include "video/VideoLog.h"

Q_LOGGING_CATEGORY(lcVideo, "marovane.video", QtCriticalMsg)
