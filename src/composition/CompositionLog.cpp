/*
 * Defines the composition logging category; only critical messages show unless logging rules
 * enable more.
 */
#include "composition/CompositionLog.h"

Q_LOGGING_CATEGORY(lcComposition, "marovane.composition", QtCriticalMsg)
