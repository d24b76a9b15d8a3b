#pragma once

#include <QDateTime>
#include <QtGlobal>

// Time sources. Thread-safe.
namespace Clock {

// A steady millisecond count that wraps around at 2^32, like the tick count it replaces.
quint32 tickCount();

// A date-time as days since 1899-12-30 00:00, local time, the fraction being the time of day.
// fromDays gives an invalid QDateTime for NaN, infinities and days far beyond any calendar.
double toDays(const QDateTime& dateTime);
QDateTime fromDays(double dDays);

// The current local date-time in days.
double now();

} // namespace Clock
