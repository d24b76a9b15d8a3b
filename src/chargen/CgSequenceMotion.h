#pragma once

#include "chargen/CgMotion.h"
#include "chargen/CgPictureReader.h"

#include <memory>
#include <mutex>

// A picture sequence: one picture for each frame the item is drawn on, in natural name order,
// looped or played once (the last picture stays). Holding stops it on the present picture;
// rewinding goes back to the first. The pictures are read ahead by a CgPictureReader.
class CgSequenceMotion : public CgMotion
{
public:
    // waitMs: how long a frame waits for a picture that is not read yet before it shows the one
    // before (loading waits at least kFirstWaitMs for the first).
    CgSequenceMotion(const CgItemData& item, int waitMs = kWaitMs);

    void hold(bool held) override;
    void rewind() override;
    std::shared_ptr<const CgLayer> frameLayer(qint64 t, bool* endOfClip) override;

    // By default, how long a frame waits for a picture that is not read yet.
    static constexpr int kWaitMs = 250;
    // How long loading waits for the first picture.
    static constexpr int kFirstWaitMs = 2000;

private:
    std::unique_ptr<CgPictureReader> m_reader; // null when no file matches
    QSize m_box;
    int m_waitMs = kWaitMs;
    bool m_loop = true;

    std::mutex m_requestMutex; // guards the two requests below
    bool m_held = false;
    quint64 m_rewinds = 0;

    std::mutex m_frameMutex; // guards the playing state below (frame threads only)
    quint64 m_rewindsSeen = 0;
    qsizetype m_nextPicture = 0;
    bool m_ended = false;
    std::shared_ptr<const CgLayer> m_current;
};
