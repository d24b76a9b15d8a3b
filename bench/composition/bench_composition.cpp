// Times saving, loading and snapshotting compositions of mixed items, beside a plain
// QXmlStreamReader pass over the same file. Prints the median of several runs, in milliseconds.
#include "common/BenchItems.h"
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    // The default locale is set before any item is built, so locale-aware formatting in the store
    // runs as under pt_BR.
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));

    std::printf("| items | SalvarComposicao ms | LoadComposicaoByFile ms | GetXMLCode ms | plain "
                "QXmlStreamReader ms | load / plain |\n|---|---|---|---|---|---|\n");
    BenchItemKinds kinds;
    kinds.tickerContent = [](int) { return QStringLiteral("https://example.invalid/feed.rss"); };
    for (int count : {1000, 10000}) {
        TGDICGRenderer store;
        for (int i = 0; i < count; ++i)
            store.AddToQueue(makeBenchItem(i, kinds));
        const QString path = home.filePath(QStringLiteral("bench_%1.xml").arg(count));
        // 10 000 items get 5 runs and 1 000 items get 21.
        const int runs = count >= 10000 ? 5 : 21;

        const double save = BenchTiming::medianMs(runs, [&] { store.SalvarComposicao(path); });
        // GetXMLCode's result is discarded; only the time is kept.
        const double snapshot = BenchTiming::medianMs(runs, [&] { (void)store.GetXMLCode(); });
        TGDICGRenderer loaded;
        // Each run loads into the same store, loaded, whose count is checked after the runs.
        const double load = BenchTiming::medianMs(runs, [&] { loaded.LoadComposicaoByFile(path); });
        // The baseline decodes the file and counts start elements without building anything. The
        // count is printed only when it is zero, so it cannot be dropped as unused.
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
        // The last column is load over plain. For example, 40 ms against 10 ms prints 4.00.
        std::printf("| %d | %.2f | %.2f | %.2f | %.2f | %.2f |\n", count, save, load, snapshot,
                    plain, load / plain);
    }
    return 0;
}
