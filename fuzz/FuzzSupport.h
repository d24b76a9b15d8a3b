#pragma once

// Shared set-up of the fuzz targets: one Qt application per process, per-process folders for
// the user's data and runtime files, and the input written to a file for readers that open paths.
// Every target is single-threaded; none of this is thread-safe.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

enum class App
{
    Core, // QCoreApplication
    Gui   // QGuiApplication on the offscreen platform (fonts, painting)
};

// Call once from LLVMFuzzerInitialize: points XDG_DATA_HOME and XDG_RUNTIME_DIR at folders of
// this process below the temporary folder, fixes time zone and the default locale (pt_BR), starts
// the application and quiets Qt's messages (a reader of damaged files is expected to complain). The
// folders are removed at normal exit.
void init(int* argc, char*** argv, App app);

// The folder of this process for input files.
QString workFolder();

// Writes the bytes to workFolder() + sName (replacing the file) and returns its path. A failed
// write aborts: a harness that cannot write its input tests nothing.
QString writeInput(const QString& sName, const uint8_t* data, size_t size);
QString writeInput(const QString& sName, const QByteArray& bytes);

} // namespace FuzzSupport
