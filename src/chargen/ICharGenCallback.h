#pragma once

#include <QString>
#include <QtGlobal>

// What the character generator reports. Implemented by its user and registered with
// CharGen::registerCallback; held by std::shared_ptr. Methods are called on the thread that
// processes frames (never with the generator's lock held) and return 0 for success.
class ICharGenCallback
{
public:
    virtual ~ICharGenCallback() = default;

    // After every processed frame: the generator's clock in seconds, the frame's own time in
    // milliseconds and the number of frames processed before this one.
    virtual int OnFrame(qint64 llCallbackCookie, double dblTime, int nMediaTime, int nFrameNum) = 0;
    // A picture sequence that plays once reached its end.
    virtual int OnEndOfClip(qint64 llCallbackCookie, const QString& bsItemID) = 0;
    // A show (bShow true) or hide transition of the item ended.
    virtual int OnTransitionDone(qint64 llCallbackCookie, const QString& bsItemID, bool bShow) = 0;
    virtual int OnFlashCallback(qint64 llCallbackCookie, const QString& bsItemID,
                                const QString& bsMethodName, const QString& bsParameters) = 0;
    virtual int OnCGEvent(qint64 llCallbackCookie, const QString& bsItemOrCompositionID,
                          const QString& bsEventType, const QString& bsEventParam) = 0;
};
