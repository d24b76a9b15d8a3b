/*
 * Prepares each fuzz process before its first input. init makes a private root named after the
 * process id below the temporary folder, with data, runtime and input sub-folders. It points the
 * XDG variables, time zone, locale and Qt platform at fixed values, removes the root at exit, and
 * starts the Qt application. workFolder and writeInput build their paths on that root, so init
 * must run first.
 */
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

// Root of this process's folders, ending in a slash; empty until init sets it.
QString g_sRoot;
// Never deleted: at exit Qt's own globals are gone before an atexit handler could run.
QCoreApplication* g_app = nullptr;
// Qt keeps references to argc and argv, so they live for the whole process instead of on init's
// stack.
int g_iArgc = 1;
char g_sArg0[] = "fuzz";
char* g_vArgv[] = {g_sArg0, nullptr};

void removeRoot()
{
    // An empty path would make QDir name the current folder, so nothing is removed before init has
    // run.
    if (!g_sRoot.isEmpty())
        QDir(g_sRoot).removeRecursively();
}

// Every message but a fatal one is dropped.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& sMessage)
{
    // Warnings about damaged input are expected; a fatal message still ends the run.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(sMessage));
        std::abort();
    }
}

void makeFolder(const QString& sPath)
{
    if (!QDir().mkpath(sPath)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(sPath));
        std::abort();
    }
}

} // namespace

void init(int*, char***, App app)
{
    const QString tmp = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
    // With TMPDIR unset and process id 4242 this gives "/tmp/marovane-fuzz-4242/"; the process id
    // keeps parallel jobs apart.
    g_sRoot =
        QStringLiteral("%1/marovane-fuzz-%2/").arg(tmp).arg(QCoreApplication::applicationPid());
    makeFolder(g_sRoot + QStringLiteral("data"));
    makeFolder(g_sRoot + QStringLiteral("runtime"));
    makeFolder(g_sRoot + QStringLiteral("input"));
    // Owner-only access, as the XDG runtime folder requires; Qt warns about other permissions.
    QFile::setPermissions(g_sRoot + QStringLiteral("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", (g_sRoot + QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (g_sRoot + QStringLiteral("runtime")).toLocal8Bit());
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit(removeRoot);

    // Installed before the application exists, so its start-up messages are quieted too.
    qInstallMessageHandler(quietMessages);
    if (app == App::Gui)
        g_app = new QGuiApplication(g_iArgc, g_vArgv);
    else
        g_app = new QCoreApplication(g_iArgc, g_vArgv);
    // The editor's users write decimal commas: numbers are read as in their files.
    QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
}

QString workFolder()
{
    return g_sRoot + QStringLiteral("input/");
}

QString writeInput(const QString& sName, const QByteArray& bytes)
{
    const QString path = workFolder() + sName;
    QFile file(path);
    // Truncate drops any longer earlier input, and a short write or failed flush counts as
    // failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QString writeInput(const QString& sName, const uint8_t* data, size_t size)
{
    return writeInput(sName, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

} // namespace FuzzSupport
