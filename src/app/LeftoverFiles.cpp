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

// The generator document's name (the folders are the caller's).
QString documentName()
{
    return QFileInfo(CharGenMirror::ChargenDocumentPath()).fileName();
}

int removeStaleNamed(const QString& sFolder, const QString& sContentFolder,
                     const QString& sDocument)
{
    int removed = 0;
    for (const QString& sName : fileNames(sFolder)) {
        const QString sTarget = SafeFile::targetOfTemporary(sName);
        if (UndoHandOver::isHandOverName(sName) ||
            (!sTarget.isEmpty() && isEditorFile(sTarget, sDocument)))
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

} // namespace

int removeStale(const QString& sFolder, const QString& sContentFolder)
{
    return removeStaleNamed(sFolder, sContentFolder, documentName());
}

void removeStaleInBackground(const QString& sFolder, const QString& sContentFolder)
{
    // The names are taken here: the task reads no settings nor environment.
    const QString sDocument = documentName();
    PoolTask::start([sFolder, sContentFolder, sDocument] {
        removeStaleNamed(sFolder, sContentFolder, sDocument);
    });
}

} // namespace LeftoverFiles
