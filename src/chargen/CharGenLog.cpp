/*
 * Defines the engine's logging category; only critical messages show unless logging rules enable
 * more.
 */
#include "chargen/CharGenLog.h"

Q_LOGGING_CATEGORY(lcCharGen, "marovane.chargen", QtCriticalMsg)
