#include "chargen/CgVisibility.h"

#include <algorithm>

CgVisibility::CgVisibility(bool bShown)
{
    m_dFrom = m_dTo = bShown ? 1.0 : 0.0;
}

double CgVisibility::opacity(qint64 t) const
{
    if (m_iFadeMs <= 0 || t >= m_iFadeStart + m_iFadeMs)
        return m_dTo;
    if (t <= m_iFadeStart)
        return m_dFrom;
    const double f = double(t - m_iFadeStart) / double(m_iFadeMs);
    return m_dFrom + (m_dTo - m_dFrom) * f;
}

void CgVisibility::set(bool bShow, qint64 t)
{
    Q_UNUSED(t);
    m_dFrom = m_dTo = bShow ? 1.0 : 0.0;
    m_iFadeMs = 0;
    m_bFadePending = false;
}

void CgVisibility::fade(bool bShow, int iMs, qint64 t)
{
    m_dFrom = opacity(t);
    m_dTo = bShow ? 1.0 : 0.0;
    m_iFadeStart = t;
    m_iFadeMs = std::max(iMs, 0);
    m_bFadePending = true;
}

void CgVisibility::setTiming(int iStartMs, int iFadeMs, int iDurationMs, qint64 t)
{
    if (iStartMs == 0 && iFadeMs == 0 && iDurationMs == 0) {
        m_nextStep = Step::None;
        return;
    }
    m_iTimedFadeMs = std::max(iFadeMs, 0);
    m_iTimedDurationMs = iDurationMs;
    m_nextStep = Step::FadeIn;
    m_iStepAt = t + std::max(iStartMs, 0);
    if (iStartMs > 0)
        set(false, t); // hidden until the start
}

bool CgVisibility::advance(qint64 t, bool* pShown)
{
    // Timed steps due by now start their fade at the moment they were due, so the fade follows
    // the clock however late the step is noticed.
    while ((m_nextStep == Step::FadeIn || m_nextStep == Step::FadeOut) && t >= m_iStepAt) {
        if (m_bFadePending) {
            // Report the fade that was running before this step replaces it.
            if (m_iFadeStart + m_iFadeMs <= m_iStepAt) {
                m_bFadePending = false;
                *pShown = m_dTo > 0.5;
                return true;
            }
        }
        if (m_nextStep == Step::FadeIn) {
            m_dFrom = 0.0;
            m_dTo = 1.0;
            m_iFadeStart = m_iStepAt;
            m_iFadeMs = m_iTimedFadeMs;
            m_bFadePending = true;
            if (m_iTimedDurationMs > 0) {
                m_nextStep = Step::FadeOut;
                m_iStepAt += qint64(m_iTimedFadeMs) + m_iTimedDurationMs;
            } else {
                m_nextStep = Step::Done;
            }
        } else {
            m_dFrom = opacity(m_iStepAt);
            m_dTo = 0.0;
            m_iFadeStart = m_iStepAt;
            m_iFadeMs = m_iTimedFadeMs;
            m_bFadePending = true;
            m_nextStep = Step::Done;
        }
    }
    if (m_bFadePending && t >= m_iFadeStart + m_iFadeMs) {
        m_bFadePending = false;
        *pShown = m_dTo > 0.5;
        return true;
    }
    return false;
}
