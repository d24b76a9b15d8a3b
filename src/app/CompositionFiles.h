#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class TGDICGRenderer;
class UndoHistory;

// Opening and saving compositions without widgets: the open that keeps the composition when a
// file does not load, and the save dialog's loop and its replace question, the
// JPEG thumbnail beside the file, the rewrite of the text items' "Text" lines and the save as a
// whole. Files a user keeps (the composition and its thumbnail) are only ever replaced whole,
// through a temporary file renamed into place: a failed save leaves them as they were.
// Stateless; UI thread (the store is thread-safe, the files are the caller's).
namespace CompositionFiles {

// What an open did.
struct OpenResult
{
    bool bOpened = false; // the file is the composition now
    QString sWarning;     // when not: what the user is told, in Portuguese
};

// Opens sFile as the composition: the store loads it, showLoaded brings the views in line with
// it and, when pHistory is given, it becomes the history's only state (both stacks emptied, the
// store's state pushed). A file that does not load as a composition changes neither the store
// nor the history and showLoaded is not called: the result carries the warning, which names the
// file and the reason.
OpenResult open(TGDICGRenderer& store, UndoHistory* pHistory, const QString& sFile,
                const std::function<void()>& showLoaded);

// The warning of a file that did not open: "A composição <file> não pôde ser aberta: <reason>".
QString openFailedText(const QString& sFile, const QString& sReason);

// JPEG quality of the thumbnail (0..100).
constexpr int kThumbnailQuality = 95;
// Longest wait for the playback thread's snapshot of the output frame. A frame normally comes
// within one frame period; without a source playing none comes at all.
constexpr std::chrono::milliseconds kSnapshotWait{2000};

// Whether choosing sChosen must first ask to replace it: it is another file than the current
// one (exact comparison, letter case counts) and a file of that name exists.
bool needsReplaceQuestion(const QString& sChosen, const QString& sCurrent);

// The save dialog and its question, as the window shows them.
struct SaveDialogs
{
    // Shows the save dialog in sFolder with sFileName filled in ("" for none); the chosen full
    // path, or nothing when cancelled.
    std::function<std::optional<QString>(const QString& sFolder, const QString& sFileName)>
        chooseFile;
    // Asks whether the existing file may be replaced; true for Yes.
    std::function<bool()> confirmReplace;
};

// The save dialog's loop: it starts in the current file's folder with its name (in sSavePath
// when there is no current file) and shows again, with the chosen name, after each No to the
// replace question. The file to save, or "" when the dialog was cancelled.
QString chooseSaveFile(const QString& sCurrent, const QString& sSavePath,
                       const SaveDialogs& dialogs);

// The thumbnail's file beside a composition: its name with ".jpg" for the extension.
QString thumbnailPath(const QString& sComposition);

// The picture as a JPEG file's bytes at the quality (0..100); empty when it cannot be encoded.
QByteArray encodeJpeg(const QImage& image, int iQuality);

// Writes the bitmap file as a JPEG at the quality into sJpegFile, replacing it whole. False,
// with *pError (English, for the log) and *pReason (Brazilian Portuguese, for the operator),
// when the bitmap cannot be read or the JPEG not written (the old one then stays).
bool SaveThumbnail(const QString& sBitmapFile, const QString& sJpegFile, int iQuality,
                   QString* pError = nullptr, QString* pReason = nullptr);

// Replaces the "Text" element of the item named sName (names compared trimmed, ignoring case)
// in the serializer's lines by sText, escaped once ("&", then "<", then ">"). The element may span
// several lines (a text with line breaks): all of them are replaced, and the new text spans as
// many lines as it has, so the lines stay a well-formed document. The search ends at the item's
// closing tag: an item without a "Text" element (an empty text) changes nothing. True when a
// text was replaced.
bool RewriteItemTextLine(QStringList& oLines, const QString& sName, const QString& sText);

// Rewrites the "Text" lines of every text item of the store (plain, special and ticker) in the
// saved file sFileName: Windows-1252, every line ended by CR LF, the file replaced whole. False,
// with *pError (English, for the log) and *pReason (Brazilian Portuguese, for the operator),
// when it cannot be read or written.
bool RewriteTextLines(const QString& sFileName, const TGDICGRenderer& store,
                      QString* pError = nullptr, QString* pReason = nullptr);

// What a save did.
struct SaveResult
{
    bool bSaved = false;     // the composition file was written
    bool bThumbnail = false; // the thumbnail was written
    QString sError;          // what failed, in English for the log, or ""
    QString sReason;         // the same for the operator's warning, in Brazilian Portuguese
};

// The composition saved in sFile as it shows over black in a frame of frameSize (pixels): a
// store of its own loads the file and draws every item whole, as the output shows them once
// their entrances are over. A null picture, with *pError, when the file does not load, the size
// is empty or nothing could be drawn (the reason in English in *pError, in Portuguese in
// *pReason).
QImage drawComposition(const QString& sFile, QSize frameSize, QString* pError = nullptr,
                       QString* pReason = nullptr);

// Saves the store's composition as sFile: the store's file with its text lines rewritten is
// prepared in a private temporary folder and then replaces sFile whole; then the thumbnail
// replaces sFile's ".jpg": the bitmap sSnapshotFile as a JPEG at kThumbnailQuality or, without a
// snapshot ("") or when it cannot be read, the saved composition drawn in a frame of frameSize
// (pixels; the output's size). The thumbnail always shows what was saved: when none can be made,
// an old one is taken away and sError and sReason say why. Nothing of sFile nor of its thumbnail is
// touched when the composition cannot be prepared or written. Once sFile is written, stale
// temporaries that killed saves of any composition left in its folder are removed by a pool
// task.
SaveResult save(TGDICGRenderer& store, const QString& sFile, const QString& sSnapshotFile,
                QSize frameSize);

// Waits until the file exists, at most for the bound, while the caller's thread handles its
// events. True when it appeared.
bool waitForFile(const QString& sFile, std::chrono::milliseconds bound);

} // namespace CompositionFiles
