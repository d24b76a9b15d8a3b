// Times saving, loading and snapshotting compositions of mixed items, beside a plain
// QXmlStreamReader pass over the same file. Prints the median of several runs, in milliseconds.
#include "common/BenchTiming.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Codec1252.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

std::shared_ptr<TItemGC> makeItem(int i)
{
    const QString name = QStringLiteral("Item_%1").arg(i);
    switch (i % 6) {
    case 0:
        return std::make_shared<TItemGCRectangle>(i % 1920, i % 1080, 300, 80, 0x202020, 0xC08040,
                                                  0.85, TItemGC::Vertical, true, name);
    case 1:
        return std::make_shared<TItemGCFile>(10, 10, 200, 100, "/media/logos/logo.png", 1.0, name);
    case 2:
        return std::make_shared<TItemGCText>(QStringLiteral("Notícia & <destaque> %1").arg(i), 36,
                                             100, 900, 0, 0, 0xFFFFFF, 1.0, "Arial", true, false,
                                             true, name);
    case 3:
        return std::make_shared<TItemGCSpecialText>(TItemGC::hhmmss, 28, 1700, 40, 0, 0, 0xFFFFFF,
                                                    1.0, "Arial", false, false, name);
    case 4:
        return std::make_shared<TItemGCScroll>("https://example.invalid/feed.rss",
                                               TItemGC::sHorizontal, 30, 0, 1000, 1920, 60,
                                               0xFFFFFF, 1.0, "Arial", false, false, name);
    default:
        return std::make_shared<TItemGCImgSeq>(0, 0, 1920, 1080, "/media/seq", "*.png", 0.5, name);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));

    std::printf("| items | SalvarComposicao ms | LoadComposicaoByFile ms | GetXMLCode ms | plain "
                "QXmlStreamReader ms | load / plain |\n|---|---|---|---|---|---|\n");
    for (int count : {1000, 10000}) {
        TGDICGRenderer store;
        for (int i = 0; i < count; ++i)
            store.AddToQueue(makeItem(i));
        const QString path = home.filePath(QStringLiteral("bench_%1.xml").arg(count));
        const int runs = count >= 10000 ? 5 : 21;

        const double save = BenchTiming::medianMs(runs, [&] { store.SalvarComposicao(path); });
        const double snapshot = BenchTiming::medianMs(runs, [&] { (void)store.GetXMLCode(); });
        TGDICGRenderer loaded;
        const double load = BenchTiming::medianMs(runs, [&] { loaded.LoadComposicaoByFile(path); });
        const double plain = BenchTiming::medianMs(runs, [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            QXmlStreamReader r(Codec1252::decode(f.readAll()));
            qint64 elements = 0;
            while (!r.atEnd()) {
                if (r.readNext() == QXmlStreamReader::StartElement)
                    ++elements;
            }
            if (elements == 0)
                std::printf("no elements\n");
        });
        if (loaded.GetCount() != count)
            std::printf("load gave %d items instead of %d\n", loaded.GetCount(), count);
        std::printf("| %d | %.2f | %.2f | %.2f | %.2f | %.2f |\n", count, save, load, snapshot,
                    plain, load / plain);
    }
    return 0;
}
