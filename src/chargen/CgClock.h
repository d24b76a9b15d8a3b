#pragma once

#include "chargen/CgItemData.h"

#include <QDateTime>
#include <QString>

// The value a special text shows: a date-time shows the local time, a stopwatch counts up from
// its start time, a countdown counts down from it and stops at zero. The content is a pattern:
// HH hours, mm minutes, ss seconds, MM month, dd day, yyyy year; anything else shows as
// written. Pure functions; thread-safe.
namespace CgClock {

enum class Kind
{
    DateTime,
    Stopwatch,
    Countdown
};

Kind kindOf(const CgItemData& item);

// "hh:mm:ss:cc" (hours, minutes, seconds, hundredths) in milliseconds; missing or bad parts
// count 0.
qint64 parseStartTime(const QString& text);

// The pattern filled in with a moment of the local clock.
QString formatDateTime(const QString& pattern, const QDateTime& moment);

// The pattern filled in with a duration (whole seconds, rounded down). Without HH in the
// pattern the minutes count the whole duration ("mm:ss" of 90 minutes shows "90:00").
QString formatDuration(const QString& pattern, qint64 ms);

// What the item shows elapsedMs after it started (negative counts as 0); a date-time shows
// localNow.
QString text(const CgItemData& item, qint64 elapsedMs, const QDateTime& localNow);

} // namespace CgClock
