// The safe-area guide: where its lines land in the frame's own pixels, how wide they are, and
// that the frame it was drawn from stays as it was.
#include "app/untAuxiliarSafeArea.h"

#include <QTest>
#include <cstring>
#include <vector>

namespace {

// Runs of guide-coloured pixels along a row or a column: [first, end) each.
struct Run
{
    int first;
    int end;
};

bool isGuide(const IVideoFrame& frame, int x, int y)
{
    const uchar* p = frame.constBuffer() + y * frame.rowBytes() + x * 4;
    // Red, fully opaque (B, G, R, A in memory).
    return p[0] == 0 && p[1] == 0 && p[2] == 255 && p[3] == 255;
}

std::vector<Run> runsAlongRow(const IVideoFrame& frame, int y)
{
    std::vector<Run> runs;
    for (int x = 0; x < frame.width(); ++x) {
        if (!isGuide(frame, x, y))
            continue;
        if (!runs.empty() && runs.back().end == x)
            runs.back().end = x + 1;
        else
            runs.push_back({x, x + 1});
    }
    return runs;
}

std::vector<Run> runsAlongColumn(const IVideoFrame& frame, int x)
{
    std::vector<Run> runs;
    for (int y = 0; y < frame.height(); ++y) {
        if (!isGuide(frame, x, y))
            continue;
        if (!runs.empty() && runs.back().end == y)
            runs.back().end = y + 1;
        else
            runs.push_back({y, y + 1});
    }
    return runs;
}

// A line of the given pen drawn at coordinate c covers pen pixels centred on c (within half a
// pixel for an odd pen).
QString checkLine(const std::vector<Run>& runs, size_t i, int c, int pen)
{
    if (i >= runs.size())
        return QStringLiteral("no line %1 (only %2)").arg(i).arg(runs.size());
    const Run& run = runs[i];
    if (run.end - run.first != pen || qAbs(run.first + run.end - 2 * c) > 1)
        return QStringLiteral("line %1 covers [%2, %3), expected %4 pixels around %5")
            .arg(i)
            .arg(run.first)
            .arg(run.end)
            .arg(pen)
            .arg(c);
    return {};
}

std::shared_ptr<IVideoFrame> transparentFrame(int iWidth, int iHeight)
{
    return IVideoFrame::create(VideoProps::ofSize(iWidth, iHeight));
}

} // namespace

