#pragma once

// Helpers shared by the video tests: the generated test media, pictures compared cheaply, a
// bound on requests that could hang, and a catcher for the video layer's log.

#include "video/IVideoFrame.h"
#include "video/VideoReader.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QtConcurrent>
#include <atomic>

namespace VideoTest {

// A clip made for the tests by the ffmpeg command (see tests/video/CMakeLists.txt).
inline QString media(const char* name)
{
    return QStringLiteral(VIDEO_MEDIA_DIR) + QLatin1Char('/') + QLatin1String(name);
}

// For initTestCase() of a test that reads the media: the C locale, and whether the media was made.
inline bool prepareMediaTest()
{
    QLocale::setDefault(QLocale::c());
    return QFile::exists(media("h264_1080.mp4"));
}

// A small custom format used to compare pictures cheaply.
inline VideoProps small()
{
    VideoProps props;
    props.width = 320;
    props.height = 180;
    props.aspectX = 16;
    props.aspectY = 9;
    props.frameRate = 25.0;
    return props;
}

inline VideoProps named(int value)
{
    VideoProps props;
    props.format = value;
    return props;
}

inline QByteArray signature(const std::shared_ptr<IVideoFrame>& frame)
{
    return QCryptographicHash::hash(
        QByteArrayView(frame->constBuffer(), qsizetype(frame->rowBytes()) * frame->height()),
        QCryptographicHash::Md5);
}

inline qint64 frameTicks(int index)
{
    return qint64(index) * 400'000; // 25 frames per second in 100 ns units
}

// Signatures of every frame of a clip in playing order at the small format, made once per clip by
// forward play through the reader (each frame must come 40 ms after the one before).
inline const QList<QByteArray>& signatures(const QString& file)
{
    static QHash<QString, QList<QByteArray>> made;
    if (!made.contains(file)) {
        VideoReader reader;
        if (!reader.open(file))
            qFatal("cannot open %s", qPrintable(file));
        QList<QByteArray> list;
        for (int i = 0; i < 1000; ++i) {
            const auto frame = reader.frame(small(), -1);
            if (!frame)
                break;
            if (frame->time().time != frameTicks(i))
                qFatal("frame %d of %s has time %lld", i, qPrintable(file), frame->time().time);
            list.append(signature(frame));
            if (frame->time().endOfStream())
                break;
        }
        made.insert(file, list);
    }
    return made[file];
}

struct Rgb
{
    int r, g, b, a;
};

inline Rgb pixel(const IVideoFrame& frame, int x, int y)
{
    const uchar* p = frame.constBuffer() + y * frame.rowBytes() + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

inline bool isBlack(const Rgb& c)
{
    return c.r < 8 && c.g < 8 && c.b < 8 && c.a == 255;
}

// The picture of colour 0x3060C0 (with coding error).
inline bool isColour(const Rgb& c)
{
    return qAbs(c.r - 0x30) < 16 && qAbs(c.g - 0x60) < 16 && qAbs(c.b - 0xC0) < 16;
}

// Runs `work` on a pool thread and waits for it at most 20 s: a reader that never answers would
// otherwise hang the whole suite. The reader answers these requests in well under a second, so
// the bound holds on a loaded machine and under ThreadSanitizer; past it the program stops with a
// failure (the request still runs and holds objects of the test, so it cannot go on).
template <typename Work> auto within(const QString& what, Work work)
{
    auto future = QtConcurrent::run(std::move(work));
    const QDeadlineTimer deadline(20'000);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            qFatal("%s did not return within 20 s", qPrintable(what));
        QThread::msleep(2);
    }
    return future.result();
}

} // namespace VideoTest
