// A composition of every kind, turned into the generator document as the editor writes it,
// loaded into the character generator and drawn on one frame: each item must appear in its box.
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
};

QTEST_MAIN(TestCompositionInCharGen)
#include "tst_CompositionInCharGen.moc"
