/*
 * Reads and prepares the pictures of a sequence on a pool of threads. run() claims slots in a
 * shared deque under one mutex and decodes their files without holding it. take() and seek() pull
 * pictures from the front of the deque or restart reading elsewhere. Decoded pictures are
 * premultiplied by premultiplied(), and when a box size is set they are shrunk by halved() and
 * resized bilinearly by scaled(). All of this runs on the reader's own threads. The condition
 * variable wakes both sides: readers when a slot frees up or reading restarts, and the frame
 * thread when a slot is done.
 */
#include "chargen/CgPictureReader.h"

#include "video/PngDecoder.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <chrono>

namespace {

// Pictures are converted and scaled here, on the reader's thread: QImage's own conversions and
// scaling hand large pictures to the shared thread pool.

QImage premultiplied(QImage picture)
{
    // Formats that are already premultiplied or opaque skip the pixel loop; every other format
    // passes through ARGB32 and is premultiplied by hand.
    switch (picture.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        return picture;
    case QImage::Format_RGB32:
        // Opaque: its pixels already read as premultiplied.
        picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return picture;
    case QImage::Format_ARGB32:
        break;
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // Palette pictures: Qt premultiplies the palette, a single pass.
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    default:
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        if (picture.isNull())
            return {};
        break;
    }
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Premultiplying changes nothing at alpha 255, so opaque pixels are skipped to save
            // work.
            if (qAlpha(line[x]) != 255) // opaque pixels stay as they are
                line[x] = qPremultiply(line[x]);
        }
    }
    // The bits are now premultiplied, so only the format tag changes; no second conversion pass is
    // made.
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// Half the size, each pixel the mean of two by two (of one by two at an odd edge).
QImage halved(const QImage& source, bool halveWidth, bool halveHeight)
{
    // std::max(1, …) keeps a side from becoming 0. For width 5, w = 2, and source columns 0 to 3
    // are averaged.
    const int w = halveWidth ? std::max(1, source.width() / 2) : source.width();
    const int h = halveHeight ? std::max(1, source.height() / 2) : source.height();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const int fx = halveWidth ? 2 : 1;
    const int fy = halveHeight ? 2 : 1;
    for (int y = 0; y < h; ++y) {
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < fy; ++dy) {
                const QRgb* s =
                    reinterpret_cast<const QRgb*>(source.constScanLine(y * fy + dy)) + x * fx;
                for (int dx = 0; dx < fx; ++dx) {
                    a += qAlpha(s[dx]);
                    r += qRed(s[dx]);
                    g += qGreen(s[dx]);
                    b += qBlue(s[dx]);
                }
            }
            const int n = fx * fy;
            // Adding n/2 rounds to the nearest value: alphas 1, 2, 2, 2 sum to 7, and (7 + 2) / 4
            // = 2.
            o[x] = qRgba((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n, (a + n / 2) / n);
        }
    }
    return out;
}

// Premultiplied pixels to another size: halved while more than twice too large, then bilinear.
QImage scaled(QImage source, QSize size)
{
    // Halving repeats while a side is at least twice the target: 3840x2160 to 1280x720 halves once
    // to 1920x1080, and then the bilinear pass takes it to 1280x720.
    while (!source.isNull() &&
           (source.width() >= 2 * size.width() || source.height() >= 2 * size.height()))
        source = halved(source, source.width() >= 2 * size.width(),
                        source.height() >= 2 * size.height());
    if (source.isNull() || source.size() == size)
        return source;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    const double sx = double(source.width()) / size.width();
    const double sy = double(source.height()) / size.height();
    const int maxX = source.width() - 1;
    const int maxY = source.height() - 1;
    for (int y = 0; y < size.height(); ++y) {
        // Pixel centres are mapped between the two sizes and clamped to the source, so edge pixels
        // repeat rather than read outside it.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, double(maxY));
        const int y0 = int(fy);
        const int y1 = std::min(y0 + 1, maxY);
        // Weights come in steps of 1/256, so the two weights multiply to 65536. The +32768 >> 16
        // rounds that product back to 0–255, and 255 * 65536 still fits in an int.
        const int wy = int((fy - y0) * 256);
        const QRgb* l0 = reinterpret_cast<const QRgb*>(source.constScanLine(y0));
        const QRgb* l1 = reinterpret_cast<const QRgb*>(source.constScanLine(y1));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, double(maxX));
            const int x0 = int(fx);
            const int x1 = std::min(x0 + 1, maxX);
            const int wx = int((fx - x0) * 256);
            const auto mix = [&](auto channel) {
                const int top = channel(l0[x0]) * (256 - wx) + channel(l0[x1]) * wx;
                const int bottom = channel(l1[x0]) * (256 - wx) + channel(l1[x1]) * wx;
                return (top * (256 - wy) + bottom * wy + 32768) >> 16;
            };
            o[x] =
                qRgba(mix([](QRgb p) { return qRed(p); }), mix([](QRgb p) { return qGreen(p); }),
                      mix([](QRgb p) { return qBlue(p); }), mix([](QRgb p) { return qAlpha(p); }));
        }
    }
    return out;
}

} // namespace

