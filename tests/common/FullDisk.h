#pragma once

// A full disk for the tests of writers that must never lose a kept file.
//
// FileSizeLimit simulates it without privileges: while one is alive no file of this process can
// grow past a given size, so a write beyond it fails with EFBIG, as a write fails with ENOSPC on
// a full disk. The limit holds for the whole process: the test keeps its other threads from
// writing files meanwhile. Tmpfs gives the real thing where the test runs as root: a small
// tmpfs that the test fills up.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace FullDisk {

// Every entry of a folder, hidden files included, sorted by name: shows a temporary file left
// beside a kept one.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// While alive, a write past `bytes` into any file of this process fails with EFBIG (SIGXFSZ is
// ignored meanwhile). The soft limit and the signal's disposition are restored on destruction.
// Not thread-safe; one at a time.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        if (sigaction(SIGXFSZ, &ignore, &m_oldAction) != 0)
            return;
        m_bSignalSet = true;
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(bytes);
        if (m_old.rlim_max != RLIM_INFINITY && limit.rlim_cur > m_old.rlim_max)
            limit.rlim_cur = m_old.rlim_max;
        m_bActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        if (m_bActive)
            setrlimit(RLIMIT_FSIZE, &m_old);
        if (m_bSignalSet)
            sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_bActive; }

private:
    rlimit m_old = {};
    struct sigaction m_oldAction = {};
    bool m_bSignalSet = false;
    bool m_bActive = false;
};

// A tmpfs of a few kilobytes mounted on a fresh folder, unmounted on destruction. Mounting
// needs root: otherwise, or when the system refuses, isMounted() is false and skipReason() says
// why.
class Tmpfs
{
public:
    explicit Tmpfs(const QString& size = QStringLiteral("64k"))
    {
        if (geteuid() != 0) {
            m_sSkip = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        if (!m_folder.isValid()) {
            m_sSkip = QStringLiteral("no temporary folder");
            return;
        }
        // The system calls themselves, not the mount program: a fork in a process that already
        // runs threads is refused under the thread sanitizer.
        const QByteArray target = QFile::encodeName(m_folder.path());
        const QByteArray options = QByteArrayLiteral("size=") + size.toLatin1();
        if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0) {
            m_sSkip = QStringLiteral("mount refused: ") + QString::fromLocal8Bit(strerror(errno));
            return;
        }
        m_bMounted = true;
    }

    ~Tmpfs()
    {
        if (!m_bMounted)
            return;
        // Still busy: detached, so that the folder can go.
        const QByteArray target = QFile::encodeName(m_folder.path());
        if (::umount(target.constData()) != 0)
            ::umount2(target.constData(), MNT_DETACH);
    }

    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool isMounted() const { return m_bMounted; }
    QString skipReason() const { return m_sSkip; }
    QString path() const { return m_folder.path(); }

    // Writes the file `name` until the file system has no room left. False when the file could
    // not be made or the writes stopped for another reason than a full disk.
    bool fill(const QString& name = QStringLiteral("filler"))
    {
        const QByteArray file = QFile::encodeName(QDir(m_folder.path()).filePath(name));
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        int error = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
        }
        ::close(fd);
        return error == ENOSPC;
    }

private:
    QTemporaryDir m_folder;
    QString m_sSkip;
    bool m_bMounted = false;
};

} // namespace FullDisk
