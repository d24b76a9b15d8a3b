/*
 * Implements the frame record helpers and the BGRA frame. Every frame is made through the token
 * constructor, which sizes the pixel buffer from the record and takes it from the shared
 * FrameBufferPool; the destructor gives it back with the same size. create, createUninitialized
 * and fromImage wrap that constructor, and clone, scaled and the self-overlay case are built on
 * them. overlay and overlayRuns clip to both frames and blend row by row with
 * PixelLoops::sourceOver, and FrameOverlay::of packs the visible runs' pixels once so they can be
 * laid later without scanning the whole frame.
 */
#include "video/IVideoFrame.h"

#include "platform/SafeFile.h"
#include "video/FrameBufferPool.h"
#include "video/PixelLoops.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <limits>

VideoProps VideoProps::ofSize(int width, int height, double frameRate)
{
    VideoProps props;
    props.width = width;
    props.height = height;
    // The tight row length: a width of 1920 gives 7680 bytes.
    props.rowBytes = width * 4;
    // The display aspect is the picture's own: square pixels.
    const qint64 w = width, h = qAbs(qint64(height));
    if (w > 0 && h > 0) {
        // In lowest terms; when that does not fit the 16-bit fields, the nearest fraction that
        // does.
        int num = 0, den = 0;
        // For 1920 x 1080 this gives 16:9; qMax(1, ...) keeps both fields at least 1 for any
        // non-empty size.
        av_reduce(&num, &den, w, h, std::numeric_limits<qint16>::max());
        props.aspectX = qint16(qMax(1, num));
        props.aspectY = qint16(qMax(1, den));
    }
    props.frameRate = frameRate;
    return props;
}

qint64 FrameTime::fromSeconds(double seconds)
{
    // Rounded to the nearest unit: 1.5 s gives 15 000 000.
    return qint64(std::llround(seconds * 1e7));
}

IVideoFrame::IVideoFrame(Token, const VideoProps& props, FrameTime time)
    : m_props(props), m_time(time)
{
    // The stored record always has a non-negative width and the absolute height, so width() and
    // height() need no sign handling.
    m_props.width = qMax(0, props.width);
    m_props.height = props.absHeight();
    const int minRow = m_props.width * 4;
    // A larger requested row length is rounded up to a multiple of 4 (width 10, minimum 40, asking
    // 42 gives 44); a smaller one is raised to width * 4.
    m_props.rowBytes = props.rowBytes > minRow ? (props.rowBytes + 3) / 4 * 4 : minRow;
    m_size = qsizetype(m_props.rowBytes) * m_props.height;
    // The pool gives null for a size of 0, so an empty frame has no data; the methods below check
    // m_data before touching pixels.
    m_data = FrameBufferPool::instance().take(m_size);
}

IVideoFrame::~IVideoFrame()
{
    // Returned with the same size it was taken with, as the pool requires; a null buffer is
    // ignored by give().
    FrameBufferPool::instance().give(m_data, m_size);
}

std::shared_ptr<IVideoFrame> IVideoFrame::create(const VideoProps& props, FrameTime time)
{
    auto frame = createUninitialized(props, time);
    // Only zeroed when a buffer exists; an empty frame has null data.
    if (frame->m_size > 0)
        std::memset(frame->m_data, 0, size_t(frame->m_size));
    return frame;
}

std::shared_ptr<IVideoFrame> IVideoFrame::createUninitialized(const VideoProps& props,
                                                              FrameTime time)
{
    return std::make_shared<IVideoFrame>(Token{}, props, time);
}

std::shared_ptr<IVideoFrame> IVideoFrame::fromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    // Format_ARGB32 keeps straight alpha, the layout the frame uses.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto frame = createUninitialized(VideoProps::ofSize(argb.width(), argb.height()));
    // Copied row by row because the image's scan-line stride need not equal the frame's rowBytes;
    // only width * 4 bytes of each row are pixels.
    const int rowLen = argb.width() * 4;
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(frame->m_data + qsizetype(y) * frame->m_props.rowBytes, argb.constScanLine(y),
                    size_t(rowLen));
    return frame;
}

