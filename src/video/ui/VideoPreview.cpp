#include "video/ui/VideoPreview.h"

#include "video/ui/FramePacer.h"
#include "video/ui/PreviewAudio.h"

#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <thread>

namespace {

bool parseBool(const QString& value, bool* ok)
{
    const QString v = value.trimmed().toLower();
    *ok = v == QLatin1String("true") || v == QLatin1String("false") || v == QLatin1String("1") ||
          v == QLatin1String("0");
    return v == QLatin1String("true") || v == QLatin1String("1");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The frame's pixels laid over black (alpha applied) and reduced `factor` times by averaging
// factor x factor blocks; optionally each line blended with the next (both fields of an
// interlaced picture at once).
QImage flatten(const IVideoFrame& frame, int factor, bool blendLines)
{
    const int w = frame.width() / factor, h = frame.height() / factor;
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const uchar* src = frame.constBuffer();
    const int stride = frame.rowBytes();
    const int area = factor * factor;
    // sum / (255 * area), rounded, as a multiplication by a 32-bit fixed-point reciprocal.
    const quint64 divisor = 255u * quint64(area);
    const quint64 reciprocal = ((quint64(1) << 32) + divisor - 1) / divisor;
    const auto scale = [&](quint64 sum) {
        return quint32(((sum + divisor / 2) * reciprocal) >> 32);
    };
    for (int y = 0; y < h; ++y) {
        quint32* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        const uchar* rows = src + qsizetype(y) * factor * stride;
        if (factor == 1) {
            const uchar* p = rows;
            for (int x = 0; x < w; ++x, p += 4) {
                const quint32 a = p[3];
                if (a == 255) {
                    dst[x] = 0xFF000000u | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
                } else {
                    dst[x] = 0xFF000000u | scale(p[2] * a) << 16 | scale(p[1] * a) << 8 |
                             scale(p[0] * a);
                }
            }
            continue;
        }
        if (factor == 2) {
            // The usual case: 2 x 2 blocks, opaque ones averaged with shifts.
            const uchar* p = rows;
            const uchar* q = rows + stride;
            for (int x = 0; x < w; ++x, p += 8, q += 8) {
                if ((p[3] & p[7] & q[3] & q[7]) == 255) {
                    const quint32 b = (p[0] + p[4] + q[0] + q[4] + 2) >> 2;
                    const quint32 g = (p[1] + p[5] + q[1] + q[5] + 2) >> 2;
                    const quint32 r = (p[2] + p[6] + q[2] + q[6] + 2) >> 2;
                    dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
                    continue;
                }
                const quint32 b = p[0] * p[3] + p[4] * p[7] + q[0] * q[3] + q[4] * q[7];
                const quint32 g = p[1] * p[3] + p[5] * p[7] + q[1] * q[3] + q[5] * q[7];
                const quint32 r = p[2] * p[3] + p[6] * p[7] + q[2] * q[3] + q[6] * q[7];
                dst[x] = 0xFF000000u | scale(r) << 16 | scale(g) << 8 | scale(b);
            }
            continue;
        }
        for (int x = 0; x < w; ++x) {
            quint32 b = 0, g = 0, r = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const uchar* p = rows + qsizetype(dy) * stride + qsizetype(x) * factor * 4;
                for (int dx = 0; dx < factor; ++dx, p += 4) {
                    const quint32 a = p[3];
                    b += p[0] * a;
                    g += p[1] * a;
                    r += p[2] * a;
                }
            }
            dst[x] = 0xFF000000u | scale(r) << 16 | scale(g) << 8 | scale(b);
        }
    }
    if (blendLines) {
        for (int y = 0; y + 1 < h; ++y) {
            uchar* a = out.scanLine(y);
            const uchar* b = out.constScanLine(y + 1);
            for (int i = 0; i < w * 4; ++i)
                a[i] = uchar((a[i] + b[i] + 1) / 2);
        }
    }
    return out;
}

double displayAspectOf(const VideoProps& props, int width, int height)
{
    if (props.aspectX > 0 && props.aspectY > 0)
        return double(props.aspectX) / double(props.aspectY);
    return height > 0 ? double(width) / double(height) : 0.0;
}

// The real pacing clock: the steady clock and a sleep.
VideoPreview::PacingClock steadyPacingClock()
{
    return {
        [] { return FramePacer::Clock::now(); },
        [](VideoPreview::PacingClock::TimePoint until) { std::this_thread::sleep_until(until); }};
}

} // namespace

