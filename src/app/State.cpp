#include "app/State.h"

TState::TState(eState _state, double _dblFrameRequest, double _dblDuration, double _dblRate,
               const QString& _strFileName, bool _bLoop)
    : m_state(_state), m_dblFrameRequest(_dblFrameRequest), m_dblDuration(_dblDuration),
      m_dblRate(_dblRate), m_strFileName(_strFileName), m_bLoop(_bLoop)
{
}

QString TState::strFileName() const
{
    QMutexLocker lock(&m_oFileNameLock);
    return m_strFileName;
}

void TState::setStrFileName(const QString& sValue)
{
    QMutexLocker lock(&m_oFileNameLock);
    m_strFileName = sValue;
}
