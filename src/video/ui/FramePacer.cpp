#include "video/ui/FramePacer.h"

#include <cmath>

FramePacer::Decision FramePacer::next(double frameRate, bool dropLate, Clock::time_point now,
                                      Clock::time_point* until)
{
    const double rate = frameRate > 0.0 ? frameRate : 25.0;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // A new rate, a long pause or a clock far ahead: start afresh from now.
    if (!m_valid || std::abs(rate - m_rate) > 1e-6 || now - m_due > std::chrono::seconds(1) ||
        m_due - now > std::chrono::seconds(1)) {
        m_valid = true;
        m_rate = rate;
        m_due = now;
        m_dropsInRow = 0;
    }
    // Late by more than a frame: drop to catch up, but never for more than half a second in a
    // row (a source that cannot keep up is shown at its own pace instead).
    if (now - m_due > period) {
        if (dropLate && m_dropsInRow < int(rate / 2)) {
            ++m_dropsInRow;
            m_due += period;
            return Decision::Drop;
        }
        m_due = now;
    }
    m_dropsInRow = 0;
    *until = m_due;
    m_due += period;
    return Decision::Show;
}
