/*
 * Checks how the store reads data files into its two fixed tables: the CSV file beside the loaded
 * composition fills a table of rows and cells, and each special-text item's TXT file fills that
 * item's row with one cell per line. Helpers build compositions with a separate writer store. The
 * store under test loads them with LoadComposicaoByFile or is asked directly through
 * UpdateCSVMetadata and UpdateTXTMetadata. A file stamp from FileAge, compared in 2-second steps,
 * decides whether a file is read again. The tests set stamps with touch and check bounds,
 * encodings, missing or unreadable files, and how a load empties both tables.
 */
#include "common/EncodedLines.h"
#include "common/TestFiles.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using ItemPtr = TGDICGRenderer::ItemPtr;

using namespace TestFiles;

namespace {

// Sets a file's last-write time (local time; the tests run in UTC).
void touch(const QString& path, const QDateTime& when)
{
    // QVERIFY in a void helper only returns from the helper: the failure is recorded, but the
    // calling test runs on. ReadWrite also creates the file if it is missing.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime at(int hour, int minute, int second)
{
    // A fixed day, so that times within one test differ only in the clock, as the stamp
    // comparisons need.
    return QDateTime(QDate(2024, 3, 10), QTime(hour, minute, second));
}

ItemPtr special(TItemGC::TSpecialTextMacro macro, const QString& text)
{
    // The macro decides which table the item feeds; for extTXT items, the text set here is the
    // path of the file read into the item's row.
    auto item = std::make_shared<TItemGCSpecialText>(macro, 30, 0, 0, 100, 40, 0, 1.0, "Arial",
                                                     false, false, "S");
    item->SetText(text);
    return item;
}

ItemPtr rect()
{
    return std::make_shared<TItemGCRectangle>(0, 0, 10, 10, 0, 0, 1.0, TItemGC::Ignore, false, "R");
}

// Writes a composition of the given items to path.
void writeComposition(const QString& path, const QList<ItemPtr>& items)
{
    // A separate store writes the file, so the store under test starts with nothing loaded.
    TGDICGRenderer writer;
    for (const ItemPtr& item : items)
        writer.AddToQueue(item);
    QVERIFY(writer.SalvarComposicao(path));
}

// Reads columns 0 to columns-1 of row r; GetCSVInfo takes the column first, then the row.
QStringList row(const TGDICGRenderer& store, int r, int columns)
{
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << store.GetCSVInfo(c, r);
    return cells;
}

// Every non-empty cell of the TXT table as "item:line=text".
QStringList txtCells(const TGDICGRenderer& store)
{
    QStringList cells;
    // Walks item by item, then line by line, so expected lists are in that order.
    for (int i = 0; i < TGDICGRenderer::kTableSize; ++i) {
        for (int l = 0; l < TGDICGRenderer::kTableSize; ++l) {
            const QString text = store.GetTXTInfo(i, l);
            if (!text.isEmpty())
                cells << QStringLiteral("%1:%2=%3").arg(i).arg(l).arg(text);
        }
    }
    return cells;
}

} // namespace

class TestDataTables : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    QString m_show;
    QString m_csv;

private slots:
    void initTestCase()
    {
        // Each store's construction clears old feed files from the content folder, so the data
        // home is kept inside m_home here too.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_show = m_dir.filePath("show.xml");
        m_csv = m_dir.filePath("show.csv");
        // The composition has an extCSV item at index 1, which makes loading it read show.csv
        // beside it.
        writeComposition(m_show, {rect(), special(TItemGC::extCSV, "")});
    }

    void fileAge()
    {
        const QString path = m_dir.filePath("age.txt");
        writeBytes(path, "x");
        touch(path, at(12, 34, 57));
        // The expected number is FileAge's stamp for 12:34:57 on that day. A time far ahead is
        // still positive, while the earlier time, a missing file and a directory all give -1.
        QCOMPARE(TGDICGRenderer::FileAge(path), 1483367516.0);
        touch(path, QDateTime(QDate(2050, 1, 1), QTime(0, 0)));
        QVERIFY(TGDICGRenderer::FileAge(path) > 0);
        touch(path, QDateTime(QDate(1979, 12, 31), QTime(23, 59)));
        QCOMPARE(TGDICGRenderer::FileAge(path), -1.0);
        QCOMPARE(TGDICGRenderer::FileAge(m_dir.filePath("none.txt")), -1.0);
        QCOMPARE(TGDICGRenderer::FileAge(m_dir.path()), -1.0);
    }

