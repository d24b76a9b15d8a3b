/*
 * Maps the transport controls onto the playback state and the preview, fetching both through the
 * sources given at construction each time they are used. The six button routines go through one
 * template that calls a TState member function when a state exists. The seek bar and the position
 * bar convert between bar positions and seconds of the source's duration. Sound, picture and
 * volume go straight to the preview when there is one.
 */
#include "app/Transport.h"

#include "app/State.h"
#include "platform/FloatFormat.h"
#include "video/ui/VideoPreview.h"

#include <cmath>
#include <limits>

Transport::Transport(StateSource stateSource, PreviewSource previewSource)
    : m_stateSource(std::move(stateSource)), m_previewSource(std::move(previewSource))
{
}

// Routine is a pointer to a TState member taking no arguments.
template <typename Routine> void Transport::onState(Routine routine)
{
    // The shared_ptr held for the call keeps the state alive while the routine runs.
    if (const std::shared_ptr<TState> pState = m_stateSource ? m_stateSource() : nullptr)
        ((*pState).*routine)();
}

void Transport::FastBackward()
{
    onState(&TState::FastBackward);
}

void Transport::StepBackward()
{
    onState(&TState::StepBackward);
}

void Transport::PlayReverse()
{
    onState(&TState::PlayReverse);
}

void Transport::PlayForward()
{
    onState(&TState::PlayForward);
}

void Transport::StepForward()
{
    onState(&TState::StepForward);
}

void Transport::FastForward()
{
    onState(&TState::FastForward);
}

void Transport::trackBarSeekChange(int iPosition, int iMax)
{
    const std::shared_ptr<TState> pState = m_stateSource ? m_stateSource() : nullptr;
    if (!pState)
        return;
    // A bar without range (iMax 0) gives NaN, which the seek takes as 0.
    pState->SeekTo(double(iPosition) / double(iMax) * pState->dblDuration());
}

// For example a 400-pixel track, a frame at 5 s and a 20 s duration give 400 * 5 / 20 = 100
// pixels.
int Transport::positionBarWidth(const FrameTime& oTime, int iTrackWidth, double dDuration)
{
    // Without a duration the share is infinite or not a number: the bar stays empty.
    const double dWidth = double(iTrackWidth) * oTime.seconds() / dDuration;
    // Duration 0 gives infinity, or NaN when the time is 0 too; a negative time gives a negative
    // width; all of these come out as 0.
    if (!std::isfinite(dWidth) || dWidth < 0.0)
        return 0;
    // 100.5 rounds to 100 and 101.5 to 102; a width past the int range is capped at its maximum.
    return int(qMin<qint64>(FloatFormat::roundEven(dWidth), std::numeric_limits<int>::max()));
}

int Transport::positionBarWidth(const FrameTime& oTime, int iTrackWidth) const
{
    const std::shared_ptr<TState> pState = m_stateSource ? m_stateSource() : nullptr;
    // Without a state the duration 0 leads to an empty bar.
    return positionBarWidth(oTime, iTrackWidth, pState ? pState->dblDuration() : 0.0);
}

void Transport::ApplyAudioVideo(bool bAudio, bool bVideo)
{
    // No preview: the switches do nothing.
    if (VideoPreview* pPreview = m_previewSource ? m_previewSource() : nullptr)
        pPreview->enableOutput(bAudio, bVideo);
}

void Transport::trackBarVolumeChange(int iDecibels)
{
    if (VideoPreview* pPreview = m_previewSource ? m_previewSource() : nullptr)
        pPreview->setVolume(double(iDecibels));
}
