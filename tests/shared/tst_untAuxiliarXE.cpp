/*
 * Exercises the shared helpers ReplaceAll, HasParam and WriteLog against a temporary data folder
 * and a command line that each test can rewrite. Before every test, init resets the locale, the
 * command line, the error window callback, the data folder and any debug.param beside the
 * executable, so no test sees another's log. The log tests call WriteLog and read the raw bytes
 * back. They check the hyphen line, the timestamped entry line, the CR LF endings, the line limit
 * and the file name. They also check the kept encoding, a full disk, a damaged log and when a
 * window is shown.
 */
#include "common/DataRows.h"
#include "common/FullDisk.h"
#include "common/TestFiles.h"
#include "platform/AppFolders.h"
#include "shared/untAuxiliarXE.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The program's command line as QCoreApplication sees it. QCoreApplication reads the arguments
// from the array it was given, so a test sets the parameters by rewriting this array.
namespace CommandLine {
// At most kMax entries, program name included; argv has one slot more, so the list ends in a null
// pointer as C programs expect.
constexpr int kMax = 8;
// Passed by reference to QCoreApplication in main, so a later set also changes the count the
// application sees.
int argc = 1;
// Owns the bytes that argv points into; they must outlive every use of argv, hence namespace
// scope.
QByteArray storage[kMax];
char* argv[kMax + 1] = {};

// The array's address stays fixed: QCoreApplication keeps it.
void set(const QStringList& params)
{
    // Fewer than kMax parameters, so with the program name argc stays at most kMax and argv[kMax]
    // is left for the terminating null.
    Q_ASSERT(params.size() < kMax);
    // Slot 0 is the program name; the 'program path' row of hasParam expects it never to match.
    storage[0] = QByteArrayLiteral("tst_untAuxiliarXE");
    argc = 1;
    for (const QString& p : params)
        storage[argc++] = p.toLocal8Bit();
    // Pointers are rebuilt after the storage writes because assigning a QByteArray replaces its
    // buffer; slots past argc are cleared so a shorter list leaves no stale pointers.
    for (int i = 0; i <= kMax; ++i)
        argv[i] = i < argc ? storage[i].data() : nullptr;
}
} // namespace CommandLine

using namespace TestFiles;

namespace {

// The separator line that opens every entry: 65 hyphens.
const QByteArray kHyphens(65, '-');

// An entry line as written today, for sMessage.
QRegularExpression entryLine(const QString& sMessage)
{
    // Matches a bracketed timestamp of two-digit, two-digit and four-digit groups, a dash and
    // three two-digit time parts, then the fixed label and the message; escape makes '.', '(' and
    // similar characters in the message literal, and the anchors make any extra text fail.
    return QRegularExpression(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4}-\\d\\d:\\d\\d:\\d\\d\\] "
                                             "Executando\\.\\.: ") +
                              QRegularExpression::escape(sMessage) + QStringLiteral("$"));
}

} // namespace

