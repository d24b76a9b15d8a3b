/*
 * Turns a special text item into the string it shows: kindOf reads the item's type attribute and
 * parseStartTime turns its start-time attribute into milliseconds. text then adds the elapsed time
 * to the start, subtracts it, or takes the local moment. Both formatters fill one Fields record
 * and pass it to fill, which walks the pattern once.
 */
#include "chargen/CgClock.h"

#include "chargen/CgItemKeys.h"

#include <algorithm>

namespace {

// Fields that a formatter does not set keep these defaults, so a duration pattern holding MM, dd
// or yyyy shows 01, 01 and 2000.
struct Fields
{
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    int month = 1;
    int day = 1;
    int year = 2000;
};

QString twoDigits(qint64 value)
{
    // Pads to at least two digits but never cuts: 125 hours shows as 125.
    return QString::number(value).rightJustified(2, u'0');
}

// Replaces the tokens left to right, so that a digit written for one token can never be read as
// part of another.
QString fill(const QString& pattern, const Fields& f)
{
    QString out;
    out.reserve(pattern.size() + 4);
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).mid(i);
        // Tokens are case-sensitive and yyyy is tried first; a run that matches no token is copied
        // one character at a time, so yyy stays yyy.
        if (rest.startsWith(u"yyyy")) {
            out += QString::number(f.year).rightJustified(4, u'0');
            i += 4;
        } else if (rest.startsWith(u"HH")) {
            out += twoDigits(f.hours);
            i += 2;
        } else if (rest.startsWith(u"mm")) {
            out += twoDigits(f.minutes);
            i += 2;
        } else if (rest.startsWith(u"ss")) {
            out += twoDigits(f.seconds);
            i += 2;
        } else if (rest.startsWith(u"MM")) {
            out += twoDigits(f.month);
            i += 2;
        } else if (rest.startsWith(u"dd")) {
            out += twoDigits(f.day);
            i += 2;
        } else {
            out += pattern.at(i);
            ++i;
        }
    }
    return out;
}

} // namespace

CgClock::Kind CgClock::kindOf(const CgItemData& item)
{
    const QString type = item.attribute(CgItemKeys::kTextElement, CgItemKeys::kTypeAttribute);
    if (type == u"stopwatch")
        return Kind::Stopwatch;
    if (type == u"timer")
        return Kind::Countdown;
    return Kind::DateTime;
}

qint64 CgClock::parseStartTime(const QString& text)
{
    const QStringList parts = text.trimmed().split(u':');
    // Milliseconds per part: an hour, a minute, a second and a hundredth; parts past the fourth
    // are ignored, so "1:30" gives 5,400,000 ms.
    static const qint64 unitMs[] = {3600000, 60000, 1000, 10};
    qint64 ms = 0;
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 value = parts.at(i).trimmed().toLongLong(&ok);
        // A zero, negative or non-numeric part adds nothing, and each part is capped at 1,000,000
        // units.
        if (ok && value > 0)
            ms += std::min<qint64>(value, 1000000) * unitMs[i];
    }
    return ms;
}

QString CgClock::formatDateTime(const QString& pattern, const QDateTime& moment)
{
    Fields f;
    f.hours = moment.time().hour();
    f.minutes = moment.time().minute();
    f.seconds = moment.time().second();
    f.month = moment.date().month();
    f.day = moment.date().day();
    f.year = moment.date().year();
    return fill(pattern, f);
}

QString CgClock::formatDuration(const QString& pattern, qint64 ms)
{
    const qint64 total = std::max<qint64>(ms, 0) / 1000;
    Fields f;
    f.seconds = total % 60;
    // With HH present, 3,725 s in "HH:mm:ss" shows as 01:02:05.
    if (pattern.contains(QStringLiteral("HH"))) {
        f.hours = total / 3600;
        f.minutes = total / 60 % 60;
    } else {
        f.minutes = total / 60;
    }
    return fill(pattern, f);
}

QString CgClock::text(const CgItemData& item, qint64 elapsedMs, const QDateTime& localNow)
{
    const qint64 elapsed = std::max<qint64>(elapsedMs, 0);
    const qint64 start =
        parseStartTime(item.attribute(CgItemKeys::kTextElement, CgItemKeys::kStartTimeAttribute));
    switch (kindOf(item)) {
    case Kind::Stopwatch:
        return formatDuration(item.text, start + elapsed);
    case Kind::Countdown:
        // A countdown from 10,000 ms shows zero after 12,000 ms, not a negative time.
        return formatDuration(item.text, std::max<qint64>(start - elapsed, 0));
    default:
        return formatDateTime(item.text, localNow);
    }
}
