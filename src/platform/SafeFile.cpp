#include "platform/SafeFile.h"

#include "platform/PlatformLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Symbolic links followed this deep at most, as the kernel does.
constexpr int kMaxLinkDepth = 40;
// Attempts at a free temporary name before giving up.
constexpr int kMaxNameAttempts = 100;
// One write() call asks for at most this much; the loop writes the rest.
constexpr qsizetype kMaxChunk = qsizetype(1) << 30;

// The file a path names once symbolic links are followed; the path itself when it is no link
// (or the chain is too long, which the rename then reports).
QString resolveLinks(const QString& sPath)
{
    QFileInfo info(sPath);
    for (int depth = 0; depth < kMaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? sPath : info.absoluteFilePath();
}

// The letters and digits of a temporary name's end.
constexpr int kSuffixLength = 6;
constexpr char kMarker[] = ".marovane-";
constexpr qsizetype kMarkerLength = qsizetype(sizeof kMarker - 1);

bool isSuffixCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// "<folder>/.<name>.marovane-<six letters or digits>": hidden, in the target's own folder so
// that the rename never crosses file systems. The marker tells this editor's temporaries from
// other programs' (rsync, for one, makes ".<name>.<six characters>"): only ours are ever removed.
QByteArray temporaryName(const QString& sTarget)
{
    static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(kSuffixLength, '0');
    for (char& c : suffix)
        c = kDigits[QRandomGenerator::global()->bounded(int(sizeof kDigits - 1))];
    const QFileInfo info(sTarget);
    return QFile::encodeName(info.path() + QLatin1String("/.") + info.fileName() +
                             QLatin1String(kMarker) + QLatin1String(suffix));
}

int closeChecked(int fd)
{
    // On Linux the descriptor is released even when close() is interrupted; the data has been
    // flushed before, so an interruption loses nothing.
    if (::close(fd) == 0 || errno == EINTR)
        return 0;
    return errno;
}

} // namespace

SafeFile::SafeFile(const QString& sPath) : m_sPath(sPath) {}

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::writeFile(const QString& sPath, QByteArrayView bytes, QString* pError,
                         QString* pOperatorError)
{
    SafeFile file(sPath);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (pError)
        *pError = file.errorString();
    if (pOperatorError)
        *pOperatorError = file.operatorErrorString();
    return ok;
}

bool SafeFile::fail(Step step, int iErrno)
{
    // What failed, for the log and for the operator; the operator's warning names the file.
    struct Words
    {
        const char* sLog;
        const char* sOperator;
    };
    static constexpr Words kWords[] = {
        {"write", "não foi possível gravar o arquivo"},
        {"create a temporary file for",
         "não foi possível criar um arquivo temporário na pasta do arquivo"},
        {"flush", "não foi possível gravar os dados no disco"},
        {"close", "não foi possível fechar o arquivo temporário"},
        {"replace", "não foi possível substituir o arquivo"},
    };
    const Words& words = kWords[int(step)];
    const QString sSystem = qt_error_string(iErrno);
    m_bFailed = true;
    m_sError =
        QStringLiteral("Cannot %1 \"%2\": %3").arg(QLatin1String(words.sLog), m_sPath, sSystem);
    m_sOperatorError = QStringLiteral("%1: %2").arg(QString::fromUtf8(words.sOperator), sSystem);
    qCWarning(lcPlatform).noquote() << m_sError;
    discard();
    return false;
}

void SafeFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        if (::unlink(m_temp.constData()) != 0 && errno != ENOENT) {
            const int error = errno;
            qCWarning(lcPlatform) << "Cannot remove the temporary file" << m_temp
                                  << qt_error_string(error);
        }
        m_temp.clear();
    }
}

bool SafeFile::open()
{
    if (m_fd >= 0) {
        m_sError = QStringLiteral("\"%1\" is open already").arg(m_sPath);
        m_sOperatorError = QStringLiteral("o arquivo já está sendo gravado");
        return false;
    }
    m_bFailed = false;
    m_sError.clear();
    m_sOperatorError.clear();
    if (m_sPath.isEmpty())
        return fail(Step::Write, ENOENT);

    const QString sTarget = resolveLinks(m_sPath);
    m_target = QFile::encodeName(sTarget);
    struct stat st = {};
    bool bExists = false;
    if (::stat(m_target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(Step::Write, EISDIR);
        // Like a direct write, never replace a file that may not be written.
        if (::access(m_target.constData(), W_OK) != 0)
            return fail(Step::Write, errno);
        bExists = true;
    } else if (errno != ENOENT) {
        return fail(Step::Write, errno);
    }

    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const QByteArray temp = temporaryName(sTarget);
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = temp;
            break;
        }
        if (errno != EEXIST && errno != EINTR)
            return fail(Step::CreateTemporary, errno);
    }
    if (m_fd < 0)
        return fail(Step::CreateTemporary, EEXIST);

    if (bExists && ::fchmod(m_fd, st.st_mode & 07777) != 0) {
        // A file system without permission bits: the replacement gets its defaults.
        const int error = errno;
        qCWarning(lcPlatform) << "Cannot keep the permissions of" << m_sPath
                              << qt_error_string(error);
    }
    return true;
}

