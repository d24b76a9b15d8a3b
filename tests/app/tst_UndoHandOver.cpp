// The hand-over file of an undo state: its name, its bytes, a fresh name for every hand-over of
// one second, and no file left behind after use or after a failed write.
#include "app/UndoHandOver.h"
#include "common/FullDisk.h"
#include "common/TestFiles.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Each slot gets a new temporary folder from init; QTemporaryDir removes the previous one, with
// its contents, when it is replaced.
class TestUndoHandOver : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_pFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pFolder->isValid());
    }

    // The file holds the state with every line break as CR LF, an LF followed by a CR counting as
    // two breaks. A missing final break is added, but an existing one is not doubled. Characters
    // outside Windows-1252 each become a question mark, and an empty state gives an empty file.
    void fileHoldsTheStateInTheSystemsCodePage_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("every kind of line break")
            << QStringLiteral("a\r\nb\nc\rd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
        QTest::newRow("final break kept single") << QStringLiteral("<classes>\r\n</classes>\r\n")
                                                 << QByteArray("<classes>\r\n</classes>\r\n");
        QTest::newRow("Windows-1252, no byte-order mark")
            << QStringLiteral("Canção €") << QByteArray("Can\xE7\xE3o \x80\r\n");
        QTest::newRow("beyond the code page") << QStringLiteral("Ω漢") << QByteArray("??\r\n");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void fileHoldsTheStateInTheSystemsCodePage()
    {
        QFETCH(QString, state);
        QFETCH(QByteArray, bytes);
        // The name is GCTemp, then this time as year, month, day, hour, minute and second, each
        // zero-padded, then .tmp.
        const QDateTime oNow(QDate(2024, 1, 31), QTime(15, 45, 2));
        QString sPath;
        {
            // The file lives as long as the hand-over object; the checks after this block see it
            // removed.
            const UndoHandOver oHandOver(m_pFolder->path(), state, oNow);
            sPath = oHandOver.fileName();
            QCOMPARE(sPath, m_pFolder->filePath(QStringLiteral("GCTemp20240131154502.tmp")));
            QCOMPARE(TestFiles::readBytes(sPath), bytes);
            // Nothing else beside it (no temporary file of the write).
            QCOMPARE(FullDisk::entries(m_pFolder->path()), QStringList{"GCTemp20240131154502.tmp"});
        }
        QVERIFY(!QFileInfo::exists(sPath));
        QVERIFY(FullDisk::entries(m_pFolder->path()).isEmpty());
    }

    // When the plain name is taken, hand-overs made in the same second get suffixes counting up
    // from -2, each with a file of its own.
    void handOversOfOneSecondGetNamesOfTheirOwn()
    {
        const QDateTime oNow(QDate(2024, 12, 1), QTime(8, 5, 9));
        QCOMPARE(UndoHandOver::baseName(oNow), QStringLiteral("GCTemp20241201080509.tmp"));
        // A file of that name from elsewhere is neither replaced nor removed.
        const QString sOther = m_pFolder->filePath(QStringLiteral("GCTemp20241201080509.tmp"));
        TestFiles::writeBytes(sOther, "kept");
        {
            const UndoHandOver first(m_pFolder->path(), QStringLiteral("one"), oNow);
            const UndoHandOver second(m_pFolder->path(), QStringLiteral("two"), oNow);
            QCOMPARE(first.fileName(),
                     m_pFolder->filePath(QStringLiteral("GCTemp20241201080509-2.tmp")));
            QCOMPARE(second.fileName(),
                     m_pFolder->filePath(QStringLiteral("GCTemp20241201080509-3.tmp")));
            // The names the start-up sweep knows as hand-over files are the names made here.
            QVERIFY(UndoHandOver::isHandOverName(QFileInfo(first.fileName()).fileName()));
            QVERIFY(UndoHandOver::isHandOverName(QFileInfo(second.fileName()).fileName()));
            QVERIFY(UndoHandOver::isHandOverName(UndoHandOver::baseName(oNow)));
            // Rejected names: one digit short, suffix 0, an extra extension, a leading character,
            // an empty suffix, and lower case, so the match is exact and case-sensitive.
            for (const char* pOther : {"GCTemp2024120108050.tmp", "GCTemp20241201080509-0.tmp",
                                       "GCTemp20241201080509.tmp.bak", "xGCTemp20241201080509.tmp",
                                       "GCTemp20241201080509-.tmp", "gctemp20241201080509.tmp"})
                QVERIFY2(!UndoHandOver::isHandOverName(QLatin1String(pOther)), pOther);
            QCOMPARE(TestFiles::readBytes(first.fileName()), QByteArray("one\r\n"));
            QCOMPARE(TestFiles::readBytes(second.fileName()), QByteArray("two\r\n"));
        }
        // Only the foreign file remains, with its bytes unchanged.
        QCOMPARE(FullDisk::entries(m_pFolder->path()), QStringList{"GCTemp20241201080509.tmp"});
        QCOMPARE(TestFiles::readBytes(sOther), QByteArray("kept"));
    }

    void aFailedWriteRaisesAndLeavesNoFile_data()
    {
        QTest::addColumn<bool>("nothingFits");
        QTest::newRow("disk full at once") << true;
        QTest::newRow("disk full half way") << false;
    }

    void aFailedWriteRaisesAndLeavesNoFile()
    {
        QFETCH(bool, nothingFits);
        // 25 characters a line, 200 times: 5000 characters, far past the 1000-byte limit of the
        // second row.
        const QString sState = QStringLiteral("<data>0123456789</data>\r\n").repeated(200);
        {
            // A limit of zero fails the first write and 1000 fails part way through; the limit
            // object lives only in this block.
            FullDisk::FileSizeLimit limit(nothingFits ? 0 : 1000);
            QVERIFY(limit.isActive());
            QVERIFY_THROWS_EXCEPTION(EMarovaneError, UndoHandOver(m_pFolder->path(), sState,
                                                                  QDateTime::currentDateTime()));
        }
        // Neither failure leaves a partial file or a temporary one in the folder.
        QVERIFY(FullDisk::entries(m_pFolder->path()).isEmpty());
    }

    void aMissingFolderRaises()
    {
        const QString sMissing = m_pFolder->filePath(QStringLiteral("gone"));
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, UndoHandOver(sMissing, QStringLiteral("A"),
                                                              QDateTime::currentDateTime()));
        // The failure does not create the folder.
        QVERIFY(!QFileInfo::exists(sMissing));
    }

private:
    // Held by pointer so that init can replace it for each slot.
    std::unique_ptr<QTemporaryDir> m_pFolder;
};

QTEST_GUILESS_MAIN(TestUndoHandOver)
#include "tst_UndoHandOver.moc"
