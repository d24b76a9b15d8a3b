/*
 * Tests the settings store TSaveDesktop in its INI and registry styles: registering variables and
 * widgets, reading them back from the stored file, writing them all or one at a time, and removing
 * them. SaveDesktopFixture empties the data folder before each test and sets the Portuguese
 * locale, so numbers are written with a decimal comma. The helpers build a store the way the
 * editor does, register and write a known pair of values, and tell whether a failed write raised
 * its style's exception. The full-disk tests cap file sizes or fill a small file system, then
 * check that the stored file keeps its earlier bytes.
 */
#include "SaveDesktopFixture.h"
#include "common/DataRows.h"
#include "common/FullDisk.h"
#include "common/TestFiles.h"
#include "platform/Codec1252.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "shared/SaveDesktop.h"
#include "shared/untAuxiliarXE.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace TestFiles;

namespace {

// The store as the editor sets it up: INI style in the per-user folder, section "marovane".
std::unique_ptr<TSaveDesktop> iniStore()
{
    // The directory name set here also serves as the INI section and, with the user settings
    // folder, gives the file m_sSettings.
    auto store = std::make_unique<TSaveDesktop>();
    store->SetRegDiretorio(QStringLiteral("marovane"));
    store->SetHKey(TSaveDesktop::hkCurrentUser);
    store->SetStyle(TSaveDesktop::toIniFile);
    store->SetStoreIni(TSaveDesktop::toUserSettingsFolder);
    return store;
}

// The store in registry style under a key of its own.
std::unique_ptr<TSaveDesktop> registryStore()
{
    // No style is set here, and the tests below treat this store as registry style, whose data
    // lands in the current user's hive file.
    auto store = std::make_unique<TSaveDesktop>();
    store->SetRegDiretorio(QStringLiteral("\\SOFTWARE\\Pellandor\\Teste"));
    return store;
}

// Writes the store's variables and tells whether the error of its style came out: the INI
// style raises EIniFileException naming the file, the registry style ERegistryException.
bool exportFailsAsItShould(TSaveDesktop& store, bool bIni, const QString& sFile)
{
    // Gives true only when the style's own exception comes. No exception, or the other style's
    // exception, gives false.
    try {
        store.ExportaControles();
    } catch (const EIniFileException& e) {
        return bIni && e.message().contains(sFile);
    } catch (const ERegistryException&) {
        return !bIni;
    }
    return false;
}

// Registers an integer and a text, writes them and gives the stored file's bytes.
QByteArray registerAndExport(TSaveDesktop& store, int& i, QString& s, const QString& sFile)
{
    // Registering leaves the caller's variables as they are, so the export writes the caller's
    // values rather than the defaults 0 and empty.
    store.AdicionarVariavel(QStringLiteral("iValor"), &i, 0);
    store.AdicionarVariavel(QStringLiteral("sTexto"), &s, QString());
    store.ExportaControles();
    return readBytes(sFile);
}

} // namespace

