// A stand-in for an editor that saves all the time, for the test of what a killed one leaves:
// the composition given (through the store), the settings, the generator document and undo
// hand-overs (in the per-user folder of XDG_DATA_HOME) are written in loops on threads of their
// own, and one save of each is held half written. Prints "saving" once all of them are under
// way, then saves until it is killed.
// Usage: tst_Leftovers_saver <composition file>
#include "app/CharGenMirror.h"
#include "app/UndoHandOver.h"
#include "composition/untGDICGRenderer.h"
#include "platform/IniFile.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"
#include "shared/untAuxiliarXE.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString sComposition = QString::fromLocal8Bit(argv[1]);
    const QString sFolder = GetUserDataFolder(QString());
    const QString sSettings = sFolder + QStringLiteral("marovane.sav");
    const QString sDocument = CharGenMirror::ChargenDocumentPath();

    TGDICGRenderer store;
    for (int i = 0; i < 200; ++i)
        store.AddToQueue(std::make_shared<TItemGCText>(
            QStringLiteral("Texto %1").arg(i), 20, i, i, 0, 0, 0, 1.0,
            QStringLiteral("DejaVu Sans"), false, false, false, QStringLiteral("T%1").arg(i)));
    const QString sState = store.GetXMLCode();

    // One save of each kind held in its middle.
    std::vector<std::unique_ptr<SafeFile>> held;
    for (const QString& sFile : {sComposition, sSettings, sDocument}) {
        auto pFile = std::make_unique<SafeFile>(sFile);
        if (!pFile->open() || !pFile->write("<?xml version=\"1.0\"?>\r\n<classes>\r\n"))
            return 1;
        held.push_back(std::move(pFile));
    }
    const UndoHandOver handOver(sFolder, sState, QDateTime::currentDateTime());

    std::vector<std::thread> threads;
    // A save that fails is tried again: only the kill ends the loops.
    const auto loop = [](const std::function<void()>& save) {
        return std::thread([save] {
            for (;;) {
                try {
                    save();
                } catch (...) {
                }
            }
        });
    };
    threads.push_back(loop([&] { store.SalvarComposicao(sComposition); }));
    IniFile settings(sSettings);
    int iRound = 0;
    threads.push_back(loop([&] {
        settings.writeInteger(QStringLiteral("marovane"), QStringLiteral("Round"), ++iRound);
    }));
    threads.push_back(loop([&] {
        const UndoHandOver undo(sFolder, sState, QDateTime::currentDateTime());
        TextFile::writeAtomically(sDocument, sState.toUtf8());
    }));
    std::printf("saving\n");
    std::fflush(stdout);
    for (std::thread& thread : threads)
        thread.join();
    return 0;
}
