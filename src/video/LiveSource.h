#pragma once

#include "video/FrameSource.h"

#include <QElapsedTimer>
#include <memory>

// Stands in for the program family's live feeds ("live://TavrixInput<n>", "live://TavrixPGMOut"),
// which do not exist here: a generated signal of colour bars, the source name and a time code
// running from the open, in the requested format. Duration 0. Used by one thread at a time.
class LiveSource : public FrameSource
{
public:
    // Null for a name of another form.
    static std::unique_ptr<LiveSource> open(const QString& name);
    explicit LiveSource(const QString& name);

    static bool isLiveName(const QString& name);

    double duration() const override { return 0.0; }
    std::shared_ptr<IVideoFrame> frame(const FrameRequest& request) override;

    // The time code of a time in seconds at a frame rate: "HH:MM:SS:FF".
    static QString timeCode(double seconds, double frameRate);

private:
    void drawBackground(IVideoFrame& frame) const;

    QString m_name;
    QElapsedTimer m_clock;
    std::shared_ptr<IVideoFrame> m_background; // bars and name in the last requested format
    VideoProps m_backgroundRequest;
    std::shared_ptr<IVideoFrame> m_last;
};
