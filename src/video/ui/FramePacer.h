#pragma once

#include <QtGlobal>
#include <chrono>

// Paces frames handed over one by one to the rate they are meant to play at: each frame is due
// one frame period after the previous one. Used by one thread at a time.
class FramePacer
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Decision
    {
        Show, // show it at `until` (now or later)
        Drop, // late by more than a frame: skip it to catch up
    };

    // Decides for a frame that arrives now at `frameRate` (<= 0: 25). `until` receives the time
    // to wait for before showing. A frame more than a period late is dropped when dropLate is on
    // (never two in a row); more than four periods late, or late with dropLate off, the timing
    // starts afresh from now.
    Decision next(double frameRate, bool dropLate, Clock::time_point now, Clock::time_point* until);
    // Forgets the timing: the next frame is shown at once.
    void reset() { m_valid = false; }

private:
    bool m_valid = false;
    double m_rate = 0;
    Clock::time_point m_due;
    int m_dropsInRow = 0;
};
