#pragma once

#include <QString>
#include <functional>

// Per-user folders and time conversions shared by the whole program. Thread-safe; no state.

// Shell folder identifiers understood by GetSpecialFolderPath.
constexpr int CSIDL_PERSONAL = 5; // the user's documents folder
constexpr int CSIDL_APPDATA = 26; // the user's application-data folder

// The path of a per-user folder, without a trailing "/"; empty for an unknown identifier.
QString GetSpecialFolderPath(int iFolder);

// The application-data folder + sSubFolder (the program's name when empty) + "/". The folder
// and every missing parent are created; a failure to create is not reported.
QString GetUserDataFolder(const QString& sSubFolder);

// Seconds (sign dropped) to days, rounded to a billionth of a day; NaN and overflow give 0.
double SecondsToDays(double dSeconds);

// Seconds since midnight of a date-time's time of day (whole days dropped).
double TimeToSeconds(double dTime);

// ---------------------------------------------------------------------------------------------
// Diagnostic log and start-up switches.

// Shows one log entry in the error-text window, modally: sCaption is the window's caption and
// sText the entry. This library has no widgets, so the window is installed from outside: the
// program calls InstallShowMemoEditavel() (shared/ui/untShowMemoEditavel.h) at start-up, which
// sets the shower below. Without a shower the switch SHOWLOG shows nothing. An exception thrown
// by the shower (the window cannot be shown) reaches WriteLog's caller.
using TErrorWindowShower = std::function<void(const QString& sCaption, const QString& sText)>;
void SetErrorWindowShower(TErrorWindowShower fnShower);
TErrorWindowShower GetErrorWindowShower();

// The caption of the error-text window when SHOWLOG shows an entry.
extern const QString kShowLogCaption;

// Puts an entry at the top of the log file GetUserDataFolder("") + "marovane" + sSuffix, with its
// extension replaced by sExtension (".LOG" gives "marovane.LOG"). An entry is a line of 65
// hyphens and "[<date>-<time>] Executando..: <sMessage>"; an empty line separates it from the
// earlier entries. Written in Windows-1252 (or in the byte-order-marked encoding the log was found
// in), CR LF line ends, atomically. iMaxLines > 0 keeps that many items: the new entry counts as
// one, each earlier line as one (a new file's entry as two lines). With bOnlyWhenSwitched the
// entry is written only with the switch DEBUG or DEBUGLOG or a file "debug.param" in the
// executable's folder. The file part never raises; a log that cannot be read is left as it is
// (the entry is then lost). With the switch SHOWLOG the entry is also shown (see above).
// Thread-safe: the file part is serialised; the window is shown on the UI thread.
void WriteLog(const QString& sMessage, const QString& sExtension, bool bOnlyWhenSwitched,
              int iMaxLines, const QString& sSuffix);

// Whether a command-line parameter (the program's path excluded) equals sName once every "/"
// and "-" is removed from both, blanks and control characters are trimmed and a to z are upper
// case: /showlog, -SHOWLOG, --ShowLog and SHOW-LOG all match "SHOWLOG". Thread-safe.
bool HasParam(const QString& sName);

// Replaces every occurrence of sFind in sText by sReplace, searching on after each replacement
// (a replacement holding sFind is not replaced again). With bIgnoreCase the letters a to z match
// either case. An empty sFind is never found. Thread-safe.
QString ReplaceAll(const QString& sText, const QString& sFind, const QString& sReplace,
                   bool bIgnoreCase);
