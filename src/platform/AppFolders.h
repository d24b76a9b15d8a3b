#pragma once

#include <QString>
#include <QStringView>

// Per-user folders of the operating system. Thread-safe; no state.
namespace AppFolders {

// The program's name: names its per-user folder, settings and log files.
QString programName();

// The user's application-data folder ($XDG_DATA_HOME, by default ~/.local/share), without a
// trailing "/"; empty when it cannot be determined.
QString applicationDataFolder();

// The user's documents folder, without a trailing "/"; empty when unknown.
QString documentsFolder();

// The template of the editor's own folders in the system's temporary folder, for QTemporaryDir:
// QDir::tempPath() + "/marovane-XXXXXX". The name is the editor's whatever the application's
// name, so that the start-up sweep knows what an editor killed during a save left there.
QString temporaryFolderTemplate();

// Whether sName (without a folder) is a name that template produces: "marovane-" and six of
// A-Z, a-z and 0-9, as QTemporaryDir fills them in.
bool isTemporaryFolderName(QStringView sName);

// The folder that holds the running executable, without a trailing "/".
QString executableFolder();

} // namespace AppFolders