class TestSafeArea : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pen");
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("inner");
        QTest::newRow("1920 x 1080")
            << QSize(1920, 1080) << 4 << QRect(96, 54, 1728, 972) << QRect(192, 108, 1536, 864);
        QTest::newRow("1280 x 720")
            << QSize(1280, 720) << 4 << QRect(64, 36, 1152, 648) << QRect(128, 72, 1024, 576);
        // Below 1280 the thin pen; the twentieth parts round down, so the outer rectangle ends
        // at 63 + 1134 = 1197, short of 1279 - 63.
        QTest::newRow("1279 x 720")
            << QSize(1279, 720) << 2 << QRect(63, 36, 1134, 648) << QRect(127, 72, 1008, 576);
        QTest::newRow("1921 x 1080")
            << QSize(1921, 1080) << 5 << QRect(96, 54, 1728, 972) << QRect(192, 108, 1536, 864);
        QTest::newRow("720 x 576")
            << QSize(720, 576) << 2 << QRect(36, 28, 648, 504) << QRect(72, 57, 576, 448);
    }

    // The pure geometry, and the same lines read back from the pixels DrawSafeArea wrote.
    void geometry()
    {
        QFETCH(QSize, size);
        QFETCH(int, pen);
        QFETCH(QRect, outer);
        QFETCH(QRect, inner);
        const int w = size.width();
        const int h = size.height();
        const SafeAreaGeometry g = SafeAreaGeometry::of(w, h);
        QCOMPARE(g.penWidth, pen);
        QCOMPARE(g.outer, outer);
        QCOMPARE(g.inner, inner);

        const std::shared_ptr<IVideoFrame> pBase = transparentFrame(w, h);
        const std::shared_ptr<IVideoFrame> pDrawn = DrawSafeArea(Qt::red, *pBase);
        QVERIFY(pDrawn);
        QCOMPARE(pDrawn->width(), w);
        QCOMPARE(pDrawn->height(), h);
        const IVideoFrame& f = *pDrawn;

        // A row through the rectangles' sides (away from the ticks): outer left, inner left,
        // inner right, outer right.
        const std::vector<Run> row = runsAlongRow(f, h / 4);
        QCOMPARE(row.size(), size_t(4));
        const int left[4] = {outer.x(), inner.x(), inner.x() + inner.width(),
                             outer.x() + outer.width()};
        for (size_t i = 0; i < 4; ++i) {
            const QString sFault = checkLine(row, i, left[i], pen);
            QVERIFY2(sFault.isEmpty(), qPrintable(sFault));
        }
        // A column through the tops and bottoms.
        const std::vector<Run> column = runsAlongColumn(f, w / 4);
        QCOMPARE(column.size(), size_t(4));
        const int top[4] = {outer.y(), inner.y(), inner.y() + inner.height(),
                            outer.y() + outer.height()};
        for (size_t i = 0; i < 4; ++i) {
            const QString sFault = checkLine(column, i, top[i], pen);
            QVERIFY2(sFault.isEmpty(), qPrintable(sFault));
        }

        // The four ticks: at the middle of each edge, from the edge to a tenth of the picture.
        const int tickX = w / 2;
        const int tickY = h / 2;
        for (int y : {1, h / 10 - pen, h - h / 10 + pen, h - 2}) {
            const std::vector<Run> across = runsAlongRow(f, y);
            QVERIFY2(!across.empty(), qPrintable(QStringLiteral("no tick at row %1").arg(y)));
            const QString sFault = checkLine(across, across.size() / 2, tickX, pen);
            QVERIFY2(sFault.isEmpty(), qPrintable(sFault));
        }
        for (int x : {1, w / 10 - pen, w - w / 10 + pen, w - 2}) {
            const std::vector<Run> across = runsAlongColumn(f, x);
            QVERIFY2(!across.empty(), qPrintable(QStringLiteral("no tick at column %1").arg(x)));
            const QString sFault = checkLine(across, across.size() / 2, tickY, pen);
            QVERIFY2(sFault.isEmpty(), qPrintable(sFault));
        }
        // The ticks end a tenth in: between the inner rectangle and the centre nothing is drawn.
        QVERIFY(!isGuide(f, tickX, h / 10 + pen + 2));
        QVERIFY(!isGuide(f, w / 10 + pen + 2, tickY));
        QVERIFY(!isGuide(f, tickX, tickY));
    }

    // The guide is drawn on a copy: the given frame keeps its pixels, and the copy keeps them
    // wherever no line goes.
    void drawsOnACopy()
    {
        QImage picture(720, 576, QImage::Format_ARGB32);
        picture.fill(QColor(10, 20, 200, 128));
        const std::shared_ptr<IVideoFrame> pBase = IVideoFrame::fromImage(picture);
        QVERIFY(pBase);
        const QByteArray before(reinterpret_cast<const char*>(pBase->constBuffer()),
                                qsizetype(pBase->rowBytes()) * pBase->height());
        const std::shared_ptr<IVideoFrame> pDrawn = DrawSafeArea(QColor(0, 255, 0), *pBase);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pBase->constBuffer()), before.size()),
                 before);
        QVERIFY(pDrawn.get() != pBase.get());
        // On a line: the colour, opaque; elsewhere the base's own pixel.
        const QImage drawn = pDrawn->constImage();
        QCOMPARE(drawn.pixel(36, 300), qRgba(0, 255, 0, 255));
        QCOMPARE(drawn.pixel(360, 288), qRgba(10, 20, 200, 128));
        QCOMPARE(drawn.pixel(5, 5), qRgba(10, 20, 200, 128));
    }

    // The loop lays only the guide's visible pixels over each frame: the same bytes as the
    // overlay of the whole guide frame, for guides of the usual sizes and an odd width.
    void overlayOfTheVisiblePixelsIsTheWholeOverlay_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1279x720") << QSize(1279, 720);
        QTest::newRow("720x576") << QSize(720, 576);
    }

    void overlayOfTheVisiblePixelsIsTheWholeOverlay()
    {
        QFETCH(QSize, size);
        const std::shared_ptr<IVideoFrame> pGuide =
            DrawSafeArea(QColor(250, 200, 10), *transparentFrame(size.width(), size.height()));
        const std::vector<IVideoFrame::PixelRun> runs = pGuide->visibleRuns();
        // Thin lines: a few percent of the picture.
        qint64 iCovered = 0;
        for (const IVideoFrame::PixelRun& run : runs)
            iCovered += run.x1 - run.x0;
        QVERIFY(iCovered > 0);
        QVERIFY2(iCovered * 10 < qint64(size.width()) * size.height(),
                 QByteArray::number(iCovered).constData());
        // A picture with every byte in use, alpha included.
        const std::shared_ptr<IVideoFrame> pPicture =
            IVideoFrame::create(VideoProps::ofSize(size.width(), size.height()));
        uchar* pBytes = pPicture->buffer();
        const qsizetype iBytes = qsizetype(pPicture->rowBytes()) * pPicture->height();
        for (qsizetype i = 0; i < iBytes; ++i)
            pBytes[i] = uchar((i * 7 + i / 4099) % 251);
        const std::shared_ptr<IVideoFrame> pWhole = pPicture->clone();
        pWhole->overlay(*pGuide, 0, 0, 1.0);
        const std::shared_ptr<IVideoFrame> pRuns = pPicture->clone();
        pRuns->overlayRuns(*pGuide, runs, 0, 0, 1.0);
        QVERIFY(std::memcmp(pWhole->constBuffer(), pPicture->constBuffer(), size_t(iBytes)) != 0);
        QVERIFY(std::memcmp(pRuns->constBuffer(), pWhole->constBuffer(), size_t(iBytes)) == 0);
    }

    // A frame too small for a guide gives a copy without a fault.
    void tinyFrames()
    {
        for (const QSize size : {QSize(1, 1), QSize(19, 7)}) {
            const std::shared_ptr<IVideoFrame> pDrawn =
                DrawSafeArea(Qt::white, *transparentFrame(size.width(), size.height()));
            QVERIFY(pDrawn);
            QCOMPARE(QSize(pDrawn->width(), pDrawn->height()), size);
        }
    }
};

QTEST_GUILESS_MAIN(TestSafeArea)
#include "tst_SafeArea.moc"
