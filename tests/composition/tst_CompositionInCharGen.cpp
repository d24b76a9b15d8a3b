// A composition of every kind, turned into the generator document as the editor writes it,
// loaded into the character generator and drawn on one frame: each item must appear in its box.
// The same composition drawn by the store's own renderer lands in the same boxes.
#include "chargen/CgTestDocument.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "shared/untAuxiliarXE.h"
#include "video/IVideoFrame.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The generator document, written as the editor writes it, in the user's data folder; its
// path, or an empty string when it cannot be written.
QString writeDocument(const QString& sItemsXML, int iWidth, int iHeight)
{
    const QString path = GetUserDataFolder(QString()) + QStringLiteral("zoltgc.xml");
    return CgTestDocument::write(path, CgTestDocument::document(sItemsXML, iWidth, iHeight))
               ? path
               : QString();
}

// The bounding box of the pixels of an area that are not black.
QRect inkBox(const QImage& frame, const QRect& area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((frame.pixel(x, y) & 0xFFFFFF) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Counts the pixels of a box that differ from the background.
int inkIn(const QImage& frame, const QRect& box, QRgb background)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((frame.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++n;
    return n;
}

} // namespace

class TestCompositionInCharGen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_media;

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    }

    void everyKindIsDrawnInItsBox()
    {
        QImage green(80, 60, QImage::Format_ARGB32);
        green.fill(QColor(0, 255, 0));
        const QString picture = m_media.filePath("green.png");
        QVERIFY(green.save(picture));
        QDir(m_media.path()).mkdir("seq");
        for (int i = 1; i <= 3; ++i) {
            QImage blue(100, 100, QImage::Format_ARGB32);
            blue.fill(QColor(0, 0, 255));
            QVERIFY(blue.save(m_media.filePath(QStringLiteral("seq/frame%1.png").arg(i))));
        }

        TGDICGRenderer store;
        const QRect rect(50, 50, 200, 100), image(300, 50, 80, 60), text(50, 300, 400, 80),
            special(500, 300, 400, 80), ticker(0, 600, kWidth, 80), sequence(600, 50, 100, 100);
        store.AddToQueue(std::make_shared<TItemGCRectangle>(rect.x(), rect.y(), rect.width(),
                                                            rect.height(), 0x0000FF, 0x0000FF, 1.0,
                                                            TItemGC::Ignore, false, "Caixa"));
        store.AddToQueue(std::make_shared<TItemGCFile>(image.x(), image.y(), image.width(),
                                                       image.height(), picture, 1.0, "Logo"));
        store.AddToQueue(std::make_shared<TItemGCText>("TEXTO", 48, text.x(), text.y(), 0, 0,
                                                       0xFFFFFF, 1.0, "DejaVu Sans", true, false,
                                                       false, "Titulo"));
        store.AddToQueue(std::make_shared<TItemGCSpecialText>(
            TItemGC::hhmmss, 48, special.x(), special.y(), 0, 0, 0xFFFFFF, 1.0, "DejaVu Sans",
            false, false, "Relogio"));
        store.AddToQueue(std::make_shared<TItemGCScroll>(
            "PRIMEIRA NOTICIA|SEGUNDA NOTICIA", TItemGC::sHorizontal, 48, ticker.x(), ticker.y(),
            ticker.width(), ticker.height(), 0xFFFFFF, 1.0, "DejaVu Sans", false, false,
            "Letreiro"));
        store.AddToQueue(std::make_shared<TItemGCImgSeq>(
            sequence.x(), sequence.y(), sequence.width(), sequence.height(),
            m_media.filePath("seq"), "*.png", 1.0, "Sequencia"));

        const QString document =
            writeDocument(store.GenerateXMLChargen(true, false), kWidth, kHeight);
        QVERIFY(!document.isEmpty());

        qint64 clockMs = 0;
        CharGen cg([&clockMs] { return clockMs; });
        cg.loadFile(document);

        const QRgb background = qRgb(0, 0, 0);
        std::shared_ptr<IVideoFrame> out;
        // Several seconds of frames at 25 per second: the crawl must have entered its box.
        for (int i = 0; i <= 100; ++i) {
            auto in = IVideoFrame::create(VideoProps::ofSize(kWidth, kHeight, 25.0));
            in->image().fill(background);
            out = cg.processFrame(in);
            clockMs += 40;
        }
        QVERIFY(out);
        const QImage frame = out->constImage();

        QCOMPARE(frame.pixel(rect.center()) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
        QCOMPARE(frame.pixel(image.center()) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF);
        QCOMPARE(frame.pixel(sequence.center()) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
        QVERIFY(inkIn(frame, text, background) > 200);
        QVERIFY(inkIn(frame, special, background) > 200);
        QVERIFY(inkIn(frame, ticker, background) > 200);

        // Nothing outside the items: the band between the pictures and the texts stays clean, and
        // the hidden selector draws nothing.
        QCOMPARE(inkIn(frame, QRect(0, 180, kWidth, 100), background), 0);
        QCOMPARE(cg.itemProperty("seletor_editor_gc_pellandor", "cg-props::show"),
                 QStringLiteral("no"));
    }

    // Both drawing paths side by side: the boxes land in the same place with the same colours.
    // Where the paths differ by design the composition avoids it or the check leaves it out:
    // shadows are drawn by the generator only (none here), the store's gradients blend in
    // linear light while the generator's blend the colour values (only the ends are compared),
    // and a text's glyphs may differ by a pixel of antialiasing at the edges. The text has a
    // box of its own: the store rounds a measured width to the nearest pixel, and the generator
    // wraps a text at its item's width, so a measured box can be up to half a pixel too narrow
    // for the generator and move its last letter to a second line.
    void storeRendererMatchesTheGenerator()
    {
        QImage green(80, 60, QImage::Format_ARGB32);
        green.fill(QColor(0, 255, 0));
        const QString picture = m_media.filePath("side.png");
        QVERIFY(green.save(picture));

        TGDICGRenderer store;
        const QRect solid(60, 60, 300, 120), gradient(400, 60, 300, 120), image(800, 300, 80, 60);
        store.AddToQueue(std::make_shared<TItemGCRectangle>(solid.x(), solid.y(), solid.width(),
                                                            solid.height(), 0xFF0000, 0xFF0000, 1.0,
                                                            TItemGC::Ignore, false, "Solida"));
        store.AddToQueue(std::make_shared<TItemGCRectangle>(
            gradient.x(), gradient.y(), gradient.width(), gradient.height(), 0x0000FF, 0x00FFFF,
            1.0, TItemGC::Vertical, false, "Gradiente"));
        auto title = std::make_shared<TItemGCText>("MAROVANE", 48, 160, 380, 400, 60, 0xFFFFFF, 1.0,
                                                   "DejaVu Sans", false, false, false, "Titulo");
        store.AddToQueue(title);
        store.AddToQueue(
            std::make_shared<TItemGCFile>(image.x(), image.y(), 0, 0, picture, 1.0, "Logo"));

        // The store's path first: it sizes the picture, and the generator document is written
        // from the items as they are then.
        auto in = IVideoFrame::create(VideoProps::ofSize(kWidth, kHeight, 25.0));
        in->image().fill(QColor(0, 0, 0));
        const auto ours = store.DrawOnFrame(in, false, true);
        QVERIFY(ours && ours != in);
        QCOMPARE(QSize(title->Width(), title->Height()), QSize(400, 60));
        const QRect text(title->PosX(), title->PosY(), title->Width(), title->Height());

        const QString document =
            writeDocument(store.GenerateXMLChargen(true, false), kWidth, kHeight);
        QVERIFY(!document.isEmpty());
        CharGen cg([] { return qint64(0); });
        cg.loadFile(document);
        const auto theirs = cg.processFrame(in);
        QVERIFY(theirs);

        const QImage a = ours->constImage(), b = theirs->constImage();
        QVERIFY(a.save(m_home.filePath("store.png")));
        QVERIFY(b.save(m_home.filePath("generator.png")));

        const QRect whole(0, 0, kWidth, kHeight);
        QCOMPARE(inkBox(a, whole), inkBox(b, whole));
        for (const QRect& r : {solid, gradient, image}) {
            const QRect area = r.adjusted(-5, -5, 5, 5);
            QCOMPARE(describe(inkBox(a, area)), describe(r));
            QCOMPARE(describe(inkBox(b, area)), describe(r));
        }
        // The gradient's ends: blended in linear light, the store's shows a trace of the other
        // colour a pixel sooner.
        const std::pair<QPoint, int> points[] = {{solid.center(), 2},
                                                 {image.center(), 2},
                                                 {gradient.topLeft(), 16},
                                                 {gradient.bottomRight(), 16}};
        for (const auto& [p, tolerance] : points) {
            QVERIFY2(near(a.pixel(p), b.pixel(p), tolerance),
                     qPrintable(QStringLiteral("%1,%2: %3 / %4")
                                    .arg(p.x())
                                    .arg(p.y())
                                    .arg(a.pixel(p), 0, 16)
                                    .arg(b.pixel(p), 0, 16)));
        }
        const QRect textArea = text.adjusted(-10, -10, 10, 10);
        const QRect inkA = inkBox(a, textArea), inkB = inkBox(b, textArea);
        QVERIFY2(std::abs(inkA.left() - inkB.left()) <= 1 &&
                     std::abs(inkA.top() - inkB.top()) <= 1 &&
                     std::abs(inkA.right() - inkB.right()) <= 1 &&
                     std::abs(inkA.bottom() - inkB.bottom()) <= 1,
                 qPrintable(describe(inkA) + " / " + describe(inkB)));
        QVERIFY(inkA.width() > 200 && inkA.height() > 30);
    }
};

QTEST_MAIN(TestCompositionInCharGen)
#include "tst_CompositionInCharGen.moc"