    void csvCells_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("cells");
        // Every row reads one empty cell after its last value, so cells.size() includes it. Blanks
        // are kept, quotes group commas, and a doubled quote stands for one. With a UTF-8
        // byte-order mark the line is read as UTF-8, yet "→" still comes back as "?".
        QTest::newRow("three") << QByteArray("a,b,c") << QStringList{"a", "b", "c", ""};
        QTest::newRow("two commas") << QByteArray("a,,b") << QStringList{"a", "", "b", ""};
        QTest::newRow("trailing comma") << QByteArray("a,") << QStringList{"a", "", ""};
        QTest::newRow("blanks stay") << QByteArray(" x , y ") << QStringList{" x ", " y ", ""};
        QTest::newRow("quoted comma") << QByteArray("\"a,b\",c") << QStringList{"a,b", "c", ""};
        QTest::newRow("doubled quote")
            << QByteArray("\"say \"\"hi\"\"\",z") << QStringList{"say \"hi\"", "z", ""};
        QTest::newRow("code page") << QByteArray("caf\xE9,\x80") << QStringList{"café", "€", ""};
        QTest::newRow("utf-8 with a mark")
            << QByteArray("\xEF\xBB\xBF\xC3\xA9,\xE2\x86\x92") << QStringList{"é", "?", ""};
    }

    void csvCells()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, cells);
        // The CSV holds the tested line, an empty line, and a second row with no line end. The
        // empty line still takes a row index, so "second" lands in row 2.
        writeBytes(m_csv, line + "\r\n\r\nsecond,row");
        TGDICGRenderer store;
        store.LoadComposicaoByFile(m_show);
        QCOMPARE(row(store, 0, cells.size()), cells);
        QCOMPARE(row(store, 1, 2), QStringList({"", ""})); // an empty line has no cells
        QCOMPARE(row(store, 2, 3), QStringList({"second", "row", ""}));
        QVERIFY(store.GetCSVFileModification() > 0);
    }

    // A text file reads the same in every encoding it comes in: one line a cell of the TXT
    // table, one line a row of the CSV table.
    void tablesReadTheSameLinesInEveryEncoding_data() { EncodedLines::rows(); }

    void tablesReadTheSameLinesInEveryEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString txt = m_dir.filePath("encoded.txt");
        writeBytes(txt, bytes);
        const QString path = m_dir.filePath("encoded.xml");
        writeBytes(m_dir.filePath("encoded.csv"), bytes);
        writeComposition(path, {special(TItemGC::extTXT, txt), special(TItemGC::extCSV, "")});
        TGDICGRenderer store;
        store.LoadComposicaoByFile(path);
        QStringList txtLines;
        QStringList csvRows;
        // Row l of item 0 in the TXT table and column 0 of row l in the CSV table must both hold
        // line l.
        for (int l = 0; l < lines.size(); ++l) {
            txtLines << store.GetTXTInfo(0, l);
            csvRows << store.GetCSVInfo(0, l);
        }
        QCOMPARE(txtLines, lines);
        QCOMPARE(csvRows, lines);
    }

    void cellsAreCutAndBounded()
    {
        // The first row holds one 300-character cell; 149 rows of 150 cells follow, each named
        // column_row so that a cell shows where it came from.
        QByteArray csv = QByteArray(300, 'w') + "\r\n";
        for (int r = 1; r < 150; ++r) {
            QByteArrayList cells;
            for (int c = 0; c < 150; ++c)
                cells << QByteArray::number(c) + "_" + QByteArray::number(r);
            csv += cells.join(',') + "\r\n";
        }
        writeBytes(m_csv, csv);
        TGDICGRenderer store;
        store.LoadComposicaoByFile(m_show);
        // Cells are cut to 255 characters, and only columns and rows 0 to 99 are kept; any index
        // outside that, negative included, reads empty.
        QCOMPARE(store.GetCSVInfo(0, 0), QString(255, 'w'));
        QCOMPARE(store.GetCSVInfo(99, 99), "99_99");
        QCOMPARE(store.GetCSVInfo(100, 1), QString());
        QCOMPARE(store.GetCSVInfo(0, 100), QString());
        QCOMPARE(store.GetCSVInfo(-1, 0), QString());
    }

    void csvFollowsItsStamp()
    {
        writeBytes(m_csv, "first");
        touch(m_csv, at(12, 0, 0));
        TGDICGRenderer store;
        store.LoadComposicaoByFile(m_show);
        QCOMPARE(store.GetCSVInfo(0, 0), "first");
        // The store keeps the stamp FileAge gives for the file.
        QCOMPARE(store.GetCSVFileModification(), TGDICGRenderer::FileAge(m_csv));

        // Within the same 2-second step: seen as unchanged.
        writeBytes(m_csv, "same step");
        // 12:00:01 falls in the same 2-second step as 12:00:00, so the new content is not read.
        touch(m_csv, at(12, 0, 1));
        store.UpdateCSVMetadata();
        QCOMPARE(store.GetCSVInfo(0, 0), "first");
        // Older: not read.
        writeBytes(m_csv, "older");
        touch(m_csv, at(11, 0, 0));
        store.UpdateCSVMetadata();
        QCOMPARE(store.GetCSVInfo(0, 0), "first");
        // Newer: read again.
        writeBytes(m_csv, "newer,one");
        touch(m_csv, at(12, 0, 2));
        store.UpdateCSVMetadata();
        QCOMPARE(row(store, 0, 2), QStringList({"newer", "one"}));
        // Gone: the table empties.
        QVERIFY(QFile::remove(m_csv));
        store.UpdateCSVMetadata();
        QCOMPARE(store.GetCSVInfo(0, 0), QString());
        QCOMPARE(store.GetCSVFileModification(), -1.0);
    }

    void csvIsReadOnlyForCsvItems()
    {
        writeBytes(m_csv, "x");
        const QString other = m_dir.filePath("other.xml");
        writeBytes(m_dir.filePath("other.csv"), "y");
        writeComposition(other, {rect(), special(TItemGC::hhmm, "")});
        TGDICGRenderer store;
        // This composition has no extCSV item, so loading leaves the table empty and the stamp at
        // -1 even though other.csv exists.
        store.LoadComposicaoByFile(other);
        QCOMPARE(store.GetCSVInfo(0, 0), QString());
        QCOMPARE(store.GetCSVFileModification(), -1.0);
        // Asked directly, it follows the composition loaded last.
        store.UpdateCSVMetadata();
        QCOMPARE(store.GetCSVInfo(0, 0), "y");
    }

    void csvBesideNoComposition()
    {
        const QString previous = QDir::currentPath();
        QTemporaryDir cwd;
        // With no composition loaded, the CSV sought is the relative name ".csv", so the working
        // directory decides which file that is.
        QVERIFY(QDir::setCurrent(cwd.path()));
        writeBytes(cwd.filePath(".csv"), "here");
        TGDICGRenderer store;
        store.UpdateCSVMetadata();
        // The directory is put back before the comparison, because a failing QCOMPARE returns at
        // once and would leave it changed for later tests.
        QDir::setCurrent(previous);
        QCOMPARE(store.GetCSVInfo(0, 0), "here");
    }

    void loadingEmptiesBothTables()
    {
        writeBytes(m_csv, "x");
        const QString txt = m_dir.filePath("lines.txt");
        writeBytes(txt, "one\r\ntwo");
        const QString both = m_dir.filePath("both.xml");
        writeBytes(m_dir.filePath("both.csv"), "c");
        writeComposition(both, {special(TItemGC::extTXT, txt), special(TItemGC::extCSV, "")});
        TGDICGRenderer store;
        store.LoadComposicaoByFile(both);
        QCOMPARE(store.GetCSVInfo(0, 0), "c");
        QCOMPARE(txtCells(store), QStringList({"0:0=one", "0:1=two"}));

        // Loading a missing file still empties both tables and sets both stamps to -1, yet the two
        // items stay listed.
        store.LoadComposicaoByFile(m_dir.filePath("missing.xml"));
        QCOMPARE(store.GetCount(), 2);
        QCOMPARE(store.GetCSVInfo(0, 0), QString());
        QCOMPARE(txtCells(store), QStringList());
        QCOMPARE(store.GetCSVFileModification(), -1.0);
        QCOMPARE(store.GetTXTFileModification(), -1.0);
    }

    void txtTablesShareOneStamp_data()
    {
        QTest::addColumn<int>("secondFileSecond");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("second file newer") << 10 << QStringList({"2:0=b1", "2:1=b2"});
        // Item 1, a.txt, is stamped 12:00:04. A b.txt at 12:00:10 is newer, so it is read and a's
        // row goes. At 12:00:00 it is older and skipped, and at 12:00:05 it falls in a's 2-second
        // step and is skipped as well.
        QTest::newRow("second file older") << 0 << QStringList({"1:0=a1"});
        QTest::newRow("same 2-second step") << 5 << QStringList({"1:0=a1"});
    }

    void txtTablesShareOneStamp()
    {
        QFETCH(int, secondFileSecond);
        QFETCH(QStringList, cells);
        const QString a = m_dir.filePath("a.txt");
        const QString b = m_dir.filePath("b.txt");
        writeBytes(a, "a1");
        // Lines ended by LF alone are split too, and the final LF makes no empty line.
        writeBytes(b, "b1\nb2\n");
        touch(a, at(12, 0, 4));
        touch(b, at(12, 0, secondFileSecond));
        const QString path = m_dir.filePath("txt.xml");
        writeComposition(path, {rect(), special(TItemGC::extTXT, a), special(TItemGC::extTXT, b)});
        TGDICGRenderer store;
        store.LoadComposicaoByFile(path);
        QCOMPARE(txtCells(store), cells);

        // A missing file of either item empties the rows of both.
        QVERIFY(QFile::remove(a));
        // Because the stamp is shared, the missing file resets it to -1 and clears every item's
        // rows.
        store.UpdateTXTMetadata(1, a);
        QCOMPARE(txtCells(store), QStringList());
        QCOMPARE(store.GetTXTFileModification(), -1.0);
        // The next check of the other item reads its file again.
        store.UpdateTXTMetadata(2, b);
        QCOMPARE(txtCells(store), QStringList({"2:0=b1", "2:1=b2"}));
    }

    void missingTxtFileLeavesItsRowEmpty()
    {
        const QString path = m_dir.filePath("nofile.xml");
        writeComposition(path, {special(TItemGC::extTXT, m_dir.filePath("none.txt"))});
        TGDICGRenderer store;
        store.LoadComposicaoByFile(path);
        QCOMPARE(txtCells(store), QStringList());
        QCOMPARE(store.GetTXTFileModification(), -1.0);
    }

    void txtBounds()
    {
        const QString txt = m_dir.filePath("long.txt");
        QByteArray lines;
        for (int l = 0; l < 150; ++l)
            lines += "L" + QByteArray::number(l) + "\r\n";
        writeBytes(txt, lines);
        TGDICGRenderer store;
        // Of the 150 lines, only 0 to 99 are kept, in row 99, the last row the table has.
        store.UpdateTXTMetadata(99, txt);
        QCOMPARE(store.GetTXTInfo(99, 99), "L99");
        QCOMPARE(store.GetTXTInfo(99, 100), QString());
        QCOMPARE(txtCells(store).size(), 100);

        // An item beyond the table: nothing is written, the stamp is kept.
        QList<ItemPtr> items;
        for (int i = 0; i < 100; ++i)
            items << rect();
        items << special(TItemGC::extTXT, txt);
        const QString path = m_dir.filePath("many.xml");
        writeComposition(path, items);
        // The extTXT item sits at index 100, beyond the table: its file is still stamped, but no
        // row is written, and the load has emptied row 99.
        store.LoadComposicaoByFile(path);
        QCOMPARE(store.GetCount(), 101);
        QCOMPARE(txtCells(store), QStringList());
        QVERIFY(store.GetTXTFileModification() > 0);
        // A negative item index writes nothing either.
        store.UpdateTXTMetadata(-1, txt);
        QCOMPARE(txtCells(store), QStringList());
    }

    void unreadableFiles()
    {
        // /proc/self/mem is a file with a time stamp whose first bytes cannot be read, for any
        // user.
        const QString unreadable = QStringLiteral("/proc/self/mem");
        if (TGDICGRenderer::FileAge(unreadable) <= 0)
            QSKIP("no /proc/self/mem here");

        // TXT: the error leaves table and stamp as they were, and the next check tries again.
        const QString txt = m_dir.filePath("good.txt");
        writeBytes(txt, "kept");
        // An old stamp, so that the later file would be read if it could be.
        touch(txt, QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
        TGDICGRenderer store;
        store.UpdateTXTMetadata(3, txt);
        const double stamp = store.GetTXTFileModification();
        // The throw leaves rows and stamp untouched, so the same call throws again.
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, store.UpdateTXTMetadata(4, unreadable));
        QCOMPARE(txtCells(store), QStringList({"3:0=kept"}));
        QCOMPARE(store.GetTXTFileModification(), stamp);
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, store.UpdateTXTMetadata(4, unreadable));

        // CSV: the table is empty and the stamp recorded, so it is not tried again.
        const QString dir = m_dir.filePath("bad");
        QVERIFY(QDir().mkpath(dir));
        writeComposition(dir + "/show.xml", {special(TItemGC::hhmm, "")});
        // The CSV beside this composition is a link to the unreadable file.
        QVERIFY(QFile::link(unreadable, dir + "/show.csv"));
        store.LoadComposicaoByFile(dir + "/show.xml");
        // The stamp is recorded although the read fails, so the next call sees the file as
        // unchanged and does not throw.
        QVERIFY_THROWS_EXCEPTION(EMarovaneError, store.UpdateCSVMetadata());
        QVERIFY(store.GetCSVFileModification() > 0);
        store.UpdateCSVMetadata();

        // Inside a load, the error ends the load after the loading flag was cleared: the
        // composition does not load and the list stays as it was.
        const QString path = m_dir.filePath("badtxt.xml");
        writeComposition(path, {rect(), special(TItemGC::extTXT, unreadable), rect()});
        QString error;
        // The error comes back through the out-parameter and names the file; the count stays 1,
        // from the composition of bad/show.xml.
        QVERIFY(!store.LoadComposicaoByFile(path, &error));
        QVERIFY2(error.contains(unreadable), qPrintable(error));
        QVERIFY(!store.IsLoadingComposition());
        QCOMPARE(store.GetCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataTables)
#include "tst_DataTables.moc"
