/*
 * Holds one contiguous run of samples starting at m_start; data is appended at the end and
 * consumed from the front by take() and limit().
 */
#include "video/AudioFifo.h"

#include <cstring>

void AudioFifo::clear()
{
    m_data.clear();
    m_start = 0;
}

void AudioFifo::append(qint64 position, const char* data, qsizetype bytes)
{
    if (bytes <= 0)
        return;
    // Small timestamp jitter between audio packets is absorbed: the samples simply follow on.
    if (m_data.isEmpty() || qAbs(position - end()) > SampleRate / 100) {
        m_data.clear();
        m_start = position;
    }
    m_data.append(data, bytes);
}

QByteArray AudioFifo::take(qint64 from, qint64 to)
{
    if (to <= from)
        return {};
    QByteArray out(qsizetype(to - from) * BytesPerSample, '\0');
    if (!m_data.isEmpty()) {
        const qint64 a = qMax(from, m_start);
        const qint64 b = qMin(to, end());
        if (b > a)
            std::memcpy(out.data() + (a - from) * BytesPerSample,
                        m_data.constData() + (a - m_start) * BytesPerSample,
                        size_t((b - a) * BytesPerSample));
        // Example: holding [1000, 2000), take(1500, 2500) copies 500 samples to the start of a
        // 1000-sample result (the rest silence) and drops all 1000 held; a `to` before m_start
        // gives a negative drop and keeps everything.
        const qint64 drop = qMin(end(), to) - m_start;
        if (drop > 0) {
            m_data.remove(0, drop * BytesPerSample);
            m_start += drop;
        }
    }
    return out;
}

void AudioFifo::limit(qint64 samples)
{
    const qint64 held = m_data.size() / BytesPerSample;
    if (held > samples) {
        m_data.remove(0, (held - samples) * BytesPerSample);
        m_start += held - samples;
    }
}