uchar* IVideoFrame::buffer(int* size)
{
    // The byte count is narrowed to int here.
    if (size)
        *size = int(m_size);
    return m_data;
}

void IVideoFrame::setAudio(const QByteArray& pcm, int sampleRate, int channels)
{
    m_audio = pcm;
    m_audioRate = sampleRate;
    m_audioChannels = channels;
}

QImage IVideoFrame::image()
{
    if (!m_data)
        return {};
    // Wraps the buffer without a copy; the non-const constructor makes painting on the image write
    // into this frame.
    return QImage(m_data, width(), height(), rowBytes(), QImage::Format_ARGB32);
}

QImage IVideoFrame::constImage() const
{
    if (!m_data)
        return {};
    // The const-data constructor gives a read-only view; Qt copies the pixels before any write to
    // it.
    return QImage(static_cast<const uchar*>(m_data), width(), height(), rowBytes(),
                  QImage::Format_ARGB32);
}

bool IVideoFrame::saveToFile(const QString& fileName) const
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const char* format = nullptr;
    int quality = -1;
    if (suffix == QLatin1String("bmp")) {
        format = "BMP";
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        format = "JPEG";
        quality = 95;
    } else if (suffix == QLatin1String("png")) {
        format = "PNG";
    }
    // An unknown extension or an empty frame fails before anything is encoded.
    if (!format || !m_data)
        return false;
    QImage picture = constImage();
    if (qstrcmp(format, "PNG") != 0)
        picture = picture.convertToFormat(QImage::Format_RGB32); // no alpha in BMP or JPEG
    // Encoded in memory first: the file is then written, checked and replaced in one step.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    // A quality of -1 asks Qt for the format's default.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format, quality))
        return false;
    buffer.close();
    return SafeFile::writeFile(fileName, encoded);
}

std::shared_ptr<IVideoFrame> IVideoFrame::clone(int mode) const
{
    Q_UNUSED(mode); // every mode the program uses asks for a full 32-bit copy
    // The copy has the same record, hence the same rowBytes and size, so one memcpy of the whole
    // buffer matches its layout.
    auto copy = createUninitialized(m_props, m_time);
    if (m_size > 0)
        std::memcpy(copy->m_data, m_data, size_t(m_size));
    copy->setAudio(m_audio, m_audioRate, m_audioChannels);
    return copy;
}

namespace {

// Source alpha scaled by `alpha` (0..1) as the blend uses it: 256 is "as it is".
int alphaFactor(double alpha)
{
    // 0.5 gives 128; 0.999 rounds to 256 as well, the same as 1.0.
    return alpha >= 1.0 ? 256 : int(std::lround(alpha * 256.0));
}

} // namespace

void IVideoFrame::overlay(const IVideoFrame& source, int x, int y, double alpha)
{
    // Written as !(alpha > 0.0) so a NaN alpha is also rejected.
    if (!(alpha > 0.0) || !m_data || !source.m_data)
        return;
    if (&source == this) {
        // The blend loops read and write different pixels: a frame laid over itself is read
        // from a copy.
        overlay(*clone(), x, y, alpha);
        return;
    }
    const int factor = alphaFactor(alpha);
    // Clipping: a source 100 wide at x = -30 on a frame 64 wide gives x0 = 0 and x1 = 64, and
    // reading starts at source column 30.
    const int x0 = qMax(0, x), y0 = qMax(0, y);
    const int x1 = qMin(width(), x + source.width());
    const int y1 = qMin(height(), y + source.height());
    // An empty vertical range needs no check: the loop below simply does not run.
    if (x1 <= x0)
        return;
    for (int dy = y0; dy < y1; ++dy) {
        uchar* d = m_data + qsizetype(dy) * rowBytes() + qsizetype(x0) * 4;
        const uchar* s =
            source.m_data + qsizetype(dy - y) * source.rowBytes() + qsizetype(x0 - x) * 4;
        PixelLoops::sourceOver(d, s, x1 - x0, factor);
    }
}

