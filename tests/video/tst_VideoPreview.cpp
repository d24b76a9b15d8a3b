/*
 * Tests for the video preview widget. Each test gets a fresh 320 x 180 preview that is shown and
 * exposed, with its pacing tied to a FakeClock that moves only when a test advances it or when a
 * frame waits. Frames built in memory go in through receiveFrame. Results are read either from
 * shownImage, the picture the preview prepared, or from painted, a grab of the widget taken after
 * pending events run. The tests cover reuse of the picture on show, aspect bars, alpha over black,
 * reduction against a floating-point reference, guide overlays, output off, pacing, late frames,
 * properties, deinterlacing, cursors, volume, sound and feeding from another thread.
 */
#include "video/ui/PreviewAudio.h"
#include "video/ui/VideoPreview.h"

#include <QMutex>
#include <QPainter>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

using namespace std::chrono;

namespace {

// Builds a frame of w x h filled with one colour. Aspect 0:0 is what the tests use for frames with
// no display aspect of their own; keepsTheAspect expects those to show at their pixel shape. The
// rate sets the pacing period: the default of 25 gives 40 ms between frames.
std::shared_ptr<IVideoFrame> solidFrame(int w, int h, QColor colour, int aspectX = 0,
                                        int aspectY = 0, double rate = 25.0)
{
    VideoProps props = VideoProps::ofSize(w, h, rate);
    props.aspectX = qint16(aspectX);
    props.aspectY = qint16(aspectY);
    auto frame = IVideoFrame::create(props);
    // Later tests paint through image() and expect the frame's own pixels to change, so this fill
    // is taken to land in the frame and not in a detached copy.
    frame->image().fill(colour);
    return frame;
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Compares red, green and blue only, ignoring alpha. The default slack of 6 per channel absorbs
// rounding from scaling and blending when a painted widget is read back.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// A pacing clock that stands still until the test moves it, or until a frame waits for its moment
// (the wait moves it there at once): pacing is checked exactly, however busy the machine is.
// Thread-safe.
class FakeClock
{
public:
    using TimePoint = VideoPreview::PacingClock::TimePoint;

    // Both callbacks capture this, so the FakeClock must outlive any preview that holds the
    // returned clock. cleanup destroys the preview first for that reason.
    VideoPreview::PacingClock clock()
    {
        return {[this] { return now(); }, [this](TimePoint until) { waitUntil(until); }};
    }
    // Time is kept as a count of nanoseconds after Start, so every reading is at least 1000 s past
    // the clock's epoch.
    TimePoint now() const { return Start + nanoseconds(m_ns.load()); }
    // Adds to the count without counting as a wait. lateFrames uses this to make a frame arrive
    // after its due time.
    void advance(milliseconds by) { m_ns += nanoseconds(by).count(); }
    // Microseconds from the start.
    qint64 elapsedUs() const { return m_ns.load() / 1000; }
    // Counts every waitUntil call, including one whose target has already passed and that
    // therefore leaves the time unchanged.
    int waits() const { return m_waits.load(); }

private:
    // Moves the time forward to the target and never back. The compare-exchange loop reloads
    // current on each failure and stops once another thread has already reached or passed the
    // target. Example: at 40 ms a wait until 80 ms sets 80 ms, while at 100 ms the same wait
    // changes nothing.
    void waitUntil(TimePoint until)
    {
        const qint64 target = duration_cast<nanoseconds>(until - Start).count();
        qint64 current = m_ns.load();
        while (target > current && !m_ns.compare_exchange_weak(current, target)) {
        }
        ++m_waits;
    }

    static constexpr TimePoint Start = TimePoint(seconds(1000));
    // Atomic because the preview may call now and waitUntil from a feeding thread while the test
    // thread reads the count.
    std::atomic<qint64> m_ns{0};
    std::atomic<int> m_waits{0};
};

} // namespace

class TestVideoPreview : public QObject
{
    Q_OBJECT

    std::unique_ptr<VideoPreview> m_preview;
    // Declared after m_preview, but cleanup resets both in an explicit order, so the declaration
    // order here does not decide which is destroyed first.
    std::unique_ptr<FakeClock> m_clock;

    // processEvents lets a queued repaint run first, so the grab shows the latest frame and not
    // the one before it.
    QImage painted()
    {
        QCoreApplication::processEvents();
        return m_preview->grab().toImage();
    }

private slots:
    // The pacing clock is set before any frame arrives, so even the first frame is timed by the
    // fake clock. Waiting for exposure makes grab render a real paint.
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_preview = std::make_unique<VideoPreview>();
        m_preview->setPacingClock(m_clock->clock());
        m_preview->resize(320, 180);
        m_preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    }

