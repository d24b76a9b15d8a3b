#pragma once

#include <QString>

// What an editor that was killed (a crash, a power cut) leaves behind: in the per-user folder
// the undo and redo hand-over files and their temporaries, and the temporaries of the editor's
// own files there (its settings and logs, the generator document); the temporaries in the
// tickers' content folder and in a compositions folder (those of any file there); and the
// editor's own folders in the system's temporary folder (AppFolders::temporaryFolderTemplate(),
// a save's work and its snapshot). Only what has been unchanged for SafeFile::kStaleAge goes
// (a folder with everything in it), so that what another editor is writing right now stays; a
// folder of another user or a symbolic link is never touched, nor any other name, and no other
// folder is read. Each removal and each removal that fails is logged. Stateless; any thread.
namespace LeftoverFiles {

// Removes the stale leftovers from sFolder (the per-user folder), from its content folder
// sContentFolder and from the temporary folder sTemporaryFolder (QDir::tempPath(); each "" for
// none). How many files and folders were removed.
int removeStale(const QString& sFolder, const QString& sContentFolder,
                const QString& sTemporaryFolder);

// The same on a pool task: start-up does not wait for it. Returns at once.
void removeStaleInBackground(const QString& sFolder, const QString& sContentFolder,
                             const QString& sTemporaryFolder);

// Removes the stale temporaries of any file from sFolder (a compositions folder; "" for none)
// on a pool task. Returns at once.
void removeStaleTemporariesInBackground(const QString& sFolder);

} // namespace LeftoverFiles
