#pragma once

// A generator callback for the tests: records the frames, the finished transitions and the ends
// of single plays the engine reports. The engine calls it from its frame thread while the test
// reads it: take `mutex` while reading from a thread other than the one that draws.

#include "chargen/ICharGenCallback.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>

class CgCallbackStub : public ICharGenCallback
{
public:
    int OnFrame(qint64, double dblTime, int, int nFrameNum) override
    {
        std::lock_guard lock(mutex);
        frames.append(nFrameNum);
        times.append(dblTime);
        return 0;
    }
    int OnEndOfClip(qint64, const QString& id) override
    {
        std::lock_guard lock(mutex);
        endsOfClip.append(id);
        return 0;
    }
    int OnTransitionDone(qint64, const QString& id, bool bShow) override
    {
        std::lock_guard lock(mutex);
        transitions.append(id + (bShow ? QStringLiteral(":show") : QStringLiteral(":hide")));
        return 0;
    }
    int OnFlashCallback(qint64, const QString&, const QString&, const QString&) override
    {
        return 0;
    }
    int OnCGEvent(qint64, const QString&, const QString&, const QString&) override { return 0; }

    std::mutex mutex;
    QList<int> frames;       // frame numbers, in the order reported
    QList<double> times;     // the frames' times in seconds
    QStringList transitions; // "<id>:show" or "<id>:hide"
    QStringList endsOfClip;  // ids of single plays that reached their end
};
