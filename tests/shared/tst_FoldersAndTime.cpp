/*
 * Checks small time and folder helpers: SecondsToDays and TimeToSeconds against worked values,
 * GetUserDataFolder against a temporary XDG_DATA_HOME, and Delay against a zero-time timer and a
 * clock. initTestCase sets the variable once, before any folder is asked for, so every folder the
 * tests create lands inside the temporary folder.
 */
#include "shared/untAuxiliarXE.h"
#include "shared/untUtilitario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <limits>

class TestFoldersAndTime : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
    }

    // Each expected value is the magnitude divided by 86400, kept to nine decimals. For example,
    // 1/86400 = 0.0000115740… becomes 0.000011574. NaN and a value too large both give 0.
    void secondsToDays_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("days");
        QTest::newRow("one second") << 1.0 << 0.000011574;
        QTest::newRow("0.9 s") << 0.9 << 0.000010417;
        QTest::newRow("a day") << 86400.0 << 1.0;
        QTest::newRow("sign dropped") << -30.0 << 0.000347222;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("overflow") << 1e300 << 0.0;
    }

    void secondsToDays()
    {
        QFETCH(double, seconds);
        QFETCH(double, days);
        QCOMPARE(SecondsToDays(seconds), days);
    }

    // Whole days are dropped and what is left of a day is scaled by 86400. For example, 1.75 keeps
    // 0.75, which is 64800 seconds.
    void timeToSeconds_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("seconds");
        QTest::newRow("noon") << 0.5 << 43200.0;
        QTest::newRow("whole day dropped") << 1.75 << 64800.0;
        QTest::newRow("one millisecond") << 1.0 / 86400000.0 << 0.001;
    }

    void timeToSeconds()
    {
        QFETCH(double, time);
        QFETCH(double, seconds);
        QCOMPARE(TimeToSeconds(time), seconds);
    }

    void userDataFolder()
    {
        // An empty name gives the program's own folder, created by the call and ending in a slash.
        const QString own = GetUserDataFolder(QString());
        QCOMPARE(own, m_home.path() + "/marovane/");
        QVERIFY(QDir(own).exists());
        QCOMPARE(GetUserDataFolder(QString()), own); // found again

        const QString nested = GetUserDataFolder(QStringLiteral("A/B"));
        QCOMPARE(nested, m_home.path() + "/A/B/");
        QVERIFY(QDir(nested).exists());
        // A name that already ends in a slash does not get a second one.
        QCOMPARE(GetUserDataFolder(QStringLiteral("Tavrix/")), m_home.path() + "/Tavrix/");
    }

    void delayProcessesEventsAtLeastOnce()
    {
        // Zero and negative delays still process pending events once, so the zero-time timer has
        // fired by the time Delay returns.
        for (int ms : {0, -5}) {
            bool fired = false;
            QTimer::singleShot(0, this, [&fired] { fired = true; });
            Delay(ms);
            QVERIFY(fired);
        }
        QElapsedTimer t;
        t.start();
        Delay(50);
        QVERIFY(t.elapsed() >= 49); // both clocks count whole milliseconds
        QVERIFY(t.elapsed() < 2000);
    }
};

QTEST_GUILESS_MAIN(TestFoldersAndTime)
#include "tst_FoldersAndTime.moc"
