#pragma once

#include <QString>

// Per-user folders of the operating system. Thread-safe; no state.
namespace AppFolders {

// The program's name: names its per-user folder, settings and log files.
QString programName();

// The user's application-data folder ($XDG_DATA_HOME, by default ~/.local/share), without a
// trailing "/"; empty when it cannot be determined.
QString applicationDataFolder();

// The user's documents folder, without a trailing "/"; empty when unknown.
QString documentsFolder();

// The folder that holds the running executable, without a trailing "/".
QString executableFolder();

} // namespace AppFolders
