#include "app/LeftoverFiles.h"

#include "app/AppLog.h"
#include "app/CharGenMirror.h"
#include "app/UndoHandOver.h"
#include "platform/AppFolders.h"
#include "platform/PoolTask.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>

namespace LeftoverFiles {

namespace {

// The files the editor itself keeps in the per-user folder: the hand-over files, the settings
// and logs (named after the program) and the generator document.
bool isEditorFile(const QString& sName)
{
    return UndoHandOver::isHandOverName(sName) ||
           sName.startsWith(AppFolders::programName() + QLatin1Char('.')) ||
           sName == QFileInfo(CharGenMirror::ChargenDocumentPath()).fileName();
}

// The names of a folder's files, hidden ones included, without reading anything else.
QStringList fileNames(const QString& sFolder)
{
    return QDir(sFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
}

} // namespace

int removeStale(const QString& sFolder, const QString& sContentFolder)
{
    int removed = 0;
    for (const QString& sName : fileNames(sFolder)) {
        const QString sTarget = SafeFile::targetOfTemporary(sName);
        if (UndoHandOver::isHandOverName(sName) || (!sTarget.isEmpty() && isEditorFile(sTarget)))
            removed += SafeFile::removeIfStale(QDir(sFolder).filePath(sName)) ? 1 : 0;
    }
    // The content folder holds the tickers' files alone: any temporary there is the editor's.
    if (!sContentFolder.isEmpty()) {
        for (const QString& sName : fileNames(sContentFolder))
            if (!SafeFile::targetOfTemporary(sName).isEmpty())
                removed += SafeFile::removeIfStale(QDir(sContentFolder).filePath(sName)) ? 1 : 0;
    }
    if (removed > 0)
        qCInfo(lcApp).noquote() << "Removed" << removed << "leftover files of earlier runs from"
                                << sFolder;
    return removed;
}

void removeStaleInBackground(const QString& sFolder, const QString& sContentFolder)
{
    PoolTask::start([sFolder, sContentFolder] { removeStale(sFolder, sContentFolder); });
}

} // namespace LeftoverFiles
