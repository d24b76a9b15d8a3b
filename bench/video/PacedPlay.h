#pragma once

// What the backward-play and memory benchmarks share: the long-group files they play (made by the
// ffmpeg command on the first run), play at the editor's pace (one request per frame period, a
// copy of each frame for the generator, a late frame moving the later moments on, as the
// preview's pacing does), the process's resident memory, and medians with their range.

#include "video/VideoReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace PacedPlay {

struct Media
{
    const char* name;
    int width;
    int height;
    int rate;
    int seconds;
    QStringList x264; // the encoder's settings
};

inline const std::vector<Media>& allMedia()
{
    static const std::vector<Media> media{
        {"1080p25_gop25.mp4", 1920, 1080, 25, 20, {"-g", "25", "-sc_threshold", "0"}},
        {"1080p25_gop250.mp4", 1920, 1080, 25, 20, {"-g", "250", "-sc_threshold", "0"}},
        {"1080p25_onekey.mp4", 1920, 1080, 25, 20, {"-x264-params", "keyint=infinite:scenecut=0"}},
        {"2160p50_gop50.mp4",
         3840,
         2160,
         50,
         6,
         {"-preset", "veryfast", "-g", "50", "-sc_threshold", "0"}},
    };
    return media;
}

inline bool makeMedia(const QString& file, const Media& m)
{
    if (QFileInfo::exists(file))
        return true;
    std::printf("making %s ...\n", qPrintable(file));
    std::fflush(stdout);
    const QString source = QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                               .arg(m.width)
                               .arg(m.height)
                               .arg(m.rate)
                               .arg(m.seconds);
    QStringList args{"-v",   "error", "-y",      "-nostdin", "-f",      "lavfi",    "-i",
                     source, "-c:v",  "libx264", "-pix_fmt", "yuv420p", "-threads", "4"};
    args << m.x264;
    const QString partial = file + QStringLiteral(".part.mp4");
    args << partial;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        return false;
    return QFile::rename(partial, file);
}

// Makes every file of allMedia() in `folder` that is not there yet.
inline bool makeAllMedia(const QString& folder)
{
    QDir().mkpath(folder);
    for (const Media& m : allMedia()) {
        if (!makeMedia(folder + QLatin1Char('/') + QLatin1String(m.name), m)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", m.name);
            return false;
        }
    }
    return true;
}

struct Pace
{
    int handed = 0;
    double fps = 0;
    qint64 longestNs = 0;
};

// Plays from `frame` (the first frame, already asked for) at `rate` frames per second with
// requests of `options`, for `seconds` or until the end of the stream.
inline Pace play(VideoReader& reader, std::shared_ptr<IVideoFrame> frame, const VideoProps& props,
                 const QString& options, int rate, double seconds)
{
    const qint64 period = 1'000'000'000 / rate;
    QElapsedTimer clock;
    clock.start();
    qint64 anchor = clock.nsecsElapsed(); // the moment of frame 0 of the paced run
    qint64 first = -1, last = -1;
    Pace pace;
    for (qint64 k = 1; frame; ++k) {
        const qint64 now = clock.nsecsElapsed();
        if (first < 0)
            first = now;
        else
            pace.longestNs = std::max(pace.longestNs, now - last);
        last = now;
        ++pace.handed;
        if (frame->time().endOfStream() || double(now - first) / 1e9 >= seconds)
            break;
        // The generator's copy of the frame (it draws on a copy the size of the output).
        const auto copy = frame->clone(IVideoFrame::CloneOutput);
        frame.reset();
        // The next frame's moment; a late frame moves the later ones on.
        const qint64 due = anchor + k * period;
        const qint64 after = clock.nsecsElapsed();
        if (after < due)
            QThread::usleep(quint64((due - after) / 1000));
        else
            anchor = after - k * period;
        frame = reader.frame(props, -1, options);
    }
    const double span = double(last - first) / 1e9;
    pace.fps = span > 0 ? (pace.handed - 1) / span : 0.0;
    return pace;
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM"), -1 when it cannot be read.
inline int statusMiB(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toInt() /
                   1024;
    }
    return -1;
}

inline QString spread(std::vector<double> values, int decimals)
{
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 (%2-%3)")
        .arg(values[values.size() / 2], 0, 'f', decimals)
        .arg(values.front(), 0, 'f', decimals)
        .arg(values.back(), 0, 'f', decimals);
}

inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

} // namespace PacedPlay
