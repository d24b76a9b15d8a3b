/*
 * The generator's event sink: the frame callback stamps the composition's start time for the UI
 * thread, and every other event is ignored and answered with 0.
 */
#include "app/CGEvents.h"

#include "platform/Clock.h"

std::atomic<bool> g_bCompositionStartPending{false};
std::atomic<double> g_dCompositionStartTime{-1.0};

int TCGEvents::OnFrame(qint64, double, int, int)
{
    bool bPending = true;
    // Clearing the flag atomically lets just one frame per Play take the start time.
    if (g_bCompositionStartPending.compare_exchange_strong(bPending, false))
        g_dCompositionStartTime.store(Clock::now());
    return 0;
}

int TCGEvents::OnEndOfClip(qint64, const QString&)
{
    return 0;
}

int TCGEvents::OnTransitionDone(qint64, const QString&, bool)
{
    return 0;
}

int TCGEvents::OnFlashCallback(qint64, const QString&, const QString&, const QString&)
{
    return 0;
}

int TCGEvents::OnCGEvent(qint64, const QString&, const QString&, const QString&)
{
    return 0;
}
