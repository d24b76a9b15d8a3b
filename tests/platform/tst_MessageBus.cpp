// The local message bus between the programs of the family: find, notify, broadcast, and a
// listener that takes over a socket left behind by a program that ended.
#include "platform/MessageBus.h"

#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

class TestMessageBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registeredIds();
    void findAndNotify();
    void notifyFromPoolThread();
    void broadcastReachesEveryListener();
    void staleSocketIsReplaced();
    void secondListenerOfLiveClassStandsBack();

private:
    // The runtime folder lives as long as the test object, so every listener socket made in the
    // slots lands inside it and is removed with it.
    QTemporaryDir m_oRuntime;
};

void TestMessageBus::initTestCase()
{
    QVERIFY(m_oRuntime.isValid());
    // Restricted to the owner, as the XDG base directory rules require of a runtime directory.
    QFile::setPermissions(m_oRuntime.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before any bus call, and the check that follows proves that folder() builds on this
    // variable.
    qputenv("XDG_RUNTIME_DIR", m_oRuntime.path().toLocal8Bit());
    QVERIFY(MessageBus::folder().startsWith(m_oRuntime.path()));
}

void TestMessageBus::registeredIds()
{
    const quint16 iA = MessageBus::registerMessage(QStringLiteral("TavrixComposit Message"));
    // Ids are handed out from 0xC000 up, and names compare without regard to case, so the
    // lower-case spelling gets the same id and another name gets another. messageName returns the
    // spelling first registered, and empty text for an id never registered.
    QVERIFY(iA >= 0xC000);
    QCOMPARE(MessageBus::registerMessage(QStringLiteral("tavrixcomposit message")), iA);
    QVERIFY(MessageBus::registerMessage(QStringLiteral("Other")) != iA);
    QCOMPARE(MessageBus::messageName(iA), QStringLiteral("TavrixComposit Message"));
    QVERIFY(MessageBus::messageName(0x1234).isEmpty());
}

void TestMessageBus::findAndNotify()
{
    const quint16 iMsg = MessageBus::registerMessage(QStringLiteral("TavrixComposit Message"));
    // With no listener for the class, both lookup and notify fail.
    QVERIFY(!MessageBus::findWindow(QStringLiteral("TfrmNobody")));
    QVERIFY(!MessageBus::sendNotifyMessage(QStringLiteral("TfrmNobody"), iMsg, 1, 1));

    MessageBusListener listener(QStringLiteral("TfrmComposicoesEntrada"));
    QVERIFY(listener.isListening());
    QSignalSpy spy(&listener, &MessageBusListener::messageReceived);
    QVERIFY(MessageBus::findWindow(QStringLiteral("TfrmComposicoesEntrada")));
    // wParam is unsigned and lParam signed, both 64-bit, so -7 must arrive negative. The signal
    // carries the name, the id, wParam and lParam, in that order.
    QVERIFY(MessageBus::sendNotifyMessage(QStringLiteral("TfrmComposicoesEntrada"), iMsg,
                                          Q_UINT64_C(0x4200001), -7));
    // QTRY_COMPARE runs the event loop while it waits, which the listener needs in order to accept
    // the message.
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toString(), QStringLiteral("TavrixComposit Message"));
    QCOMPARE(spy[0][1].value<quint16>(), iMsg);
    QCOMPARE(spy[0][2].value<quint64>(), Q_UINT64_C(0x4200001));
    QCOMPARE(spy[0][3].value<qint64>(), qint64(-7));
}

void TestMessageBus::notifyFromPoolThread()
{
    // The sender runs on a thread without an event loop, as the editor's notice task does.
    MessageBusListener listener(QStringLiteral("TfrmPool"));
    QSignalSpy spy(&listener, &MessageBusListener::messageReceived);
    const quint16 iMsg = MessageBus::registerMessage(QStringLiteral("Pool Message"));
    // The send runs on a pool thread while this thread, inside QTRY_COMPARE, receives it; the
    // future's result is read only after the signal has arrived.
    QFuture<bool> sent = QtConcurrent::run(
        [iMsg] { return MessageBus::sendNotifyMessage(QStringLiteral("TfrmPool"), iMsg, 5, 1); });
    QTRY_COMPARE(spy.size(), 1);
    QVERIFY(sent.result());
    QCOMPARE(spy[0][3].value<qint64>(), qint64(1));
}

void TestMessageBus::broadcastReachesEveryListener()
{
    MessageBusListener a(QStringLiteral("TfrmA"));
    MessageBusListener b(QStringLiteral("TfrmB"));
    QSignalSpy spyA(&a, &MessageBusListener::messageReceived);
    QSignalSpy spyB(&b, &MessageBusListener::messageReceived);
    const quint16 iMsg = MessageBus::registerMessage(QStringLiteral("Broadcast"));
    // Delivery blocks until each listener accepted, so it runs off the listeners' thread.
    QFuture<int> reached =
        QtConcurrent::run([iMsg] { return MessageBus::broadcastNotifyMessage(iMsg, 9, 2); });
    QTRY_COMPARE(spyA.size(), 1);
    QTRY_COMPARE(spyB.size(), 1);
    // reached counts the listeners that accepted, and only a lower bound is required of it.
    QVERIFY(reached.result() >= 2);
    QCOMPARE(spyB[0][2].value<quint64>(), quint64(9));
}

void TestMessageBus::staleSocketIsReplaced()
{
    // A socket file nobody answers on, as a program that crashed leaves it.
    const QString sPath = MessageBus::folder() + QStringLiteral("/TfrmStale");
    {
        // An empty regular file at the socket path; the listener has to replace it, become
        // findable and start listening.
        QFile stale(sPath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    MessageBusListener listener(QStringLiteral("TfrmStale"));
    QVERIFY(listener.isListening());
    QVERIFY(MessageBus::findWindow(QStringLiteral("TfrmStale")));
}

void TestMessageBus::secondListenerOfLiveClassStandsBack()
{
    MessageBusListener first(QStringLiteral("TfrmTwice"));
    QVERIFY(first.isListening());
    // The name is already served by a live listener, so the second one does not listen and leaves
    // the first one working and findable.
    MessageBusListener second(QStringLiteral("TfrmTwice"));
    QVERIFY(!second.isListening());
    QVERIFY(first.isListening());
    QVERIFY(MessageBus::findWindow(QStringLiteral("TfrmTwice")));
}

QTEST_GUILESS_MAIN(TestMessageBus)
#include "tst_MessageBus.moc"
