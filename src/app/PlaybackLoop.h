#pragma once

#include "video/IVideoFrame.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class CharGen;
class TState;
class VideoPreview;
class VideoReader;

// One pass of the playback thread (a frame from the reader, or black while there is none, through
// the character generator, to the preview) and everything that pass shares with the UI thread: the
// reader, the generator, the preview, the video properties record, the safe-area frames, the
// one-shot snapshot name and the size of the last frame.
//
// The rule for the shared values: each is read and written only under m_lock, and only to copy
// it in or out (objects are held by std::shared_ptr, so a replaced reader or frame stays alive
// while the other thread still uses its copy). The lock is never held while the reader, the
// generator or the preview works, so neither thread waits on the other's work. The preview is a
// widget owned by the window: it is cleared here (setPreview(nullptr)) and the playback thread
// stopped before it is deleted.
class PlaybackLoop : public QObject
{
    Q_OBJECT

public:
    using StateSource = std::function<std::shared_ptr<TState>()>;

    // stateSource gives the playback state for each pass (null: the pass does nothing).
    explicit PlaybackLoop(StateSource stateSource, QObject* pParent = nullptr);
    ~PlaybackLoop() override;

    std::shared_ptr<VideoReader> reader() const;
    void setReader(std::shared_ptr<VideoReader> pReader);
    std::shared_ptr<CharGen> charGen() const;
    void setCharGen(std::shared_ptr<CharGen> pCharGen);
    void setPreview(VideoPreview* pPreview);

    // The video properties record handed to the reader with every request (copied whole).
    VideoProps videoProps() const;
    // Changes the record in place under the lock; the next request sees the whole change.
    void updateVideoProps(const std::function<void(VideoProps&)>& change);

    // The safe-area guide laid over each output frame in the preview's picture while on (the
    // output frame itself stays without it). A change of the guide is a new frame: a frame
    // handed over here is not written to any more. Its visible pixels are found here, on the
    // caller's thread (one pass over the frame), so that only the picture's pixels under them
    // are made again.
    void setSafeAreaFrame(std::shared_ptr<IVideoFrame> pFrame);
    std::shared_ptr<IVideoFrame> safeAreaFrame() const;
    void setUseSafeArea(bool bUse);
    // The transparent base the guide is drawn on.
    void setTranspFrame(std::shared_ptr<IVideoFrame> pFrame);
    std::shared_ptr<IVideoFrame> transpFrame() const;

    // The first output frame the generator draws after this call (without the guide) is saved to
    // sFileName, once: a frame already being drawn is not it.
    void requestSnapshot(const QString& sFileName);

    // Size in pixels of the last frame from the reader (0 until the first) and the border
    // coefficient of the safe-area guide (width / 500 + 2; 1 before the first frame).
    int videoWidth() const;
    int videoHeight() const;
    int borderCoef() const;
    // Back to "no frame seen yet".
    void resetVideoSize();

    // Called on the playback thread after a frame of a new size (the first frame too) has
    // stored its size and border coefficient, outside the lock. Set it before the first pass.
    void setOnVideoSizeChanged(std::function<void()> handler);
    // Called on the playback thread just before each frame request, with the time and the
    // option string asked for (for diagnostics and tests; empty: none).
    using RequestObserver = std::function<void(double dTime, const QString& sOptions)>;
    void setRequestObserver(RequestObserver observer);

    // True when a may be shown in place of b: the same time, properties, pixels and sound.
    static bool sameOutput(const IVideoFrame& a, const IVideoFrame& b);

    // The rest at the end of each pass.
    static constexpr std::chrono::milliseconds kRest{10};
    // One pass; runs on the playback thread. Ends with a rest of kRest less the time the pass
    // already waited in the preview for its frame's moment (never less than 0): a pass that
    // waited nothing rests the full kRest, and one that waited for its frame is not held back
    // for a further kRest out of the frame period.
    void runPass();
    // How a pass rests (default: the thread sleeps). Called on the playback thread with a
    // length from 0 to kRest. Set it before the first pass.
    using RestFunction = std::function<void(std::chrono::microseconds)>;
    void setRestFunction(RestFunction rest);

signals:
    // A frame reached the preview (emitted on the playback thread).
    void framePresented();
    // Every fifth frame, the time of that frame (emitted on the playback thread).
    void positionReached(const FrameTime& oTime);

private:
    struct Shared;
    // The copies one pass works with.
    struct PassInputs;
    PassInputs takePassInputs();
    // A copy of the shared slot.
    template <typename T> T read(T Shared::*slot) const;
    // Puts value in the shared slot; the object it held is released outside the lock.
    template <typename T> void replace(std::shared_ptr<T> Shared::*slot, std::shared_ptr<T> value);
    // Returns how long the preview waited for the frame's moment. sSnapshot: the file the output
    // goes to ("" for none).
    std::chrono::nanoseconds present(const std::shared_ptr<IVideoFrame>& pOutput,
                                     const PassInputs& inputs, const QString& sSnapshot);
    void noteVideoSize(const VideoProps& props);
    // The black frame of the requested format that stands in for a source while none plays.
    std::shared_ptr<IVideoFrame> blackFrame(const VideoProps& requested);

    StateSource m_stateSource;
    mutable QMutex m_lock;
    std::unique_ptr<Shared> m_shared;           // guarded by m_lock
    int m_iPassCounter = 0;                     // playback thread only
    std::function<void()> m_onVideoSizeChanged; // set before the first pass, then only read
    RestFunction m_rest;                        // set before the first pass, then only read
    // The last output frame, the guide laid over it and the frame the preview got (playback
    // thread only): an output with the same pixels under the same guide is handed over as the
    // frame the preview already shows.
    std::shared_ptr<IVideoFrame> m_pLastOutput;
    std::shared_ptr<const FrameOverlay> m_pLastSafeArea;
    std::shared_ptr<IVideoFrame> m_pLastShown;
    std::shared_ptr<IVideoFrame> m_pBlack; // playback thread only
};
