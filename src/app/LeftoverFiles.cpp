#include "app/LeftoverFiles.h"

#include "app/AppLog.h"
#include "app/CharGenMirror.h"
#include "app/UndoHandOver.h"
#include "platform/AppFolders.h"
#include "platform/PoolTask.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace LeftoverFiles {

namespace {

// The files the editor itself keeps in the per-user folder: the hand-over files, the settings
// and logs (named after the program) and the generator document sDocument.
bool isEditorFile(const QString& sName, const QString& sDocument)
{
    return UndoHandOver::isHandOverName(sName) ||
           sName.startsWith(AppFolders::programName() + QLatin1Char('.')) || sName == sDocument;
}

// The names of a folder's files, hidden ones included, without reading anything else.
QStringList fileNames(const QString& sFolder)
{
    return QDir(sFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
}

// Every name in a folder but "." and "..", links included (not followed).
QStringList entryNames(const QString& sFolder)
{
    return QDir(sFolder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

// The generator document's name (the folders are the caller's).
QString documentName()
{
    return QFileInfo(CharGenMirror::ChargenDocumentPath()).fileName();
}

bool lstatPath(const QString& sPath, struct stat* pStat)
{
    return ::lstat(QFile::encodeName(sPath).constData(), pStat) == 0;
}

bool isOlderThanStaleAge(const struct stat& st)
{
    return std::chrono::system_clock::now() -
               std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec) >=
           SafeFile::kStaleAge;
}

// Whether sPath and, when it is a folder, everything in it at any depth have been unchanged for
// SafeFile::kStaleAge (symbolic links are not followed). False when anything cannot be read.
bool isStaleTree(const QString& sPath)
{
    struct stat st = {};
    if (!lstatPath(sPath, &st) || !isOlderThanStaleAge(st))
        return false;
    if (!S_ISDIR(st.st_mode))
        return true;
    for (const QString& sName : entryNames(sPath))
        if (!isStaleTree(sPath + QLatin1Char('/') + sName))
            return false;
    return true;
}

// Removes sPath and, when it is a folder, everything in it (symbolic links are removed, not
// followed). Each failure is logged with the system's reason. True when sPath is gone.
bool removeTree(const QString& sPath)
{
    const QByteArray path = QFile::encodeName(sPath);
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        for (const QString& sName : entryNames(sPath))
            removeTree(sPath + QLatin1Char('/') + sName);
    }
    if ((S_ISDIR(st.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData())) == 0 ||
        errno == ENOENT)
        return true;
    const int error = errno;
    qCWarning(lcApp).noquote() << "Cannot remove the leftover" << sPath << "-"
                               << qt_error_string(error);
    return false;
}

// Every stale SafeFile temporary of sFolder, whatever file it stands for: the marker in the name
// is the editor's own.
int removeStaleTemporariesIn(const QString& sFolder)
{
    int removed = 0;
    for (const QString& sName : fileNames(sFolder))
        if (!SafeFile::targetOfTemporary(sName).isEmpty())
            removed += SafeFile::removeIfStale(QDir(sFolder).filePath(sName)) ? 1 : 0;
    return removed;
}

// The editor's own folders in the temporary folder: a save killed in its middle leaves its work
// folder there. Only the user's own real folders of that name are candidates.
int removeStaleTemporaryFolders(const QString& sFolder)
{
    int removed = 0;
    const uid_t user = ::geteuid();
    for (const QString& sName : entryNames(sFolder)) {
        if (!AppFolders::isTemporaryFolderName(sName))
            continue;
        const QString sPath = QDir(sFolder).filePath(sName);
        struct stat st = {};
        if (!lstatPath(sPath, &st) || !S_ISDIR(st.st_mode) || st.st_uid != user ||
            !isStaleTree(sPath))
            continue;
        if (removeTree(sPath)) {
            qCInfo(lcApp).noquote() << "Removed the stale temporary folder" << sPath;
            ++removed;
        }
    }
    return removed;
}

int removeStaleNamed(const QString& sFolder, const QString& sContentFolder,
                     const QString& sTemporaryFolder, const QString& sDocument)
{
    int removed = 0;
    if (!sFolder.isEmpty()) {
        for (const QString& sName : fileNames(sFolder)) {
            const QString sTarget = SafeFile::targetOfTemporary(sName);
            if (UndoHandOver::isHandOverName(sName) ||
                (!sTarget.isEmpty() && isEditorFile(sTarget, sDocument)))
                removed += SafeFile::removeIfStale(QDir(sFolder).filePath(sName)) ? 1 : 0;
        }
    }
    // The content folder holds the tickers' files alone: any temporary there is the editor's.
    if (!sContentFolder.isEmpty())
        removed += removeStaleTemporariesIn(sContentFolder);
    if (!sTemporaryFolder.isEmpty())
        removed += removeStaleTemporaryFolders(sTemporaryFolder);
    if (removed > 0)
        qCInfo(lcApp).noquote() << "Removed" << removed << "leftovers of earlier runs from"
                                << sFolder << sContentFolder << sTemporaryFolder;
    return removed;
}

} // namespace

int removeStale(const QString& sFolder, const QString& sContentFolder,
                const QString& sTemporaryFolder)
{
    return removeStaleNamed(sFolder, sContentFolder, sTemporaryFolder, documentName());
}

void removeStaleInBackground(const QString& sFolder, const QString& sContentFolder,
                             const QString& sTemporaryFolder)
{
    // The names are taken here: the task reads no settings nor environment.
    const QString sDocument = documentName();
    PoolTask::start([sFolder, sContentFolder, sTemporaryFolder, sDocument] {
        removeStaleNamed(sFolder, sContentFolder, sTemporaryFolder, sDocument);
    });
}

void removeStaleTemporariesInBackground(const QString& sFolder)
{
    if (sFolder.isEmpty())
        return;
    PoolTask::start([sFolder] {
        const int removed = removeStaleTemporariesIn(sFolder);
        if (removed > 0)
            qCInfo(lcApp).noquote()
                << "Removed" << removed << "leftover temporaries of earlier saves from" << sFolder;
    });
}

} // namespace LeftoverFiles
