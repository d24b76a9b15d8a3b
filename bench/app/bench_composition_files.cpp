// Saving and opening a 1,000-item composition on the real main window (offscreen). Save: what
// "Salvar" does once the snapshot is there (the store's file in a private folder, its text
// lines rewritten, the file replaced, the 1920 x 1080 snapshot encoded as the JPEG thumbnail
// and replaced); the snapshot wait itself is left out. Save without a frame: the same, the
// thumbnail drawn from the saved composition instead. Open: the window's LoadComposition (the
// store, the item list, the generator document, the format and repeat time).
//
// Usage: bench_composition_files [runs]   (default 15). Prints the median and the 10th and 90th
// percentiles of each, in milliseconds.
#include "app/CompositionFiles.h"
#include "app/Main.h"
#include "composition/untGDICGRenderer.h"

#include "common/BenchItems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Samples
{
    std::vector<double> ms;
    void time(const std::function<void()>& work)
    {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    double at(double q) const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, size_t(q * double(s.size())))];
    }
    void print(const char* pWhat) const
    {
        std::printf("%-40s median %8.1f ms   p10 %8.1f   p90 %8.1f   (%zu runs)\n", pWhat, at(0.5),
                    at(0.1), at(0.9), ms.size());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int iRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    TfrmMarovane window(QStringList{});
    TGDICGRenderer* pStore = window.CompositionStore();
    for (int i = 0; i < 1000; ++i)
        pStore->AddToQueue(makeBenchItem(i));
    QImage snapshot(1920, 1080, QImage::Format_ARGB32);
    snapshot.fill(qRgb(40, 90, 160));
    const QString sBitmap = data.filePath(QStringLiteral("snapshot.bmp"));
    snapshot.save(sBitmap);
    const QString sFile = data.filePath(QStringLiteral("mil.xml"));

    Samples save;
    Samples drawn;
    Samples open;
    // Interleaved: a save with the snapshot, then one without a frame (the thumbnail drawn from
    // the saved composition).
    for (int r = 0; r < iRuns; ++r) {
        for (Samples* pSamples : {&save, &drawn}) {
            const QString sSnapshot = pSamples == &save ? sBitmap : QString();
            pSamples->time([&] {
                const CompositionFiles::SaveResult result =
                    CompositionFiles::save(*pStore, sFile, sSnapshot, QSize(1920, 1080));
                if (!result.bThumbnail)
                    std::fprintf(stderr, "save failed: %s\n", qPrintable(result.sError));
            });
        }
    }
    for (int r = 0; r < iRuns; ++r)
        open.time([&] { window.LoadComposition(sFile); });
    if (pStore->GetCount() != 1000)
        std::fprintf(stderr, "opened %d items\n", pStore->GetCount());
    save.print("save 1,000 items (thumbnail included)");
    drawn.print("save 1,000 items, no frame (drawn)");
    open.print("open 1,000 items (LoadComposition)");
    return 0;
}
