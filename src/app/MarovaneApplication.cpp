/*
 * Hosts the application object, which wraps every event delivery in a catch-all so that an
 * exception from a handler is logged, passed to the installed exception handler and turned into a
 * false return instead of ending the event loop. Two start-up helpers sit beside it: one lays the
 * Glossy style sheet over Fusion, the other installs Qt's Brazilian Portuguese texts. main calls
 * both after constructing the application and before the main window is created.
 */
#include "app/MarovaneApplication.h"

#include "app/AppLog.h"

#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTranslator>

MarovaneApplication::MarovaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MarovaneApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    try {
        // A caught exception makes the call return false, as for an event that no receiver
        // accepted.
        return QApplication::notify(pReceiver, pEvent);
    } catch (...) {
        // Logged here and in the diagnostic log by the handler; the next event goes on.
        qCWarning(lcApp).noquote() << swallowedText(QStringLiteral("An event handler"));
        handle(pReceiver, currentExceptionMessage(QStringLiteral("Unknown exception")));
    }
    return false;
}

MarovaneApplication* MarovaneApplication::instance()
{
    return qobject_cast<MarovaneApplication*>(QCoreApplication::instance());
}

void MarovaneApplication::handle(QObject* pSender, const QString& sMessage)
{
    // With no handler installed, the exception reaches only the warning that notify logs.
    if (!m_onException)
        return;
    try {
        m_onException(pSender, sMessage);
    } catch (...) {
        // The handler must never take the application down.
        qCWarning(lcApp).noquote() << swallowedText("The exception handler");
    }
}

bool ApplyGlossyStyle(QApplication& app, bool bShowErrorBox)
{
    // Registers the embedded Glossy resource so that the ":/styles" path below can be opened; it
    // has to run before the QFile is opened.
    Q_INIT_RESOURCE(Glossy);
    // Fusion is set first, so a style sheet that cannot be read still leaves the application on
    // this base style.
    if (QStyle* pFusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(pFusion);
    QFile file(QStringLiteral(":/styles/Glossy.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (bShowErrorBox)
            QMessageBox::critical(nullptr, QStringLiteral("Marovane"),
                                  QStringLiteral("O estilo \"Glossy\" não pôde ser aplicado."));
        return false;
    }
    // The sheet is read as UTF-8 in one piece and replaces any style sheet set before.
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

bool InstallQtTranslations(QApplication& app, const QString& sTranslations)
{
    // The editor speaks Brazilian Portuguese whatever the machine's language.
    const QString sFolder = sTranslations.isEmpty()
                                ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                : sTranslations;
    // Parented to app, so a translator that loads stays alive as long as the application; on any
    // failure it is deleted here at once.
    auto* pTranslator = new QTranslator(&app);
    if (!pTranslator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                           QStringLiteral("_"), sFolder)) {
        qCWarning(lcApp).noquote() << "Qt's Portuguese texts (qtbase_pt_BR.qm) are not in"
                                   << sFolder << "- Qt's dialogs speak English";
        delete pTranslator;
        return false;
    }
    // Loading alone changes nothing; only an installed translator is consulted by Qt's tr calls.
    if (!QCoreApplication::installTranslator(pTranslator)) {
        qCWarning(lcApp).noquote() << "Qt's Portuguese texts could not be installed";
        delete pTranslator;
        return false;
    }
    return true;
}
