#pragma once

#include <QString>

// What an editor that was killed (a crash, a power cut) leaves in the per-user folder: the undo
// and redo hand-over files and their temporaries, and the temporaries of the editor's own files
// there (its settings and logs, the generator document) and in the tickers' content folder. Only
// files unchanged for SafeFile::kStaleAge go, so that what another editor is writing right now
// stays; no other file is touched and no other folder is read. Stateless; any thread.
namespace LeftoverFiles {

// Removes the stale leftovers from sFolder (the per-user folder) and from its content folder
// sContentFolder ("" for none). How many files were removed.
int removeStale(const QString& sFolder, const QString& sContentFolder);

// The same on a pool task: start-up does not wait for it. Returns at once.
void removeStaleInBackground(const QString& sFolder, const QString& sContentFolder);

} // namespace LeftoverFiles
