#pragma once

#include <QByteArray>
#include <QtGlobal>

// Interleaved 16-bit PCM kept by sample position (samples counted at the fixed rate from the
// start of the source), so that the sound of a frame's time span can be cut out. One thread.
class AudioFifo
{
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    static constexpr int BytesPerSample = Channels * 2;

    void clear();
    bool isEmpty() const { return m_data.isEmpty(); }
    // Position just after the last sample held (meaningful when not empty).
    qint64 end() const { return m_start + m_data.size() / BytesPerSample; }
    qint64 start() const { return m_start; }

    // Adds samples that begin at `position`; a position that does not follow the held samples
    // (a gap or an overlap of more than a few samples) starts the buffer afresh there.
    void append(qint64 position, const char* data, qsizetype bytes);
    // The samples of [from, to), silence where none are held; drops everything before `to`.
    QByteArray take(qint64 from, qint64 to);
    // Keeps at most the last `samples` samples.
    void limit(qint64 samples);

private:
    qint64 m_start = 0;
    QByteArray m_data;
};
