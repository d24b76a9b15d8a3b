// The content files the store makes for text items and tickers: text written as lines, local
// files used as they are, names kept inside the content folder, and old feed files deleted.

#include "common/DataRows.h"
#include "common/TestFiles.h"
#include "composition/untGDICGRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Reaches the store's private clean-up of old feed files.
struct TGDICGRendererTestAccess
{
    static void deleteOldFeedFiles(const QDate& d) { TGDICGRenderer::DeleteOldFeedFiles(d); }
};
using Access = TGDICGRendererTestAccess;

using namespace TestFiles;

class TestContentFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_dir;

private slots:
    // Points the data home at a temporary folder before any store exists, so the content folder
    // and every file these tests write or delete stay inside m_home.
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // Each '|' ends a line, every line ends in CR LF, and empty text makes an empty file. A
    // segment that starts with a quote runs to its closing quote, so bars inside it stay. A
    // doubled quote in it stands for one, text after the closing quote begins a new line, an
    // unclosed quote keeps the rest as one line, and a quote elsewhere is plain. The file is in a
    // single-byte code page, and a character it lacks is written as '?'.
    void textContent_data()
    {
        DataRows::add<QString, QByteArray>(
            {"text", "file"},
            {
                {"two lines", "Hello|World", QByteArray("Hello\r\nWorld\r\n")},
                {"blanks stay", " a | b ", QByteArray(" a \r\n b \r\n")},
                {"empty middle", "a||b", QByteArray("a\r\n\r\nb\r\n")},
                {"final bar", "a|", QByteArray("a\r\n\r\n")},
                {"leading bar", "|a", QByteArray("\r\na\r\n")},
                {"empty text", "", QByteArray()},
                {"line break stays", "a\r\nb|c", QByteArray("a\r\nb\r\nc\r\n")},
                {"quoted", "\"x|y\"|z", QByteArray("x|y\r\nz\r\n")},
                {"doubled quote", "\"say \"\"hi\"\"\"|b", QByteArray("say \"hi\"\r\nb\r\n")},
                {"text after the quote", "\"a\"rest|b", QByteArray("a\r\nrest\r\nb\r\n")},
                {"unclosed quote", "\"a|b", QByteArray("a|b\r\n")},
                {"quote inside", "a\"b|c", QByteArray("a\"b\r\nc\r\n")},
                {"code page", QString::fromUtf8("café €|→"), QByteArray("caf\xE9 \x80\r\n?\r\n")},
            });
    }

    void textContent()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, file);
        TGDICGRenderer store;
        // For text, the path is the content folder plus the item name and ".txt", whatever the
        // text holds.
        const QString path = store.GenerateContentPath(text, "Scroll1", true, false);
        QCOMPARE(path, TGDICGRenderer::ContentFolder() + "Scroll1.txt");
        QCOMPARE(readBytes(path), file);
    }

    void localFiles()
    {
        TGDICGRenderer store;
        const QString rss = m_dir.filePath("news.rss");
        writeBytes(rss, "<rss/>");
        // An existing local file comes back as its own path, whatever the case of its suffix.
        QCOMPARE(store.GenerateContentPath(rss, "T", true, false), rss);
        const QString upper = m_dir.filePath("NEWS.TXT");
        writeBytes(upper, "x");
        QCOMPARE(store.GenerateContentPath(upper, "T", true, true), upper);
        QCOMPARE(readBytes(upper), QByteArray("x")); // not rewritten
        // A missing local file is text like any other.
        const QString missing = m_dir.filePath("feeds/news.txt");
        const QString path = store.GenerateContentPath(missing, "T", true, false);
        QCOMPARE(path, TGDICGRenderer::ContentFolder() + "T.txt");
        // The missing path is written as one line, its bytes taken as Latin-1.
        QCOMPARE(readBytes(path), missing.toLatin1() + "\r\n");
        // A folder named like a file is no local file.
        QVERIFY(QDir(m_dir.path()).mkpath("dir.txt"));
        // The directory counts as text, so T.txt is written again and the same path returned.
        QCOMPARE(store.GenerateContentPath(m_dir.filePath("dir.txt"), "T", true, false), path);
    }

    // Names are percent-encoded where they could leave the folder: '/' as %2F, '\' as %5C and
    // control characters such as a newline as %0A. '%' itself becomes %25, so "a%2Fb" cannot
    // become the same file as "a/b". ".." only gains ".txt" and so names a file, not the parent.
    void namesStayInTheContentFolder_data()
    {
        DataRows::add<QString, QString>({"name", "fileName"},
                                        {
                                            {"parent", "../evil", "..%2Fevil.txt"},
                                            {"two levels up", "../../evil", "..%2F..%2Fevil.txt"},
                                            {"absolute", "/etc/evil", "%2Fetc%2Fevil.txt"},
                                            {"backslash", "..\\evil", "..%5Cevil.txt"},
                                            {"percent is kept apart", "a%2Fb", "a%252Fb.txt"},
                                            {"control character", "a\nb", "a%0Ab.txt"},
                                            {"dots only", "..", "...txt"},
                                            {"ordinary", "Crawl 1 é", "Crawl 1 é.txt"},
                                        });
    }

    void namesStayInTheContentFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        TGDICGRenderer store;
        const QString path = store.GenerateContentPath("text", name, true, false);
        QCOMPARE(path, TGDICGRenderer::ContentFolder() + fileName);
        // Checks that the file sits directly in the content folder, not merely that the path
        // string starts with it.
        QCOMPARE(QFileInfo(path).absolutePath() + "/", TGDICGRenderer::ContentFolder());
        QCOMPARE(readBytes(path), QByteArray("text\r\n"));
        // A faulty mapping would land inside the test's own data folder, never beyond it.
        QVERIFY(!QFileInfo::exists(TGDICGRenderer::ContentFolder() + "../evil.txt"));
        QVERIFY(!QFileInfo::exists(m_home.filePath("evil.txt")));
    }

    void oldFeedFilesAreDeleted()
    {
        const QString folder = TGDICGRenderer::ContentFolder();
        // Starting with no folder shows that the clean-up never creates one.
        QDir(folder).removeRecursively();
        Access::deleteOldFeedFiles(QDate(2024, 3, 10));
        QVERIFY(!QFileInfo::exists(folder)); // not created

        QVERIFY(QDir().mkpath(folder + "20240101000000.RSS")); // a folder
        // Only the three names missing from the list below are deleted: one named before the
        // cutoff, one not named by a time, and one with a lower-case suffix. Names from the cutoff
        // on, the name with a leading dot, other suffixes and the folder all stay.
        for (const char* name : {"20240309235959.RSS", "news.RSS", "20240301000000.rss",
                                 "20240310000001.RSS", "20240310000001-2.RSS", "20250101.RSS",
                                 "20240101.txt", ".20240101000000.RSS", "20240101.xml"})
            writeBytes(folder + name, "x");
        Access::deleteOldFeedFiles(QDate(2024, 3, 10));
        QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, QStringList({".20240101000000.RSS", "20240101.txt", "20240101.xml",
                                    "20240101000000.RSS", "20240310000001-2.RSS",
                                    "20240310000001.RSS", "20250101.RSS"}));

        // The store's creation deletes by the current date.
        const QString today = folder + QDate::currentDate().toString("yyyyMMdd") + "000000.RSS";
        // Named from midnight today, this file is not older than the date the constructor deletes
        // by, so it must survive while 20240310000001.RSS, kept by the earlier cutoff, now goes.
        writeBytes(today, "x");
        {
            // The braces destroy the store at once; only its construction matters here.
            TGDICGRenderer store;
        }
        QVERIFY(QFileInfo::exists(today));
        QVERIFY(!QFileInfo::exists(folder + "20240310000001.RSS"));
        QVERIFY(QFileInfo::exists(folder + "20240101.txt"));
    }
};

QTEST_GUILESS_MAIN(TestContentFiles)
#include "tst_ContentFiles.moc"
