// A stand-in for an editor that saves all the time, for the test of what a killed one leaves:
// the composition given (through the store), the settings, the generator document and undo
// hand-overs (in the per-user folder of XDG_DATA_HOME) are written in loops on threads of their
// own, and one save of each is held half written. Prints "saving" once all of them are under
// way, then saves until it is killed.
// With --window it is the real main window instead, saving the composition given through its
// "Salvar" button again and again (its dialogs answered at once) while another composition's
// save is held half written beside it. The seed picks the save (the first, second or third) and
// the moment of its wait for the thumbnail's frame (before or after the frame came) at which the
// window stops: "saving" comes then, with the save's folder in the temporary folder, and the
// window does nothing more until it is killed.
// Usage: tst_Leftovers_saver <composition file>
//        tst_Leftovers_saver --window <composition file> <seed>
#include "app/CharGenMirror.h"
#include "app/Main.h"
#include "app/UndoHandOver.h"
#include "composition/untGDICGRenderer.h"
#include "platform/IniFile.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"
#include "shared/untAuxiliarXE.h"

#include "ui_Main.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The folders in the temporary folder (a private one, the test's).
QStringList temporaryFolders()
{
    return QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

int saveThroughTheWindow(const QString& sComposition, quint32 iSeed)
{
    QRandomGenerator random(iSeed);
    const int iStopAt = random.bounded(1, 4);
    const int iTicksAfter = random.bounded(0, 40); // of 1 ms, once the save has its folder

    // Another composition of the folder, its save held in the middle.
    SafeFile other(QFileInfo(sComposition).path() + QStringLiteral("/outra.xml"));
    if (!other.open() || !other.write("<?xml version=\"1.0\"?>\r\n<classes>\r\n"))
        return 1;

    TfrmMarovane window(QStringList{});
    window.show();
    if (!window.LoadComposition(sComposition, true))
        return 1;

    // The dialogs are answered as soon as they show: the file dialog with the composition it
    // offers (the one opened), any question with yes, any warning with its button.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pDialog = qobject_cast<QFileDialog*>(pModal)) {
            QMetaObject::invokeMethod(pDialog, "accept");
        } else if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            if (QAbstractButton* pYes = pBox->button(QMessageBox::Yes))
                pYes->click();
            else
                pBox->accept();
        }
    });
    answer.start(1);

    // Each save's folder shows in the temporary folder while the save waits for its frame.
    // A save that ends before the ticks have passed hands the stop on to the next one.
    QStringList seen;
    int iTicks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QString& sName : temporaryFolders())
            if (!seen.contains(sName))
                seen << sName;
        if (seen.size() < iStopAt || iTicks++ < iTicksAfter || temporaryFolders().isEmpty())
            return;
        std::printf("saving\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    watch.start(1);

    std::function<void()> save = [&] {
        window.form()->btSalvar->click();
        QTimer::singleShot(0, save);
    };
    QTimer::singleShot(0, save);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--window") == 0) {
        QApplication app(argc, argv);
        return saveThroughTheWindow(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());
    }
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
