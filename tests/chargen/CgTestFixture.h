#pragma once

// What the tests of the generator engine share: documents written into a temporary folder and
// loaded, an engine clock the test sets, a grey background to draw on and the pixel checks.
// A test class derives from CgTestFixture beside QObject; one test thread uses it.

#include "CgTestDocument.h"
#include "chargen/CharGen.h"
#include "platform/TextFile.h"
#include "video/IVideoFrame.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace CgTest {

// The colour every test frame starts with.
inline const QColor kBackground(64, 64, 64);

// Channel-wise comparison with a tolerance for rounding in blending.
inline bool near(QRgb actual, QColor expected, int tolerance = 3)
{
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// `top` at `alpha` (0..255) over an opaque `bottom`, rounded as the engine blends.
inline QColor over(QColor top, int alpha, QColor bottom)
{
    const auto mix = [&](int t, int b) { return (t * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

// The bounding box of the pixels of `area` (the whole picture when null) that differ from the
// background.
inline QRect inkBox(const QImage& image, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixel(x, y), kBackground, 0))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace CgTest

// Fails the test with both colours when a pixel is not near the expected colour.
#define QCOMPARE_PIXEL(actual, expected)                                                           \
    do {                                                                                           \
        const QRgb pixel_ = (actual);                                                              \
        const QColor expected_ = (expected);                                                       \
        QVERIFY2(CgTest::near(pixel_, expected_),                                                  \
                 qPrintable(QStringLiteral("pixel %1 expected %2")                                 \
                                .arg(QString::number(pixel_, 16), expected_.name())));             \
    } while (false)

class CgTestFixture
{
protected:
    // `video`: the size of the documents' video and of the pictures drawn, unless a call says
    // otherwise.
    explicit CgTestFixture(QSize video) : m_video(video) {}

    // The engine's clock: what the test last stored in m_now, in milliseconds.
    CharGen::Clock clock()
    {
        return [this]() { return m_now.load(); };
    }

    // A fresh file name in the temporary folder: `pattern` with %1 replaced by a counter.
    QString nextPath(const QString& pattern) { return m_dir.filePath(pattern.arg(++m_iFiles)); }

    // Writes the item lines, followed by the selector, as a document the way the editor does;
    // the path written, or an empty string (and a failed test) when it cannot be written.
    QString writeDocument(const QStringList& itemLines, QSize video = {})
    {
        if (video.isEmpty())
            video = m_video;
        const QString path = nextPath(QStringLiteral("doc%1.xml"));
        const bool bWritten = CgTestDocument::write(
            path, CgTestDocument::document(
                      CgTestDocument::itemText(itemLines + CgTestDocument::selector()),
                      video.width(), video.height()));
        if (!QTest::qVerify(bWritten, "writeDocument", qPrintable(path), __FILE__, __LINE__))
            return QString();
        return path;
    }

    // A text file of these lines (Windows-1252, CR LF) to feed a ticker; its path.
    QString writeTextFile(const QStringList& lines)
    {
        const QString path = nextPath(QStringLiteral("content%1.txt"));
        QTest::qVerify(TextFile::writeLines(path, lines), "writeTextFile", qPrintable(path),
                       __FILE__, __LINE__);
        return path;
    }

    // Writes the item lines as a document and loads it into the engine.
    void load(CharGen& cg, const QStringList& itemLines, QSize video = {})
    {
        const QString path = writeDocument(itemLines, video);
        if (!path.isEmpty())
            cg.loadFile(path);
    }

    // A video frame of the fixture's size filled with the background.
    std::shared_ptr<IVideoFrame> background() const
    {
        auto frame = IVideoFrame::create(VideoProps::ofSize(m_video.width(), m_video.height()));
        frame->image().fill(CgTest::kBackground);
        return frame;
    }

    // The engine's output for a background frame (processFrame).
    QImage drawFrame(CharGen& cg)
    {
        const auto out = cg.processFrame(background());
        return out->constImage().copy();
    }

    // The engine drawn straight onto a background picture (drawOnto), of the fixture's size
    // unless given.
    QImage drawOnto(CharGen& cg, QSize size = {})
    {
        QImage image(size.isEmpty() ? m_video : size, QImage::Format_ARGB32);
        image.fill(CgTest::kBackground);
        cg.drawOnto(image);
        return image;
    }

    QTemporaryDir m_dir;
    std::atomic<qint64> m_now{0};

private:
    QSize m_video;
    int m_iFiles = 0;
};
