/*
 * Chooses a frame source for a name (live, still picture or media file) and holds it under one
 * mutex that every call takes, so calls are serialised. frame() turns props, time and options into
 * a FrameRequest for the source.
 */
#include "video/VideoReader.h"

#include "video/LiveSource.h"
#include "video/MediaSource.h"
#include "video/StillSource.h"

#include <QStringList>

namespace {

// The first "threads=" word (any case) with a whole number of 0 or more, e.g. " threads=4" gives
// 4; a malformed or negative value is passed over, and none gives 0.
int threadsOption(const QString& options)
{
    const QStringList words = options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("threads="), Qt::CaseInsensitive)) {
            bool ok = false;
            const int n = word.mid(8).toInt(&ok);
            if (ok && n >= 0)
                return n;
        }
    }
    return 0;
}

} // namespace

VideoReader::VideoReader() = default;

VideoReader::~VideoReader() = default;

bool VideoReader::open(const QString& name, const QString& options)
{
    std::unique_ptr<FrameSource> source;
    // Live names are tried first, then picture extensions; anything else goes to the media
    // decoder.
    if (LiveSource::isLiveName(name)) {
        source = LiveSource::open(name);
    } else if (StillSource::isPictureName(name)) {
        source = StillSource::open(name);
    } else {
        MediaSource::Settings settings;
        settings.threads = threadsOption(options);
        source = MediaSource::open(name, settings);
    }
    // The swap runs on failure too: a failed open leaves nothing open.
    const bool opened = source != nullptr;
    {
        // The old source is let go after the lock: closing it can take a while.
        QMutexLocker lock(&m_mutex);
        m_source.swap(source);
    }
    return opened;
}

double VideoReader::duration() const
{
    QMutexLocker lock(&m_mutex);
    return m_source ? m_source->duration() : 0.0;
}

std::shared_ptr<IVideoFrame> VideoReader::frame(const VideoProps& props, double time,
                                                const QString& options)
{
    QMutexLocker lock(&m_mutex);
    if (!m_source)
        return nullptr;
    return m_source->frame(FrameRequest::parse(props, time, options));
}

void VideoReader::close()
{
    // The source is destroyed when `old` goes out of scope, after the lock is released.
    std::unique_ptr<FrameSource> old;
    {
        QMutexLocker lock(&m_mutex);
        old.swap(m_source);
    }
}

bool VideoReader::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_source != nullptr;
}

qsizetype VideoReader::cachedBytes() const
{
    QMutexLocker lock(&m_mutex);
    // Only a media source holds such a cache; any other source gives 0.
    auto* media = dynamic_cast<MediaSource*>(m_source.get());
    return media ? media->cachedBytes() : 0;
}
