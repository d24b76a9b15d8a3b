// An inspector edit on one item of a 1,000-item composition, on the real main window: the value
// written through the inspector's grid, then what the window does with it (the undo state of
// the whole composition, the rows set up again, the generator told). Three kinds of item are
// edited in turn, interleaved: a rectangle and a plain text (sent key by key) and a special text
// (the whole generator document regenerated); and the two halves of an edit on their own (the
// undo push, the generator update).
//
// Usage: bench_property_edit [rounds]   (default 41 per case)
// Runs on the platform of QT_QPA_PLATFORM (offscreen when unset), with a data folder of its own.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "app/PropertyGrid.h"
#include "app/ThreadComponent.h"
#include "composition/untGDICGRenderer.h"

#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kItems = 1000;

struct Figures
{
    double median = 0, p10 = 0, p90 = 0;
};

Figures figuresOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&v](double q) { return v[size_t(q * double(v.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.1), at(0.9)};
}

// A composition of kItems items: rectangles and plain texts, one special text in the middle.
QString writeComposition(const QString& sFolder)
{
    TGDICGRenderer store;
    for (int i = 0; i < kItems; ++i) {
        const QString sName = QStringLiteral("Item%1").arg(i);
        if (i == kItems / 2) {
            store.AddToQueue(std::make_shared<TItemGCSpecialText>(
                TItemGC::hhmmss, 30, 10, 10, 0, 0, 0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"),
                false, false, sName));
        } else if (i % 2 == 0) {
            store.AddToQueue(std::make_shared<TItemGCRectangle>(i % 1800, i % 1000, 120, 40,
                                                                0x0000FF, 0xFF0000, 1.0,
                                                                TItemGC::Ignore, false, sName));
        } else {
            store.AddToQueue(std::make_shared<TItemGCText>(
                QStringLiteral("Texto %1").arg(i), 24, i % 1800, i % 1000, 0, 0, 0xFFFFFF, 1.0,
                QStringLiteral("DejaVu Sans"), false, false, false, sName));
        }
    }
    const QString sFile = sFolder + QStringLiteral("/mil.xml");
    if (!store.SalvarComposicao(sFile))
        return QString();
    return sFile;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    MarovaneApplication app(argc, argv);
    const int iRounds = argc > 1 ? std::max(3, atoi(argv[1])) : 41;

    TfrmMarovane window(QStringList{});
    window.show();
    window.ThreadPlayback()->SetEnabled(false);
    const QString sFile = writeComposition(data.path());
    if (sFile.isEmpty()) {
        std::fprintf(stderr, "cannot write the composition\n");
        return 1;
    }
    window.LoadComposition(sFile);
    TInspector* pInspector = window.cxRTTIInspector1();
    TGDICGRenderer* pStore = window.CompositionStore();

    // One edit of the item's PosX through the grid's model, as a posted editor does.
    int iStep = 0;
    const auto edit = [&](const QString& sName) {
        window.SelectItemByName(sName);
        window.ShowSelectedInInspector(true);
        const int iRow = pInspector->rowOfCaption(QStringLiteral("PosX"));
        QAbstractItemModel* pModel = pInspector->grid()->model();
        ++iStep;
        QElapsedTimer clock;
        clock.start();
        pModel->setData(pModel->index(iRow, 1), 100 + iStep % 500, Qt::EditRole);
        return double(clock.nsecsElapsed()) / 1e6;
    };
    const auto timed = [](const std::function<void()>& work) {
        QElapsedTimer clock;
        clock.start();
        work();
        return double(clock.nsecsElapsed()) / 1e6;
    };
    const QString sRect = QStringLiteral("Item%1").arg(kItems - 2);
    const QString sText = QStringLiteral("Item%1").arg(kItems - 1);
    const QString sSpecial = QStringLiteral("Item%1").arg(kItems / 2);

    std::map<std::string, std::vector<double>> times;
    for (int r = 0; r < iRounds; ++r) {
        times["edit, rectangle"].push_back(edit(sRect));
        times["edit, plain text"].push_back(edit(sText));
        times["edit, special text (whole document)"].push_back(edit(sSpecial));
        window.SelectItemByName(sRect);
        window.ShowSelectedInInspector(true);
        pStore->GetItemFormQueue(kItems - 2)->SetPosX(r);
        times["part: undo push alone"].push_back(timed([&] { window.PushUndoState(true); }));
        times["part: generator update alone"].push_back(
            timed([&] { window.ApplyInspectorToCG(); }));
    }

    std::printf("Inspector edit of PosX on one item of a %d-item composition, %d rounds, "
                "interleaved\n",
                kItems, iRounds);
    std::printf("%-38s %10s %10s %10s\n", "case", "median ms", "p10 ms", "p90 ms");
    for (const auto& [name, values] : times) {
        const Figures f = figuresOf(values);
        std::printf("%-38s %10.2f %10.2f %10.2f\n", name.c_str(), f.median, f.p10, f.p90);
    }
    return 0;
}
