#include "video/ui/PreviewAudio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <cmath>
#include <cstring>

namespace {
constexpr int Rate = 48000;
constexpr int Channels = 2;
constexpr int BytesPerSecond = Rate * Channels * 2;
} // namespace

// The queue the audio sink pulls from: appended by the frames' thread, read by the sink's.
// It gives only real samples (never pads with silence), so what is queued is all the latency.
// After running dry it waits until a little sound has gathered again (StartBytes), so that sound
// arriving frame by frame plays on without a click at every frame.
class PcmQueue : public QIODevice
{
public:
    void setCapacity(qsizetype bytes)
    {
        QMutexLocker lock(&m_mutex);
        m_capacity = bytes;
    }
    void append(const QByteArray& pcm)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_data.append(pcm);
            // Too much ahead: the oldest sound goes, whole samples only.
            const qsizetype excess = m_data.size() - m_capacity;
            if (excess > 0)
                m_data.remove(0, excess + (4 - excess % 4) % 4);
        }
        emit readyRead();
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_data.clear();
        m_dry = true;
    }
    qsizetype queued() const
    {
        QMutexLocker lock(&m_mutex);
        return m_data.size();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return queued() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_dry && m_data.size() < StartBytes)
            return 0;
        m_dry = false;
        const qint64 n = qMin<qint64>(maxSize, m_data.size()) / 4 * 4;
        if (n > 0) {
            std::memcpy(data, m_data.constData(), size_t(n));
            m_data.remove(0, n);
        }
        if (m_data.isEmpty())
            m_dry = true;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qsizetype StartBytes = BytesPerSecond / 10; // 100 ms

    mutable QMutex m_mutex;
    QByteArray m_data;
    bool m_dry = true;
    qsizetype m_capacity = 4 * BytesPerSecond;
};

PreviewAudio::PreviewAudio(QObject* parent) : QObject(parent), m_queue(new PcmQueue)
{
    m_queue->open(QIODevice::ReadOnly);
}

PreviewAudio::~PreviewAudio()
{
    if (m_sink)
        m_sink->stop();
    delete m_sink;
}

double PreviewAudio::gainOf(double decibels)
{
    const double db = std::isnan(decibels) ? 0.0 : qBound(-30.0, decibels, 0.0);
    return std::pow(10.0, db / 20.0);
}

bool PreviewAudio::hasDevice() const
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool PreviewAudio::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        if (m_sink)
            m_sink->stop();
        m_queue->clear();
        return true;
    }
    if (!m_sink) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            m_enabled = false; // nothing to play on: carry on silently
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(Rate);
        format.setChannelCount(Channels);
        format.setSampleFormat(QAudioFormat::Int16);
        m_sink = new QAudioSink(device, format, this);
    }
    m_queue->setCapacity(qsizetype(m_bufferMs) * BytesPerSecond / 1000);
    m_sink->setBufferSize(int(qsizetype(m_bufferMs) * BytesPerSecond / 1000));
    m_sink->setVolume(m_gain);
    if (m_sink->state() == QAudio::StoppedState)
        m_sink->start(m_queue.get());
    return true;
}

void PreviewAudio::setVolume(double decibels)
{
    m_gain = gainOf(decibels);
    if (m_sink)
        m_sink->setVolume(m_gain);
}

void PreviewAudio::setBufferMilliseconds(int milliseconds)
{
    m_bufferMs = qBound(20, milliseconds, 60000);
    m_queue->setCapacity(qsizetype(m_bufferMs) * BytesPerSecond / 1000);
}

void PreviewAudio::push(const QByteArray& pcm, int sampleRate, int channels)
{
    if (!m_enabled || pcm.isEmpty() || sampleRate != Rate || channels != Channels)
        return;
    m_queue->append(pcm);
}

qsizetype PreviewAudio::queuedBytes() const
{
    return m_queue->queued();
}
