// The settings store in registry style: every kind of variable through the registry stand-in,
// the machine hive as a backup of the user's, a relative key, and a key that cannot be opened.

#include "SaveDesktopFixture.h"
#include "common/TestFiles.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "shared/SaveDesktop.h"

#include <QFile>
#include <QtTest>

using namespace TestFiles;

class TestSaveDesktopRegistry : public QObject, public SaveDesktopFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpDataHome(); }
    // Every test starts from a cleared data home, so no hive file is left over from an earlier
    // test.
    void init() { clearDataHome(); }

    void registryStyleAllKinds()
    {
        {
            // A fresh store defaults to the registry style and to the key checked below;
            // SetRegDiretorio then moves it to another key.
            TSaveDesktop store;
            QCOMPARE(store.RegDiretorio(), QStringLiteral("\\SOFTWARE\\Pellandor\\SaveDesktop"));
            QCOMPARE(store.Style(), TSaveDesktop::toRegistry);
            store.SetRegDiretorio(QStringLiteral("\\SOFTWARE\\Pellandor\\Teste"));
            int i = -5;
            // One third has no exact binary form, so getting back this exact value shows a double
            // is stored without losing digits.
            double d = 1.0 / 3.0;
            bool b = true;
            // CR LF, a backslash and non-ASCII letters must all come back unchanged through the
            // registry string value.
            QString s = QStringLiteral("linha 1\r\nlinha \\2 ção");
            store.AdicionarVariavel(QStringLiteral("i"), &i, 0);
            store.AdicionarVariavel(QStringLiteral("d"), &d, 0.0);
            store.AdicionarVariavel(QStringLiteral("b"), &b, false);
            store.AdicionarVariavel(QStringLiteral("s"), &s, QString());
            // The inner scope ends the writing store before a second store reads, so each value
            // has to come from the hive and not from the first store.
            store.ExportaControles();
        }
        // The registry style leaves the settings file untouched.
        QVERIFY(!QFile::exists(m_sSettings));
        TSaveDesktop store;
        // The key is given here in lower case and still finds what was written under the
        // mixed-case key, so key lookup ignores case.
        store.SetRegDiretorio(QStringLiteral("\\software\\pellandor\\teste"));
        int i = 0;
        double d = 0;
        bool b = false;
        QString s;
        // AdicionarVariavel returns the stored value when one exists. "I" finds "i", so value
        // names ignore case too. "x" was never written, so it returns its default of 77.
        QCOMPARE(store.AdicionarVariavel(QStringLiteral("I"), &i, 0), -5);
        QCOMPARE(store.AdicionarVariavel(QStringLiteral("d"), &d, 0.0), 1.0 / 3.0);
        QCOMPARE(store.AdicionarVariavel(QStringLiteral("b"), &b, false), true);
        QCOMPARE(store.AdicionarVariavel(QStringLiteral("s"), &s, QString()),
                 QStringLiteral("linha 1\r\nlinha \\2 ção"));
        QCOMPARE(store.AdicionarVariavel(QStringLiteral("x"), &i, 77), 77);
    }

    void registryBackupHive()
    {
        {
            TSaveDesktop user;
            user.SetRegDiretorio(QStringLiteral("\\SOFTWARE\\Pellandor\\Teste"));
            int i = 42;
            user.AdicionarVariavel(QStringLiteral("iSomente"), &i, 0);
            user.ExportaControles();
        }
        const QByteArray userHive = readBytes(Registry::hiveFileName(Registry::Hive::CurrentUser));
        TSaveDesktop machine;
        machine.SetHKey(TSaveDesktop::hkLocalMachine);
        machine.SetRegDiretorio(QStringLiteral("\\SOFTWARE\\Pellandor\\Teste"));
        int i = 0;
        // Only the user hive holds iSomente, yet the machine store reads 42, so a read falls back
        // to the current-user hive.
        i = machine.AdicionarVariavel(QStringLiteral("iSomente"), &i, 0);
        QCOMPARE(i, 42);
        i = 43;
        // The store keeps the pointer from AdicionarVariavel and reads it when exporting, so the
        // value written is i's current 43.
        machine.ExportaControle(QStringLiteral("iSomente"));
        // Writing through the machine store leaves the user hive's bytes unchanged.
        QCOMPARE(readBytes(Registry::hiveFileName(Registry::Hive::CurrentUser)), userHive);
        Registry reg;
        reg.setRootKey(Registry::Hive::LocalMachine);
        QVERIFY(reg.openKey(QStringLiteral("\\SOFTWARE\\Pellandor\\Teste"), false));
        QCOMPARE(reg.readInteger(QStringLiteral("iSomente")), 43);
        // Now that the machine hive has its own 43, that value wins over the user hive's 42.
        QCOMPARE(machine.AdicionarVariavel(QStringLiteral("iSomente"), &i, 0), 43);
    }

    // A key without a leading backslash lies under the default key, and exporting three times
    // keeps it at one level instead of nesting it again.
    void registryRelativeKeyStaysFixed()
    {
        TSaveDesktop store;
        store.SetRegDiretorio(QStringLiteral("marovane"));
        int i = 1;
        for (int n = 0; n < 3; ++n) {
            store.AdicionarVariavel(QStringLiteral("i"), &i, 0);
            store.ExportaControles();
        }
        Registry reg;
        QVERIFY(reg.openKey(QStringLiteral("\\SOFTWARE\\Pellandor\\SaveDesktop\\marovane"), false));
        QCOMPARE(reg.readInteger(QStringLiteral("i")), 1);
        QVERIFY(!reg.keyExists(QStringLiteral("marovane"))); // below the open key
    }

    void registryKeyThatCannotBeOpened()
    {
        // A folder in place of the machine hive's file: its keys can be neither made nor opened.
        QDir().mkpath(Registry::hiveFileName(Registry::Hive::LocalMachine));
        TSaveDesktop store;
        store.SetHKey(TSaveDesktop::hkLocalMachine);
        store.SetRegDiretorio(QStringLiteral("\\SOFTWARE\\Pellandor\\Teste"));
        int i = 1;
        QString s = QStringLiteral("x");
        store.AdicionarVariavel(QStringLiteral("i"), &i, 0);
        store.AdicionarVariavel(QStringLiteral("s"), &s, QString());
        try {
            // Exporting "i" raises EMarovaneError, whose message puts the key path after "\n\r".
            store.ExportaControle(QStringLiteral("i"));
            QFAIL("no error raised");
        } catch (const EMarovaneError& e) {
            QCOMPARE(e.message(), QStringLiteral("SaveDesktop: Registro não pode ser salvo na "
                                                 "pasta\n\r\\SOFTWARE\\Pellandor\\Teste"));
        }
        // Exporting "s" to the same unopenable key raises ERegistryException instead.
        QVERIFY_THROWS_EXCEPTION(ERegistryException, store.ExportaControle(QStringLiteral("s")));
    }
};

QTEST_GUILESS_MAIN(TestSaveDesktopRegistry)
#include "tst_SaveDesktopRegistry.moc"
