// What a killed editor leaves behind and who removes it: a real process that saves in loops
// (the composition through the store, the settings, the generator document, undo hand-overs),
// with one save of each held half written, is killed with SIGKILL. Its leftovers are then made
// old, a second killed run leaves fresh ones, and files of other programs lie beside them. A
// start (the sweep alone and the real window) clears the per-user folder, a save of the
// composition (through the store and through the window's save) clears that file's; what is
// fresh or not the editor's stays.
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

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

private:
    QString perUser() const { return m_pData->path() + QStringLiteral("/marovane"); }
    QString projects() const { return m_pData->path() + QStringLiteral("/projetos"); }
    QString composition() const { return projects() + QStringLiteral("/show.xml"); }
    // Runs the saver and kills it in the middle of its saves.
    void runAndKill();

    std::unique_ptr<QTemporaryDir> m_pData;
    QTemporaryDir m_oRuntime;
};

void TestLeftovers::initTestCase()
{
    QVERIFY(MainWindowDriver::useRuntimeFolder(m_oRuntime));
}

void TestLeftovers::init()
{
    QVERIFY(MainWindowDriver::useFreshDataFolder(m_pData));
    QVERIFY(QDir().mkpath(projects()));
    QVERIFY(QDir().mkpath(perUser()));
    TGDICGRenderer store;
    store.AddToQueue(std::make_shared<TItemGCText>(QStringLiteral("Olá"), 20, 0, 0, 0, 0, 0, 1.0,
                                                   QStringLiteral("DejaVu Sans"), false, false,
                                                   false, QStringLiteral("T")));
    QVERIFY(store.SalvarComposicao(composition()));
}

void TestLeftovers::cleanup()
{
    QThreadPool::globalInstance()->waitForDone(kWait);
    m_pData.reset();
}

void TestLeftovers::runAndKill()
{
    // Spawned without running anything in a forked copy of this process (which QProcess does,
    // and which ThreadSanitizer refuses in a process with threads).
    int fds[2] = {-1, -1};
    QCOMPARE(::pipe2(fds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const QByteArray program = QByteArrayLiteral(LEFTOVERS_SAVER);
    QByteArray file = QFile::encodeName(composition());
    char* argv[] = {const_cast<char*>(program.constData()), file.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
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
    QTest::qWait(20 + QRandomGenerator::global()->bounded(80));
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
    runAndKill();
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
    runAndKill();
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
        QCOMPARE(LeftoverFiles::removeStale(perUser(), TGDICGRenderer::ContentFolder()),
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

QTEST_MAIN(TestLeftovers)
#include "tst_Leftovers.moc"