class TestSaveDesktop : public QObject, public SaveDesktopFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpDataHome(); }
    void init() { clearDataHome(); }

    // Building an INI store already creates its folder and registry keys, while the settings file
    // itself appears only on the first export.
    void constructionOpensFolderAndRegistryKey()
    {
        auto store = iniStore();
        QCOMPARE(store->iniFileName(), m_sSettings);
        QVERIFY(QDir(m_dataHome.path() + QStringLiteral("/marovane")).exists());
        QVERIFY(!QFile::exists(m_sSettings)); // nothing written yet
        Registry reg;
        QVERIFY(reg.keyExists(QStringLiteral("\\SOFTWARE\\Pellandor\\SaveDesktop")));
        QVERIFY(reg.keyExists(QStringLiteral("\\SOFTWARE\\Pellandor\\SaveDesktop\\marovane")));
        // A key nothing created cannot be opened when creation is not asked for.
        QVERIFY(!Registry().openKey(QStringLiteral("\\SOFTWARE\\Other"), false));
    }

    void writesOneLineOfEachKindAndReadsThemBack()
    {
        QByteArray expected;
        {
            auto store = iniStore();
            QWidget window;
            window.setObjectName(QStringLiteral("frmPrincipal"));
            window.setGeometry(10, 20, 400, 300);
            int iLargura = 0;
            double dAlfa = 0;
            bool bChecar = false;
            QString sPasta;
            store->AdicionarControle(&window, true);
            // The call returns the stored value, or the default when nothing is stored; with no
            // file yet, that is 720, which the test assigns back itself.
            iLargura = store->AdicionarVariavel(QStringLiteral("iLargura"), &iLargura, 720);
            dAlfa = store->AdicionarVariavel(QStringLiteral("dAlfa"), &dAlfa, 0.5);
            bChecar = store->AdicionarVariavel(QStringLiteral("bChecar"), &bChecar, false);
            sPasta = store->AdicionarVariavel(QStringLiteral("sPasta"), &sPasta, QString());
            QCOMPARE(iLargura, 720);
            QCOMPARE(dAlfa, 0.5);
            QVERIFY(!QFile::exists(m_sSettings));
            // The values changed after registration are the ones exported, since the store reads
            // them through the registered addresses.
            iLargura = -1920;
            dAlfa = 0.33;
            bChecar = true;
            sPasta = QStringLiteral("/home/ana/Composições = 1");
            store->ExportaControles();
            // The widget's geometry comes out as six keys in this order. The number uses the
            // locale's comma, and a value holding '=' is written as it stands after the first '='.
            expected = "[marovane]\r\n"
                       "frmPrincipal.Left=10\r\n"
                       "frmPrincipal.Top=20\r\n"
                       "frmPrincipal.Height=300\r\n"
                       "frmPrincipal.Width=400\r\n"
                       "frmPrincipal.ClientHeight=300\r\n"
                       "frmPrincipal.ClientWidth=400\r\n"
                       "iLargura=-1920\r\n"
                       "dAlfa=0,33\r\n"
                       "bChecar=1\r\n"
                       "sPasta=/home/ana/Composi\xE7\xF5"
                       "es = 1\r\n";
            QCOMPARE(readBytes(m_sSettings), expected);
        }
        auto store = iniStore();
        int iLargura = 0;
        double dAlfa = 0;
        bool bChecar = false;
        QString sPasta;
        // A fresh store reads each value from the file instead of its default.
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("iLargura"), &iLargura, 720), -1920);
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("dAlfa"), &dAlfa, 0.5), 0.33);
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("bChecar"), &bChecar, false), true);
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("sPasta"), &sPasta, QString()),
                 QStringLiteral("/home/ana/Composições = 1"));
        QWidget other;
        other.setObjectName(QStringLiteral("frmPrincipal"));
        other.setGeometry(1, 2, 30, 40);
        // With false, only the stored position, 10 and 20, is applied, and the widget keeps its
        // own 30 by 40 size.
        store->AdicionarControle(&other, false); // position only
        QCOMPARE(other.geometry(), QRect(10, 20, 30, 40));
        store->AdicionarControle(&other, true);
        QCOMPARE(other.geometry(), QRect(10, 20, 400, 300));
        QCOMPARE(readBytes(m_sSettings), expected); // reading writes nothing
    }

    void readsStoredText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("expected");
        // Only a number counts as a boolean: the word True reads as false, and any nonzero value
        // reads as true.
        QTest::newRow("bool True word") << QByteArray("v=True") << "bool" << QVariant(false);
        QTest::newRow("bool -1") << QByteArray("v=-1") << "bool" << QVariant(true);
        QTest::newRow("bool 2") << QByteArray("v=2") << "bool" << QVariant(true);
        QTest::newRow("bool 0") << QByteArray("v=0") << "bool" << QVariant(false);
        QTest::newRow("bool empty") << QByteArray("v=") << "bool" << QVariant(false);
        // Hexadecimal takes a 0x or $ prefix, and $FFFFFFFF wraps to -1 as 32 bits. Letters,
        // trailing junk or a value beyond 32 bits give 0, not the default.
        QTest::newRow("int 0x") << QByteArray("v=0x1F") << "int" << QVariant(31);
        QTest::newRow("int dollar") << QByteArray("v=$ff") << "int" << QVariant(255);
        QTest::newRow("int hex 32 bits") << QByteArray("v=$FFFFFFFF") << "int" << QVariant(-1);
        QTest::newRow("int letters") << QByteArray("v=abc") << "int" << QVariant(0);
        QTest::newRow("int trailing") << QByteArray("v=12abc") << "int" << QVariant(0);
        QTest::newRow("int too big") << QByteArray("v=4294967296") << "int" << QVariant(0);
        // Blanks around key and value are trimmed, and keys are matched regardless of case.
        QTest::newRow("int blanks") << QByteArray("v = 42 ") << "int" << QVariant(42);
        QTest::newRow("key case") << QByteArray("V=7") << "int" << QVariant(7);
        // Only the comma is a decimal separator, so 1.5 reads as 0.
        QTest::newRow("double comma") << QByteArray("v=1,5") << "double" << QVariant(1.5);
        QTest::newRow("double point") << QByteArray("v=1.5") << "double" << QVariant(0.0);
        QTest::newRow("double exp")
            << QByteArray("v=5,78703703703704E-6") << "double" << QVariant(5.78703703703704e-6);
        QTest::newRow("string ansi")
            << QByteArray("v=a\xE7\xE3o=x") << "string" << QVariant(QStringLiteral("ação=x"));
        // A stored text of 3000 characters is cut to 2047.
        QTest::newRow("string cut") << QByteArray("v=") + QByteArray(3000, 'x') << "string"
                                    << QVariant(QString(2047, QLatin1Char('x')));
    }

    void readsStoredText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, kind);
        QFETCH(QVariant, expected);
        QDir().mkpath(QFileInfo(m_sSettings).path());
        // The same key under another section, read first, must be ignored. The store's own section
        // is written in capitals to show section names match regardless of case.
        writeBytes(m_sSettings, "[other]\r\nv=99\r\n[MAROVANE]\r\n" + line + "\r\n");
        auto store = iniStore();
        const QString name = QStringLiteral("v");
        if (kind == QLatin1String("bool")) {
            bool b = false;
            // The default is the opposite of the expected value, so falling back to it would fail
            // the comparison.
            QCOMPARE(store->AdicionarVariavel(name, &b, !expected.toBool()), expected.toBool());
        } else if (kind == QLatin1String("int")) {
            int i = 0;
            QCOMPARE(store->AdicionarVariavel(name, &i, 7777), expected.toInt());
        } else if (kind == QLatin1String("double")) {
            double d = 0;
            QCOMPARE(store->AdicionarVariavel(name, &d, 99.0), expected.toDouble());
        } else {
            QString s;
            QCOMPARE(store->AdicionarVariavel(name, &s, QStringLiteral("def")),
                     expected.toString());
        }
    }

    void writingOneKeyKeepsEveryOtherLine()
    {
        QDir().mkpath(QFileInfo(m_sSettings).path());
        // The file mixes a comment, another section with the same key, a line without '=', a
        // differently cased key with blanks, an unclosed section header and a key with no name.
        // All of these must survive a write.
        const QByteArray before = "; comentario\r\n"
                                  "[Outra]\r\n"
                                  "iLargura=1\r\n"
                                  "\r\n"
                                  "[marovane]\r\n"
                                  "linha sem igual\r\n"
                                  "ILARGURA = 5\r\n"
                                  "sNome=x\r\n"
                                  "\r\n"
                                  "[fim\r\n"
                                  "=sem nome\r\n";
        writeBytes(m_sSettings, before);
        auto store = iniStore();
        int iLargura = 0;
        int iAltura = 0;
        QString sNome;
        iLargura = store->AdicionarVariavel(QStringLiteral("iLargura"), &iLargura, 1);
        QCOMPARE(iLargura, 5);
        iAltura = store->AdicionarVariavel(QStringLiteral("iAltura"), &iAltura, 480);
        QCOMPARE(iAltura, 480);
        // Registering only reads, so the file is still byte for byte as written.
        QCOMPARE(readBytes(m_sSettings), before);
        iLargura = 6;
        // Writing one key replaces just its line, in the registered spelling with no blanks. A key
        // not yet in the file, like iAltura, is added after the section's last key, before the
        // blank line.
        store->ExportaControle(QStringLiteral("iLargura"));
        store->ExportaControle(QStringLiteral("iAltura"));
        // The CR LF pair inside the text becomes a single space in the file, so the value stays on
        // one line.
        sNome = QStringLiteral("duas\r\nlinhas=1");
        store->AdicionarVariavel(QStringLiteral("sNome"), &sNome, QString());
        store->ExportaControle(QStringLiteral("sNome"));
        QCOMPARE(readBytes(m_sSettings), QByteArray("; comentario\r\n"
                                                    "[Outra]\r\n"
                                                    "iLargura=1\r\n"
                                                    "\r\n"
                                                    "[marovane]\r\n"
                                                    "linha sem igual\r\n"
                                                    "iLargura=6\r\n"
                                                    "sNome=duas linhas=1\r\n"
                                                    "iAltura=480\r\n"
                                                    "\r\n"
                                                    "[fim\r\n"
                                                    "=sem nome\r\n"));
    }

    // 4096 bytes made by a fixed formula stand in for a damaged file. Reading gives the defaults,
    // and a later write and read of 12 still work.
    void damagedFileReadsDefaults()
    {
        QDir().mkpath(QFileInfo(m_sSettings).path());
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 7919) & 0xFF));
        writeBytes(m_sSettings, junk);
        auto store = iniStore();
        int i = 0;
        QString s;
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("iLargura"), &i, 11), 11);
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("sPasta"), &s, QStringLiteral("d")),
                 QStringLiteral("d"));
        i = 12;
        store->ExportaControle(QStringLiteral("iLargura"));
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("iLargura"), &i, 11), 12);
    }

    // The settings file is written back in the encoding it was read in, with or without a mark.
    void settingsFileKeepsItsEncoding_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("UTF-8 with its mark")
            << QByteArray("\xEF\xBB\xBF[marovane]\r\nsNome=\xE2\x82\xAC\r\n") << "Ω"
            << QByteArray("\xEF\xBB\xBF[marovane]\r\nsNome=\xCE\xA9\r\n");
        QTest::newRow("UTF-8 without a mark")
            << QByteArray("[marovane]\r\nsNome=\xE2\x82\xAC\r\n") << "Ω"
            << QByteArray("[marovane]\r\nsNome=\xCE\xA9\r\n");
        // In all three rows the stored value reads as the euro sign. Writing then keeps that row's
        // encoding and byte order mark.
        QTest::newRow("Windows-1252") << QByteArray("[marovane]\r\nsNome=\x80\r\n") << "é"
                                      << QByteArray("[marovane]\r\nsNome=\xE9\r\n");
    }

    void settingsFileKeepsItsEncoding()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, written);
        QFETCH(QByteArray, after);
        QDir().mkpath(QFileInfo(m_sSettings).path());
        writeBytes(m_sSettings, before);
        auto store = iniStore();
        QString s;
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("sNome"), &s, QString()),
                 QStringLiteral("€"));
        s = written;
        store->ExportaControle(QStringLiteral("sNome"));
        QCOMPARE(readBytes(m_sSettings), after);
    }

    void exportaControleMatchesCaseExactly()
    {
        auto store = iniStore();
        int iLargura = 3;
        store->AdicionarVariavel(QStringLiteral("iLargura"), &iLargura, 3);
        // Writing matches the name exactly, so a differently cased name writes nothing and no file
        // is created. ExisteVariavel ignores case.
        store->ExportaControle(QStringLiteral("ilargura"));
        QVERIFY(!QFile::exists(m_sSettings));
        QVERIFY(store->ExisteVariavel(QStringLiteral("ILARGURA")));
        QVERIFY(!store->ExisteVariavel(QStringLiteral("iAltura")));
        // Only a to z are compared without regard to case.
        bool b = false;
        // Only the ASCII letters differ in case in BAçãO, so it matches; bAÇÃO changes the
        // accented letters, so it does not.
        store->AdicionarVariavel(QStringLiteral("bAção"), &b, false);
        QVERIFY(store->ExisteVariavel(QStringLiteral("BAçãO")));
        QVERIFY(!store->ExisteVariavel(QStringLiteral("bAÇÃO")));
    }

    void nameRegisteredTwice()
    {
        auto store = iniStore();
        int first = 1;
        int second = 2;
        QStringList written;
        // The event gets the name, the variable's index and the number of variables.
        store->SetOnWriting([&](const QString& n, int p, int t) {
            written << QStringLiteral("%1 %2/%3").arg(n).arg(p).arg(t);
        });
        store->AdicionarVariavel(QStringLiteral("iX"), &first, 0);
        store->AdicionarVariavel(QStringLiteral("iX"), &second, 0);
        // With two registrations of one name, writing one key writes the first, value 1, and
        // reports index 0. Writing all writes both in order, so the second's value 2 is what
        // stays.
        store->ExportaControle(QStringLiteral("iX"));
        QCOMPARE(readBytes(m_sSettings), QByteArray("[marovane]\r\niX=1\r\n"));
        store->ExportaControles();
        QCOMPARE(readBytes(m_sSettings), QByteArray("[marovane]\r\niX=2\r\n"));
        QCOMPARE(written, QStringList({"iX 0/2", "iX 0/2", "iX 1/2"}));
    }

    void removerVariavel()
    {
        auto store = iniStore();
        double a = 0, b = 0, c = 0;
        store->AdicionarVariavel(QStringLiteral("dEscala"), &a, 1.0);
        store->AdicionarVariavel(QStringLiteral("dEscala"), &b, 2.0);
        store->AdicionarVariavel(QStringLiteral("dOutro"), &c, 3.0);
        // Removal needs the name, matched regardless of case, and the kind. Neither 4 nor kInteger
        // matches these doubles, so nothing is removed and reloading gives all three defaults.
        store->RemoverVariavel(QStringLiteral("DESCALA"), 4); // not a kind's code
        store->RemoverVariavel(QStringLiteral("DESCALA"), TSaveDesktop::kInteger);
        store->RecarregarVariaveis();
        QCOMPARE(a, 1.0);
        QCOMPARE(b, 2.0);
        QCOMPARE(c, 3.0);
        a = b = c = 0;
        // Only the first of the two dEscala registrations goes. The second still reloads 2 and
        // keeps the name registered.
        store->RemoverVariavel(QStringLiteral("DESCALA"), TSaveDesktop::kDouble);
        store->RecarregarVariaveis();
        QCOMPARE(a, 0.0); // no longer registered
        QCOMPARE(b, 2.0);
        QCOMPARE(c, 3.0);
        QVERIFY(store->ExisteVariavel(QStringLiteral("dEscala")));
        store->RemoverTodasVariaveis();
        QVERIFY(!store->ExisteVariavel(QStringLiteral("dEscala")));
        // With nothing registered, writing creates no file.
        store->ExportaControles();
        QVERIFY(!QFile::exists(m_sSettings));
    }

    void recarregarVariaveis()
    {
        QDir().mkpath(QFileInfo(m_sSettings).path());
        writeBytes(m_sSettings, "[marovane]\r\niA=4\r\n");
        auto store = iniStore();
        int i = 0;
        QString s;
        double d = 0;
        bool b = false;
        int loaded = 0;
        // The integer load event can change the value read: the stored 4 plus 100 is returned as
        // 104.
        store->SetOnLoadInteger([&](const QString&, int* p, int) {
            *p += 100;
            ++loaded;
        });
        QCOMPARE(store->AdicionarVariavel(QStringLiteral("iA"), &i, 1), 104);
        store->AdicionarVariavel(QStringLiteral("sA"), &s, QStringLiteral("padrão"));
        store->AdicionarVariavel(QStringLiteral("dA"), &d, 2.5);
        store->AdicionarVariavel(QStringLiteral("bA"), &b, true);
        QCOMPARE(loaded, 1);
        // A null address stays registered, but it is skipped when written, so the file keeps only
        // iA.
        store->AdicionarVariavel(QStringLiteral("nulo"), static_cast<int*>(nullptr), 9);
        store->RecarregarVariaveis();
        // Reloading gives the stored 4, not the 104 of the first load.
        QCOMPARE(i, 4); // the load event is not called
        QCOMPARE(s, QStringLiteral("padrão"));
        QCOMPARE(d, 2.5);
        QCOMPARE(b, true);
        QCOMPARE(loaded, 2);
        store->ExportaControle(QStringLiteral("nulo")); // a null address is skipped
        QCOMPARE(readBytes(m_sSettings), QByteArray("[marovane]\r\niA=4\r\n"));
    }

    void controls()
    {
        auto store = iniStore();
        QWidget twice;
        twice.setObjectName(QStringLiteral("a"));
        auto* gone = new QWidget;
        gone->setObjectName(QStringLiteral("b"));
        QWidget kept;
        kept.setObjectName(QStringLiteral("c"));
        QList<QObject*> loaded;
        // The control load event fires on every registration, including a second one for the same
        // widget.
        store->SetOnLoadControle([&](QObject* o) { loaded << o; });
        store->AdicionarControle(&twice, false);
        store->AdicionarControle(gone, false);
        store->AdicionarControle(&twice, true);
        store->AdicionarControle(&kept, false);
        QCOMPARE(loaded, QList<QObject*>({&twice, gone, &twice, &kept}));
        QWidget stranger;
        // Removing a widget never registered is harmless. Removing one registered twice drops both
        // entries, since no "a." key is written.
        store->RemoverControle(&stranger);
        store->RemoverControle(&twice);
        // A deleted widget is left out of the export. The remaining widget, registered for
        // position only, still writes all six geometry keys.
        delete gone;
        store->ExportaControles();
        const QByteArray file = readBytes(m_sSettings);
        QVERIFY(!file.contains("a."));
        QVERIFY(!file.contains("b."));
        QCOMPARE(file.count("c."), 6);
    }

    void customUserSettingsFolder_data()
    {
        // Blanks are kept in both the folder and the file name, which is the folder name plus
        // .sav. An empty or all-blank folder falls back to the default location.
        DataRows::add<QString, QString>({"folder", "expected"},
                                        {
                                            {"blanks kept", "  Meu ", "/  Meu /  Meu .sav"},
                                            {"only blanks", "   ", "/marovane/marovane.sav"},
                                            {"empty", "", "/marovane/marovane.sav"},
                                        });
    }

    void customUserSettingsFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        auto store = iniStore();
        store->SetCustomUserSettingsFolder(folder);
        QCOMPARE(store->iniFileName(), m_dataHome.path() + expected);
        QVERIFY(QFileInfo(QFileInfo(store->iniFileName()).path()).isDir());
        int i = 8;
        store->AdicionarVariavel(QStringLiteral("iA"), &i, 0);
        store->ExportaControles();
        QCOMPARE(readBytes(store->iniFileName()), QByteArray("[marovane]\r\niA=8\r\n"));
        // The current-folder setting puts the file beside the executable, named after the section.
        store->SetStoreIni(TSaveDesktop::toCurrentFolder);
        QCOMPARE(store->iniFileName(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/marovane.sav"));
    }

    void iniWriteFailureNamesTheFile()
    {
        // A folder in the file's place makes the write fail, and the error must name the file.
        QDir().mkpath(m_sSettings); // a folder where the file should be
        auto store = iniStore();
        int i = 1;
        store->AdicionarVariavel(QStringLiteral("iA"), &i, 0);
        try {
            store->ExportaControles();
            QFAIL("no error raised");
        } catch (const EIniFileException& e) {
            QVERIFY(e.message().contains(m_sSettings));
        }
    }

    // A disk that fills up while the settings are written: the write raises its error and the
    // settings file stays byte for byte, with no temporary file beside it.
    void fullDiskKeepsTheSettings_data()
    {
        QTest::addColumn<bool>("bIni");
        QTest::addColumn<bool>("bNothingFits");
        QTest::newRow("ini, nothing fits") << true << true;
        QTest::newRow("ini, half fits") << true << false;
        QTest::newRow("registry, nothing fits") << false << true;
        QTest::newRow("registry, half fits") << false << false;
    }

    void fullDiskKeepsTheSettings()
    {
        QFETCH(bool, bIni);
        QFETCH(bool, bNothingFits);
        auto store = bIni ? iniStore() : registryStore();
        // In registry style the data is written to the current user's hive file, so that file is
        // the one checked.
        const QString file =
            bIni ? m_sSettings : Registry::hiveFileName(Registry::Hive::CurrentUser);
        int i = 1;
        QString s = QStringLiteral("curto");
        const QByteArray before = registerAndExport(*store, i, s, file);
        QVERIFY(before.contains("curto"));
        const QStringList folder = FullDisk::entries(QFileInfo(file).path());

        // Both new values are longer than the first ones, so the rewrite needs more room than the
        // old file took.
        i = 123456;
        s = QString(300, QLatin1Char('x'));
        bool bFailed = false;
        {
            // The cap is zero bytes or half of the old file's size, so the rewrite cannot finish
            // under either.
            FullDisk::FileSizeLimit limit(bNothingFits ? 0 : before.size() / 2);
            QVERIFY(limit.isActive());
            bFailed = exportFailsAsItShould(*store, bIni, file);
        }
        QVERIFY(bFailed);
        QCOMPARE(readBytes(file), before);
        // The folder listing is unchanged, so no temporary file is left beside the stored one.
        QCOMPARE(FullDisk::entries(QFileInfo(file).path()), folder);

        // A fresh store still reads the old value 1.
        auto reread = bIni ? iniStore() : registryStore();
        int iBack = 0;
        QCOMPARE(reread->AdicionarVariavel(QStringLiteral("iValor"), &iBack, 0), 1);
    }

    // The same on a real file system with no room left (as root only).
    void fullTmpfsKeepsTheSettings()
    {
        FullDisk::Tmpfs fs;
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.skipReason()));
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", fs.path().toUtf8());
        // XDG_DATA_HOME is set only once for the whole test case, so it is restored on every exit.
        // Otherwise later tests would use the tmpfs folder.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
        auto store = iniStore();
        const QString file = store->iniFileName();
        QVERIFY(file.startsWith(fs.path()));
        int i = 1;
        QString s = QStringLiteral("curto");
        const QByteArray before = registerAndExport(*store, i, s, file);
        const QStringList folder = FullDisk::entries(QFileInfo(file).path());
        // The first write is made before the file system is filled, so only the second write meets
        // a full disk.
        QVERIFY(fs.fill());
        s = QString(300, QLatin1Char('x'));
        QVERIFY(exportFailsAsItShould(*store, true, file));
        QCOMPARE(readBytes(file), before);
        QCOMPARE(FullDisk::entries(QFileInfo(file).path()), folder);
    }
};

// The application main is used, not the GUI-less one, because these tests create widgets.
QTEST_MAIN(TestSaveDesktop)
#include "tst_SaveDesktop.moc"
