#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <functional>

// Time sources. Thread-safe.
namespace Clock {

// A steady millisecond count that wraps around at 2^32, like the tick count it replaces.
quint32 tickCount();

// A date-time as days since 1899-12-30 00:00, local time, the fraction being the time of day.
// fromDays gives an invalid QDateTime for NaN, infinities and days far beyond any calendar.
double toDays(const QDateTime& dateTime);
QDateTime fromDays(double dDays);

// The current local date-time in days: localNow() counted as toDays does.
double now();

// The current local date-time: the system's clock, or what the source set below gives.
QDateTime localNow();

// Replaces the system's clock for localNow() and now() in the whole process, so that tests can
// fix the date the editor and the generator show; an empty function gives the system's clock back.
// Thread-safe; the source is called on any thread that asks for the time.
void setLocalNowSource(std::function<QDateTime()> source);

} // namespace Clock
