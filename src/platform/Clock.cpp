#include "platform/Clock.h"

#include <QElapsedTimer>
#include <atomic>
#include <cmath>
#include <mutex>

namespace Clock {

namespace {
constexpr qint64 kJulianDayOf18991230 = 2415019;
constexpr double kMsPerDay = 86400000.0;

// The source that replaces the system's clock; the flag spares the lock while there is none.
std::atomic_bool g_sourceSet{false};
std::mutex g_sourceMutex;
std::function<QDateTime()> g_source; // guarded by g_sourceMutex
} // namespace

quint32 tickCount()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Start at a value near the top so that a long run also exercises the wrap-around.
    return static_cast<quint32>(static_cast<quint64>(timer.elapsed()) + 0x10000u);
}

double toDays(const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return double(d.toJulianDay() - kJulianDayOf18991230) + t.msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime fromDays(double dDays)
{
    // Far more than QDate holds, and small enough that the integer sums below cannot overflow.
    constexpr double kMaxDays = 1e15;
    if (!(std::fabs(dDays) <= kMaxDays))
        return QDateTime();
    const double whole = std::floor(dDays);
    const qint64 ms = qint64(std::llround((dDays - whole) * kMsPerDay));
    const QDate d = QDate::fromJulianDay(qint64(whole) + kJulianDayOf18991230);
    return QDateTime(d, QTime(0, 0)).addMSecs(ms);
}

double now()
{
    return toDays(localNow());
}

QDateTime localNow()
{
    if (g_sourceSet.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_sourceMutex);
        if (g_source)
            return g_source();
    }
    return QDateTime::currentDateTime();
}

void setLocalNowSource(std::function<QDateTime()> source)
{
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
    g_sourceSet.store(bool(g_source), std::memory_order_release);
}

} // namespace Clock
