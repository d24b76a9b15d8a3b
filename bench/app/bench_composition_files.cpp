// Saving and opening a 1,000-item composition on the real main window (offscreen). Save: what
// "Salvar" does once the snapshot is there (the store's file in a private folder, its text
// lines rewritten, the file replaced, the 1920 x 1080 snapshot encoded as the JPEG thumbnail
// and replaced); the snapshot wait itself is left out. Save without a frame: the same, the
// thumbnail drawn from the saved composition instead. Open: the window's LoadComposition (the
// store, the item list, the generator document, the format and repeat time) of the composition
// as saved (its texts without a box) and of the same composition saved with the boxes an open
// measures, interleaved run by run, with the ratio of the two and the texts the generator drew.
//
// Usage: bench_composition_files [runs] [items]   (default 15 runs of 1,000 items). Prints the
// median and the 10th and 90th percentiles of each, in milliseconds.
#include "app/CompositionFiles.h"
#include "app/Main.h"
#include "chargen/CharGen.h"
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
    void print(const char* pWhat, const char* pUnit = "ms") const
    {
        std::printf("%-44s median %8.2f %s   p10 %8.2f   p90 %8.2f   (%zu runs)\n", pWhat, at(0.5),
                    pUnit, at(0.1), at(0.9), ms.size());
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
    const int iItems = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;

    TfrmMarovane window(QStringList{});
    TGDICGRenderer* pStore = window.CompositionStore();
    for (int i = 0; i < iItems; ++i)
        pStore->AddToQueue(makeBenchItem(i));
    QImage snapshot(1920, 1080, QImage::Format_ARGB32);
    snapshot.fill(qRgb(40, 90, 160));
    const QString sBitmap = data.filePath(QStringLiteral("snapshot.bmp"));
    snapshot.save(sBitmap);
    const QString sFile = data.filePath(QStringLiteral("mil.xml"));

    Samples save;
    Samples drawn;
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
    // The same composition saved with the boxes an open gives its texts.
    const QString sBoxed = data.filePath(QStringLiteral("mil-boxes.xml"));
    window.LoadComposition(sFile);
    if (!pStore->SalvarComposicao(sBoxed))
        std::fprintf(stderr, "the composition with its boxes was not saved\n");

    Samples unboxed;
    Samples boxed;
    Samples ratio;
    Samples unboxedDraws;
    Samples boxedDraws;
    // Interleaved, each kind first in every other run.
    for (int r = 0; r < iRuns; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool bUnboxed = (k == 0) == (r % 2 == 0);
            const qint64 iBefore = window.CharGenerator()->textDraws();
            (bUnboxed ? unboxed : boxed).time([&] {
                window.LoadComposition(bUnboxed ? sFile : sBoxed);
            });
            (bUnboxed ? unboxedDraws : boxedDraws)
                .ms.push_back(double(window.CharGenerator()->textDraws() - iBefore));
            if (pStore->GetCount() != iItems)
                std::fprintf(stderr, "opened %d items\n", pStore->GetCount());
        }
        ratio.ms.push_back(unboxed.ms.back() / boxed.ms.back());
    }
    std::printf("%d items, %d runs\n", iItems, iRuns);
    save.print("save (thumbnail included)");
    drawn.print("save, no frame (drawn)");
    unboxed.print("open, texts without a box");
    boxed.print("open, the same with their boxes");
    ratio.print("open ratio, without / with boxes (per run)", "x ");
    std::printf("%-44s %8.2f x\n", "open ratio of the medians", unboxed.at(0.5) / boxed.at(0.5));
    unboxedDraws.print("texts drawn per open, without a box", "  ");
    boxedDraws.print("texts drawn per open, with their boxes", "  ");
    int iClocks = 0;
    for (int i = 0; i < pStore->GetCount(); ++i)
        iClocks +=
            qobject_cast<const TItemGCSpecialText*>(pStore->GetItemFormQueue(i).get()) ? 1 : 0;
    std::printf("(the %d clock texts are drawn on every open)\n", iClocks);
    return 0;
}