VideoPreview::VideoPreview(QWidget* parent)
    : QWidget(parent), m_sound(new PreviewAudio(this)), m_pacer(std::make_unique<FramePacer>()),
      m_clock(steadyPacingClock())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_sound->setBufferMilliseconds(m_audioBufferMs);
}

VideoPreview::~VideoPreview() = default;

void VideoPreview::setPacingClock(PacingClock clock)
{
    QMutexLocker lock(&m_pacerMutex);
    m_clock = std::move(clock);
    m_pacer->reset();
}

Qt::CursorShape VideoPreview::cursorShapeOf(int cursorId)
{
    switch (cursorId) {
    case 32512:
        return Qt::ArrowCursor;
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void VideoPreview::enableOutput(bool audio, bool video)
{
    m_audio = audio;
    m_video = video;
    QMetaObject::invokeMethod(
        this,
        [this] {
            applyAudioOutput();
            update();
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void VideoPreview::applyAudioOutput()
{
    // Without a sound device the flag stays on, but nothing plays.
    m_sound->setEnabled(m_audio);
}

void VideoPreview::setVolume(double decibels)
{
    const double db = std::isnan(decibels) ? 0.0 : qBound(-30.0, decibels, 0.0);
    m_volumeDb = db;
    QMetaObject::invokeMethod(
        this, [this, db] { m_sound->setVolume(db); },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void VideoPreview::setCursorId(int cursorId)
{
    const Qt::CursorShape shape = cursorShapeOf(cursorId);
    QMetaObject::invokeMethod(
        this, [this, shape] { setCursor(shape); },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

bool VideoPreview::setPreviewProperty(const QString& name, const QString& value)
{
    const QString key = name.trimmed().toLower();
    bool ok = false;
    QMutexLocker lock(&m_mutex);
    if (key == QLatin1String("preview.downscale")) {
        const int n = value.trimmed().toInt(&ok);
        if (!ok || n < 1)
            return false;
        m_downscale = qMin(n, 16);
    } else if (key == QLatin1String("preview.drop_frames")) {
        const bool on = parseBool(value, &ok);
        if (!ok)
            return false;
        m_dropFrames = on;
    } else if (key == QLatin1String("audio.buffer_size_msec")) {
        const int ms = value.trimmed().toInt(&ok);
        if (!ok || ms <= 0)
            return false;
        m_audioBufferMs = ms;
        QMetaObject::invokeMethod(
            this, [this, ms] { m_sound->setBufferMilliseconds(ms); },
            QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    } else if (key == QLatin1String("deinterlace")) {
        const bool on = parseBool(value, &ok);
        if (!ok)
            return false;
        m_deinterlace = on;
    } else if (key == QLatin1String("maintain_ar")) {
        const bool on = parseBool(value, &ok);
        if (!ok)
            return false;
        m_maintainAspect = on;
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    } else {
        return false;
    }
    return true;
}

QString VideoPreview::previewProperty(const QString& name) const
{
    const QString key = name.trimmed().toLower();
    QMutexLocker lock(&m_mutex);
    if (key == QLatin1String("preview.downscale"))
        return QString::number(m_downscale);
    if (key == QLatin1String("preview.drop_frames"))
        return boolText(m_dropFrames);
    if (key == QLatin1String("audio.buffer_size_msec"))
        return QString::number(m_audioBufferMs);
    if (key == QLatin1String("deinterlace"))
        return boolText(m_deinterlace);
    if (key == QLatin1String("maintain_ar"))
        return boolText(m_maintainAspect);
    return {};
}

VideoPreview::Preparation VideoPreview::preparationOf(const IVideoFrame& frame) const
{
    Preparation how;
    {
        QMutexLocker lock(&m_mutex);
        how.factor = m_downscale;
        how.blend = m_deinterlace;
    }
    // Reduce only as far as the widget still gets at least its own resolution.
    const int ww = m_widgetWidth, wh = m_widgetHeight;
    while (how.factor > 1 && (frame.width() / how.factor < ww || frame.height() / how.factor < wh ||
                              frame.width() / how.factor < 1 || frame.height() / how.factor < 1))
        --how.factor;
    // Averaging two or more lines already blends the fields.
    how.blend = how.blend && how.factor == 1;
    return how;
}

bool VideoPreview::showsAlready(const std::shared_ptr<IVideoFrame>& frame,
                                const Preparation& how) const
{
    std::shared_ptr<const IVideoFrame> source;
    {
        QMutexLocker lock(&m_mutex);
        if (!(m_picturePreparation == how))
            return false;
        source = m_pictureSource;
    }
    // Frames of moving video differ in time: their pixels are not compared.
    if (!source || !(source->time() == frame->time()) ||
        !(source->videoProps() == frame->videoProps()))
        return false;
    // A frame handed over is not written to any more: the same frame again shows the same.
    if (source == frame)
        return true;
    const size_t bytes = size_t(frame->rowBytes()) * size_t(frame->height());
    return std::memcmp(source->constBuffer(), frame->constBuffer(), bytes) == 0;
}

bool VideoPreview::receiveFrame(std::shared_ptr<IVideoFrame> frame, int waitMs,
                                std::chrono::nanoseconds* pWaited)
{
    if (pWaited)
        *pWaited = std::chrono::nanoseconds::zero();
    if (!frame || frame->width() <= 0 || frame->height() <= 0)
        return false;
    bool drop;
    {
        QMutexLocker lock(&m_mutex);
        drop = m_dropFrames;
    }
    FramePacer::Clock::time_point now, until;
    std::function<PacingClock::TimePoint()> clockNow;
    std::function<void(PacingClock::TimePoint)> waitUntil;
    FramePacer::Decision decision = FramePacer::Decision::Show;
    {
        QMutexLocker lock(&m_pacerMutex);
        now = until = m_clock.now();
        clockNow = m_clock.now;
        waitUntil = m_clock.waitUntil;
        if (waitMs < 0) {
            decision = m_pacer->next(frame->videoProps().frameRate, drop, now, &until);
        } else {
            m_pacer->reset();
            m_pacer->next(frame->videoProps().frameRate, false, now, &until);
            until = now;
        }
    }
    // The sound plays on even when a late picture is skipped.
    if (m_audio)
        m_sound->push(frame->audio(), frame->audioSampleRate(), frame->audioChannels());
    if (decision == FramePacer::Decision::Drop)
        return false;
    // Made while waiting for the frame's moment; a picture already on show is left as it is
    // (a still background under a still composition gives the same frame again and again).
    QImage picture;
    Preparation how;
    bool unchanged = false;
    if (m_video) {
        how = preparationOf(*frame);
        unchanged = showsAlready(frame, how);
        if (!unchanged)
            picture = flatten(*frame, how.factor, how.blend);
    }
    if (until > now) {
        // Measured from after the picture is made: only the time spent waiting counts.
        const PacingClock::TimePoint waitStart = clockNow();
        waitUntil(until);
        if (pWaited)
            *pWaited = std::max(std::chrono::nanoseconds::zero(),
                                std::chrono::nanoseconds(clockNow() - waitStart));
    }
    if (!m_video || unchanged)
        return true;
    {
        QMutexLocker lock(&m_mutex);
        m_picture = picture;
        m_pictureAspect = displayAspectOf(frame->videoProps(), frame->width(), frame->height());
        m_pictureSource = std::move(frame);
        m_picturePreparation = how;
    }
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
    return true;
}

QImage VideoPreview::shownImage() const
{
    QMutexLocker lock(&m_mutex);
    return m_picture;
}

qsizetype VideoPreview::queuedAudioBytes() const
{
    return m_sound->queuedBytes();
}

void VideoPreview::resizeEvent(QResizeEvent* event)
{
    m_widgetWidth = width();
    m_widgetHeight = height();
    QWidget::resizeEvent(event);
}

void VideoPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_video)
        return;
    QImage picture;
    double aspect;
    bool keepAspect;
    {
        QMutexLocker lock(&m_mutex);
        picture = m_picture;
        aspect = m_pictureAspect;
        keepAspect = m_maintainAspect;
    }
    if (picture.isNull())
        return;
    QRectF target = rect();
    if (keepAspect && aspect > 0) {
        const double widgetAspect = double(width()) / qMax(1, height());
        if (aspect > widgetAspect) {
            const double h = width() / aspect;
            target = QRectF(0, (height() - h) / 2, width(), h);
        } else {
            const double w = height() * aspect;
            target = QRectF((width() - w) / 2, 0, w, height());
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}
