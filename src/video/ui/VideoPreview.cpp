#include "video/ui/VideoPreview.h"

#include "platform/Handover.h"
#include "video/PixelLoops.h"
#include "video/ui/FramePacer.h"
#include "video/ui/PreviewAudio.h"

#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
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
// One row of the picture from `factor` rows of the frame (row0 the first, `stride` bytes apart).
void flattenRowOf(quint32* dst, const uchar* row0, int stride, int w, int factor,
                  const PixelLoops::AlphaScale& scale)
{
    if (factor == 1) {
        PixelLoops::flattenRow(dst, row0, w);
        return;
    }
    if (factor == 2) { // the usual case: 2 x 2 blocks
        PixelLoops::flattenRow2x2(dst, row0, row0 + stride, w);
        return;
    }
    for (int x = 0; x < w; ++x) {
        quint32 b = 0, g = 0, r = 0;
        for (int dy = 0; dy < factor; ++dy) {
            const uchar* p = row0 + qsizetype(dy) * stride + qsizetype(x) * factor * 4;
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

// One row of the picture (dst, made from the `factor` frame rows from row0) made again where the
// overlay has visible pixels: the frame's pixels under each stretch of touched blocks are copied
// to `work`, the overlay's pixels laid over the copy and the copy reduced by the same rules as
// the whole rows. The overlay's runs [first, last) are those of these frame rows. Called right
// after the row was made from the frame alone, while its frame rows are still in the cache.
void layOverlayRow(quint32* dst, const uchar* row0, int stride, int factor, int limitX,
                   const FrameOverlay& overlay, size_t first, size_t last,
                   const PixelLoops::AlphaScale& scale, std::vector<std::pair<int, int>>& spans,
                   std::vector<uchar>& work)
{
    spans.clear();
    for (size_t i = first; i < last; ++i) {
        const IVideoFrame::PixelRun& run = overlay.runs[i];
        const int x1 = qMin(limitX, run.x1);
        if (x1 > run.x0)
            spans.emplace_back(run.x0 / factor, (x1 - 1) / factor + 1);
    }
    std::sort(spans.begin(), spans.end());
    const int rowY = overlay.runs[first].y - overlay.runs[first].y % factor;
    size_t s = 0;
    while (s < spans.size()) {
        const int bx0 = spans[s].first;
        int bx1 = spans[s].second;
        for (++s; s < spans.size() && spans[s].first <= bx1; ++s)
            bx1 = qMax(bx1, spans[s].second);
        const int x0 = bx0 * factor, x1 = bx1 * factor;
        const qsizetype rowLen = qsizetype(x1 - x0) * 4;
        work.resize(size_t(rowLen) * size_t(factor));
        for (int dy = 0; dy < factor; ++dy)
            std::memcpy(work.data() + dy * rowLen,
                        row0 + qsizetype(dy) * stride + qsizetype(x0) * 4, size_t(rowLen));
        for (size_t i = first; i < last; ++i) {
            const IVideoFrame::PixelRun& run = overlay.runs[i];
            const int from = qMax(run.x0, x0), to = qMin(qMin(run.x1, limitX), x1);
            if (to <= from)
                continue;
            PixelLoops::sourceOver(work.data() + (run.y - rowY) * rowLen + qsizetype(from - x0) * 4,
                                   reinterpret_cast<const uchar*>(
                                       overlay.pixels.data() + overlay.starts[i] + (from - run.x0)),
                                   to - from, 256);
        }
        flattenRowOf(dst + bx0, work.data(), int(rowLen), bx1 - bx0, factor, scale);
    }
}

// Rows [0, rows) in bands: a large picture is split in two halves, the second of them run on an
// idle thread of the global pool when there is one (never queued behind other work), the first
// here; without an idle thread both run here. Returns when every band is done.
void forRowBands(int rows, const std::function<void(int, int)>& work)
{
    // A smaller picture (a 1080p frame reduced by 2 has 540 rows) is made here in one go: the
    // split pays from a 2160p frame on.
    constexpr int MinRowsToSplit = 720;
    if (rows < MinRowsToSplit) {
        work(0, rows);
        return;
    }
    const int half = rows / 2;
    // The hand-over to the pool thread and the end of its band are ordered through an atomic
    // and a standard mutex, which ThreadSanitizer sees (QThreadPool's and QSemaphore's own
    // ordering happens inside Qt, which it does not). The task is made first and published
    // after, and the pool thread takes the atomic before it reads anything the task captured.
    static std::atomic<unsigned> s_handOvers{0};
    struct Helper
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    } helper;
    std::function<void()> task = [&helper, &work, half, rows] {
        s_handOvers.load(std::memory_order_acquire); // pairs with the increment below
        work(half, rows);
        std::lock_guard lock(helper.mutex);
        helper.done = true;
        helper.finished.notify_one();
    };
    s_handOvers.fetch_add(1, std::memory_order_release);
    const bool helped = QThreadPool::globalInstance()->tryStart(std::move(task));
    work(0, half);
    if (helped) {
        std::unique_lock lock(helper.mutex);
        helper.finished.wait(lock, [&helper] { return helper.done; });
    } else {
        work(half, rows);
    }
}

QImage flatten(const IVideoFrame& frame, int factor, bool blendLines,
               const FrameOverlay* overlay = nullptr)
{
    const int w = frame.width() / factor, h = frame.height() / factor;
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const uchar* src = frame.constBuffer();
    const int stride = frame.rowBytes();
    uchar* const outBits = out.bits(); // once: bands of rows write through it at the same time
    const qsizetype outStride = out.bytesPerLine();
    const PixelLoops::AlphaScale scale(factor * factor);
    // The overlay's runs that fall on the picture's rows (runs are in row order); the picture
    // leaves out the frame's last columns and rows that do not fill a block.
    const IVideoFrame::PixelRun* runs = nullptr;
    size_t runCount = 0;
    int limitX = 0;
    if (overlay && overlay->frame && !overlay->runs.empty() &&
        overlay->starts.size() == overlay->runs.size()) {
        runs = overlay->runs.data();
        runCount = overlay->runs.size();
        limitX = qMin(overlay->frame->width(), w * factor);
    }
    const auto firstRunOfRow = [&](int y) {
        return size_t(std::lower_bound(
                          runs, runs + runCount, y,
                          [](const IVideoFrame::PixelRun& run, int row) { return run.y < row; }) -
                      runs);
    };
    forRowBands(h, [&](int firstRow, int endRow) {
        std::vector<std::pair<int, int>> spans;
        std::vector<uchar> work;
        size_t run = runCount ? firstRunOfRow(firstRow * factor) : 0;
        for (int y = firstRow; y < endRow; ++y) {
            quint32* dst = reinterpret_cast<quint32*>(outBits + y * outStride);
            const uchar* rows = src + qsizetype(y) * factor * stride;
            flattenRowOf(dst, rows, stride, w, factor, scale);
            // Only the picture's pixels under the overlay's visible pixels change.
            size_t end = run;
            while (end < runCount && runs[end].y < (y + 1) * factor)
                ++end;
            if (end > run)
                layOverlayRow(dst, rows, stride, factor, limitX, *overlay, run, end, scale, spans,
                              work);
            run = end;
        }
    });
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
    Handover::call(this, [this] {
        applyAudioOutput();
        update();
    });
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
    Handover::call(this, [this, db] { m_sound->setVolume(db); });
}

void VideoPreview::setCursorId(int cursorId)
{
    const Qt::CursorShape shape = cursorShapeOf(cursorId);
    Handover::call(this, [this, shape] { setCursor(shape); });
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
        Handover::call(this, [this, ms] { m_sound->setBufferMilliseconds(ms); });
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
        Handover::post(this, [this] { update(); });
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
                                const std::shared_ptr<const FrameOverlay>& overlay,
                                const Preparation& how) const
{
    std::shared_ptr<const IVideoFrame> source;
    {
        QMutexLocker lock(&m_mutex);
        if (!(m_picturePreparation == how) || m_pictureOverlay != overlay)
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
    return receiveFrame(std::move(frame), nullptr, waitMs, pWaited);
}

bool VideoPreview::receiveFrame(std::shared_ptr<IVideoFrame> frame,
                                std::shared_ptr<const FrameOverlay> overlay, int waitMs,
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
    // A picture already on show is left as it is (a still background under a still
    // composition gives the same frame again and again). A new one is made when it is first
    // painted or inspected, not here: the feeding thread only hands the frame over.
    Preparation how;
    bool unchanged = false;
    if (m_video) {
        how = preparationOf(*frame);
        unchanged = showsAlready(frame, overlay, how);
    }
    if (until > now) {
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
        m_picture = QImage(); // to be made from the frame below
        ++m_pictureSerial;
        m_pictureAspect = displayAspectOf(frame->videoProps(), frame->width(), frame->height());
        m_pictureSource = std::move(frame);
        m_pictureOverlay = std::move(overlay);
        m_picturePreparation = how;
    }
    Handover::post(this, [this] { update(); });
    return true;
}

QImage VideoPreview::shownImage() const
{
    return currentPicture(nullptr, nullptr);
}

QImage VideoPreview::currentPicture(double* pAspect, bool* pKeepAspect) const
{
    // One picture is made at a time, and each frame's once: a paint and an inspection that
    // come together share it.
    QMutexLocker making(&m_makeMutex);
    std::shared_ptr<const IVideoFrame> source;
    std::shared_ptr<const FrameOverlay> overlay;
    Preparation how;
    quint64 serial = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (pAspect)
            *pAspect = m_pictureAspect;
        if (pKeepAspect)
            *pKeepAspect = m_maintainAspect;
        if (!m_picture.isNull() || !m_pictureSource)
            return m_picture;
        source = m_pictureSource;
        overlay = m_pictureOverlay;
        how = m_picturePreparation;
        serial = m_pictureSerial;
    }
    // Made outside the lock: frames keep coming meanwhile (a newer one waits for its own turn).
    const QImage picture = flatten(*source, how.factor, how.blend, overlay.get());
    QMutexLocker lock(&m_mutex);
    if (m_pictureSerial == serial)
        m_picture = picture;
    return picture;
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
    double aspect = 0;
    bool keepAspect = true;
    const QImage picture = currentPicture(&aspect, &keepAspect);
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
