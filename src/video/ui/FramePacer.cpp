#include "video/ui/FramePacer.h"

#include <algorithm>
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
    const auto late = now - m_due;
    if (late > 4 * period) {
        // Far behind (a seek, a stall): carry on from now rather than race to catch up.
        m_due = now;
    } else if (late > period) {
        // Late by more than a frame: skip it to catch up, but never two in a row, so that the
        // picture never freezes; without dropping, carry on from now.
        if (dropLate && m_dropsInRow == 0) {
            ++m_dropsInRow;
            m_due += period;
            return Decision::Drop;
        }
        if (!dropLate)
            m_due = now;
    }
    m_dropsInRow = 0;
    *until = std::max(now, m_due);
    m_due += period;
    return Decision::Show;
}
