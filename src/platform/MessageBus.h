#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

class QLocalServer;

// The local message bus that stands in for registered window messages between the programs of the
// family. A program that owns a top-level window of class C listens on a local socket named C in
// the bus folder (a sub-folder of the user's runtime folder). A message is one line of text: its
// registered name, wParam and lParam, separated by tabs.
namespace MessageBus {

// The bus folder, without a trailing "/"; created when missing.
QString folder();

// The id of a registered message name (0xC000 upwards, the same id for the same name, any case)
// and the name of an id (empty for an unknown id). Thread-safe.
quint16 registerMessage(const QString& sName);
QString messageName(quint16 iMessage);

// Whether a window of that class is listening (it answers within iTimeoutMs). Any thread.
bool findWindow(const QString& sClassName, int iTimeoutMs = 200);

// Sends the message to the listener of that class and returns without waiting for any answer.
// False when nobody listens there. Any thread (blocks for at most iTimeoutMs per step).
bool sendNotifyMessage(const QString& sClassName, quint16 iMessage, quint64 iWParam, qint64 iLParam,
                       int iTimeoutMs = 500);

// Sends the message to every listener in the bus folder; the number of listeners reached.
int broadcastNotifyMessage(quint16 iMessage, quint64 iWParam, qint64 iLParam, int iTimeoutMs = 500);

} // namespace MessageBus

// Listens on the bus under a window class and reports every message that arrives. Lives on the
// thread that creates it (which needs an event loop); stops listening when destroyed.
class MessageBusListener : public QObject
{
    Q_OBJECT

public:
    // Starts listening. When another live program already listens under that class, this one
    // does not (isListening() is false); a socket left behind by a program that ended is replaced.
    explicit MessageBusListener(const QString& sClassName, QObject* pParent = nullptr);
    ~MessageBusListener() override;

    bool isListening() const;
    QString className() const { return m_sClassName; }

signals:
    // sName is the registered name that was sent; the id is this process's id for that name.
    void messageReceived(const QString& sName, quint16 iMessage, quint64 iWParam, qint64 iLParam);

private:
    void readClient(class QLocalSocket* pSocket);

    QString m_sClassName;
    QLocalServer* m_pServer = nullptr;
};
