#pragma once

#include <QApplication>
#include <functional>

// The application object. Every exception that escapes an event handler (a slot, a timer, a
// queued call) is caught here and handed to the installed handler, and the application carries
// on with the next event. UI thread only.
class MarovaneApplication : public QApplication
{
    Q_OBJECT

public:
    // pSender: the object whose event raised; the message is the exception's text.
    using TExceptionEvent = std::function<void(QObject* pSender, const QString& sMessage)>;

    MarovaneApplication(int& argc, char** argv);

    bool notify(QObject* pReceiver, QEvent* pEvent) override;

    void setOnException(TExceptionEvent handler) { m_onException = std::move(handler); }

    // The running instance, or null when the application object is another class.
    static MarovaneApplication* instance();

private:
    void handle(QObject* pSender, const QString& sMessage);

    TExceptionEvent m_onException;
};

// Applies the "Glossy" style sheet over the Fusion style. False (after an error box) when the
// style sheet cannot be read; the application goes on with Fusion.
bool ApplyGlossyStyle(QApplication& app, bool bShowErrorBox = true);

// Loads Qt's own texts (file dialogs, standard buttons, context menus) in Brazilian Portuguese,
// as the rest of the editor speaks, from sFolder (empty: Qt's translations folder). False
// (logged) when the translation is not there; Qt then speaks English.
bool InstallQtTranslations(QApplication& app, const QString& sFolder = QString());
