/*
 * Implements the playback record. Each member holds m_lock for its whole body, and user-side calls
 * that change the state or the frame request advance the state mark or the seek mark.
 * frameDelivered compares the marks a pass took in takeRequest with the current ones before it
 * applies the thread's own moves.
 */
#include "app/State.h"

#include "platform/FloatFormat.h"

TState::TState(eState _state, double _dblFrameRequest, double _dblDuration, double _dblRate,
               const QString& _strFileName, bool _bLoop)
    : m_state(_state), m_dblFrameRequest(_dblFrameRequest), m_dblDuration(_dblDuration),
      m_dblRate(_dblRate), m_strFileName(_strFileName), m_bLoop(_bLoop)
{
}

eState TState::state() const
{
    return read(&TState::m_state);
}

void TState::setState(eState eValue)
{
    // Goes through setStateLocked so that the state mark moves and a pass already under way does
    // not turn this state into a pause.
    QMutexLocker lock(&m_lock);
    setStateLocked(eValue);
}

double TState::dblFrameRequest() const
{
    return read(&TState::m_dblFrameRequest);
}

void TState::setDblFrameRequest(double dValue)
{
    QMutexLocker lock(&m_lock);
    m_dblFrameRequest = dValue;
    // Counts as a user seek, so a pass taken before this call will not overwrite the new request.
    ++m_iSeekMark;
}

double TState::dblDuration() const
{
    return read(&TState::m_dblDuration);
}

void TState::setDblDuration(double dValue)
{
    write(&TState::m_dblDuration, dValue);
}

double TState::dblRate() const
{
    return read(&TState::m_dblRate);
}

void TState::setDblRate(double dValue)
{
    write(&TState::m_dblRate, dValue);
}

QString TState::strFileName() const
{
    return read(&TState::m_strFileName);
}

void TState::setStrFileName(const QString& sValue)
{
    write(&TState::m_strFileName, sValue);
}

bool TState::bLoop() const
{
    return read(&TState::m_bLoop);
}

void TState::setBLoop(bool bValue)
{
    write(&TState::m_bLoop, bValue);
}

void TState::setStateLocked(eState eValue)
{
    m_state = eValue;
    ++m_iStateMark;
}

void TState::seekLocked(double dTime)
{
    // Written so that a NaN time also ends at 0.
    if (!(dTime >= 0.0))
        dTime = 0.0;
    // With duration 10: -3 gives 0, 12 gives 10, and 4.5 stays 4.5.
    if (dTime > m_dblDuration)
        dTime = m_dblDuration;
    m_dblFrameRequest = dTime;
    ++m_iSeekMark;
}

void TState::PlayForward()
{
    QMutexLocker lock(&m_lock);
    m_dblRate = 1.0;
    setStateLocked(eST_PlayFwd);
}

void TState::PlayReverse()
{
    QMutexLocker lock(&m_lock);
    m_dblRate = 1.0;
    setStateLocked(eST_PlayRev);
}

void TState::FastForward()
{
    QMutexLocker lock(&m_lock);
    m_dblRate = 2.0;
    setStateLocked(eST_PlayFwd);
}

void TState::FastBackward()
{
    QMutexLocker lock(&m_lock);
    m_dblRate = 5.0;
    setStateLocked(eST_PlayRev);
}

void TState::StepForward()
{
    setState(eST_StepFwd);
}

void TState::StepBackward()
{
    setState(eST_StepRev);
}

void TState::PausePlayback()
{
    QMutexLocker lock(&m_lock);
    m_dblRate = 1.0;
    setStateLocked(eST_Pause);
}

void TState::SeekTo(double dTime)
{
    QMutexLocker lock(&m_lock);
    seekLocked(dTime);
}

void TState::SeekToStart()
{
    SeekTo(0.0);
}

void TState::SeekToEnd()
{
    QMutexLocker lock(&m_lock);
    // Uses the duration read under the same lock, so a concurrent setDblDuration cannot slip in
    // between reading and seeking.
    seekLocked(m_dblDuration);
}

TState::TPassRequest TState::takeRequest() const
{
    QMutexLocker lock(&m_lock);
    return {m_state, m_dblFrameRequest, m_iStateMark, m_iSeekMark};
}

void TState::frameDelivered(const TPassRequest& request, bool bEndOfStream)
{
    QMutexLocker lock(&m_lock);
    const bool bStateKept = m_iStateMark == request.iStateMark;
    const bool bSeekKept = m_iSeekMark == request.iSeekMark;
    // These are the thread's own moves: they do not count as the user's.
    if (bStateKept && (m_state == eST_StepFwd || m_state == eST_StepRev))
        m_state = eST_Pause;
    // Rate 2 leaves -2 and rate 5 leaves -5 as the next relative step.
    if (bSeekKept)
        m_dblFrameRequest = -double(FloatFormat::truncate(m_dblRate));
    if (!bEndOfStream)
        return;
    // Without loop, only a state the user has not changed is paused; with loop, the jump is made
    // only if the user has not sought since the request was taken.
    if (!m_bLoop) {
        if (bStateKept) {
            m_dblRate = 1.0;
            m_state = eST_Pause;
        }
        return;
    }
    if (!bSeekKept)
        return;
    // Reverse play restarts at the duration (0 if that is negative) and forward play at 0; any
    // other state keeps the relative step set above.
    if (m_state == eST_PlayRev)
        m_dblFrameRequest = qBound(0.0, m_dblDuration, m_dblDuration);
    else if (m_state == eST_PlayFwd)
        m_dblFrameRequest = 0.0;
}
