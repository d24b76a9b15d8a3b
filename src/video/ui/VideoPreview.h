#pragma once

#include "video/IVideoFrame.h"

#include <QImage>
#include <QMutex>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class FramePacer;
class PreviewAudio;

// Shows frames: paints the newest one scaled into itself (aspect kept unless "maintain_ar" is
// "false") on black, and plays the sound the frames carry while audio output is on.
// receiveFrame(), enableOutput(), setVolume(), setCursorId() and setPreviewProperty() may be
// called from any thread (the playback thread feeds frames); painting happens on the UI thread.
// A thread that feeds frames must stop before the widget is destroyed.
class VideoPreview : public QWidget
{
    Q_OBJECT

public:
    explicit VideoPreview(QWidget* parent = nullptr);
    ~VideoPreview() override;

    // Output on or off for sound and picture; with video off the preview shows black.
    void enableOutput(bool audio, bool video);
    // Sound level in decibels, -30 to 0 (clamped).
    void setVolume(double decibels);
    // The mouse cursor by Windows cursor id (32512 arrow, 32644 left-right, 32645 up-down,
    // 32646 four-way, ...); an unknown id gives the arrow.
    void setCursorId(int cursorId);
    // "preview.downscale" (n: paint from a copy reduced up to n times, never below the widget's
    // size), "preview.drop_frames" (true: a late frame is skipped), "audio.buffer_size_msec"
    // (sound queued ahead at most), "deinterlace" (true: lines of both fields blended),
    // "maintain_ar" (true: aspect kept). False for an unknown name or a bad value.
    bool setPreviewProperty(const QString& name, const QString& value);
    QString previewProperty(const QString& name) const;

    // Takes a frame to show. waitMs -1: returns when the frame is due by its frame rate, one
    // period after the previous one, so that a loop feeding frames plays in real time; a frame
    // more than a period late is dropped when "preview.drop_frames" is on. waitMs >= 0: shows at
    // once. True when the frame is shown, false when dropped or null.
    // The preview keeps the frame until a different picture comes: a frame handed over must not
    // be written to any more. That frame again, or one with the same time, properties and pixels
    // as the picture on show, is shown without being converted and painted again. The frame is
    // reduced to its picture once, when that picture is first painted (on the UI thread) or
    // inspected, not on the feeding thread.
    // *pWaited (if given) receives how long the call waited for the frame's moment by the
    // pacing clock: 0 when the frame was due at once, dropped or null.
    bool receiveFrame(std::shared_ptr<IVideoFrame> frame, int waitMs,
                      std::chrono::nanoseconds* pWaited = nullptr);
    // As above, with `overlay` (null: none) laid over the frame as IVideoFrame::overlayRuns()
    // lays it: the picture is the one the frame with the overlay laid on a copy would give,
    // made without that copy (the frame is reduced once, then only the picture's pixels that
    // the overlay's runs touch are made again from both). The frame is not written to. The
    // same frame under the same overlay is a picture already on show.
    bool receiveFrame(std::shared_ptr<IVideoFrame> frame,
                      std::shared_ptr<const FrameOverlay> overlay, int waitMs,
                      std::chrono::nanoseconds* pWaited = nullptr);

    // The picture that is painted (the newest frame shown), for inspection. Made here if no
    // paint has made it yet.
    QImage shownImage() const;
    bool audioEnabled() const { return m_audio; }
    bool videoEnabled() const { return m_video; }
    double volume() const { return m_volumeDb; }
    qsizetype queuedAudioBytes() const;

    static Qt::CursorShape cursorShapeOf(int cursorId);

    // The clock that paces frames (receiveFrame() with waitMs -1) and the wait until a moment of
    // it: by default the steady clock and a sleep. Tests give one of their own, so that pacing
    // does not depend on how busy the machine is. Both are called on the thread that feeds frames.
    struct PacingClock
    {
        using TimePoint = std::chrono::steady_clock::time_point;
        std::function<TimePoint()> now;
        std::function<void(TimePoint)> waitUntil;
    };
    void setPacingClock(PacingClock clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // How a frame is turned into the painted picture: the reduction factor and whether the
    // fields are blended.
    struct Preparation
    {
        int factor = 1;
        bool blend = false;
        bool operator==(const Preparation&) const = default;
    };
    Preparation preparationOf(const IVideoFrame& frame) const;
    // True when frame would give the picture on show (the same pixels, properties and
    // preparation as the frame it was made from).
    bool showsAlready(const std::shared_ptr<IVideoFrame>& frame,
                      const std::shared_ptr<const FrameOverlay>& overlay,
                      const Preparation& how) const;
    void applyAudioOutput();
    // The picture of the newest frame, made now if it is not yet, with the aspect to show it at
    // and whether that aspect is kept (each pointer may be null). Any thread.
    QImage currentPicture(double* pAspect, bool* pKeepAspect) const;

    PreviewAudio* m_sound = nullptr;
    std::unique_ptr<FramePacer> m_pacer;
    PacingClock m_clock;
    QMutex m_pacerMutex; // guards the pacer and its clock

    mutable QMutex m_makeMutex; // held while a picture is made
    mutable QMutex m_mutex;     // guards the picture and the properties below
    // The picture of the newest frame shown; null while it is still to be made (at its first
    // paint or inspection), from the frame, the overlay and the preparation below.
    mutable QImage m_picture;
    quint64 m_pictureSerial = 0;                          // counts the frames shown
    double m_pictureAspect = 0;                           // display aspect of the shown frame
    std::shared_ptr<const IVideoFrame> m_pictureSource;   // the frame m_picture was made from
    std::shared_ptr<const FrameOverlay> m_pictureOverlay; // and the overlay laid over it
    Preparation m_picturePreparation;
    int m_downscale = 1;
    bool m_dropFrames = false;
    int m_audioBufferMs = 4000;
    bool m_deinterlace = false;
    bool m_maintainAspect = true;

    std::atomic<bool> m_audio{false};
    std::atomic<bool> m_video{true};
    std::atomic<double> m_volumeDb{0.0};
    std::atomic<int> m_widgetWidth{0};
    std::atomic<int> m_widgetHeight{0};
};
