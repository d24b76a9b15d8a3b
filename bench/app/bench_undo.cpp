// Undo and redo of a 1,000-item composition on the real main window (offscreen): the whole
// command (hand-over file, load into the store, generator document, item list, inspector,
// push), with its parts timed on their own in the same run; and the memory an undo history of
// 200 edits of that composition takes, compressed as kept against the plain text of the same
// states, with zlib's levels 1 and 6 compared on the same state, interleaved.
//
// Usage: bench_undo [runs]   (default 15). Runs on the platform of QT_QPA_PLATFORM (offscreen
// when unset), with a data folder of its own.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/UndoHandOver.h"
#include "app/UndoHistory.h"
#include "composition/untGDICGRenderer.h"
#include "shared/untAuxiliarXE.h"

#include "common/BenchItems.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Milliseconds of each call, in call order.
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
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[size_t(q * double(v.size() - 1) + 0.5)];
    }
    void print(const char* pName) const
    {
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f |\n", pName, at(0.5), at(0.0),
                    at(0.25), at(0.75), at(1.0));
    }
};

void fill(TGDICGRenderer& store)
{
    for (int i = 0; i < 1000; ++i)
        store.AddToQueue(makeBenchItem(i));
}

void timeUndo(TfrmMarovane& window, int iRuns)
{
    TGDICGRenderer& store = *window.CompositionStore();
    fill(store);
    window.RefreshItemList();
    window.PushUndoState(true); // B: the 1,000 items
    const QString sB = store.GetXMLCode();
    Samples undo, redo, handOver, load, generate, generator, list, snapshot;
    for (int r = 0; r < iRuns; ++r) {
        store.GetItemFormQueue(r % 1000)->SetPosX(5000 + r);
        window.PushUndoState(true); // C: one item moved
        undo.time([&] { window.UndoVoltar1Click(); });
        redo.time([&] { window.Refazer1Click(); });
        // The parts, on the state B.
        const QString sFolder = GetUserDataFolder(QString());
        handOver.time([&] { UndoHandOver(sFolder, sB, QDateTime::currentDateTime()); });
        {
            const UndoHandOver file(sFolder, sB, QDateTime::currentDateTime());
            load.time([&] { store.LoadComposicaoByFile(file.fileName()); });
        }
        QString sItems;
        generate.time([&] { sItems = store.GenerateXMLChargen(true, false); });
        generator.time([&] {
            window.LoadXMLInChargen(window.CharGenerator().get(), sItems, window.VideoWidth(),
                                    window.VideoHeight());
        });
        list.time([&] { window.RefreshItemList(); });
        snapshot.time([&] { (void)store.GetXMLCode(); });
    }
    std::printf("State of 1,000 items: %lld characters\n\n", qint64(sB.size()));
    std::printf("| %d runs | median ms | min | p25 | p75 | max |\n|---|---|---|---|---|---|\n",
                iRuns);
    undo.print("undo (whole command)");
    redo.print("redo (whole command)");
    handOver.print("part: hand-over file written and removed");
    load.print("part: LoadComposicaoByFile");
    generate.print("part: GenerateXMLChargen (items' generator XML)");
    generator.print("part: LoadXMLInChargen (document written, loaded by the generator)");
    list.print("part: RefreshItemList");
    snapshot.print("part: GetXMLCode");
}

void measureMemory()
{
    TGDICGRenderer store;
    fill(store);
    UndoHistory history;
    qint64 iText = 0;
    for (int edit = 0; edit < 200; ++edit) {
        store.GetItemFormQueue((edit * 37) % 1000)->SetPosX(3000 + edit);
        const QString sState = store.GetXMLCode();
        iText += sState.size() * qint64(sizeof(char16_t));
        history.PushUndoState(sState, true);
    }
    std::printf("\nUndo history of 200 edits of the 1,000-item composition:\n\n");
    std::printf("| measure | MiB |\n|---|---|\n");
    std::printf("| the 200 states as plain text (what stacks of strings hold) | %.1f |\n",
                double(iText) / 1048576.0);
    std::printf("| the history's stacks as kept (compressed, top as text) | %.1f |\n",
                double(history.bytes()) / 1048576.0);

    // zlib's levels on one state, interleaved.
    const QString sState = store.GetXMLCode();
    const QByteArray raw(reinterpret_cast<const char*>(sState.utf16()),
                         sState.size() * qsizetype(sizeof(char16_t)));
    Samples fast, normal;
    qsizetype iFast = 0, iNormal = 0;
    for (int r = 0; r < 15; ++r) {
        fast.time([&] { iFast = qCompress(raw, 1).size(); });
        normal.time([&] { iNormal = qCompress(raw, 6).size(); });
    }
    std::printf("\nOne state (%.2f MiB as text) compressed, 15 runs interleaved:\n\n",
                double(raw.size()) / 1048576.0);
    std::printf(
        "| level | KiB | median ms | min | p25 | p75 | max |\n|---|---|---|---|---|---|---|\n");
    std::printf("| 1 (kept) | %.0f | %.1f | %.1f | %.1f | %.1f | %.1f |\n", double(iFast) / 1024.0,
                fast.at(0.5), fast.at(0.0), fast.at(0.25), fast.at(0.75), fast.at(1.0));
    std::printf("| 6 (zlib's default) | %.0f | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
                double(iNormal) / 1024.0, normal.at(0.5), normal.at(0.0), normal.at(0.25),
                normal.at(0.75), normal.at(1.0));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    MarovaneApplication app(argc, argv);
    const int iRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    {
        TfrmMarovane window(QStringList{});
        window.show();
        QCoreApplication::processEvents();
        timeUndo(window, iRuns);
    }
    measureMemory();
    return 0;
}