bool SafeFile::write(QByteArrayView bytes)
{
    if (m_bFailed)
        return false;
    if (m_fd < 0)
        return fail(Step::Write, EBADF);
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(qMin(left, kMaxChunk)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(Step::Write, errno);
        }
        if (n == 0)
            return fail(Step::Write, ENOSPC); // no progress: the disk takes no more
        p += n;
        left -= n;
    }
    return true;
}

bool SafeFile::commit()
{
    if (m_bFailed) {
        discard();
        return false;
    }
    if (m_fd < 0)
        return fail(Step::Write, EBADF);
    if (::fsync(m_fd) != 0)
        return fail(Step::Flush, errno);
    const int fd = m_fd;
    m_fd = -1;
    if (const int error = closeChecked(fd))
        return fail(Step::Close, error);
    if (::rename(m_temp.constData(), m_target.constData()) != 0)
        return fail(Step::Replace, errno);
    m_temp.clear(); // it is the target now

    // The rename is kept at a power cut only once the folder is flushed too. The new content is
    // in place either way, so a folder that cannot be flushed is traced but fails nothing.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).path());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        const int error = errno;
        qCWarning(lcPlatform) << "Cannot flush the folder of" << m_sPath << qt_error_string(error);
    }
    if (dir >= 0)
        ::close(dir);
    // What earlier writes of this file left when they were killed goes now.
    removeStaleTemporaries(QFile::decodeName(m_target));
    return true;
}

void SafeFile::cancel()
{
    discard();
}

QString SafeFile::targetOfTemporary(QStringView sName)
{
    // ".", at least one character of the target, the marker, the suffix.
    const qsizetype iTail = kMarkerLength + kSuffixLength;
    if (sName.size() < iTail + 2 || sName.front() != QLatin1Char('.') ||
        sName.mid(sName.size() - iTail, kMarkerLength) != QLatin1String(kMarker))
        return QString();
    for (const QChar c : sName.right(kSuffixLength))
        if (!isSuffixCharacter(c))
            return QString();
    return sName.mid(1, sName.size() - iTail - 1).toString();
}

bool SafeFile::isTemporaryName(QStringView sName, QStringView sTarget)
{
    return !sTarget.isEmpty() &&
           sName.size() == sTarget.size() + kMarkerLength + kSuffixLength + 1 &&
           targetOfTemporary(sName) == sTarget;
}

bool SafeFile::removeIfStale(const QString& sPath)
{
    const QByteArray path = QFile::encodeName(sPath);
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto age = std::chrono::system_clock::now() -
                     std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    if (age < kStaleAge)
        return false;
    if (::unlink(path.constData()) != 0) {
        const int error = errno;
        if (error != ENOENT)
            qCWarning(lcPlatform) << "Cannot remove the stale file" << sPath
                                  << qt_error_string(error);
        return false;
    }
    qCInfo(lcPlatform) << "Removed the stale file" << sPath;
    return true;
}

int SafeFile::removeStaleTemporaries(const QString& sPath)
{
    const QFileInfo target(resolveLinks(sPath));
    const QString sTarget = target.fileName();
    const QString sFolder = target.path();
    DIR* dir = ::opendir(QFile::encodeName(sFolder).constData());
    if (!dir)
        return 0;
    QStringList stale;
    while (const dirent* entry = ::readdir(dir)) {
        // Cheap checks on the bytes first: most names of a folder are no temporary at all.
        const qsizetype length = qsizetype(qstrlen(entry->d_name));
        if (entry->d_name[0] != '.' || length < kMarkerLength + kSuffixLength + 2)
            continue;
        const QString sName = QFile::decodeName(entry->d_name);
        if (isTemporaryName(sName, sTarget))
            stale.append(sFolder + QLatin1Char('/') + sName);
    }
    ::closedir(dir);
    int removed = 0;
    for (const QString& sFile : stale)
        removed += removeIfStale(sFile) ? 1 : 0;
    return removed;
}
