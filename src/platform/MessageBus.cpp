/*
 * Carries named notifications between processes over local sockets. Each receiving program listens
 * on a socket file named after its window class in a shared folder; a sender connects, writes one
 * tab-separated text line and disconnects. Message ids exist only inside one process and are
 * assigned under a mutex by registerMessage, so the name is what travels and the listener
 * registers it again to get its own id. MessageBusListener owns the server, wires every accepted
 * socket to readClient and reports each well-formed line through messageReceived.
 */
#include "platform/MessageBus.h"

#include <QDir>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>

namespace {

QMutex g_oRegistryLock;
QHash<QString, quint16> g_oIds;   // upper-cased name -> id
QHash<quint16, QString> g_oNames; // id -> name as first registered

QString socketPath(const QString& sClassName)
{
    return MessageBus::folder() + QLatin1Char('/') + sClassName;
}

QByteArray encodeMessage(quint16 iMessage, quint64 iWParam, qint64 iLParam)
{
    // An id never registered here gives an empty name, and listeners drop lines whose name is
    // empty.
    const QString sName = MessageBus::messageName(iMessage);
    return sName.toUtf8() + '\t' + QByteArray::number(iWParam) + '\t' +
           QByteArray::number(iLParam) + '\n';
}

// True once a listener accepted the connection; the waits for connecting, writing and
// disconnecting each block for at most iTimeoutMs.
bool deliver(const QString& sPath, const QByteArray& message, int iTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(sPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(iTimeoutMs))
        return false;
    socket.write(message);
    socket.waitForBytesWritten(iTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(iTimeoutMs);
    return true;
}

} // namespace

namespace MessageBus {

QString folder()
{
    QString sRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (sRuntime.isEmpty())
        sRuntime = QDir::tempPath();
    const QString sFolder = sRuntime + QStringLiteral("/window-classes");
    // Created on every call, so senders and listeners can rely on it existing.
    QDir().mkpath(sFolder);
    return sFolder;
}

quint16 registerMessage(const QString& sName)
{
    QMutexLocker lock(&g_oRegistryLock);
    const QString sKey = sName.toUpper();
    auto it = g_oIds.constFind(sKey);
    if (it != g_oIds.constEnd())
        return *it;
    // Ids count up from 0xC000 in the order names are first registered in this process: the first
    // name gets 0xC000 and the second 0xC001. Two processes can therefore give one name different
    // ids.
    const quint16 iId = quint16(0xC000 + g_oIds.size());
    g_oIds.insert(sKey, iId);
    g_oNames.insert(iId, sName);
    return iId;
}

QString messageName(quint16 iMessage)
{
    QMutexLocker lock(&g_oRegistryLock);
    return g_oNames.value(iMessage);
}

bool findWindow(const QString& sClassName, int iTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(sClassName), QIODevice::WriteOnly);
    const bool bFound = socket.waitForConnected(iTimeoutMs);
    // The connection only probes for a live listener and is dropped unused.
    socket.abort();
    return bFound;
}

bool sendNotifyMessage(const QString& sClassName, quint16 iMessage, quint64 iWParam, qint64 iLParam,
                       int iTimeoutMs)
{
    return deliver(socketPath(sClassName), encodeMessage(iMessage, iWParam, iLParam), iTimeoutMs);
}

int broadcastNotifyMessage(quint16 iMessage, quint64 iWParam, qint64 iLParam, int iTimeoutMs)
{
    const QByteArray message = encodeMessage(iMessage, iWParam, iLParam);
    const QDir dir(folder());
    int iReached = 0;
    // QDir lists socket files as System entries, so this finds the socket of every listener in the
    // folder.
    const QStringList oEntries = dir.entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sEntry : oEntries) {
        if (deliver(dir.filePath(sEntry), message, iTimeoutMs))
            ++iReached;
    }
    return iReached;
}

} // namespace MessageBus

MessageBusListener::MessageBusListener(const QString& sClassName, QObject* pParent)
    : QObject(pParent), m_sClassName(sClassName), m_pServer(new QLocalServer(this))
{
    const QString sPath = socketPath(sClassName);
    // A live program that listens under this class keeps its place; a socket file that nobody
    // answers on is left over from a program that ended and is replaced.
    if (!MessageBus::findWindow(sClassName, 100)) {
        QLocalServer::removeServer(sPath);
        // Only the same user may connect to the socket.
        m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
        m_pServer->listen(sPath);
    }
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
            connect(pSocket, &QLocalSocket::readyRead, this,
                    [this, pSocket] { readClient(pSocket); });
            connect(pSocket, &QLocalSocket::disconnected, this, [this, pSocket] {
                // Reading once more on disconnect picks up lines that arrived with the close,
                // before the socket is freed.
                readClient(pSocket);
                pSocket->deleteLater();
            });
            // Reads anything already buffered when the connection is taken.
            readClient(pSocket);
        }
    });
}

MessageBusListener::~MessageBusListener()
{
    if (m_pServer->isListening())
        m_pServer->close();
}

bool MessageBusListener::isListening() const
{
    return m_pServer->isListening();
}

void MessageBusListener::readClient(QLocalSocket* pSocket)
{
    // Only complete lines are taken; a partial line stays buffered until the rest arrives.
    // "Hello\t5\t-2\n" emits Hello with wParam 5 and lParam -2. Lines without exactly three
    // fields, or with numbers that fail to parse, are skipped.
    while (pSocket->canReadLine()) {
        const QList<QByteArray> oParts = pSocket->readLine().trimmed().split('\t');
        if (oParts.size() != 3)
            continue;
        const QString sName = QString::fromUtf8(oParts[0]);
        bool bOkW = false;
        bool bOkL = false;
        const quint64 iWParam = oParts[1].toULongLong(&bOkW);
        const qint64 iLParam = oParts[2].toLongLong(&bOkL);
        if (sName.isEmpty() || !bOkW || !bOkL)
            continue;
        emit messageReceived(sName, MessageBus::registerMessage(sName), iWParam, iLParam);
    }
}
