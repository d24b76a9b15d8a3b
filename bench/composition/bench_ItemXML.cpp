// Times the generation of the character generator's item XML (tickers with text content write
// their files), the normalisation of a 5 MB feed and the reading of a full 100 x 100 CSV table.
// Prints the median of several runs, in milliseconds.
#include "common/BenchItems.h"
#include "common/BenchTiming.h"
#include "composition/untGDICGRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Passes straight through to TGDICGRenderer::NormalizeFeedFile, so the benchmark names the store's
// function in one place.
struct TGDICGRendererTestAccess
{
    static void normalize(const QString& f, bool bIgnore)
    {
        TGDICGRenderer::NormalizeFeedFile(f, bIgnore);
    }
};

namespace {

// Opening with WriteOnly truncates any earlier file. If the open fails, nothing is written and
// nothing is reported.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);

    BenchItemKinds kinds;
    kinds.picturePath = QStringLiteral("%APPDATA%logos/logo.png");
    kinds.clock = TItemGC::timer_down_hhmmss;
    kinds.tickerContent = [](int) { return QStringLiteral("Primeira|Segunda|\"Terceira|linha\""); };
    kinds.tickerType = TItemGC::sVerticalAbs;
    // As the print reports, count / 6 of the items are text tickers: 10 of 60 and 100 of 600.
    for (int count : {60, 600}) {
        TGDICGRenderer store;
        for (int i = 0; i < count; ++i)
            store.AddToQueue(makeBenchItem(i, kinds));
        qsizetype size = 0;
        // The median of 9 runs. The XML's length is kept and printed, so the result is used.
        const double ms =
            BenchTiming::medianMs(9, [&] { size = store.GenerateXMLChargen(true, false).size(); });
        std::printf("GenerateXMLChargen, %d items (%d text tickers): %.2f ms, %lld characters\n",
                    count, count / 6, ms, static_cast<long long>(size));
    }

    QByteArray feed = "<rss><channel><title>Big</title>\n";
    int items = 0;
    // Items are appended until the feed reaches 5 MiB, so it ends a little over that size. items
    // counts how many were added.
    while (feed.size() < 5 * 1024 * 1024) {
        feed += "<item><title>Item " + QByteArray::number(items++) +
                "</title><description><![CDATA[<b>Body</b> " + QByteArray(400, 'x') +
                "]]></description></item>\n";
    }
    feed += "</channel></rss>\n";
    const QString feedFile = home.filePath("big.RSS");
    // The feed is written again in each run, and that write is inside the timing, as the printed
    // label says.
    const double feedMs = BenchTiming::medianMs(5, [&] {
        writeBytes(feedFile, feed);
        TGDICGRendererTestAccess::normalize(feedFile, false);
    });
    std::printf("NormalizeFeedFile, 5 MB feed with %d items (write + normalise): %.2f ms\n", items,
                feedMs);

    // Each cell holds a comma inside quotes, for example "cell 3,7" for column 3 of row 7. A
    // reader that ignored the quotes would see 200 fields in a row instead of 100.
    QByteArray csv;
    for (int r = 0; r < 100; ++r) {
        QByteArrayList cells;
        for (int c = 0; c < 100; ++c)
            cells << "\"cell " + QByteArray::number(c) + "," + QByteArray::number(r) + "\"";
        csv += cells.join(',') + "\r\n";
    }
    const QString composition = home.filePath("show.xml");
    const QString csvFile = home.filePath("show.csv");
    writeBytes(csvFile, csv);
    {
        // The composition with its single extCSV item is saved in a block of its own, so the
        // writer is gone before the timed loads begin.
        TGDICGRenderer writer;
        writer.AddToQueue(std::make_shared<TItemGCSpecialText>(TItemGC::extCSV, 28, 0, 0, 0, 0, 0,
                                                               1.0, "Arial", false, false, "C"));
        writer.SalvarComposicao(composition);
    }
    TGDICGRenderer store;
    // minute % 60 gives each of the 9 runs a different stamp, from 00:00 to 00:08.
    int minute = 0;
    const double csvMs = BenchTiming::medianMs(9, [&] {
        // A newer stamp each run, so the table is read every time.
        QFile f(csvFile);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime(QDate(2024, 1, 1), QTime(0, minute++ % 60)),
                      QFileDevice::FileModificationTime);
        f.close();
        store.LoadComposicaoByFile(composition);
    });
    std::printf("Load with a 100 x 100 CSV table (quoted cells): %.2f ms\n", csvMs);
    return 0;
}
