#pragma once

#include "chargen/ICharGenCallback.h"

#include <atomic>

// The composition clock's start hand-over between the generator's frame callback and the UI
// thread: Play sets the pending flag, the first frame after it takes the start time (days).
// Shared by the callback's thread and the UI thread; each value is read and written whole.
extern std::atomic<bool> g_bCompositionStartPending;
extern std::atomic<double> g_dCompositionStartTime; // -1.0: none

// The generator's event sink. Made once by the main window at start-up, registered with the
// generator and unregistered at shutdown. Called on the thread that processes frames.
class TCGEvents : public ICharGenCallback
{
public:
    // Takes the composition's start time when a start is pending.
    int OnFrame(qint64 llCallbackCookie, double dblTime, int nMediaTime, int nFrameNum) override;
    int OnEndOfClip(qint64 llCallbackCookie, const QString& bsItemID) override;
    int OnTransitionDone(qint64 llCallbackCookie, const QString& bsItemID, bool bShow) override;
    int OnFlashCallback(qint64 llCallbackCookie, const QString& bsItemID,
                        const QString& bsMethodName, const QString& bsParameters) override;
    int OnCGEvent(qint64 llCallbackCookie, const QString& bsItemOrCompositionID,
                  const QString& bsEventType, const QString& bsEventParam) override;
};
