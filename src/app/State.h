#pragma once

#include <QMutex>
#include <QString>
#include <atomic>

// What the playback thread does on its next pass.
enum eState : unsigned char
{
    eST_PlayFwd, // play forward
    eST_Pause,
    eST_PlayRev, // play backward
    eST_StepFwd, // one frame forward, then pause
    eST_StepRev  // one frame backward, then pause
};

// The playback state: the one record through which the user interface tells the playback thread
// what to do. One instance lives for the whole process (made at start-up, never freed).
// Threading: shared by the UI thread and the playback thread. Every value is read and written
// whole (atomics; the file name under a lock). Times are seconds; the rate is a factor.
class TState
{
public:
    TState(eState _state, double _dblFrameRequest, double _dblDuration, double _dblRate,
           const QString& _strFileName, bool _bLoop);
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    eState state() const { return m_state.load(); }
    void setState(eState eValue) { m_state.store(eValue); }
    // Replaces the state only while it still is eExpected (a step that ends in a pause does not
    // undo a button pressed meanwhile).
    bool replaceState(eState eExpected, eState eValue)
    {
        return m_state.compare_exchange_strong(eExpected, eValue);
    }

    // The time to request from the reader: seconds after a seek, or the negative relative step
    // the playback thread leaves after each frame.
    double dblFrameRequest() const { return m_dblFrameRequest.load(); }
    void setDblFrameRequest(double dValue) { m_dblFrameRequest.store(dValue); }
    // Replaces the request only while it still holds dExpected: the playback thread's write-back
    // after a frame never overwrites a seek that the user made meanwhile.
    bool replaceFrameRequest(double dExpected, double dValue)
    {
        return m_dblFrameRequest.compare_exchange_strong(dExpected, dValue);
    }

    // Duration in seconds of the source open in the reader.
    double dblDuration() const { return m_dblDuration.load(); }
    void setDblDuration(double dValue) { m_dblDuration.store(dValue); }

    // Playback rate: 1.0, 2.0 (fast forward) or 5.0 (fast backward).
    double dblRate() const { return m_dblRate.load(); }
    void setDblRate(double dValue) { m_dblRate.store(dValue); }

    // Name of the source open in the reader.
    QString strFileName() const;
    void setStrFileName(const QString& sValue);

    // Start again at the other end when the stream ends.
    bool bLoop() const { return m_bLoop.load(); }
    void setBLoop(bool bValue) { m_bLoop.store(bValue); }

private:
    std::atomic<eState> m_state;
    std::atomic<double> m_dblFrameRequest;
    std::atomic<double> m_dblDuration;
    std::atomic<double> m_dblRate;
    mutable QMutex m_oFileNameLock;
    QString m_strFileName;
    std::atomic<bool> m_bLoop;
};
