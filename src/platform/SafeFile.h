#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <chrono>

// Replaces a file the user keeps so that it is never lost nor left half written, not even on a
// full disk or at a power cut: the bytes go to a new temporary file beside the target (same
// folder, created exclusively), every write is checked, the data is flushed to the disk (fsync)
// and the file closed, and only then is it renamed over the target; the folder is flushed last
// so that the rename itself lasts. On any failure the temporary file is removed, the target
// stays byte for byte as it was and errorString() says what failed, with the system's text (in
// English, for the log; operatorErrorString() says it in Brazilian Portuguese for a warning).
// The existing file's permission bits are kept; a new file gets 0666 less the umask. A symbolic
// link is followed: the file it points to is replaced.
//
// A write killed before its end (a crash, a power cut) leaves its temporary file behind: every
// commit removes the target's temporaries that have not changed for kStaleAge, so that the
// next save of a file clears what earlier ones left. A temporary younger than that may belong
// to a save under way in another process and is never touched.
//
// Either all at once (writeFile) or streamed: open(), write() as often as needed, commit() or
// cancel(); the destructor cancels a write that was not committed.
// Threading: one object is used by one thread at a time; objects are independent of each other.
// The static functions are thread-safe.
class SafeFile
{
public:
    explicit SafeFile(const QString& sPath);
    ~SafeFile();

    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Writes the whole file as described above. False on any failure; *pError, when given,
    // receives the reason and *pOperatorError, when given, the operator's reason.
    static bool writeFile(const QString& sPath, QByteArrayView bytes, QString* pError = nullptr,
                          QString* pOperatorError = nullptr);

    // A temporary file unchanged for this long belongs to a write that ended without its commit
    // or cancel: no live write leaves its temporary untouched for an hour, not even on a slow
    // network folder. The editor's one age for every leftover it removes (its own temporaries,
    // its undo hand-overs, its folders in the system's temporary folder).
    static constexpr std::chrono::hours kStaleAge{1};
    // Whether sName (without a folder) is one of the temporary names made for files named
    // sTarget: "." + sTarget + ".marovane-" + six of a-z and 0-9.
    static bool isTemporaryName(QStringView sName, QStringView sTarget);
    // The name of the file whose temporary sName is; empty for any other name.
    static QString targetOfTemporary(QStringView sName);
    // Removes sPath when it is a regular file (not a link) last modified more than kStaleAge
    // ago. True when it was removed; a removal that fails is logged.
    static bool removeIfStale(const QString& sPath);
    // Removes the stale temporaries of the file sPath from its folder (symbolic links followed,
    // as the writes follow them). How many were removed. Reads the folder once.
    static int removeStaleTemporaries(const QString& sPath);

    // Creates the temporary file. False when it cannot be made (or is open already).
    bool open();
    // Appends bytes to the temporary file. False on any failure; after one, every later write
    // and the commit fail too.
    bool write(QByteArrayView bytes);
    // Flushes, closes and renames the temporary file into place. False on any failure, after
    // which the temporary file is gone and the target unchanged.
    bool commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();

    bool isOpen() const { return m_fd >= 0; }
    QString fileName() const { return m_sPath; }
    // What failed last, or an empty string.
    QString errorString() const { return m_sError; }
    // The same for the operator, in Brazilian Portuguese: what failed, without the file's name
    // (the warning that shows it names the file), then the system's text.
    QString operatorErrorString() const { return m_sOperatorError; }

private:
    // The steps that can fail, in the order of fail()'s words.
    enum class Step
    {
        Write,
        CreateTemporary,
        Flush,
        Close,
        Replace
    };
    bool fail(Step step, int iErrno);
    void discard();

    QString m_sPath;
    QByteArray m_target; // the file replaced, symbolic links followed, in the system's encoding
    QByteArray m_temp;   // the temporary file while one exists
    int m_fd = -1;
    bool m_bFailed = false;
    QString m_sError;
    QString m_sOperatorError;
};
