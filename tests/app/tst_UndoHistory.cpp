// The undo stack records each new composition state once, and stays whole when several threads
// push at once.
#include "app/UndoHistory.h"

#include <QTest>
#include <thread>
#include <vector>

class TestUndoHistory : public QObject
{
    Q_OBJECT

private slots:
    void aStateEqualToTheTopIsNotPushed()
    {
        UndoHistory history;
        // The empty state on an empty stack equals its (empty) top.
        QVERIFY(!history.PushUndoState(QString(), true));
        QVERIFY(history.undoStack().isEmpty());
        QVERIFY(history.PushUndoState(QStringLiteral("A"), true));
        QVERIFY(!history.PushUndoState(QStringLiteral("A"), true));
        QVERIFY(history.PushUndoState(QStringLiteral("a"), true));  // letter case counts
        QVERIFY(history.PushUndoState(QStringLiteral("A"), false)); // only the top is compared
        QCOMPARE(history.undoStack(), (QStringList{"A", "a", "A"}));
        QVERIFY(history.redoStack().isEmpty());
        history.clear();
        QVERIFY(history.undoStack().isEmpty());
        QVERIFY(history.redoStack().isEmpty());
    }

    void pushesFromSeveralThreadsAreAllKept()
    {
        UndoHistory history;
        constexpr int kThreads = 4;
        constexpr int kEach = 200;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&history, t] {
                for (int i = 0; i < kEach; ++i)
                    history.PushUndoState(QStringLiteral("%1:%2").arg(t).arg(i), true);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const QStringList stack = history.undoStack();
        QCOMPARE(stack.size(), kThreads * kEach);
        // Each thread's states keep their order.
        for (int t = 0; t < kThreads; ++t) {
            const QString sPrefix = QStringLiteral("%1:").arg(t);
            int iLast = -1;
            for (const QString& sState : stack) {
                if (!sState.startsWith(sPrefix))
                    continue;
                const int i = sState.mid(sPrefix.size()).toInt();
                QCOMPARE(i, iLast + 1);
                iLast = i;
            }
            QCOMPARE(iLast, kEach - 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "tst_UndoHistory.moc"
