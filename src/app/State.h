#pragma once

#include <QMutex>
#include <QString>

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
// Threading: shared by the UI thread and the playback thread; every member locks the record for
// the few instructions it needs and never waits on anything else. Times are seconds; the rate
// is a factor.
//
// The setters and the transport routines are the user's side. The playback thread reads a
// request with takeRequest() and writes back with frameDelivered(), which changes only what the
// user has not changed since that request was taken: a button pressed or a seek made while the
// reader works on a frame is never undone by the pass that asked for it.
class TState
{
public:
    TState(eState _state, double _dblFrameRequest, double _dblDuration, double _dblRate,
           const QString& _strFileName, bool _bLoop);
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    eState state() const;
    void setState(eState eValue);

    // The time to request from the reader: seconds after a seek, or the negative relative step
    // the playback thread leaves after each frame.
    double dblFrameRequest() const;
    void setDblFrameRequest(double dValue);

    // Duration in seconds of the source open in the reader.
    double dblDuration() const;
    void setDblDuration(double dValue);

    // Playback rate: 1.0, 2.0 (fast forward) or 5.0 (fast backward).
    double dblRate() const;
    void setDblRate(double dValue);

    // Name of the source open in the reader.
    QString strFileName() const;
    void setStrFileName(const QString& sValue);

    // Start again at the other end when the stream ends.
    bool bLoop() const;
    void setBLoop(bool bValue);

    // ---- The transport routines ----
    void PlayForward();   // rate 1, forward
    void PlayReverse();   // rate 1, backward
    void FastForward();   // rate 2, forward
    void FastBackward();  // rate 5, backward
    void StepForward();   // one frame forward, then pause; the rate is kept
    void StepBackward();  // one frame backward, then pause; the rate is kept
    void PausePlayback(); // rate 1, paused
    // Requests dTime clamped to [0, duration]; the state is kept (a paused stream shows the
    // frame at the new time).
    void SeekTo(double dTime);
    void SeekToStart();
    void SeekToEnd();

    // ---- The playback thread's side ----
    // One pass's request, with the marks of the user's last state change and last seek.
    struct TPassRequest
    {
        eState state = eST_PlayFwd;
        double dblFrameRequest = 0.0;
        quint64 iStateMark = 0;
        quint64 iSeekMark = 0;
    };
    TPassRequest takeRequest() const;
    // After the reader gave the frame for `request`: a step becomes a pause, the request
    // becomes the relative step -Int(rate), and at the end of the stream the state pauses
    // (rate 1, without loop) or the request jumps to the other end (with loop). A state the user
    // set since the request was taken stays as the user set it, and so does a seek.
    void frameDelivered(const TPassRequest& request, bool bEndOfStream);

private:
    // A copy of one field, and a field replaced, each under m_lock.
    template <typename T> T read(T TState::*field) const
    {
        QMutexLocker lock(&m_lock);
        return this->*field;
    }
    template <typename T> void write(T TState::*field, const T& value)
    {
        QMutexLocker lock(&m_lock);
        this->*field = value;
    }

    // With m_lock held.
    void setStateLocked(eState eValue);
    void seekLocked(double dTime);

    mutable QMutex m_lock; // guards every field below
    eState m_state;
    double m_dblFrameRequest;
    double m_dblDuration;
    double m_dblRate;
    QString m_strFileName;
    bool m_bLoop;
    // Counts of the user's state changes and seeks.
    quint64 m_iStateMark = 0;
    quint64 m_iSeekMark = 0;
};