// Scans every pixel's alpha byte (offset 3); each run is a maximal span of non-zero alpha with x1
// exclusive, so row alphas 0, 255, 255, 0, 9 give runs [1, 3) and [4, 5).
std::vector<IVideoFrame::PixelRun> IVideoFrame::visibleRuns() const
{
    std::vector<PixelRun> runs;
    if (!m_data)
        return runs;
    const int w = width();
    for (int y = 0; y < height(); ++y) {
        const uchar* row = m_data + qsizetype(y) * rowBytes();
        int x = 0;
        while (x < w) {
            while (x < w && row[qsizetype(x) * 4 + 3] == 0)
                ++x;
            if (x == w)
                break;
            const int start = x;
            while (x < w && row[qsizetype(x) * 4 + 3] != 0)
                ++x;
            runs.push_back({y, start, x});
        }
    }
    return runs;
}

void IVideoFrame::overlayRuns(const IVideoFrame& source, const std::vector<PixelRun>& runs, int x,
                              int y, double alpha)
{
    if (!(alpha > 0.0) || !m_data || !source.m_data)
        return;
    if (&source == this) {
        overlayRuns(*clone(), runs, x, y, alpha);
        return;
    }
    const int factor = alphaFactor(alpha);
    for (const PixelRun& run : runs) {
        // Clipped to the source, then to this frame.
        if (run.y < 0 || run.y >= source.height())
            continue;
        const int dy = run.y + y;
        if (dy < 0 || dy >= height())
            continue;
        // Columns are clipped to the run and the source, then -x and width() - x keep the
        // destination column sx0 + x inside this frame: with x = -5 a run [2, 10) starts at source
        // column 5, destination column 0.
        const int sx0 = qMax(qMax(0, run.x0), -x);
        const int sx1 = qMin(qMin(source.width(), run.x1), width() - x);
        if (sx1 <= sx0)
            continue;
        uchar* d = m_data + qsizetype(dy) * rowBytes() + qsizetype(sx0 + x) * 4;
        const uchar* s = source.m_data + qsizetype(run.y) * source.rowBytes() + qsizetype(sx0) * 4;
        PixelLoops::sourceOver(d, s, sx1 - sx0, factor);
    }
}

std::shared_ptr<IVideoFrame> IVideoFrame::scaled(int newWidth, int newHeight) const
{
    if (newWidth <= 0 || newHeight <= 0 || !m_data)
        return nullptr;
    // Scaling premultiplied keeps transparent pixels from bleeding their colour into edges.
    const QImage premultiplied = constImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage result =
        premultiplied.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // fromImage converts the premultiplied result back to straight alpha.
    auto frame = fromImage(result);
    // The new frame keeps this frame's record (format, aspect, frame rate) with only the size and
    // row length taken from the scaled picture, plus this frame's time and audio.
    VideoProps props = m_props;
    props.width = frame->m_props.width;
    props.height = frame->m_props.height;
    props.rowBytes = frame->m_props.rowBytes;
    frame->m_props = props;
    frame->m_time = m_time;
    frame->setAudio(m_audio, m_audioRate, m_audioChannels);
    return frame;
}

std::shared_ptr<const FrameOverlay> FrameOverlay::of(std::shared_ptr<const IVideoFrame> frame)
{
    if (!frame)
        return nullptr;
    auto overlay = std::make_shared<FrameOverlay>();
    // Run i's pixels end up at pixels[starts[i]] onward, x1 - x0 words long, read as 32-bit words
    // straight from the frame's row.
    overlay->runs = frame->visibleRuns();
    overlay->starts.reserve(overlay->runs.size());
    for (const IVideoFrame::PixelRun& run : overlay->runs) {
        overlay->starts.push_back(qsizetype(overlay->pixels.size()));
        const quint32* row = reinterpret_cast<const quint32*>(frame->constBuffer() +
                                                              qsizetype(run.y) * frame->rowBytes());
        overlay->pixels.insert(overlay->pixels.end(), row + run.x0, row + run.x1);
    }
    // The frame is moved in last, after its pixels have been read through it.
    overlay->frame = std::move(frame);
    return overlay;
}
