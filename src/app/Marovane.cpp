// Program entry of the editor.
#include "app/Main.h"
#include "app/MarovaneApplication.h"
#include "composition/FeedDownloads.h"
#include "composition/HttpFetch.h"
#include "shared/ui/untShowMemoEditavel.h"

#include <QThreadPool>

int main(int argc, char* argv[])
{
    // libcurl's global state, before any thread can fetch a feed.
    HttpFetch::initialise();
    // 1. The units' initialisation: the registered message, the log's error window.
    MarovaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("marovane"));
    MainUnitInitialization();
    InstallShowMemoEditavel();
    // 2. No application title: the taskbar shows the main window's caption.
    // 3. The visual style; start-up goes on whether or not it could be applied.
    ApplyGlossyStyle(app);
    // Qt's own texts (file dialogs, standard buttons) in the editor's language.
    InstallQtTranslations(app);
    // 4. The main window; its creation runs the whole start-up.
    int iResult = 0;
    {
        TfrmMarovane window;
        if (!window.StartFailed())
            window.show();
        // 5. The message loop.
        iResult = app.exec();
    } // the window's destruction runs the shutdown
    // The notice to the family's other program goes out one second after shutdown asked for it.
    QThreadPool::globalInstance()->waitForDone(5000);
    // Feed downloads gave up when the application quit; their threads end at once.
    FeedDownloads::waitForDone(5000);
    MainUnitFinalization();
    return iResult;
}
