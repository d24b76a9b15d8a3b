#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading and writing the system's text files. Thread-safe; no state.
namespace TextFile {

enum class Encoding
{
    Ansi,
    Utf8Bom,
    Utf16LeBom,
    Utf16BeBom,
    Utf8 // without a byte-order mark
};

// Decodes file bytes: UTF-8 or UTF-16 when they begin with the matching byte-order mark (the mark
// is dropped); without a mark UTF-8 when the bytes are valid UTF-8 holding a character beyond
// ASCII (as Linux writes text), Windows-1252 otherwise (as files of the other platform come).
// *pEncoding, when given, receives what was found; encode() with it writes the text back as it
// came. Every reader of text files decodes through here.
QString decode(const QByteArray& bytes, Encoding* pEncoding = nullptr);

// Encodes text in the given encoding, with its byte-order mark where it has one.
QByteArray encode(const QString& text, Encoding encoding);

// Reads a whole file and decodes it as above. *pOk is false when the file cannot be read.
QString read(const QString& sPath, bool* pOk = nullptr, Encoding* pEncoding = nullptr);

// Splits a text into lines at CR LF, LF or CR. A final line break does not start another line.
QStringList splitLines(const QString& text);

// Every line followed by CR LF, the last included.
QString joinCrLf(const QStringList& lines);

// Writes bytes to a temporary file beside sPath, flushes it to the disk and renames it into
// place (SafeFile), so that a failed or interrupted write, a full disk or a power cut never
// leaves a half-written file. False on any failure; the old file stays byte for byte.
bool writeAtomically(const QString& sPath, const QByteArray& bytes);

// Writes the lines in Windows-1252, each ended by CR LF, atomically.
bool writeLines(const QString& sPath, const QStringList& lines);

// As writeLines, but a file that already holds exactly these bytes is left untouched (no write,
// no flush to the disk): for files regenerated often whose content seldom changes.
bool writeLinesIfChanged(const QString& sPath, const QStringList& lines);

} // namespace TextFile
