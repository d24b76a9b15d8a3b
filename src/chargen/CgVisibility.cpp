#include "chargen/CgVisibility.h"

#include <algorithm>

CgVisibility::CgVisibility(bool shown)
{
    m_from = m_to = shown ? 1.0 : 0.0;
}

double CgVisibility::opacity(qint64 t) const
{
    if (m_fadeMs <= 0 || t >= m_fadeStart + m_fadeMs)
        return m_to;
    if (t <= m_fadeStart)
        return m_from;
    const double f = double(t - m_fadeStart) / double(m_fadeMs);
    return m_from + (m_to - m_from) * f;
}

void CgVisibility::set(bool show, qint64 t)
{
    Q_UNUSED(t);
    m_from = m_to = show ? 1.0 : 0.0;
    m_fadeMs = 0;
    m_fadePending = false;
}

void CgVisibility::fade(bool show, int ms, qint64 t)
{
    m_from = opacity(t);
    m_to = show ? 1.0 : 0.0;
    m_fadeStart = t;
    m_fadeMs = std::max(ms, 0);
    m_fadePending = true;
}

void CgVisibility::setTiming(int startMs, int fadeMs, int durationMs, qint64 t)
{
    if (startMs == 0 && fadeMs == 0 && durationMs == 0) {
        m_nextStep = Step::None;
        return;
    }
    m_timedFadeMs = std::max(fadeMs, 0);
    m_timedDurationMs = durationMs;
    m_nextStep = Step::FadeIn;
    m_stepAt = t + std::max(startMs, 0);
    if (startMs > 0)
        set(false, t); // hidden until the start
}

bool CgVisibility::advance(qint64 t, bool* shown)
{
    // Timed steps due by now start their fade at the moment they were due, so the fade follows
    // the clock however late the step is noticed.
    while ((m_nextStep == Step::FadeIn || m_nextStep == Step::FadeOut) && t >= m_stepAt) {
        if (m_fadePending) {
            // Report the fade that was running before this step replaces it.
            if (m_fadeStart + m_fadeMs <= m_stepAt) {
                m_fadePending = false;
                *shown = m_to > 0.5;
                return true;
            }
        }
        if (m_nextStep == Step::FadeIn) {
            m_from = 0.0;
            m_to = 1.0;
            m_fadeStart = m_stepAt;
            m_fadeMs = m_timedFadeMs;
            m_fadePending = true;
            if (m_timedDurationMs > 0) {
                // Gone at start + duration: the fade-out ends there and begins one fade before,
                // but not before the fade-in has ended (where the two overlap the fade-in holds;
                // a fade-in longer than the duration is cut at the end).
                m_timedEndAt = m_stepAt + m_timedDurationMs;
                m_nextStep = Step::FadeOut;
                m_stepAt = std::min(
                    m_timedEndAt, std::max(m_timedEndAt - m_timedFadeMs, m_stepAt + m_timedFadeMs));
            } else {
                m_nextStep = Step::Done;
            }
        } else {
            // Down to nothing at the end, on the line that reaches 1 one fade before it.
            m_from = m_timedFadeMs > 0 ? double(m_timedEndAt - m_stepAt) / m_timedFadeMs : 0.0;
            m_to = 0.0;
            m_fadeStart = m_stepAt;
            m_fadeMs = int(m_timedEndAt - m_stepAt);
            m_fadePending = true;
            m_nextStep = Step::Done;
        }
    }
    if (m_fadePending && t >= m_fadeStart + m_fadeMs) {
        m_fadePending = false;
        *shown = m_to > 0.5;
        return true;
    }
    return false;
}
