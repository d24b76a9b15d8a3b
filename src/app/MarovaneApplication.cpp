#include "app/MarovaneApplication.h"

#include "app/AppLog.h"

#include <QFile>
#include <QMessageBox>
#include <QStyleFactory>

MarovaneApplication::MarovaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MarovaneApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    try {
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
    Q_INIT_RESOURCE(Glossy);
    if (QStyle* pFusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(pFusion);
    QFile file(QStringLiteral(":/styles/Glossy.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        if (bShowErrorBox)
            QMessageBox::critical(nullptr, QStringLiteral("Marovane"),
                                  QStringLiteral("The style \"Glossy\" cannot be applied."));
        return false;
    }
    app.setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}