CgPictureReader::CgPictureReader(QStringList files, QSize size, bool loop, int ahead,
                                 int threadCount)
    : m_files(std::move(files)), m_size(size), m_loop(loop), m_ahead(size_t(std::max(1, ahead)))
{
    // Threads start in the body, after every member is initialised; they use m_mutex, m_slots and
    // m_files at once.
    for (int i = 0; i < std::max(1, threadCount); ++i)
        m_threads.emplace_back([this]() { run(); });
}

CgPictureReader::~CgPictureReader()
{
    {
        // m_stop is set under the lock, so a thread between its check and its wait cannot miss the
        // wake-up; every thread is then woken and joined.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

QImage CgPictureReader::load(const QString& path, PngDecoder& png) const
{
    // PNG files of the common kind take the faster decoder; any other file, or one it does not
    // take whole, is read by Qt's reader.
    QImage picture;
    QFile file(path);
    // Only files with the PNG signature go to the PNG decoder; peek() does not consume, so
    // readAll() gets the whole file.
    if (file.open(QIODevice::ReadOnly) && file.peek(8).startsWith("\x89PNG\r\n\x1a\n"))
        picture = png.decode(file.readAll());
    // The file is closed before read(), which opens the path again by itself.
    file.close();
    if (picture.isNull())
        picture = read(path);
    // No scaling happens without a box size or when the picture already has it.
    if (picture.isNull() || m_size.isEmpty() || picture.size() == m_size)
        return picture;
    return scaled(picture, m_size);
}

QImage CgPictureReader::read(const QString& path)
{
    QImageReader reader(path);
    // The orientation stored in the file is applied, so pictures appear upright.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    return premultiplied(std::move(picture));
}

void CgPictureReader::run()
{
    PngDecoder png; // this thread's own
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // A reader waits when there are no files, `ahead` slots are already claimed, or a single
        // play has claimed its last picture.
        if (m_files.isEmpty() || m_slots.size() >= m_ahead || m_nextRead >= m_files.size()) {
            m_changed.wait(lock);
            continue;
        }
        // Claim the next picture, read it without the lock, and put it in its slot unless the
        // frame thread has started over meanwhile (the slot is gone then).
        const qsizetype index = m_nextRead;
        // The ticket, not the index, finds the slot again; after a restart the same index can be
        // claimed anew in a different slot.
        const quint64 ticket = m_nextTicket++;
        m_slots.push_back({ticket, index, false, QImage()});
        m_nextRead = index + 1;
        // A loop wraps to the first picture. A single play leaves m_nextRead at count(), which
        // idles the readers until a take or seek moves it.
        if (m_nextRead >= m_files.size() && m_loop)
            m_nextRead = 0;
        lock.unlock();
        QImage picture = load(m_files.at(index), png);
        lock.lock();
        const auto slot = std::find_if(m_slots.begin(), m_slots.end(),
                                       [&](const Slot& s) { return s.ticket == ticket; });
        // A slot cleared by take() or seek() while this file was being read is gone, and the
        // picture is dropped. Threads may finish out of order; the frame thread still takes
        // pictures from the front.
        if (slot != m_slots.end()) {
            slot->picture = std::move(picture);
            slot->done = true;
            m_changed.notify_all();
        }
    }
}

bool CgPictureReader::take(qsizetype index, int timeoutMs, QImage* picture)
{
    if (index < 0 || index >= m_files.size())
        return false;
    std::unique_lock lock(m_mutex);
    // The asked index must be the front slot's, or the next to be claimed when no slot exists;
    // anything else discards the read-ahead.
    const bool follows = m_slots.empty() ? m_nextRead == index : m_slots.front().index == index;
    if (!follows) {
        // Not the picture that follows: start reading over from the one asked for.
        m_slots.clear();
        m_nextRead = index;
        m_changed.notify_all();
    }
    // The predicate is checked again on every wake-up from run(), so spurious wake-ups and other
    // slots finishing do not end the wait.
    const bool ready = m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&]() {
        return !m_slots.empty() && m_slots.front().index == index && m_slots.front().done;
    });
    if (!ready)
        return false;
    *picture = std::move(m_slots.front().picture);
    m_slots.pop_front();
    // Popping frees a slot, so a reader waiting on `ahead` may claim the next file.
    m_changed.notify_all();
    return true;
}

void CgPictureReader::seek(qsizetype index)
{
    std::lock_guard lock(m_mutex);
    const bool follows = m_slots.empty() ? m_nextRead == index : m_slots.front().index == index;
    // An index outside the files is ignored rather than restarting the reading.
    if (follows || index < 0 || index >= m_files.size())
        return;
    m_slots.clear();
    m_nextRead = index;
    m_changed.notify_all();
}

bool CgPictureReader::waitReady(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Only the front slot counts: a later slot finishing first does not end the wait.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&]() { return !m_slots.empty() && m_slots.front().done; });
}
