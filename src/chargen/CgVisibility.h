#pragma once

#include <QtGlobal>

// The on-air opacity of one item over time (0 hidden .. 1 shown): instant shows and hides,
// fades between them, and the timing (hidden until start, fading in over fade from start,
// fading out over fade up to start + duration and gone from then on, whatever the fade; where
// the two fades overlap the fade-in holds). Times are milliseconds of the engine's clock. A plain
// value; the engine guards it.
class CgVisibility
{
public:
    explicit CgVisibility(bool shown = true);

    // The opacity at time t (t never before the last change).
    double opacity(qint64 t) const;

    // Whether the item is shown or on its way to being shown.
    bool target() const { return m_to > 0.5; }

    // Shows or hides at once.
    void set(bool show, qint64 t);

    // Fades from the present opacity to shown or hidden over `ms` milliseconds (0: at once).
    void fade(bool show, int ms, qint64 t);

    // Timing from the moment t: shown from t + start for duration (0 or less: for ever), fading
    // in and out over fade within that time. All of start, fade and duration 0: back to
    // untimed, the opacity left as it is.
    void setTiming(int startMs, int fadeMs, int durationMs, qint64 t);

    // Runs the timed steps that are due at t and the end of a fade that has finished by t.
    // Returns true, with the direction in *shown, once for each fade that ended (a fade of
    // 0 ms ends at once). Call repeatedly until it returns false.
    bool advance(qint64 t, bool* shown);

private:
    enum class Step
    {
        None,
        FadeIn,
        FadeOut,
        Done
    };

    double m_from = 1.0;
    double m_to = 1.0;
    qint64 m_fadeStart = 0;
    int m_fadeMs = 0;
    bool m_fadePending = false; // a fade whose end has not been reported yet

    // Timing.
    Step m_nextStep = Step::None;
    qint64 m_stepAt = 0;
    int m_timedFadeMs = 0;
    int m_timedDurationMs = 0;
    qint64 m_timedEndAt = 0; // start + duration, once the fade-in has begun
};
