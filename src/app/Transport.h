#pragma once

#include "video/IVideoFrame.h"

#include <functional>
#include <memory>

class TState;
class VideoPreview;

// The transport controls of the lower panel: the six buttons and the seek bar write the playback
// state; the position bar's width follows the frames shown; the sound and picture switches and
// the volume bar drive the preview directly. Works on values the window reads from its controls
// and uses no widget of its own. UI thread; positionBarWidth() is pure and thread-safe.
class Transport
{
public:
    using StateSource = std::function<std::shared_ptr<TState>()>;
    using PreviewSource = std::function<VideoPreview*()>;

    // stateSource gives the playback state (null before it is made: the routines do nothing);
    // previewSource the preview (null while there is none).
    Transport(StateSource stateSource, PreviewSource previewSource);

    // The buttons, left to right: fast backward (rate 5), step back, reverse, play, step
    // forward, fast forward (rate 2).
    void FastBackward();
    void StepBackward();
    void PlayReverse();
    void PlayForward();
    void StepForward();
    void FastForward();

    // The seek bar moved by the user to iPosition of 0..iMax: seeks to that share of the
    // duration.
    void trackBarSeekChange(int iPosition, int iMax);
    // The position bar's width in pixels under a seek bar iTrackWidth wide for a frame at
    // oTime of a source dDuration seconds long: rounded half to even, 0 when negative or when
    // the duration gives no finite width (a still picture or a live source).
    static int positionBarWidth(const FrameTime& oTime, int iTrackWidth, double dDuration);
    // The same with the duration of the open source.
    int positionBarWidth(const FrameTime& oTime, int iTrackWidth) const;

    // The preview's sound and picture output.
    void ApplyAudioVideo(bool bAudio, bool bVideo);
    // The volume bar's position, -30 to 0 dB.
    void trackBarVolumeChange(int iDecibels);

private:
    template <typename Routine> void onState(Routine routine);

    StateSource m_stateSource;
    PreviewSource m_previewSource;
};
