#pragma once

#include <QDateTime>
#include <QString>

// The short-lived file through which an undo or redo state reaches the composition store:
// "GCTemp" + the local time as yyyyMMddHHmmss + ".tmp" in a folder, a counter "-2", "-3", ...
// before ".tmp" when that name is taken (the name is reserved by an exclusive create, so two
// hand-overs of one second, in this process or another, never share a file). The state's lines
// (split at CR LF, LF or CR) are each ended by CR LF, in Windows-1252 without a byte-order mark;
// the file is written, flushed and checked whole before it is used. The file is removed when
// the object goes, whatever happened meanwhile. One thread uses one object.
class UndoHandOver
{
public:
    // Writes sState to a new hand-over file in sFolder (which must exist) named after oNow.
    // Raises EMarovaneError when the file cannot be made or written whole; no file is left then.
    UndoHandOver(const QString& sFolder, const QString& sState, const QDateTime& oNow);
    // Removes the file (a failure is logged).
    ~UndoHandOver();
    UndoHandOver(const UndoHandOver&) = delete;
    UndoHandOver& operator=(const UndoHandOver&) = delete;

    // The file's full path.
    QString fileName() const { return m_sFileName; }

    // The file name for oNow without a counter, without the folder.
    static QString baseName(const QDateTime& oNow);
    // Whether sName (without a folder) is a hand-over file's name, with or without a counter.
    static bool isHandOverName(const QString& sName);

private:
    // Reserves a free name in sFolder; raises EMarovaneError when none can be made.
    static QString reserveName(const QString& sFolder, const QDateTime& oNow);

    QString m_sFileName;
};