    void cleanup()
    {
        // The preview goes first because its pacing clock calls back into m_clock.
        m_preview.reset();
        m_clock.reset();
    }

    // A still background under a still composition hands over the same picture again and again
    // in new frames: it is neither converted nor painted again, and any change is shown.
    void aPictureOnShowIsNotMadeAgain()
    {
        int iPaints = 0;
        // Counts paint events reaching the preview. The filter returns false so painting still
        // happens as normal.
        struct PaintCounter : QObject
        {
            int* count;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*count;
                return false;
            }
        } counter;
        counter.count = &iPaints;
        m_preview->installEventFilter(&counter);
        // receiveFrame with a wait of 0 prepares the picture at once, which is why shownImage can
        // be read straight after the call.
        QVERIFY(m_preview->receiveFrame(solidFrame(64, 36, Qt::red), 0));
        QTRY_VERIFY(iPaints > 0);
        const QImage first = m_preview->shownImage();
        const int iPaintsBefore = iPaints;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(m_preview->receiveFrame(solidFrame(64, 36, Qt::red), 0));
            QCoreApplication::processEvents();
            // The same data pointer means the picture was not converted again, and the unchanged
            // paint count checked after the loop shows it was not repainted.
            QCOMPARE(m_preview->shownImage().constBits(), first.constBits());
        }
        QCOMPARE(iPaints, iPaintsBefore);

        // Only the last pixel differs.
        auto pLast = solidFrame(64, 36, Qt::red);
        // A change confined to the last pixel must still count as new content.
        pLast->image().setPixel(63, 35, qRgb(0, 255, 0));
        QVERIFY(m_preview->receiveFrame(pLast, 0));
        QCOMPARE(m_preview->shownImage().pixel(63, 35), qRgb(0, 255, 0));
        QTRY_VERIFY(iPaints > iPaintsBefore);
        // The same frame handed over again.
        const QImage last = m_preview->shownImage();
        // Handing over the very same frame object again keeps the existing picture.
        QVERIFY(m_preview->receiveFrame(pLast, 0));
        QCOMPARE(m_preview->shownImage().constBits(), last.constBits());
        QVERIFY(m_preview->receiveFrame(solidFrame(64, 36, Qt::blue), 0));
        QCOMPARE(m_preview->shownImage().pixel(10, 10), qRgb(0, 0, 255));
        // The same pixels with other properties (another display aspect).
        auto pWide = solidFrame(64, 36, Qt::blue, 2, 1);
        const QImage blue = m_preview->shownImage();
        // Same pixels, but a 2:1 display aspect counts as different properties, so a new picture
        // is made.
        QVERIFY(m_preview->receiveFrame(pWide, 0));
        QVERIFY(m_preview->shownImage().constBits() != blue.constBits());
        // The same frame content under another preparation (a reduced picture).
        m_preview->resize(16, 9);
        QTRY_COMPARE(m_preview->width(), 16);
        QVERIFY(m_preview->setPreviewProperty(QStringLiteral("preview.downscale"),
                                              QStringLiteral("2")));
        QVERIFY(m_preview->receiveFrame(solidFrame(64, 36, Qt::blue, 2, 1), 0));
        QCOMPARE(m_preview->shownImage().size(), QSize(32, 18));
        // Removed before counter leaves scope, because the preview outlives this function until
        // cleanup.
        m_preview->removeEventFilter(&counter);
    }

    void paintsTheReceivedFrame()
    {
        QVERIFY(near(at(painted(), 160, 90), Qt::black)); // nothing received yet
        // A 1920 x 1080 frame at 16:9 fills the whole 320 x 180 widget, so pixels one in from each
        // corner carry the frame's colour.
        QVERIFY(m_preview->receiveFrame(solidFrame(1920, 1080, QColor(200, 30, 40), 16, 9), 0));
        QImage shown = painted();
        QVERIFY(near(at(shown, 160, 90), QColor(200, 30, 40)));
        QVERIFY(near(at(shown, 1, 1), QColor(200, 30, 40)));
        QVERIFY(near(at(shown, 318, 178), QColor(200, 30, 40)));
        // The newest frame replaces the previous one.
        QVERIFY(m_preview->receiveFrame(solidFrame(1920, 1080, QColor(20, 200, 40), 16, 9), 0));
        QVERIFY(near(at(painted(), 160, 90), QColor(20, 200, 40)));
        // A null frame is refused and reports false.
        QVERIFY(!m_preview->receiveFrame(nullptr, 0));
    }

    void keepsTheAspect_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("aspectX");
        QTest::addColumn<int>("aspectY");
        QTest::addColumn<QString>("maintain");
        QTest::addColumn<int>("barLeft");
        QTest::addColumn<int>("barTop");
        // At 4:3 in 180 rows the picture is 240 wide, leaving bars of (320 - 240) / 2 = 40.
        QTest::newRow("4:3 pillarbox") << 640 << 480 << 0 << 0 << "true" << 40 << 0;
        QTest::newRow("4:3 stretched") << 640 << 480 << 0 << 0 << "false" << 0 << 0;
        // 720 x 576 with a 16:9 display aspect fills 16:9 exactly, so the aspect is taken as the
        // shape to display and not the pixel count (which would be 5:4). No bars.
        QTest::newRow("anamorphic 16:9") << 720 << 576 << 16 << 9 << "true" << 0 << 0;
        // At 9:16 the picture is 180 * 9 / 16 = 101.25 wide, leaving bars of about (320 - 101.25)
        // / 2 = 109.
        QTest::newRow("portrait") << 720 << 1280 << 9 << 16 << "true" << 109 << 0;
        // 2048 x 858 at 320 wide is about 134 rows high, leaving bars of about (180 - 134) / 2 =
        // 23.
        QTest::newRow("wide letterbox") << 2048 << 858 << 0 << 0 << "true" << 0 << 23;
    }

    void keepsTheAspect()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, aspectX);
        QFETCH(int, aspectY);
        QFETCH(QString, maintain);
        QFETCH(int, barLeft);
        QFETCH(int, barTop);
        QVERIFY(m_preview->setPreviewProperty("maintain_ar", maintain));
        const QColor colour(40, 90, 220);
        QVERIFY(m_preview->receiveFrame(solidFrame(width, height, colour, aspectX, aspectY), 0));
        const QImage shown = painted();
        QVERIFY(near(at(shown, 160, 90), colour));
        // Samples two pixels inside the picture edge and three pixels into a bar, leaving room for
        // rounding and smoothing along the edge. 320 - barLeft + 2 lands in the right-hand bar.
        QVERIFY(near(at(shown, barLeft + 2, 90), colour));
        QVERIFY(near(at(shown, 160, barTop + 2), colour));
        if (barLeft > 0) {
            QVERIFY(near(at(shown, barLeft - 3, 90), Qt::black));
            QVERIFY(near(at(shown, 320 - barLeft + 2, 90), Qt::black));
        }
        if (barTop > 0)
            QVERIFY(near(at(shown, 160, barTop - 3), Qt::black));
    }

    void picturesShowAtTheirProportions_data()
    {
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QRect>("area"); // where the picture lands in the widget
        QTest::newRow("16:9 widget") << QSize(320, 180) << QRect(0, 0, 320, 180);
        // A 160 x 90 picture in a 240 x 240 widget is 240 x 135 and starts at (240 - 135) / 2 =
        // 52.
        QTest::newRow("square widget") << QSize(240, 240) << QRect(0, 52, 240, 135);
    }

    void picturesShowAtTheirProportions()
    {
        // A frame made from a 160 x 90 picture is painted 16:9, not squeezed into a square.
        QFETCH(QSize, widget);
        QFETCH(QRect, area);
        m_preview->resize(widget);
        QCoreApplication::processEvents();
        QImage picture(160, 90, QImage::Format_ARGB32);
        const QColor colour(230, 120, 20);
        picture.fill(colour);
        // A frame made from a bare image carries no aspect, so its 16:9 pixel shape decides the
        // proportions.
        QVERIFY(m_preview->receiveFrame(IVideoFrame::fromImage(picture), 0));
        const QImage shown = painted();
        QCOMPARE(shown.size(), widget);
        // Stays three pixels in from the picture's edges so smoothed edge pixels are not tested.
        const QRect inside = area.adjusted(3, 3, -3, -3);
        for (const QPoint& p : {inside.topLeft(), inside.topRight(), inside.bottomLeft(),
                                inside.bottomRight(), inside.center()})
            QVERIFY2(near(at(shown, p.x(), p.y()), colour),
                     qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        if (area.top() > 0) {
            QVERIFY(near(at(shown, widget.width() / 2, area.top() - 3), Qt::black));
            QVERIFY(near(at(shown, widget.width() / 2, area.bottom() + 3), Qt::black));
        }
    }

    void transparentPixelsShowOverBlack_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("downscale");
        QTest::newRow("own size") << 64 << 36 << "1";
        QTest::newRow("reduced by 2") << 1920 << 1080 << "2";
        QTest::newRow("reduced by 3") << 1920 << 1080 << "3";
    }

    void transparentPixelsShowOverBlack()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, downscale);
        QVERIFY(m_preview->setPreviewProperty("preview.downscale", downscale));
        // Red at alpha 128 over black gives 255 * 128 / 255 = 128 red. The 1080-row frames reduced
        // by 2 and by 3 check that the blend also holds through reduction.
        QVERIFY(m_preview->receiveFrame(solidFrame(width, height, QColor(255, 0, 0, 128)), 0));
        QVERIFY(near(m_preview->shownImage().pixelColor(10, 10), QColor(128, 0, 0), 1));
        // The painted widget gets one more unit of slack than the prepared picture.
        QVERIFY(near(at(painted(), 160, 90), QColor(128, 0, 0), 2));
    }

    // The picture against a plain reduction in floating point (each block's colours weighted by
    // their alpha, over black), within 1 per channel; and the guide laid at the hand-over gives
    // exactly the picture of the frame with the guide laid on a copy. Sizes that end inside a
    // block of the fast loops, odd sizes (the last column and row left out), one pixel, and
    // pictures made in two bands of rows;
    // pixels opaque, transparent, of every alpha, or opaque with a few holes.
    void pictureMatchesAPlainReduction_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("alphas"); // 0 opaque, 1 transparent, 2 every alpha, 3 holes
        const char* kinds[] = {"opaque", "transparent", "every alpha", "opaque with holes"};
        // Each size and factor is crossed with the four alpha kinds, giving 36 rows. 1 x 1 by 2
        // checks that a factor larger than the frame is clamped, 3 x 3 by 2 leaves out the last
        // column and row, and 131 x 7 by 2 gives 65 x 3.
        const QList<std::pair<QSize, int>> cases{{{1, 1}, 1},
                                                 {{1, 1}, 2},
                                                 {{3, 3}, 2},
                                                 {{131, 7}, 2},
                                                 {{67, 4}, 1},
                                                 {{200, 10}, 3},
                                                 // tall enough to be made in two bands of rows
                                                 {{70, 1501}, 2},
                                                 {{33, 800}, 1},
                                                 {{258, 6}, 2}};
        for (const auto& [size, factor] : cases)
            for (int alphas = 0; alphas < 4; ++alphas)
                QTest::addRow("%dx%d by %d, %s", size.width(), size.height(), factor, kinds[alphas])
                    << size << factor << alphas;
    }

    void pictureMatchesAPlainReduction()
    {
        QFETCH(QSize, size);
        QFETCH(int, factor);
        QFETCH(int, alphas);
        m_preview->resize(1, 1); // the reduction is bound by the frame's size alone
        QCoreApplication::processEvents();
        QVERIFY(m_preview->setPreviewProperty("preview.downscale", QString::number(factor)));
        auto frame = IVideoFrame::create(VideoProps::ofSize(size.width(), size.height(), 25.0));
        quint32 seed = 777;
        // A fixed-seed generator that keeps its top byte, so every run and every row fills the
        // frame with the same pseudo-random bytes.
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return uchar(seed >> 24);
        };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Pixels are addressed at 4 bytes each from the start of their row, using rowBytes
                // as the stride.
                uchar* p = frame->buffer() + y * frame->rowBytes() + x * 4;
                for (int c = 0; c < 3; ++c)
                    p[c] = next();
                // Holes are the columns where x % 37 == 5, for example columns 5 and 42, which are
                // fully transparent while every other pixel is opaque.
                p[3] = alphas == 0   ? 255
                       : alphas == 1 ? 0
                       : alphas == 2 ? next()
                                     : (x % 37 == 5 ? 0 : 255);
            }
        // The factor is clamped by the smaller side: 1 x 1 by 2 gives f = 1, while 3 x 3 by 2
        // keeps f = 2.
        const int f = qMin(factor, qMin(size.width(), size.height()));
        QVERIFY(m_preview->receiveFrame(frame, 0));
        const QImage shown = m_preview->shownImage();
        // Integer division drops a partial last block: 131 / 2 = 65 columns and 7 / 2 = 3 rows.
        QCOMPARE(shown.size(), QSize(size.width() / f, size.height() / f));
        for (int by = 0; by < shown.height(); ++by)
            for (int bx = 0; bx < shown.width(); ++bx) {
                double sum[3] = {0, 0, 0};
                // Sums each channel weighted by alpha / 255 over the f x f block, then divides by
                // f * f. Transparent pixels therefore add nothing and darken the average toward
                // black.
                for (int y = by * f; y < (by + 1) * f; ++y)
                    for (int x = bx * f; x < (bx + 1) * f; ++x) {
                        const uchar* p = frame->constBuffer() + y * frame->rowBytes() + x * 4;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p[c] * (p[3] / 255.0);
                    }
                const QRgb got = shown.pixel(bx, by);
                const int expected[3] = {int(std::lround(sum[0] / (f * f))),
                                         int(std::lround(sum[1] / (f * f))),
                                         int(std::lround(sum[2] / (f * f)))};
                // Byte 0 of the source is compared with qBlue and byte 2 with qRed, so the buffer
                // is read in B, G, R, A order. Every output pixel must be fully opaque.
                QVERIFY2(qAbs(qBlue(got) - expected[0]) <= 1 &&
                             qAbs(qGreen(got) - expected[1]) <= 1 &&
                             qAbs(qRed(got) - expected[2]) <= 1 && qAlpha(got) == 255,
                         qPrintable(QStringLiteral("pixel %1,%2 is %3, expected BGR %4 %5 %6")
                                        .arg(bx)
                                        .arg(by)
                                        .arg(got, 8, 16)
                                        .arg(expected[0])
                                        .arg(expected[1])
                                        .arg(expected[2])));
            }

        // A guide of lines one and two pixels thick, opaque and half transparent, laid at the
        // hand-over: the same picture as the frame with the guide laid on a copy.
        auto guide = IVideoFrame::create(VideoProps::ofSize(size.width(), size.height()));
        {
            QImage view = guide->image();
            QPainter painter(&view);
            // A fully opaque green line one pixel thick across the middle row, and a white bar two
            // pixels wide, half transparent, at a third of the width.
            painter.fillRect(0, size.height() / 2, size.width(), 1, QColor(0, 255, 0));
            painter.fillRect(size.width() / 3, 0, 2, size.height(), QColor(255, 255, 255, 128));
            painter.end();
        }
        const auto overlay = FrameOverlay::of(guide);
        // Kept untouched so the end of the test can prove that laying the guide at hand-over did
        // not write into the caller's frame.
        const auto pristine = frame->clone();
        auto composed = frame->clone();
        // The reference is built by laying the same overlay runs on a copy of the frame.
        composed->overlayRuns(*guide, overlay->runs, 0, 0, 1.0);
        composed->setTime({1, 0}); // another picture than the one on show
        QVERIFY(m_preview->receiveFrame(composed, 0));
        const QImage expectedWithGuide = m_preview->shownImage();
        QVERIFY(m_preview->receiveFrame(frame, overlay, 0));
        // The picture from the frame plus overlay must equal the reference exactly, not just
        // within a tolerance.
        QCOMPARE(m_preview->shownImage(), expectedWithGuide);
        // The frame itself stays without the guide.
        QVERIFY(std::memcmp(frame->constBuffer(), pristine->constBuffer(),
                            size_t(frame->rowBytes()) * size_t(frame->height())) == 0);
    }

    // The same frame under another guide, or without it, is a new picture; under the same guide
    // it is the picture on show.
    void theGuideIsPartOfThePictureOnShow()
    {
        auto frame = solidFrame(64, 36, Qt::red);
        // Each guide is a blank 64 x 36 frame with one green pixel at (x, 3).
        const auto guideAt = [](int x) {
            auto guide = IVideoFrame::create(VideoProps::ofSize(64, 36));
            guide->image().setPixel(x, 3, qRgb(0, 255, 0));
            return FrameOverlay::of(guide);
        };
        const auto first = guideAt(5), second = guideAt(9);
        QVERIFY(m_preview->receiveFrame(frame, first, 0));
        const QImage withFirst = m_preview->shownImage();
        QCOMPARE(withFirst.pixel(5, 3), qRgb(0, 255, 0));
        QVERIFY(m_preview->receiveFrame(frame, first, 0));
        // The same frame under the same guide object keeps the picture's data pointer, so nothing
        // is made again.
        QCOMPARE(m_preview->shownImage().constBits(), withFirst.constBits());
        QVERIFY(m_preview->receiveFrame(frame, second, 0));
        // Under the second guide, pixel (5, 3) returns to the frame's red: the old guide does not
        // linger.
        QCOMPARE(m_preview->shownImage().pixel(5, 3), qRgb(255, 0, 0));
        QCOMPARE(m_preview->shownImage().pixel(9, 3), qRgb(0, 255, 0));
        // A null overlay means no guide at all.
        QVERIFY(m_preview->receiveFrame(frame, nullptr, 0));
        QCOMPARE(m_preview->shownImage().pixel(9, 3), qRgb(255, 0, 0));
        QCOMPARE(frame->constImage().pixel(5, 3), qRgb(255, 0, 0));
    }

    void videoOutputOffShowsBlack()
    {
        QVERIFY(m_preview->receiveFrame(solidFrame(320, 180, Qt::white), 0));
        // The first argument is sound and the second is picture, as
        // soundOnCarriesOnWithOrWithoutDevice also shows. Turning the picture off paints black at
        // once.
        m_preview->enableOutput(false, false);
        QVERIFY(!m_preview->videoEnabled());
        QVERIFY(near(at(painted(), 160, 90), Qt::black));
        // The return value is not checked: a frame that arrives while output is off must simply
        // not appear.
        m_preview->receiveFrame(solidFrame(320, 180, Qt::yellow), 0);
        QVERIFY(near(at(painted(), 160, 90), Qt::black));
        // On again: the last frame shown before is painted until a new one comes.
        m_preview->enableOutput(false, true);
        // White and not yellow: the yellow frame received while output was off was never taken as
        // the last frame shown.
        QVERIFY(near(at(painted(), 160, 90), Qt::white));
        m_preview->receiveFrame(solidFrame(320, 180, Qt::yellow), 0);
        QVERIFY(near(at(painted(), 160, 90), Qt::yellow));
    }

    void waitPacesToTheFrameRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("25") << 25.0;
        QTest::newRow("50") << 50.0;
    }

    void waitPacesToTheFrameRate()
    {
        // Frames handed over faster than their rate: each is shown one period after the one
        // before (the first at once).
        QFETCH(double, rate);
        const auto frame = solidFrame(64, 36, Qt::blue, 0, 0, rate);
        for (int i = 0; i <= 10; ++i) {
            // A wait of -1 asks the preview to pace the frame against the clock.
            QVERIFY(m_preview->receiveFrame(frame, -1));
            // The fake clock jumps exactly to each due time, so the i-th frame lands at i periods:
            // at 25 frames per second frame 10 is at 400000 us, and at 50 frames per second it is
            // at 200000 us.
            QCOMPARE(m_clock->elapsedUs(), qint64(std::llround(i * 1e6 / rate)));
        }
        // Eleven frames but ten waits, because the first frame is shown without waiting.
        QCOMPARE(m_clock->waits(), 10);
        // A wait of 0 shows at once.
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_preview->receiveFrame(frame, 0));
        QCOMPARE(m_clock->elapsedUs(), qint64(std::llround(10 * 1e6 / rate)));
        QCOMPARE(m_clock->waits(), 10);
    }

    void lateFrames_data()
    {
        QTest::addColumn<QString>("dropFrames");
        QTest::addColumn<bool>("shown");
        QTest::newRow("dropped") << "true" << false;
        QTest::newRow("kept") << "false" << true;
    }

    void lateFrames()
    {
        QFETCH(QString, dropFrames);
        QFETCH(bool, shown);
        QVERIFY(m_preview->setPreviewProperty("preview.drop_frames", dropFrames));
        // Red is shown at once and starts the timing.
        QVERIFY(m_preview->receiveFrame(solidFrame(64, 36, Qt::red), -1));
        // The next frame was due 40 ms after the first; it comes 60 ms after that.
        m_clock->advance(100ms);
        // With dropping on, the late frame is refused (false) and red stays on screen. With
        // dropping off, it is shown.
        QCOMPARE(m_preview->receiveFrame(solidFrame(64, 36, Qt::green), -1), shown);
        QVERIFY(near(at(painted(), 160, 90), shown ? QColor(Qt::green) : QColor(Qt::red)));
        // A source that stays late is still shown: never two frames dropped in a row.
        m_clock->advance(60ms);
        // Now 160 ms in. With dropping on the previous frame was already dropped, so this one is
        // shown even though it is also late.
        QVERIFY(m_preview->receiveFrame(solidFrame(64, 36, Qt::blue), -1));
        QVERIFY(near(at(painted(), 160, 90), Qt::blue));
        QCOMPARE(m_clock->waits(), 0); // late frames are shown at once
    }

    void properties_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored"); // what the property reads afterwards
        const struct
        {
            const char *row, *name, *value;
            bool accepted;
            const char* stored;
        } rows[] = {
            {"downscale", "preview.downscale", "2", true, "2"},
            {"downscale zero", "preview.downscale", "0", false, "1"},
            {"drop frames", "preview.drop_frames", "true", true, "true"},
            {"drop frames bad", "preview.drop_frames", "maybe", false, "false"},
            {"audio buffer", "audio.buffer_size_msec", "4000", true, "4000"},
            {"audio buffer text", "audio.buffer_size_msec", "x", false, "4000"},
            {"deinterlace", "deinterlace", "false", true, "false"},
            {"maintain ar", "maintain_ar", "true", true, "true"},
            {"maintain ar off", "maintain_ar", "0", true, "false"},
            {"unknown", "preview.sharpen", "1", false, ""},
        };
        // Each row runs on a fresh preview, so the value read back after a rejected value is the
        // default: 1 for downscale, false for drop_frames and 4000 for the audio buffer. "0"
        // counts as false for maintain_ar, and an unknown name is refused and reads as empty.
        for (const auto& row : rows)
            QTest::newRow(row.row)
                << QString::fromLatin1(row.name) << QString::fromLatin1(row.value) << row.accepted
                << QString::fromLatin1(row.stored);
    }

    void properties()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        QCOMPARE(m_preview->setPreviewProperty(name, value), accepted);
        QCOMPARE(m_preview->previewProperty(name), stored);
    }

    void downscaleNeverBelowTheWidget_data()
    {
        QTest::addColumn<int>("factor");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QSize>("picture");
        // Reduced by 2, 1920 x 1080 becomes 960 x 540, still wider than the 320-wide widget.
        QTest::newRow("half") << 2 << QSize(320, 180) << QSize(960, 540);
        // Reduced by 4 it becomes 480 x 270, which is still no smaller than 320 x 180.
        QTest::newRow("quarter") << 4 << QSize(320, 180) << QSize(480, 270);
        // Reduced by 2 it would be 960 wide, below the 1280-wide widget, so the frame is kept at
        // full size.
        QTest::newRow("large widget") << 2 << QSize(1280, 720) << QSize(1920, 1080);
        QTest::newRow("off") << 1 << QSize(320, 180) << QSize(1920, 1080);
    }

    void downscaleNeverBelowTheWidget()
    {
        QFETCH(int, factor);
        QFETCH(QSize, widget);
        QFETCH(QSize, picture);
        m_preview->resize(widget);
        QCoreApplication::processEvents();
        QVERIFY(m_preview->setPreviewProperty("preview.downscale", QString::number(factor)));
        // Quarters of four colours: the reduced copy keeps them in place.
        auto frame = solidFrame(1920, 1080, Qt::red);
        {
            QImage view = frame->image();
            QPainter p(&view);
            p.fillRect(960, 0, 960, 540, Qt::green);
            p.fillRect(0, 540, 960, 540, Qt::blue);
        }
        QVERIFY(m_preview->receiveFrame(frame, 0));
        const QImage shown = m_preview->shownImage();
        QCOMPARE(shown.size(), picture);
        QVERIFY(near(at(shown, picture.width() / 4, picture.height() / 4), Qt::red));
        QVERIFY(near(at(shown, picture.width() * 3 / 4, picture.height() / 4), Qt::green));
        QVERIFY(near(at(shown, picture.width() / 4, picture.height() * 3 / 4), Qt::blue));
    }

    void deinterlaceBlendsFields_data()
    {
        QTest::addColumn<QString>("deinterlace");
        QTest::addColumn<bool>("blended");
        QTest::newRow("on") << "true" << true;
        QTest::newRow("off") << "false" << false;
    }

    void deinterlaceBlendsFields()
    {
        QFETCH(QString, deinterlace);
        QFETCH(bool, blended);
        QVERIFY(m_preview->setPreviewProperty("deinterlace", deinterlace));
        // Even rows are white and odd rows black, which is the pattern of two fields one row
        // apart.
        auto frame = solidFrame(64, 36, Qt::black);
        {
            QImage view = frame->image();
            QPainter p(&view);
            for (int y = 0; y < 36; y += 2)
                p.fillRect(0, y, 64, 1, Qt::white);
        }
        QVERIFY(m_preview->receiveFrame(frame, 0));
        const QImage shown = m_preview->shownImage();
        if (blended) {
            // Blending the fields turns both row 10 (white) and row 11 (black) into mid grey.
            QVERIFY(near(at(shown, 10, 10), QColor(128, 128, 128), 2));
            QVERIFY(near(at(shown, 10, 11), QColor(128, 128, 128), 2));
        } else {
            // With deinterlacing off the rows come through untouched, so the tolerance is 0.
            QVERIFY(near(at(shown, 10, 10), Qt::white, 0));
            QVERIFY(near(at(shown, 10, 11), Qt::black, 0));
        }
    }

    void cursorById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("shape");
        // Each id maps to the Qt shape in its row, and any id not listed falls back to the arrow.
        QTest::newRow("arrow") << 32512 << int(Qt::ArrowCursor);
        QTest::newRow("left-right") << 32644 << int(Qt::SizeHorCursor);
        QTest::newRow("up-down") << 32645 << int(Qt::SizeVerCursor);
        QTest::newRow("four-way") << 32646 << int(Qt::SizeAllCursor);
        QTest::newRow("cross") << 32515 << int(Qt::CrossCursor);
        QTest::newRow("unknown") << 12345 << int(Qt::ArrowCursor);
    }

    void cursorById()
    {
        QFETCH(int, id);
        QFETCH(int, shape);
        // Starting from the four-way shape means the unknown row proves a reset to the arrow, not
        // a leftover arrow from an earlier call.
        m_preview->setCursorId(32646);
        m_preview->setCursorId(id);
        QCOMPARE(int(m_preview->cursor().shape()), shape);
    }

    void volumeInDecibels_data()
    {
        QTest::addColumn<double>("decibels");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("gain");
        QTest::newRow("full") << 0.0 << 0.0 << 1.0;
        // Gain is 10^(dB / 20): -20 dB gives 0.1 and -30 dB gives about 0.0316228.
        QTest::newRow("-20 dB") << -20.0 << -20.0 << 0.1;
        QTest::newRow("quietest") << -30.0 << -30.0 << 0.0316228;
        // The stored volume is clamped to -30 .. 0 dB. gainOf gives the -30 dB gain for -45, so it
        // clamps as well.
        QTest::newRow("below range") << -45.0 << -30.0 << 0.0316228;
        QTest::newRow("above range") << 6.0 << 0.0 << 1.0;
    }

    void volumeInDecibels()
    {
        QFETCH(double, decibels);
        QFETCH(double, stored);
        QFETCH(double, gain);
        m_preview->setVolume(decibels);
        QCOMPARE(m_preview->volume(), stored);
        QVERIFY(qAbs(PreviewAudio::gainOf(decibels) - gain) < 1e-6);
    }

    void soundOnCarriesOnWithOrWithoutDevice()
    {
        m_preview->enableOutput(true, true);
        QVERIFY(m_preview->audioEnabled());
        auto frame = solidFrame(64, 36, Qt::cyan);
        // 1920 * 4 bytes is 1920 sample frames of two 16-bit channels, which at 48000 Hz is 40 ms,
        // one period at 25 frames per second.
        frame->setAudio(QByteArray(1920 * 4, '\x10'), 48000, 2);
        for (int i = 0; i < 5; ++i)
            QVERIFY(m_preview->receiveFrame(frame, 0));
        QVERIFY(near(at(painted(), 160, 90), Qt::cyan));
        // Sound off: nothing stays queued.
        m_preview->enableOutput(false, true);
        // Turning sound off must drop everything queued.
        QCOMPARE(m_preview->queuedAudioBytes(), 0);
    }

    void framesFromAnotherThread()
    {
        QThread* feeder = QThread::create([this] {
            for (int i = 0; i < 10; ++i)
                m_preview->receiveFrame(solidFrame(320, 180, i < 9 ? Qt::red : Qt::magenta), -1);
        });
        feeder->start();
        QTRY_VERIFY_WITH_TIMEOUT(feeder->isFinished(), 60'000); // bounds a hang only
        // The feeder has finished, so deleting the thread object here is allowed.
        delete feeder;
        QTRY_VERIFY_WITH_TIMEOUT(near(at(painted(), 160, 90), Qt::magenta), 60'000);
        // One wait for each frame after the first shows the pacing ran against the fake clock even
        // when frames came from another thread.
        QCOMPARE(m_clock->waits(), 9); // paced by the feeding thread's clock
    }
};

QTEST_MAIN(TestVideoPreview)
#include "tst_VideoPreview.moc"
