// The undo stack records each new composition state once; undo and redo move states between
// the stacks as whole steps, keep a state that would not load, and stay whole when a pool
// thread pushes meanwhile.
#include "app/UndoHistory.h"
#include "platform/Errors.h"

#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A loader that records what it was given and gives it back, as an exact load would.
struct RecordingLoader
{
    QStringList loaded;
    UndoHistory::StateLoader fn()
    {
        return [this](const QString& sState) {
            loaded.append(sState);
            return sState;
        };
    }
};

// A history holding the given undo states, bottom first.
void fill(UndoHistory& history, const QStringList& states)
{
    for (const QString& sState : states)
        QVERIFY(history.PushUndoState(sState, true));
}

const UndoHistory::StateLoader kFailingLoader = [](const QString&) -> QString {
    throw EMarovaneError(QStringLiteral("the state does not load"));
};

} // namespace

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

    void aPushEqualToTheTopKeepsTheRedoStack()
    {
        UndoHistory history;
        fill(history, {"A", "B", "C"});
        RecordingLoader loader;
        QVERIFY(history.undo(loader.fn()));
        // The top is known again after the undo: the same state, pushed with clearing, is no
        // change at all.
        QVERIFY(!history.PushUndoState(QStringLiteral("B"), true));
        QCOMPARE(history.redoStack(), QStringList{"C"});
        // A new state with clearing empties it.
        QVERIFY(history.PushUndoState(QStringLiteral("D"), true));
        QCOMPARE(history.undoStack(), (QStringList{"A", "B", "D"}));
        QVERIFY(history.redoStack().isEmpty());
    }

    void statesComeBackExactly_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("empty lines and CR LF") << QStringLiteral("<a>\r\n\r\n</a>\r\n");
        QTest::newRow("beyond Latin-1") << QStringLiteral("Canção € Ω 漢字 😀");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x");
        QTest::newRow("long") << QStringLiteral("<data name=\"PosX\">12</data>\r\n").repeated(5000);
    }

    void statesComeBackExactly()
    {
        QFETCH(QString, state);
        UndoHistory history;
        fill(history, {"A", state, "C"});
        QCOMPARE(history.undoStack(), (QStringList{"A", state, "C"}));
        RecordingLoader loader;
        QVERIFY(history.undo(loader.fn()));
        QCOMPARE(loader.loaded, QStringList{state});
        // The kept text is exactly the state: the same state again is no new entry.
        QVERIFY(!history.PushUndoState(state, true));
        QCOMPARE(history.redoStack(), QStringList{"C"});
    }

    // Start with A, add an item (B), move it (C); undo; redo; undo twice more.
    void undoAndRedoMoveStatesBetweenTheStacks()
    {
        UndoHistory history;
        fill(history, {"A", "B", "C"});
        RecordingLoader loader;
        QVERIFY(history.undo(loader.fn()));
        QCOMPARE(loader.loaded, QStringList{"B"});
        QCOMPARE(history.undoStack(), (QStringList{"A", "B"}));
        QCOMPARE(history.redoStack(), QStringList{"C"});

        QVERIFY(history.redo(loader.fn()));
        QCOMPARE(loader.loaded, (QStringList{"B", "C"}));
        QCOMPARE(history.undoStack(), (QStringList{"A", "B", "C"}));
        QVERIFY(history.redoStack().isEmpty());
        QVERIFY(!history.redo(loader.fn())); // nothing to redo: nothing loaded
        QCOMPARE(loader.loaded.size(), 2);

        QVERIFY(history.undo(loader.fn()));
        QVERIFY(history.undo(loader.fn()));
        QCOMPARE(history.undoStack(), QStringList{"A"});
        QCOMPARE(history.redoStack(), (QStringList{"C", "B"}));
        // With one state left, undo reloads it and leaves both stacks as they are.
        QVERIFY(history.undo(loader.fn()));
        QCOMPARE(loader.loaded, (QStringList{"B", "C", "B", "A", "A"}));
        QCOMPARE(history.undoStack(), QStringList{"A"});
        QCOMPARE(history.redoStack(), (QStringList{"C", "B"}));

        history.clear();
        QVERIFY(!history.undo(loader.fn()));
        QCOMPARE(loader.loaded.size(), 5);
    }

    void whatTheLoadGivesIsPushed()
    {
        // The store may give the loaded state back in another form (a character its files
        // cannot hold): that form is what the undo stack gets.
        UndoHistory history;
        fill(history, {"A", "B"});
        const auto rewrite = [](const QString& sState) { return sState + QStringLiteral("'"); };
        QVERIFY(history.undo(rewrite));
        QCOMPARE(history.undoStack(), QStringList{"A'"});
        QVERIFY(history.redo(rewrite));
        QCOMPARE(history.undoStack(), (QStringList{"A'", "B'"}));
        // A redo whose load gives the undo stack's top changes that stack in nothing.
        QVERIFY(history.undo(rewrite));
        QCOMPARE(history.undoStack(), QStringList{"A''"});
        QVERIFY(history.PushUndoState(QStringLiteral("B'"), false));
        QCOMPARE(history.redoStack(), QStringList{"B'"});
        QVERIFY(history.redo([](const QString&) { return QStringLiteral("B'"); }));
        QCOMPARE(history.undoStack(), (QStringList{"A''", "B'"}));
        QVERIFY(history.redoStack().isEmpty());
    }

    void aStateThatDoesNotLoadStaysInTheHistory()
    {
        UndoHistory history;
        fill(history, {"A", "B", "C"});
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, history.undo(kFailingLoader));
        // B stays where a loaded B would be; the user can undo past it...
        QCOMPARE(history.undoStack(), (QStringList{"A", "B"}));
        QCOMPARE(history.redoStack(), QStringList{"C"});
        RecordingLoader loader;
        QVERIFY(history.undo(loader.fn()));
        QCOMPARE(loader.loaded, QStringList{"A"});
        QCOMPARE(history.redoStack(), (QStringList{"C", "B"}));

        // ...and redo past it.
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, history.redo(kFailingLoader));
        QCOMPARE(history.undoStack(), (QStringList{"A", "B"}));
        QCOMPARE(history.redoStack(), QStringList{"C"});
        QVERIFY(history.redo(loader.fn()));
        QCOMPARE(loader.loaded, (QStringList{"A", "C"}));
        QCOMPARE(history.undoStack(), (QStringList{"A", "B", "C"}));

        // The only state failing to load stays the only state.
        UndoHistory single;
        fill(single, {"A"});
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, single.undo(kFailingLoader));
        QCOMPARE(single.undoStack(), QStringList{"A"});
    }

    void everyChangeIsReported()
    {
        UndoHistory history;
        QList<QPair<bool, bool>> seen; // canUndo, canRedo at each report
        history.setOnChange([&] { seen.append(qMakePair(history.canUndo(), history.canRedo())); });
        QVERIFY(!history.PushUndoState(QString(), true)); // no change, no report
        QVERIFY(seen.isEmpty());
        fill(history, {"A", "B"});
        RecordingLoader loader;
        QVERIFY(history.undo(loader.fn()));
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, history.redo(kFailingLoader));
        history.clear();
        const QList<QPair<bool, bool>> expected{
            {true, false},
            {true, false},   // A, B
            {true, true},    // undo: A loaded, B to redo
            {true, false},   // the failed redo's B back on the undo stack
            {false, false}}; // clear
        QCOMPARE(seen, expected);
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

    // A pool thread pushes (reading the current state within the push, as the window does)
    // while this thread undoes and redoes. No push may land while a state is being loaded:
    // the stacks seen at the start and at the end of every load are the same.
    void aPushFromAnotherThreadNeverLandsInsideAnUndo()
    {
        UndoHistory history;
        fill(history, {"A", "B", "C"});
        constexpr int kPushes = 300;
        std::atomic<bool> bDone{false};
        std::thread pusher([&] {
            for (int i = 0; i < kPushes; ++i) {
                history.PushUndoState([i] { return QStringLiteral("P%1").arg(i); }, true);
                std::this_thread::yield();
            }
            bDone.store(true);
        });
        int iTorn = 0;
        int iLoads = 0;
        const auto loader = [&](const QString& sState) {
            ++iLoads;
            const QStringList undoBefore = history.undoStack();
            const QStringList redoBefore = history.redoStack();
            // Long enough for the pusher to come in, were it let in.
            for (int i = 0; i < 20; ++i)
                std::this_thread::yield();
            if (history.undoStack() != undoBefore || history.redoStack() != redoBefore)
                ++iTorn;
            return sState;
        };
        // Until the pusher is done (never on time alone).
        for (int round = 0; round < 400 || !bDone.load(); ++round) {
            if (round % 3 == 2)
                history.redo(loader);
            else
                history.undo(loader);
            std::this_thread::yield();
        }
        pusher.join();
        QVERIFY(iLoads > 0);
        QCOMPARE(iTorn, 0);
        // Nothing was lost on the way: the pusher's last state is in the history.
        const QString sLast = QStringLiteral("P%1").arg(kPushes - 1);
        QVERIFY(history.undoStack().contains(sLast) || history.redoStack().contains(sLast));
    }

    void compressedStatesTakeLessThanTheirText()
    {
        UndoHistory history;
        const QString sItem = QStringLiteral("  <Item%1 classname=\"TItemGCRectangle\">\r\n"
                                             "    <data name=\"PosX\" type=\"Int64\">%1</data>\r\n"
                                             "    <data name=\"Alfa\" type=\"Double\">1</data>\r\n"
                                             "  </Item%1>\r\n");
        qint64 iText = 0;
        for (int edit = 0; edit < 20; ++edit) {
            QString sState;
            for (int i = 0; i < 200; ++i)
                sState += sItem.arg(i + edit);
            iText += sState.size() * 2;
            QVERIFY(history.PushUndoState(sState, true));
        }
        QVERIFY2(history.bytes() * 4 < iText,
                 qPrintable(QStringLiteral("%1 of %2").arg(history.bytes()).arg(iText)));
    }
};

QTEST_GUILESS_MAIN(TestUndoHistory)
#include "tst_UndoHistory.moc"
