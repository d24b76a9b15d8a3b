#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <memory>

class QAudioSink;
class PcmQueue;

// Plays the sound that frames carry through the default audio output of Qt Multimedia:
// interleaved 16-bit stereo at 48 kHz. push() may be called from any thread; the rest lives in
// the thread of the object (the UI thread). Without an audio device it plays nothing.
class PreviewAudio : public QObject
{
    Q_OBJECT

public:
    explicit PreviewAudio(QObject* parent = nullptr);
    ~PreviewAudio() override;

    // Starts or stops the output; false when there is no device to play on.
    bool setEnabled(bool enabled);
    // Level in decibels, -30 (quiet) to 0 (full); clamped.
    void setVolume(double decibels);
    // Largest amount of sound queued ahead, in milliseconds.
    void setBufferMilliseconds(int milliseconds);

    // Queues samples of the given format (other formats are ignored).
    void push(const QByteArray& pcm, int sampleRate, int channels);

    // Linear gain of a level in decibels (-30..0 clamped).
    static double gainOf(double decibels);
    bool hasDevice() const;
    // Bytes waiting to be played.
    qsizetype queuedBytes() const;

private:
    std::unique_ptr<PcmQueue> m_queue;
    QAudioSink* m_sink = nullptr;
    double m_gain = 1.0;
    int m_bufferMs = 4000;
    std::atomic<bool> m_enabled{false};
};
