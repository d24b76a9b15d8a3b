// The one wrapper of the editor's commands: what escapes is logged, then swallowed or passed on.
#include "app/EditorCommand.h"
#include "platform/Errors.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>
#include <stdexcept>

class TestEditorCommand : public QObject
{
    Q_OBJECT

private slots:
    // Turns on the marovane.* logging categories, so the warnings are emitted and ignoreMessage
    // can match them; cleanup drops the rules again.
    void init() { QLoggingCategory::setFilterRules(QStringLiteral("marovane.*=true")); }
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // Kind 0 throws a standard exception, 1 the program's own error and 2 an int. The log line is
    // the action, then "failed: " and the message, or "failed with an unknown exception". The
    // handler receives an empty message for the unknown kind.
    void swallowedErrorsAreLoggedWithTheirMessage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("message");
        QTest::newRow("standard") << 0 << "Saving failed: disk full"
                                  << "disk full";
        QTest::newRow("ours") << 1 << "Saving failed: Composição"
                              << "Composição";
        QTest::newRow("other") << 2 << "Saving failed with an unknown exception"
                               << "";
    }

    void swallowedErrorsAreLoggedWithTheirMessage()
    {
        QFETCH(int, kind);
        QFETCH(QString, logged);
        QFETCH(QString, message);
        const auto command = [kind] {
            if (kind == 0)
                throw std::runtime_error("disk full");
            if (kind == 1)
                throw EMarovaneError(QStringLiteral("Composição"));
            throw 7;
        };
        // The warning must be logged exactly as given, or the test fails.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
        QVERIFY(!EditorCommand::swallow("Saving", command));

        // Each swallow logs on its own, so the second call needs its own ignoreMessage.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));
        QString sSeen = QStringLiteral("not called");
        // swallow returns false after a throw; the handler receives the message, replacing the
        // "not called" marker.
        QVERIFY(!EditorCommand::swallow("Saving", command,
                                        [&sSeen](const QString& sMessage) { sSeen = sMessage; }));
        QCOMPARE(sSeen, message);
    }

    void aCommandThatEndsIsNotLogged()
    {
        int iRuns = 0;
        bool bFailureSeen = false;
        // Any warning fails the test, so a command that ends normally must log nothing.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(EditorCommand::swallow("Counting", [&iRuns] { ++iRuns; }));
        QVERIFY(EditorCommand::swallow(
            "Counting", [&iRuns] { ++iRuns; },
            [&bFailureSeen](const QString&) { bFailureSeen = true; }));
        EditorCommand::passOn("Counting", [&iRuns] { ++iRuns; });
        // Each of the three wrappers runs its command exactly once.
        QCOMPARE(iRuns, 3);
        QVERIFY(!bFailureSeen);
    }

    void passedOnErrorsAreLoggedAndThrownUnchanged()
    {
        // passOn logs the same "failed:" line as swallow before throwing again.
        QTest::ignoreMessage(QtWarningMsg, "Loading failed: bad file");
        try {
            EditorCommand::passOn("Loading",
                                  [] { throw EMarovaneError(QStringLiteral("bad file")); });
            QFAIL("nothing was thrown on");
        } catch (const EMarovaneError& e) {
            QCOMPARE(e.message(), QStringLiteral("bad file"));
        }
    }
};

QTEST_GUILESS_MAIN(TestEditorCommand)
#include "tst_EditorCommand.moc"
