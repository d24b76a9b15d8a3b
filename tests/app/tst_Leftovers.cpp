// What a killed editor leaves behind and who removes it: a real process that saves in loops
// (the composition through the store, the settings, the generator document, undo hand-overs),
// with one save of each held half written, is killed with SIGKILL. Its leftovers are then made
// old, a second killed run leaves fresh ones, and files of other programs lie beside them. A
// start (the sweep alone and the real window) clears the per-user folder, a save of the
// composition (through the store and through the window's save) clears that file's; what is
// fresh or not the editor's stays.
// The real window killed in the middle of its own save leaves its save's folder in the temporary
// folder (a private one here) and another composition's temporary beside the compositions: the
// next start clears them all once they are an hour old, the next save the compositions folder's.
#include "app/CompositionFiles.h"
#include "app/LeftoverFiles.h"
#include "app/Main.h"
#include "common/MainWindowDriver.h"
#include "common/TestFiles.h"
#include "composition/untGDICGRenderer.h"
#include "shared/untAuxiliarXE.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <QDirIterator>
#include <QMap>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWait = 15000;

// Every file of a folder, hidden ones included, sorted.
QStringList filesIn(const QString& sFolder)
{
    return QDir(sFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Sets the files' modification times an hour back.
void makeOld(const QString& sFolder, const QStringList& names)
{
    for (const QString& sName : names) {
        QFile file(QDir(sFolder).filePath(sName));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
}

// Sets the modification time of sPath (a symbolic link itself, not what it names) an hour back.
void makePathOld(const QString& sPath)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    QVERIFY2(::utimensat(AT_FDCWD, QFile::encodeName(sPath).constData(), times,
                         AT_SYMLINK_NOFOLLOW) == 0,
             qPrintable(sPath));
}

// The same for sPath and everything under it.
void makeTreeOld(const QString& sPath)
{
    if (QFileInfo(sPath).isDir() && !QFileInfo(sPath).isSymLink()) {
        QDirIterator it(sPath,
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            makePathOld(it.next());
    }
    makePathOld(sPath); // last: what it holds changes no folder's time
}

// What a folder holds, at any depth: path (from the folder) to the bytes of a file, "<folder>"
// or the target of a symbolic link (not followed).
QMap<QString, QByteArray> treeOf(const QString& sFolder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(sFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sPath = it.next();
        const QFileInfo info = it.fileInfo();
        const QString sKey = QDir(sFolder).relativeFilePath(sPath);
        if (info.isSymLink())
            tree.insert(sKey, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            tree.insert(sKey, "<folder>");
        else
            tree.insert(sKey, TestFiles::readBytes(sPath));
    }
    return tree;
}

// The names of a that are not in b.
QStringList without(const QStringList& a, const QStringList& b)
{
    QStringList out;
    for (const QString& s : a)
        if (!b.contains(s))
            out << s;
    return out;
}

} // namespace

class TestLeftovers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aKilledEditorsLeftoversGo_data();
    void aKilledEditorsLeftoversGo();
    void aKilledWindowsSaveLeavesNothingOld_data();
    void aKilledWindowsSaveLeavesNothingOld();

private:
    QString perUser() const { return m_pData->path() + QStringLiteral("/marovane"); }
    QString projects() const { return m_pData->path() + QStringLiteral("/projetos"); }
    QString composition() const { return projects() + QStringLiteral("/show.xml"); }
    // The temporary folder of the test and of the saver (TMPDIR), inside the data folder.
    QString temporary() const { return m_pData->path() + QStringLiteral("/tmp"); }
    // Runs the saver with these arguments and kills it iKillDelay ms after it said "saving".
    void runAndKill(const QByteArrayList& arguments, int iKillDelay);

    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
    QByteArray m_oldTemporary; // TMPDIR as the test started
};

void TestLeftovers::initTestCase()
{
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
    m_oldTemporary = qgetenv("TMPDIR");
}

void TestLeftovers::init()
{
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
    QVERIFY(QDir().mkpath(projects()));
    QVERIFY(QDir().mkpath(perUser()));
    // What the windows and the saver sweep from the temporary folder is never the system's.
    QVERIFY(QDir().mkpath(temporary()));
    qputenv("TMPDIR", QFile::encodeName(temporary()));
    TGDICGRenderer store;
    store.AddToQueue(std::make_shared<TItemGCText>(QStringLiteral("Olá"), 20, 0, 0, 0, 0, 0, 1.0,
                                                   QStringLiteral("DejaVu Sans"), false, false,
                                                   false, QStringLiteral("T")));
    QVERIFY(store.SalvarComposicao(composition()));
}

void TestLeftovers::cleanup()
{
    QThreadPool::globalInstance()->waitForDone(kWait);
    if (m_oldTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTemporary);
    m_pData.reset();
}

void TestLeftovers::runAndKill(const QByteArrayList& arguments, int iKillDelay)
{
    // Spawned without running anything in a forked copy of this process (which QProcess does,
    // and which ThreadSanitizer refuses in a process with threads).
    int fds[2] = {-1, -1};
    QCOMPARE(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const QByteArray program = QByteArrayLiteral(LEFTOVERS_SAVER);
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    QCOMPARE(spawned, 0);
    // "saving" comes once every save is under way.
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains("saving") && waited.elapsed() < kWait) {
        pollfd poll = {fds[0], POLLIN, 0};
        if (::poll(&poll, 1, 100) > 0) {
            char buffer[64];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            said.append(buffer, n);
        }
    }
    ::close(fds[0]);
    const bool bSaving = said.contains("saving");
    QTest::qWait(iKillDelay);
    QCOMPARE(::kill(pid, SIGKILL), 0);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(bSaving);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

void TestLeftovers::aKilledEditorsLeftoversGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("start-up sweep") << "sweep";
    QTest::newRow("the window starts") << "window";
    QTest::newRow("the store saves") << "store";
    QTest::newRow("the window's save") << "save";
}

void TestLeftovers::aKilledEditorsLeftoversGo()
{
    QFETCH(QString, how);
    const QStringList perUserBefore = filesIn(perUser());
    runAndKill({QFile::encodeName(composition())}, 20 + QRandomGenerator::global()->bounded(80));
    if (QTest::currentTestFailed())
        return;
    // Kept files the saves made whole: the composition, the settings, the document.
    const QStringList kept{"marovane.sav", "zoltgc.xml"};
    const QStringList oldPerUser = without(filesIn(perUser()), perUserBefore + kept);
    const QStringList oldProjects = without(filesIn(projects()), {"show.xml"});
    // The half-written saves are there: hand-over files and temporaries of each kind.
    QVERIFY2(oldPerUser.filter(QRegularExpression("^GCTemp\\d{14}(-\\d+)?\\.tmp$")).size() >= 1,
             qPrintable(oldPerUser.join(' ')));
    QVERIFY2(oldPerUser.filter(QRegularExpression("^\\.marovane\\.sav\\.marovane-[a-z0-9]{6}$"))
                     .size() >= 1,
             qPrintable(oldPerUser.join(' ')));
    QVERIFY2(
        oldPerUser.filter(QRegularExpression("^\\.zoltgc\\.xml\\.marovane-[a-z0-9]{6}$")).size() >=
            1,
        qPrintable(oldPerUser.join(' ')));
    QVERIFY2(
        oldProjects.filter(QRegularExpression("^\\.show\\.xml\\.marovane-[a-z0-9]{6}$")).size() >=
            1,
        qPrintable(oldProjects.join(' ')));
    // Another run killed: its files are fresh, as another editor's saves under way would be.
    // The first run's are made old only now, so that the second one's saves see them fresh.
    runAndKill({QFile::encodeName(composition())}, 20 + QRandomGenerator::global()->bounded(80));
    if (QTest::currentTestFailed())
        return;
    const QStringList freshPerUser = without(filesIn(perUser()), oldPerUser + kept + perUserBefore);
    const QStringList freshProjects =
        without(filesIn(projects()), oldProjects + QStringList{"show.xml"});
    QVERIFY(!freshPerUser.isEmpty());
    QVERIFY(!freshProjects.isEmpty());
    makeOld(perUser(), oldPerUser);
    makeOld(projects(), oldProjects);

    // Files the editor never makes, old as well.
    const QStringList foreignPerUser{"notas.txt", ".notas.txt.abc123", "GCTemp2026.tmp",
                                     ".zoltgc.xml.ABCDEF", "GCTemp20260101120000.tmp.bak"};
    const QStringList foreignProjects{"outra.xml", ".outra.xml.abc123", ".show.xml.abc12",
                                      ".show.xml.abc123"}; // another program's temporary
    for (const QString& sName : foreignPerUser)
        TestFiles::writeBytes(perUser() + QLatin1Char('/') + sName, "alheio");
    for (const QString& sName : foreignProjects)
        TestFiles::writeBytes(projects() + QLatin1Char('/') + sName, "alheio");
    makeOld(perUser(), foreignPerUser);
    makeOld(projects(), foreignProjects);

    const QStringList allPerUser = filesIn(perUser());
    const QStringList allProjects = filesIn(projects());
    QStringList expectedPerUser = allPerUser;
    QStringList expectedProjects = allProjects;
    if (how == QLatin1String("sweep") || how == QLatin1String("window"))
        expectedPerUser = without(allPerUser, oldPerUser);
    else
        expectedProjects = without(allProjects, oldProjects);
    if (how == QLatin1String("save")) {
        // The save writes the composition's thumbnail beside it.
        expectedProjects << QStringLiteral("show.jpg");
        expectedProjects.sort();
    }

    std::unique_ptr<TfrmMarovane> pWindow;
    if (how == QLatin1String("sweep")) {
        QCOMPARE(
            LeftoverFiles::removeStale(perUser(), TGDICGRenderer::ContentFolder(), temporary()),
            int(oldPerUser.size()));
    } else if (how == QLatin1String("window")) {
        pWindow = std::make_unique<TfrmMarovane>(QStringList{});
        QTRY_VERIFY_WITH_TIMEOUT(without(oldPerUser, filesIn(perUser())) == oldPerUser, kWait);
        QThreadPool::globalInstance()->waitForDone(kWait);
        pWindow.reset();
    } else {
        TGDICGRenderer store;
        QVERIFY(store.LoadComposicaoByFile(composition()));
        if (how == QLatin1String("store"))
            QVERIFY(store.SalvarComposicao(composition()));
        else
            QVERIFY(
                CompositionFiles::save(store, composition(), QString(), QSize(320, 180)).bSaved);
    }
    QStringList left = filesIn(perUser());
    if (how == QLatin1String("window")) {
        // The window's own files (its settings, log, document) may have been made meanwhile.
        for (const QString& sName : without(left, allPerUser))
            QVERIFY2(!oldPerUser.contains(sName), qPrintable(sName));
        left = without(left, without(left, allPerUser));
    }
    QCOMPARE(left, expectedPerUser);
    QCOMPARE(filesIn(projects()), expectedProjects);
    for (const QString& sName : freshPerUser)
        QVERIFY2(QFile::exists(perUser() + QLatin1Char('/') + sName), qPrintable(sName));
}

void TestLeftovers::aKilledWindowsSaveLeavesNothingOld_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the next start") << "start";
    QTest::newRow("the next save") << "save";
}

void TestLeftovers::aKilledWindowsSaveLeavesNothingOld()
{
    QFETCH(QString, how);
    // Both windows keep their compositions in projects().
    TestFiles::writeBytes(perUser() + QStringLiteral("/marovane.sav"),
                          ("[marovane]\r\nSavePath=" + projects() + "\r\n").toUtf8());
    const QStringList perUserBefore = filesIn(perUser());
    const QByteArray seedText = qgetenv("MAROVANE_LEFTOVERS_SEED");
    const quint32 seed =
        seedText.isEmpty() ? QRandomGenerator::global()->generate() : seedText.toUInt();
    qInfo("Seed %u (MAROVANE_LEFTOVERS_SEED=%u repeats this run)", seed, seed);
    QRandomGenerator random(seed);
    runAndKill({"--window", QFile::encodeName(composition()), QByteArray::number(seed)},
               random.bounded(50));
    if (QTest::currentTestFailed())
        return;

    // What the killed window left: its save's folder, the other composition's temporary and
    // whatever temporaries and undo hand-overs its saves had under way.
    const QRegularExpression temporaryName(QStringLiteral("^\\..+\\.marovane-[a-z0-9]{6}$"));
    const QRegularExpression handOverName(QStringLiteral("^GCTemp\\d{14}(-\\d+)?\\.tmp$"));
    const QStringList oldTemporary =
        QDir(temporary()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(!oldTemporary.isEmpty(), "the save under way has no folder");
    const QStringList oldProjects = without(filesIn(projects()), {"show.xml", "show.jpg"});
    QVERIFY2(
        oldProjects.filter(QRegularExpression("^\\.outra\\.xml\\.marovane-[a-z0-9]{6}$")).size() ==
            1,
        qPrintable(oldProjects.join(' ')));
    QCOMPARE(oldProjects.filter(temporaryName), oldProjects);
    QStringList oldPerUser;
    for (const QString& sName : without(filesIn(perUser()), perUserBefore))
        if (temporaryName.match(sName).hasMatch() || handOverName.match(sName).hasMatch())
            oldPerUser << sName;
    for (const QString& sName : oldTemporary)
        makeTreeOld(temporary() + QLatin1Char('/') + sName);
    for (const QString& sName : oldProjects)
        makeTreeOld(projects() + QLatin1Char('/') + sName);
    for (const QString& sName : oldPerUser)
        makeTreeOld(perUser() + QLatin1Char('/') + sName);

    // Beside them: a save of another editor under way (fresh) and what other programs and the
    // user keep (old), none of the names the editor makes.
    const QString sLinked = m_pData->path() + QStringLiteral("/ligada");
    QVERIFY(QDir().mkpath(sLinked));
    TestFiles::writeBytes(sLinked + QStringLiteral("/guardado.txt"), "guardado");
    const QStringList freshTemporary{"marovane-Fr3sh1"};
    const QStringList foreignTemporary{"marovane-notes", "outro-Ab12Cd", "notes.txt",
                                       "marovane-Link12"};
    QVERIFY(QDir().mkpath(temporary() + QStringLiteral("/marovane-Fr3sh1")));
    TestFiles::writeBytes(temporary() + QStringLiteral("/marovane-Fr3sh1/snapshot.bmp"), "novo");
    QVERIFY(QDir().mkpath(temporary() + QStringLiteral("/marovane-notes")));
    TestFiles::writeBytes(temporary() + QStringLiteral("/marovane-notes/a.txt"), "alheio");
    QVERIFY(QDir().mkpath(temporary() + QStringLiteral("/outro-Ab12Cd")));
    TestFiles::writeBytes(temporary() + QStringLiteral("/outro-Ab12Cd/b.txt"), "alheio");
    TestFiles::writeBytes(temporary() + QStringLiteral("/notes.txt"), "alheio");
    QVERIFY(QFile::link(sLinked, temporary() + QStringLiteral("/marovane-Link12")));
    // An old folder of the editor's name whose file is being written right now.
    QVERIFY(QDir().mkpath(temporary() + QStringLiteral("/marovane-Busy12")));
    TestFiles::writeBytes(temporary() + QStringLiteral("/marovane-Busy12/snapshot.bmp"), "novo");
    const QStringList freshProjects{".show.xml.marovane-fresh1", ".nova.xml.marovane-abc123"};
    const QStringList foreignProjects{"notes.txt", ".other.marovane-old",
                                      ".show.xml.marovane-abc12", ".outra.xml.abc123",
                                      ".show.xml.marovane-ABC123"};
    for (const QString& sName : freshProjects + foreignProjects)
        TestFiles::writeBytes(projects() + QLatin1Char('/') + sName, "alheio");
    QVERIFY(QDir().mkpath(projects() + QStringLiteral("/.pasta.xml.marovane-dir123")));
    TestFiles::writeBytes(perUser() + QStringLiteral("/notes.txt"), "alheio");
    for (const QString& sName : foreignTemporary)
        makeTreeOld(temporary() + QLatin1Char('/') + sName);
    makePathOld(temporary() + QStringLiteral("/marovane-Busy12"));
    for (const QString& sName : foreignProjects + QStringList{".pasta.xml.marovane-dir123"})
        makeTreeOld(projects() + QLatin1Char('/') + sName);
    makeTreeOld(perUser() + QStringLiteral("/notes.txt"));
    if (QTest::currentTestFailed())
        return;

    // What must stay, byte for byte: all but the old leftovers (and the saved composition).
    const auto keptOf = [](const QString& sFolder, const QStringList& old) {
        QMap<QString, QByteArray> tree = treeOf(sFolder);
        for (auto it = tree.begin(); it != tree.end();) {
            const QString sTop = it.key().section(QLatin1Char('/'), 0, 0);
            if (old.contains(sTop) || sTop == QLatin1String("show.xml") ||
                sTop == QLatin1String("show.jpg"))
                it = tree.erase(it);
            else
                ++it;
        }
        return tree;
    };
    const QMap<QString, QByteArray> keptTemporary = keptOf(temporary(), oldTemporary);
    const QMap<QString, QByteArray> keptProjects = keptOf(projects(), oldProjects);
    const QMap<QString, QByteArray> linked = treeOf(sLinked);

    if (how == QLatin1String("start")) {
        auto pWindow = std::make_unique<TfrmMarovane>(QStringList{});
        QCOMPARE(pWindow->SavePath(), projects());
        QThreadPool::globalInstance()->waitForDone(kWait);
        pWindow.reset();
    } else {
        TGDICGRenderer store;
        QVERIFY(store.LoadComposicaoByFile(composition()));
        QVERIFY(CompositionFiles::save(store, composition(), QString(), QSize(320, 180)).bSaved);
        QThreadPool::globalInstance()->waitForDone(kWait);
    }

    QStringList stillThere;
    for (const QString& sName : oldProjects)
        if (QFileInfo::exists(projects() + QLatin1Char('/') + sName))
            stillThere << QStringLiteral("projetos/") + sName;
    if (how == QLatin1String("start")) {
        for (const QString& sName : oldTemporary)
            if (QFileInfo::exists(temporary() + QLatin1Char('/') + sName))
                stillThere << QStringLiteral("tmp/") + sName;
        for (const QString& sName : oldPerUser)
            if (QFileInfo::exists(perUser() + QLatin1Char('/') + sName))
                stillThere << QStringLiteral("marovane/") + sName;
    }
    QVERIFY2(stillThere.isEmpty(), qPrintable(stillThere.join(' ')));
    QCOMPARE(keptOf(temporary(), oldTemporary), keptTemporary);
    QCOMPARE(keptOf(projects(), oldProjects), keptProjects);
    // The windows write their own files in the per-user folder: the user's stays.
    QCOMPARE(TestFiles::readBytes(perUser() + QStringLiteral("/notes.txt")), QByteArray("alheio"));
    QCOMPARE(treeOf(sLinked), linked);
}

QTEST_MAIN(TestLeftovers)
#include "tst_Leftovers.moc"