class TestUntAuxiliarXE : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataHome;
    // Full path where the tests expect WriteLog to put its log under the temporary data folder.
    QString m_sLog;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dataHome.isValid());
        // The tests expect WriteLog to place its folder under XDG_DATA_HOME, so pointing it at the
        // temporary folder keeps every log there; it is set once, before any WriteLog call.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        m_sLog = m_dataHome.path() + QStringLiteral("/marovane/marovane.LOG");
    }

    void init()
    {
        // Fixed before each test so results do not follow the machine's locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Each test starts with only the program name, so parameters from a previous row never
        // carry over.
        CommandLine::set({});
        // No window callback unless the test installs its own.
        SetErrorWindowShower(nullptr);
        // removeRecursively deletes the folder itself, so it is made again for tests that seed
        // files in it directly.
        QDir(m_dataHome.path()).removeRecursively();
        QDir().mkpath(m_dataHome.path());
        // switchedMode creates a debug.param beside the executable, which would switch WriteLog's
        // mode for the tests that follow.
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/debug.param"));
    }

    void cleanupTestCase()
    {
        // Leaves no debug.param beside the test binary after the last test.
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/debug.param"));
    }

    void replaceAll_data()
    {
        // The rows show the rules: every occurrence is replaced, matches are taken left to right
        // without overlap ('aaa' with 'aa' gives '-a'), replaced text is not searched again ('ab'
        // gives 'aab'), an empty find returns the text unchanged, and ignoring case folds only A
        // to Z, so 'ção' does not find 'ÇÃO'.
        DataRows::add<QString, QString, QString, bool, QString>(
            {"text", "find", "replace", "ignoreCase", "expected"},
            {
                {"every one", "a/b/c", "/", "", false, "abc"},
                {"case counts", "aXbxc", "x", "-", false, "aXb-c"},
                {"ignore case", "aXbxc", "x", "-", true, "a-b-c"},
                {"not again", "ab", "a", "aa", false, "aab"},
                {"after replacement", "aaa", "aa", "-", false, "-a"},
                {"empty find", "abc", "", "x", true, "abc"},
                {"a to z only", "AÇÃO", "ção", "x", true, "AÇÃO"},
                {"longer", "%APPDATA%x%appdata%", "%AppData%", "/d/", true, "/d/x/d/"},
            });
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replace);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, expected);
        QCOMPARE(ReplaceAll(text, find, replace, ignoreCase), expected);
    }

    void hasParam_data()
    {
        // Rows expect a match when the parameter, after dropping blanks, dashes and a leading
        // slash, equals the name ignoring A to Z case; the name may carry its own slash, DEBUGLOG
        // does not match DEBUG, any position after the program name counts, and accented letters
        // are not folded.
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("slash lower") << QStringList{"/showlog"} << "SHOWLOG" << true;
        QTest::newRow("dash") << QStringList{"-SHOWLOG"} << "SHOWLOG" << true;
        QTest::newRow("double dash") << QStringList{"--ShowLog"} << "SHOWLOG" << true;
        QTest::newRow("inner dash") << QStringList{"SHOW-LOG"} << "SHOWLOG" << true;
        QTest::newRow("name with slash") << QStringList{"showlog"} << "/SHOWLOG" << true;
        QTest::newRow("blanks") << QStringList{" \t/debug "} << "DEBUG" << true;
        QTest::newRow("dashes around") << QStringList{"-DEBUG-"} << "DEBUG" << true;
        QTest::newRow("longer param") << QStringList{"DEBUGLOG"} << "DEBUG" << false;
        QTest::newRow("later param") << QStringList{"a", "b", "/DEBUG"} << "DEBUG" << true;
        QTest::newRow("none") << QStringList{} << "DEBUG" << false;
        QTest::newRow("accent case") << QStringList{"/ação"} << "AÇÃO" << false;
        QTest::newRow("program path") << QStringList{} << "tst_untAuxiliarXE" << false;
    }

    void hasParam()
    {
        QFETCH(QStringList, params);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        // Set before HasParam so it reads this row's parameters through QCoreApplication.
        CommandLine::set(params);
        QCOMPARE(HasParam(name), expected);
    }

    void twoEntriesInAFreshFolder()
    {
        // A limit of 0 means no line limit, as the maxLines rows show; the empty last argument
        // adds no suffix to the file name.
        WriteLog(QStringLiteral("primeiro erro"), QStringLiteral(".LOG"), false, 0, QString());
        QByteArray bytes = readBytes(m_sLog);
        QVERIFY(bytes.endsWith("\r\n"));
        // Split on CR LF, an entry gives the hyphen line, its entry line and an empty piece after
        // the final CR LF.
        QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].toLatin1(), kHyphens);
        QVERIFY2(entryLine(QStringLiteral("primeiro erro")).match(lines[1]).hasMatch(),
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QString());

        // The second entry goes on top and the first follows after a blank line, so six pieces in
        // all.
        WriteLog(QStringLiteral("segundo: ação"), QStringLiteral(".LOG"), false, 0, QString());
        bytes = readBytes(m_sLog);
        QVERIFY(bytes.contains("segundo: a\xE7\xE3o")); // Windows-1252
        lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0].toLatin1(), kHyphens);
        QVERIFY(entryLine(QStringLiteral("segundo: ação")).match(lines[1]).hasMatch());
        QCOMPARE(lines[2], QString());
        QCOMPARE(lines[3].toLatin1(), kHyphens);
        QVERIFY(entryLine(QStringLiteral("primeiro erro")).match(lines[4]).hasMatch());
        QCOMPARE(lines[5], QString());
    }

    // A disk that fills up while an entry is written: the log stays byte for byte, with no
    // temporary file beside it.
    void fullDiskKeepsTheLog_data()
    {
        QTest::addColumn<bool>("bNothingFits");
        QTest::newRow("nothing fits") << true;
        QTest::newRow("half fits") << false;
    }

    void fullDiskKeepsTheLog()
    {
        QFETCH(bool, bNothingFits);
        // Two entries first, so the log holds a previous entry that a failed write could damage.
        WriteLog(QStringLiteral("primeiro"), QStringLiteral(".LOG"), false, 0, QString());
        WriteLog(QStringLiteral("segundo"), QStringLiteral(".LOG"), false, 0, QString());
        const QByteArray before = readBytes(m_sLog);
        QVERIFY(before.contains("segundo"));
        {
            // A limit of 0 or half the current size is below what the new log needs, so the third
            // write must fail.
            FullDisk::FileSizeLimit limit(bNothingFits ? 0 : before.size() / 2);
            // Guards against the test passing only because no limit was applied.
            QVERIFY(limit.isActive());
            WriteLog(QStringLiteral("terceiro"), QStringLiteral(".LOG"), false, 0, QString());
        }
        // Read after the limit's block has ended; the bytes must equal those from before the
        // failed write.
        QCOMPARE(readBytes(m_sLog), before);
        QCOMPARE(FullDisk::entries(QFileInfo(m_sLog).path()), QStringList{"marovane.LOG"});
    }

    void maxLines_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QStringList>("expectedTail"); // lines after the new entry's two
        const QStringList ten{"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10"};
        // With ten old lines, a limit of 3 keeps the entry's two lines plus three more: the blank
        // separator, L1 and L2; 1 keeps only the separator; 0, a negative value or more lines than
        // exist keep everything.
        QTest::newRow("3 of ten") << true << 3 << QStringList{"", "L1", "L2"};
        QTest::newRow("1 of ten") << true << 1 << QStringList{""};
        QTest::newRow("no limit") << true << 0 << (QStringList{""} + ten);
        QTest::newRow("negative") << true << -4 << (QStringList{""} + ten);
        QTest::newRow("11 of ten") << true << 11 << (QStringList{""} + ten);
        // A new file has no old lines: a limit of 2 leaves just the entry's two lines and 1 only
        // the hyphen line.
        QTest::newRow("new file 2") << false << 2 << QStringList{};
        QTest::newRow("new file 1") << false << 1 << QStringList{};
    }

    void maxLines()
    {
        QFETCH(bool, existing);
        QFETCH(int, maxLines);
        QFETCH(QStringList, expectedTail);
        // The folder must exist before writeBytes seeds the old log.
        QDir().mkpath(QFileInfo(m_sLog).path());
        if (existing)
            writeBytes(m_sLog, "L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\n");
        WriteLog(QStringLiteral("novo"), QStringLiteral(".LOG"), false, maxLines, QString());
        QStringList lines = QString::fromLatin1(readBytes(m_sLog)).split(QStringLiteral("\r\n"));
        // Removed here so the remaining pieces are only real lines.
        QCOMPARE(lines.takeLast(), QString()); // the text ends with CR LF
        QCOMPARE(lines[0].toLatin1(), kHyphens);
        // Checked apart because the expected tail cannot describe a file that lacks even the entry
        // line.
        if (maxLines == 1 && !existing) {
            QCOMPARE(lines.size(), 1); // only the hyphen line of a new file's entry
            return;
        }
        QVERIFY(entryLine(QStringLiteral("novo")).match(lines[1]).hasMatch());
        QCOMPARE(lines.mid(2), expectedTail);
    }

    void messageWithLineBreaksAndForeignCharacters()
    {
        // The message's own CR LF is written as is, and Ω, which the log's one-byte encoding
        // cannot hold, becomes '?'.
        WriteLog(QStringLiteral("linha 1\r\nlinha 2 Ω"), QStringLiteral(".LOG"), false, 0,
                 QString());
        const QByteArray bytes = readBytes(m_sLog);
        QVERIFY(bytes.endsWith("Executando..: linha 1\r\nlinha 2 ?\r\n"));
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("file");
        // Rows expect the prefix marovane, then the suffix losing its text from its last dot
        // ('x.y.z' gives 'x.y', '.b' gives nothing), then the extension, all reduced to the last
        // path part, so '..' in either value leaves the file in the log folder.
        QTest::newRow("system's caller") << ".LOG"
                                         << ""
                                         << "marovane.LOG";
        QTest::newRow("suffix") << ".txt"
                                << "_erros"
                                << "marovane_erros.txt";
        QTest::newRow("suffix with dot") << ".LOG"
                                         << ".b"
                                         << "marovane.LOG";
        QTest::newRow("suffix two dots") << ".LOG"
                                         << "x.y.z"
                                         << "marovanex.y.LOG";
        QTest::newRow("no escape") << ".LOG"
                                   << "/../../fora"
                                   << "fora.LOG";
        QTest::newRow("extension path") << "/../x.LOG"
                                        << ""
                                        << "x.LOG";
    }

    void fileName()
    {
        QFETCH(QString, extension);
        QFETCH(QString, suffix);
        QFETCH(QString, file);
        WriteLog(QStringLiteral("m"), extension, false, 0, suffix);
        const QString folder = m_dataHome.path() + QStringLiteral("/marovane/");
        // Exactly one file in the log folder, with the expected name.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{file});
        // Nothing besides the log folder is created in the data folder.
        QCOMPARE(QDir(m_dataHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"marovane"});
    }

    void switchedMode_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<bool>("debugParamFile");
        QTest::addColumn<bool>("written");
        // With the third WriteLog argument true, rows expect the entry to be written only when
        // -debug, /DEBUGLOG or a debug.param beside the executable is present; /DEBUGX counts as
        // neither.
        QTest::newRow("no switch") << QStringList{"/SHOWLOG"} << false << false;
        QTest::newRow("DEBUG") << QStringList{"/SHOWLOG", "-debug"} << false << true;
        QTest::newRow("DEBUGLOG") << QStringList{"/SHOWLOG", "/DEBUGLOG"} << false << true;
        QTest::newRow("debug.param") << QStringList{"/SHOWLOG"} << true << true;
        QTest::newRow("other") << QStringList{"/SHOWLOG", "/DEBUGX"} << false << false;
    }

    void switchedMode()
    {
        QFETCH(QStringList, params);
        QFETCH(bool, debugParamFile);
        QFETCH(bool, written);
        CommandLine::set(params);
        // An empty debug.param is enough for the row to expect the write.
        if (debugParamFile)
            writeBytes(QCoreApplication::applicationDirPath() + QStringLiteral("/debug.param"),
                       QByteArray());
        QStringList shown;
        // Records the caption and the text of each window shown, in that order.
        SetErrorWindowShower([&](const QString& c, const QString& t) { shown << c << t; });
        WriteLog(QStringLiteral("depuração"), QStringLiteral(".LOG"), true, 0, QString());
        QCOMPARE(QFile::exists(m_sLog), written);
        if (!written) {
            QVERIFY(shown.isEmpty());
            return;
        }
        // One window: its caption names /SHOWLOG as the way to turn it off, and its text is the
        // new entry's hyphen line, entry line and final CR LF.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], QStringLiteral("Foi gerado um erro (Para desativar, retire o "
                                          "parâmetro /SHOWLOG ao iniciar a aplicação)"));
        const QStringList entry = shown[1].split(QStringLiteral("\r\n"));
        QCOMPARE(entry.size(), 3);
        QCOMPARE(entry[0].toLatin1(), kHyphens);
        QVERIFY(entryLine(QStringLiteral("depuração")).match(entry[1]).hasMatch());
        QCOMPARE(entry[2], QString());
    }

    void showLogWithoutSwitchShowsNothing()
    {
        QStringList shown;
        SetErrorWindowShower([&](const QString& c, const QString&) { shown << c; });
        // Without /SHOWLOG no window appears, yet the entry is still written.
        WriteLog(QStringLiteral("m"), QStringLiteral(".LOG"), false, 0, QString());
        QVERIFY(shown.isEmpty());
        QVERIFY(QFile::exists(m_sLog));
    }

    void windowErrorReachesTheCaller()
    {
        CommandLine::set({"/SHOWLOG"});
        // A callback that throws stands for a window that cannot be shown.
        SetErrorWindowShower(
            [](const QString&, const QString&) { throw std::runtime_error("no window"); });
        // The exception is not caught inside WriteLog; it reaches this caller.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            WriteLog(QStringLiteral("m"), QStringLiteral(".LOG"), false, 0, QString()));
        QVERIFY(QFile::exists(m_sLog)); // written before the window
    }

    void byteOrderMarkIsKept_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("codec");
        // Each row seeds a log that begins with a byte order mark and holds one old line.
        QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBF"
                                             "antigo \xE2\x82\xAC\r\n")
                               << "UTF-8";
        // The length 22 is given because the UTF-16LE bytes hold zeros that would end the literal
        // early.
        QTest::newRow("utf-16le") << QByteArray("\xFF\xFE"
                                                "a\0n\0t\0i\0g\0o\0 \0\xAC\x20\r\0\n\0",
                                                22)
                                  << "UTF-16LE";
    }

    void byteOrderMarkIsKept()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, codec);
        QDir().mkpath(QFileInfo(m_sLog).path());
        writeBytes(m_sLog, before);
        WriteLog(QStringLiteral("novo Ω"), QStringLiteral(".LOG"), false, 0, QString());
        const QByteArray after = readBytes(m_sLog);
        // The mark's bytes, 3 for UTF-8 and 2 for UTF-16LE, must still open the file.
        QVERIFY(after.startsWith(before.left(codec == QLatin1String("UTF-8") ? 3 : 2)));
        QStringDecoder decoder(codec == QLatin1String("UTF-8") ? QStringDecoder::Utf8
                                                               : QStringDecoder::Utf16LE);
        // Decoded after the mark: the new entry must use the same encoding, so Ω survives here
        // though it becomes '?' in a log without a mark.
        const QString text = decoder(after.mid(codec == QLatin1String("UTF-8") ? 3 : 2));
        QVERIFY(text.contains(QStringLiteral("Executando..: novo Ω\r\n\r\n")));
        // The old line follows the new entry's blank separator unchanged.
        QVERIFY(text.endsWith(QStringLiteral("\r\n\r\nantigo €\r\n")));
    }

    void damagedLogs()
    {
        QDir().mkpath(QFileInfo(m_sLog).path());
        // Not text at all: bytes of every value, no line break. The entry goes on top and the
        // old bytes stay as they were, ended by a line break.
        QByteArray junk;
        // Every byte value except CR and LF, 254 in all.
        for (int i = 0; i < 256; ++i) {
            if (i != '\r' && i != '\n')
                junk.append(char(i));
        }
        writeBytes(m_sLog, junk);
        WriteLog(QStringLiteral("m"), QStringLiteral(".LOG"), false, 0, QString());
        // Compared as raw bytes, so any change to the old content fails here.
        QVERIFY(readBytes(m_sLog).endsWith("\r\n\r\n" + junk + "\r\n"));

        // A log that cannot be read (a folder in its place) is left alone; nothing is raised.
        QFile::remove(m_sLog);
        // A folder at the log's path cannot be read or written as a file.
        QVERIFY(QDir().mkpath(m_sLog));
        WriteLog(QStringLiteral("m"), QStringLiteral(".LOG"), false, 0, QString());
        QVERIFY(QFileInfo(m_sLog).isDir());
    }
};

// main's own argc and argv go to qExec, so test-runner options come from the real command line
// while the application sees CommandLine's array.
int main(int argc, char** argv)
{
    // Filled first, so the array handed to QCoreApplication already holds the program name.
    CommandLine::set({});
    QCoreApplication app(CommandLine::argc, CommandLine::argv);
    TestUntAuxiliarXE test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_untAuxiliarXE.moc"
