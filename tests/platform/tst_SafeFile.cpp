#include "common/FullDisk.h"
#include "common/TestFiles.h"
#include "platform/IniFile.h"
#include "platform/SafeFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestFiles;

namespace {

// The permission bits of a file, or -1 when it cannot be examined.
int modeOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// The same bytes a few thousand times over: a file larger than any limit the tests set.
QByteArray largeBytes(const QByteArray& unit)
{
    return unit.repeated(4096 / unit.size() + 1);
}

// Sets the file's modification time that many seconds back.
bool ageBy(const QString& path, int iSeconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-iSeconds),
                            QFileDevice::FileModificationTime);
}

// How a full-disk case writes.
enum class Writer
{
    WriteFile,
    Stream,
    WriteAtomically,
    WriteLines,
    IniFile
};

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void writesTheBytes_data()
    {
        QTest::addColumn<bool>("bExisting");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("new file") << false << QByteArray("abc\r\n");
        QTest::newRow("replaces a longer file") << true << QByteArray("x");
        QTest::newRow("replaces with nothing") << true << QByteArray();
        QTest::newRow("two megabytes") << true << largeBytes("0123456789").repeated(50);
    }

    void writesTheBytes()
    {
        QFETCH(bool, bExisting);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.dat");
        if (bExisting)
            writeBytes(path, QByteArray(100, 'o'));
        QString error = QStringLiteral("not set");
        QVERIFY(SafeFile::writeFile(path, bytes, &error));
        QCOMPARE(error, QString());
        QCOMPARE(readBytes(path), bytes);
        QCOMPARE(FullDisk::entries(dir.path()), QStringList{"kept.dat"});
    }

    void permissionsAreKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.dat");
        writeBytes(path, "old");
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(SafeFile::writeFile(path, "new"));
        QCOMPARE(modeOf(path), 0640);

        // A new file gets what the umask leaves of 0666, as any file the program creates.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        const QString fresh = dir.filePath("fresh.dat");
        QVERIFY(SafeFile::writeFile(fresh, "new"));
        QCOMPARE(modeOf(fresh), int(0666 & ~mask));
    }

    void symbolicLinkIsFollowed()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("target.dat");
        const QString link = dir.filePath("link.dat");
        writeBytes(target, "old");
        QVERIFY(QFile::link(target, link));
        QVERIFY(SafeFile::writeFile(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("new"));
        QCOMPARE(FullDisk::entries(dir.path()), (QStringList{"link.dat", "target.dat"}));
    }

    // The reason comes twice: in English with the file's name for the log, and in Portuguese
    // for the operator's warning (which names the file itself); the system's text ends both.
    void failuresKeepTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bNeedsNonRoot"); // root may write anywhere
        QTest::addColumn<int>("iErrno");
        QTest::addColumn<QString>("what");  // the log's words
        QTest::addColumn<QString>("words"); // the operator's words
        const QString sTemporary = QStringLiteral("create a temporary file for");
        const QString sNoTemporary =
            QStringLiteral("não foi possível criar um arquivo temporário na pasta do arquivo");
        const QString sWrite = QStringLiteral("write");
        const QString sNoWrite = QStringLiteral("não foi possível gravar o arquivo");
        QTest::newRow("missing folder")
            << "missing/kept.dat" << false << ENOENT << sTemporary << sNoTemporary;
        QTest::newRow("a folder in its place") << "folder" << false << EISDIR << sWrite << sNoWrite;
        QTest::newRow("read-only file") << "readonly.dat" << true << EACCES << sWrite << sNoWrite;
        QTest::newRow("read-only folder")
            << "locked/kept.dat" << true << EACCES << sTemporary << sNoTemporary;
        QTest::newRow("empty name") << "" << false << ENOENT << sWrite << sNoWrite;
    }

    void failuresKeepTheFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, bNeedsNonRoot);
        if (bNeedsNonRoot && ::geteuid() == 0)
            QSKIP("root writes regardless of permissions");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("folder"));
        QVERIFY(QDir(dir.path()).mkpath("locked"));
        writeBytes(dir.filePath("readonly.dat"), "old");
        writeBytes(dir.filePath("locked/kept.dat"), "old");
        QVERIFY(QFile::setPermissions(dir.filePath("readonly.dat"), QFile::ReadOwner));
        QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        const auto unlock = qScopeGuard([&] {
            QFile::setPermissions(dir.filePath("locked"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const QStringList before = FullDisk::entries(dir.path());
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);

        QFETCH(int, iErrno);
        QFETCH(QString, what);
        QFETCH(QString, words);
        QString error;
        QString sOperator;
        QVERIFY(!SafeFile::writeFile(path, "new", &error, &sOperator));
        QCOMPARE(error,
                 QStringLiteral("Cannot %1 \"%2\": %3").arg(what, path, qt_error_string(iErrno)));
        QCOMPARE(sOperator, words + QStringLiteral(": ") + qt_error_string(iErrno));
        QVERIFY(!TextFile::writeAtomically(path, "new"));
        QCOMPARE(FullDisk::entries(dir.path()), before);
        QCOMPARE(readBytes(dir.filePath("readonly.dat")), QByteArray("old"));
        QCOMPARE(FullDisk::entries(dir.filePath("locked")), QStringList{"kept.dat"});
    }

    // A disk that fills up while the file is written: every writer reports the failure (false,
    // or the exception of the INI file) and the file stays byte for byte, with no temporary
    // file beside it.
    void fullDiskKeepsTheFile_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("bNothingFits");
        const QList<std::pair<const char*, Writer>> writers = {
            {"writeFile", Writer::WriteFile},
            {"stream", Writer::Stream},
            {"writeAtomically", Writer::WriteAtomically},
            {"writeLines", Writer::WriteLines},
            {"ini file", Writer::IniFile}};
        for (const auto& [name, writer] : writers) {
            QTest::addRow("%s, nothing fits", name) << writer << true;
            QTest::addRow("%s, half fits", name) << writer << false;
        }
    }

    void fullDiskKeepsTheFile()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, bNothingFits);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.ini");
        const QByteArray before = "[s]\r\nk=old\r\n";
        writeBytes(path, before);
        const QByteArray bytes = largeBytes("new line\r\n");

        bool bFailed = false;
        QString error;
        QString sOperator;
        {
            FullDisk::FileSizeLimit limit(bNothingFits ? 0 : bytes.size() / 2);
            QVERIFY(limit.isActive());
            switch (writer) {
            case Writer::WriteFile:
                bFailed = !SafeFile::writeFile(path, bytes, &error, &sOperator);
                break;
            case Writer::Stream: {
                SafeFile file(path);
                bFailed = !(file.open() && file.write(bytes.first(bytes.size() / 4)) &&
                            file.write(bytes.sliced(bytes.size() / 4)) && file.commit());
                error = file.errorString();
                sOperator = file.operatorErrorString();
                break;
            }
            case Writer::WriteAtomically:
                bFailed = !TextFile::writeAtomically(path, bytes);
                break;
            case Writer::WriteLines:
                bFailed = !TextFile::writeLines(path, QString::fromLatin1(bytes).split("\r\n"));
                break;
            case Writer::IniFile:
                try {
                    IniFile(path).writeString("s", "k", QString::fromLatin1(bytes));
                } catch (const EIniFileException& e) {
                    bFailed = e.message().contains(path);
                }
                break;
            }
        }
        QVERIFY(bFailed);
        if (writer == Writer::WriteFile || writer == Writer::Stream) {
            QVERIFY2(error.contains(qt_error_string(EFBIG)), qPrintable(error));
            QCOMPARE(sOperator, QStringLiteral("não foi possível gravar o arquivo: ") +
                                    qt_error_string(EFBIG));
        }
        QCOMPARE(readBytes(path), before);
        QCOMPARE(FullDisk::entries(dir.path()), QStringList{"kept.ini"});
    }

    void streamReplacesOnlyAtCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("feed.rss");
        writeBytes(path, "old");
        {
            SafeFile file(path);
            QVERIFY(file.open());
            QVERIFY(!file.open()); // once only
            QVERIFY(file.write("first "));
            QVERIFY(file.write(""));
            QVERIFY(file.write("second"));
            QCOMPARE(readBytes(path), QByteArray("old"));
            const QStringList during = FullDisk::entries(dir.path());
            QCOMPARE(during.size(), 2); // the target and one hidden temporary beside it
            QVERIFY(during.first().startsWith(".feed.rss."));
            QVERIFY(file.commit());
            QVERIFY(!file.isOpen());
            QVERIFY(!file.write("late"));
            QVERIFY(!file.commit());
        }
        QCOMPARE(readBytes(path), QByteArray("first second"));
        QCOMPARE(FullDisk::entries(dir.path()), QStringList{"feed.rss"});
    }

    void streamCancelled_data()
    {
        QTest::addColumn<bool>("bExplicit");
        QTest::newRow("cancel") << true;
        QTest::newRow("destroyed uncommitted") << false;
    }

    void streamCancelled()
    {
        QFETCH(bool, bExplicit);
        QTemporaryDir dir;
        const QString path = dir.filePath("feed.rss");
        writeBytes(path, "old");
        {
            SafeFile file(path);
            QVERIFY(file.open());
            QVERIFY(file.write("new"));
            if (bExplicit) {
                file.cancel();
                QVERIFY(!file.commit());
            }
        }
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(FullDisk::entries(dir.path()), QStringList{"feed.rss"});
    }

    // Two writers of one file at once each use a temporary file of their own: the file ends up
    // whole, as one of them wrote it.
    void twoWritersOfOneFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.dat");
        SafeFile a(path);
        SafeFile b(path);
        QVERIFY(a.open());
        QVERIFY(b.open());
        QVERIFY(a.write(QByteArray(5000, 'a')));
        QVERIFY(b.write(QByteArray(3000, 'b')));
        QVERIFY(b.commit());
        QCOMPARE(readBytes(path), QByteArray(3000, 'b'));
        QVERIFY(a.commit());
        QCOMPARE(readBytes(path), QByteArray(5000, 'a'));
        QCOMPARE(FullDisk::entries(dir.path()), QStringList{"kept.dat"});
    }

    // A save removes what earlier saves of that file left behind when they were killed: its
    // temporary files that have not changed for an hour. A temporary still being written, the
    // temporaries of other files and files of names the saves never make stay.
    void aSaveRemovesItsStaleTemporaries()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("show.xml"));
        writeBytes(target, "old");
        const QStringList stale{".show.xml.marovane-abc123", ".show.xml.marovane-9z8y7x"};
        const QStringList kept{
            ".show.xml.marovane-fresh1",   // written right now by another save
            ".other.xml.marovane-abc123",  // another file's
            ".show.xml.marovane-ABC123",   // not a name the saves make
            ".show.xml.marovane-abc12",    // one letter short
            ".show.xml.marovane-abc1234",  // one letter long
            "show.xml.marovane-abc123",    // not hidden
            ".show.xml.marovane-abc123~",  // another program's backup
            ".show.xml.abc123",            // another program's temporary (rsync names them so)
            ".show.xml.xmarovane-abc123"}; // not the marker
        for (const QString& name : stale + kept) {
            writeBytes(dir.filePath(name), "half a save");
            if (name != QLatin1String(".show.xml.marovane-fresh1"))
                QVERIFY(ageBy(dir.filePath(name), 3600));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".show.xml.marovane-dir123")));
        QVERIFY(ageBy(dir.filePath(QStringLiteral("show.xml")), 3600));

        QVERIFY(SafeFile::writeFile(target, "new"));
        QCOMPARE(readBytes(target), QByteArray("new"));
        QStringList left =
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QStringList expected = kept;
        expected << "show.xml"
                 << ".show.xml.marovane-dir123";
        expected.sort();
        QCOMPARE(left, expected);
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_SafeFile.moc"
