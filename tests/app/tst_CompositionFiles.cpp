// Saving compositions without the window: the save dialog's loop with scripted answers, the
// rewrite of the text lines (escaping, texts of several lines, items without a text), the
// thumbnail and the save's files when something fails.
#include "app/CompositionFiles.h"
#include "app/UndoHistory.h"
#include "common/FullDisk.h"
#include "common/PixelChecks.h"
#include "common/TestFiles.h"
#include "composition/untClassesGC.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Codec1252.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ItemPtr = TGDICGRenderer::ItemPtr;

// Builds a text item with fixed geometry, colour and font, so each test changes only the name and
// the text that the composition files carry.
std::shared_ptr<TItemGCText> textItem(const QString& sName, const QString& sText)
{
    return std::make_shared<TItemGCText>(sText, 40, 10, 20, 0, 0, 0xFFFFFF, 1.0,
                                         QStringLiteral("DejaVu Sans"), false, false, false, sName);
}

// Builds a rectangle with fixed geometry and colours. Tests use it as an item that has a name but
// no text element for the rewrite to touch.
std::shared_ptr<TItemGCRectangle> rectangle(const QString& sName)
{
    return std::make_shared<TItemGCRectangle>(10, 20, 300, 100, 0x0000FF, 0xFF0000, 1.0,
                                              TItemGC::Ignore, false, sName);
}

// The texts of the store's text items, by name.
QStringList texts(const TGDICGRenderer& store)
{
    // Each entry is "Name=Text" in queue order, so two stores compare equal only when their text
    // items come in the same order with the same names and texts.
    QStringList out;
    // Walks the queue by index; items that the cast does not accept as TItemGCText give null and
    // are left out of the list.
    for (int i = 0; i < store.GetCount(); ++i)
        if (const auto* p = qobject_cast<const TItemGCText*>(store.GetItemFormQueue(i).get()))
            out << p->Name() + QLatin1Char('=') + p->Text();
    return out;
}

// One dialog round as the scripted user answers it.
struct Round
{
    QString sAnswer;       // the file chosen; "" cancels
    bool bReplace = false; // the answer to the replace question, when it comes
};

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the rows that its test
// reads with QFETCH. init runs before each row, so each row starts with an empty temporary folder
// of its own.
class TestCompositionFiles : public QObject
{
    Q_OBJECT

private slots:
    // Replacing the unique_ptr destroys the previous QTemporaryDir, which removes that folder and
    // its files. No row can see files left by another row.
    void init();
    void saveLoopAsksOnlyForAnotherExistingFile_data();
    void saveLoopAsksOnlyForAnotherExistingFile();
    void rewriteItemTextLine_data();
    void rewriteItemTextLine();
    void rewrittenFileLoadsBackTheSameTexts();
    void aRewrittenCompositionStaysInItsCodePage();
    void saveWritesCompositionAndThumbnail();
    void failedSaveLeavesTheOldFiles();
    void aSaveWithoutAFrameDrawsTheComposition_data();
    void aSaveWithoutAFrameDrawsTheComposition();
    void aThumbnailThatCannotBeMadeTakesTheOldOneAway();
    void openMakesTheOnlyUndoStateOrChangesNothing_data();
    void openMakesTheOnlyUndoStateOrChangesNothing();

private:
    // Joins a bare file name onto the current temporary folder, so it is only meaningful after
    // init has run.
    QString path(const QString& sName) const { return m_pDir->filePath(sName); }
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestCompositionFiles::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void TestCompositionFiles::saveLoopAsksOnlyForAnotherExistingFile_data()
{
    // Files present in the folder: "existing.xml" and "current.xml". Paths are relative to it.
    QTest::addColumn<QString>("current");
    // Each Round is one showing of the file dialog and, if it follows, one replace question.
    QTest::addColumn<QList<Round>>("rounds");
    QTest::addColumn<QStringList>("shown"); // folder|name per dialog shown, "SAVE" for SavePath
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("chosen");

    // With no current file the dialog opens in the save folder with an empty name. "novo.xml" does
    // not exist, so it is taken without a question.
    QTest::newRow("new file in SavePath")
        << QString() << QList<Round>{{QStringLiteral("novo.xml")}} << QStringList{"SAVE|"} << 0
        << QStringLiteral("novo.xml");
    // After No, the dialog opens again in the folder of the refused file with that file's name,
    // not in the save folder. The Yes of the second round ends the loop.
    QTest::newRow("existing: No shows the dialog again with its name, then Yes")
        << QString()
        << QList<Round>{{QStringLiteral("existing.xml"), false},
                        {QStringLiteral("existing.xml"), true}}
        << QStringList{"SAVE|", "DIR|existing.xml"} << 2 << QStringLiteral("existing.xml");
    // Choosing the file already being edited is not a replace, so no question comes and iRound
    // never advances.
    QTest::newRow("the current file again asks nothing")
        << QStringLiteral("current.xml") << QList<Round>{{QStringLiteral("current.xml")}}
        << QStringList{"DIR|current.xml"} << 0 << QStringLiteral("current.xml");
    // The comparison with the current path is case-sensitive: "Current.xml" counts as a different
    // existing file and gets one question.
    QTest::newRow("the current name in other case is another file")
        << QStringLiteral("current.xml") << QList<Round>{{QStringLiteral("Current.xml"), true}}
        << QStringList{"DIR|current.xml"} << 1 << QStringLiteral("Current.xml");
    // An empty answer cancels on the first dialog; the result is an empty string and nothing is
    // asked.
    QTest::newRow("cancelled") << QStringLiteral("current.xml") << QList<Round>{{QString()}}
                               << QStringList{"DIR|current.xml"} << 0 << QString();
    // Two dialogs but one question: the cancel on the second dialog ends the loop before any
    // question.
    QTest::newRow("No, then cancelled")
        << QString() << QList<Round>{{QStringLiteral("existing.xml"), false}, {QString()}}
        << QStringList{"SAVE|", "DIR|existing.xml"} << 1 << QString();
}

// Checks the order of dialogs shown, how many replace questions were asked and the final path, all
// against the scripted answers of one row.
void TestCompositionFiles::saveLoopAsksOnlyForAnotherExistingFile()
{
    QFETCH(QString, current);
    QFETCH(QList<Round>, rounds);
    QFETCH(QStringList, shown);
    QFETCH(int, questions);
    QFETCH(QString, chosen);
    // "Current.xml" is written too, so the case row finds an existing file. The "projetos" folder
    // is never created; only its path is compared.
    for (const char* pName : {"existing.xml", "current.xml", "Current.xml"})
        TestFiles::writeBytes(path(QString::fromLatin1(pName)), "<classes/>");
    const QString sSavePath = path(QStringLiteral("projetos"));

    QStringList seen;
    int iRound = 0;
    int iQuestions = 0;
    CompositionFiles::SaveDialogs dialogs;
    // Folder paths are turned into "SAVE" or "DIR" so the expected list does not depend on the
    // temporary folder's real path. The answer of the current round becomes a full path, and an
    // empty answer becomes nullopt, which is a cancel.
    dialogs.chooseFile = [&](const QString& sFolder, const QString& sName) {
        const QString sWhere = sFolder == sSavePath        ? QStringLiteral("SAVE")
                               : sFolder == m_pDir->path() ? QStringLiteral("DIR")
                                                           : sFolder;
        seen << sWhere + QLatin1Char('|') + sName;
        // value() gives a default Round past the end of the list, so extra dialogs get "" and
        // cancel instead of reading out of range.
        const QString sAnswer = rounds.value(iRound).sAnswer;
        return sAnswer.isEmpty() ? std::optional<QString>() : std::optional(path(sAnswer));
    };
    // Only a question moves to the next round. A dialog whose answer raises no question keeps the
    // same round, so each Round pairs a dialog with its optional question.
    dialogs.confirmReplace = [&] {
        ++iQuestions;
        return rounds.value(iRound++).bReplace;
    };
    // An empty current string stands for a composition that was never saved.
    const QString sResult = CompositionFiles::chooseSaveFile(
        current.isEmpty() ? QString() : path(current), sSavePath, dialogs);
    QCOMPARE(seen, shown);
    QCOMPARE(iQuestions, questions);
    QCOMPARE(sResult, chosen.isEmpty() ? QString() : path(chosen));
}

void TestCompositionFiles::rewriteItemTextLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("replaced");

    // The expected rewritten line is this opening tag with no indentation: the rewrite drops the
    // leading spaces that the saved line had.
    const QString sOpen = QStringLiteral("<data name=\"Text\" type=\"String\">");
    const QStringList item{QStringLiteral("  <Item0000 classname=\"TItemGCText\">"),
                           QStringLiteral("    <data name=\"Name\" type=\"String\">GCText1</data>"),
                           QStringLiteral("    <data name=\"Text\" type=\"String\">old</data>"),
                           QStringLiteral("  </Item0000>")};
    QStringList escaped = item;
    // "&" is escaped before "<" and ">", so "A & B < C > D" becomes "A &amp; B &lt; C &gt; D" and
    // no entity is escaped a second time.
    escaped[2] = sOpen + QStringLiteral("A &amp; B &lt; C &gt; D</data>");
    QTest::newRow("escaped once, in order")
        << item << QStringLiteral("GCText1") << QStringLiteral("A & B < C > D") << escaped << true;
    QStringList entity = item;
    // The text "&lt;" is taken as four plain characters, so it is written as "&amp;lt;" and reads
    // back as "&lt;".
    entity[2] = sOpen + QStringLiteral("&amp;lt;</data>");
    QTest::newRow("an entity in the text stays text")
        << item << QStringLiteral("GCText1") << QStringLiteral("&lt;") << entity << true;
    QStringList other = item;
    other[2] = sOpen + QStringLiteral("novo</data>");
    // The name " gctext1 " still finds "GCText1": the lookup trims the name and ignores case.
    QTest::newRow("name matched trimmed, any case")
        << item << QStringLiteral(" gctext1 ") << QStringLiteral("novo") << other << true;
    // No item has this name, so the call returns false and the lines stay exactly as they were.
    QTest::newRow("another name changes nothing")
        << item << QStringLiteral("GCText2") << QStringLiteral("novo") << item << false;

    // A text of several lines: the whole element is replaced, whatever its lines were.
    QStringList multi = item;
    // Here the old text spans three lines: the opening line with "um", then "dois", then the
    // closing tag.
    multi[2] = QStringLiteral("    <data name=\"Text\" type=\"String\">um");
    multi.insert(3, QStringLiteral("dois"));
    multi.insert(4, QStringLiteral("</data>"));
    QStringList multiOut = item;
    multiOut[2] = sOpen + QStringLiteral("A");
    // The CR LF in "A\r\nB & C" splits the new text into two list entries. The three old lines
    // become two, so the list shrinks by one.
    multiOut.insert(3, QStringLiteral("B &amp; C</data>"));
    QTest::newRow("several lines become the new lines")
        << multi << QStringLiteral("GCText1") << QStringLiteral("A\r\nB & C") << multiOut << true;
    QStringList single = item;
    single[2] = sOpen + QStringLiteral("só</data>");
    // The same three old lines collapse to the single line "só</data>"; every line up to the old
    // closing tag is removed.
    QTest::newRow("several lines become one")
        << multi << QStringLiteral("GCText1") << QStringLiteral("só") << single << true;

    // An empty text is an empty element: the next item's text is not this item's to replace.
    QStringList two{QStringLiteral("  <Item0000 classname=\"TItemGCText\">"),
                    QStringLiteral("    <data name=\"Name\" type=\"String\">Vazio</data>"),
                    QStringLiteral("    <data name=\"Text\" type=\"String\"/>"),
                    QStringLiteral("  </Item0000>"),
                    QStringLiteral("  <Item0001 classname=\"TItemGCText\">"),
                    QStringLiteral("    <data name=\"Name\" type=\"String\">Cheio</data>"),
                    QStringLiteral("    <data name=\"Text\" type=\"String\">fica</data>"),
                    QStringLiteral("  </Item0001>")};
    // The self-closing Text element of "Vazio" has no closing tag to look for. The call returns
    // false and leaves the text of "Cheio", which comes later, untouched.
    QTest::newRow("an empty element leaves the next item")
        << two << QStringLiteral("Vazio") << QString() << two << false;
}

// RewriteItemTextLine edits the list in place, and its return value says whether an element was
// replaced.
void TestCompositionFiles::rewriteItemTextLine()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(bool, replaced);
    QCOMPARE(CompositionFiles::RewriteItemTextLine(lines, name, text), replaced);
    QCOMPARE(lines, expected);
}

void TestCompositionFiles::rewrittenFileLoadsBackTheSameTexts()
{
    // Plain, special and ticker texts, one of two lines, one empty, one before a rectangle.
    TGDICGRenderer store;
    // The rectangle comes first, so the text items do not start at index 0 and an item without
    // text sits among those being rewritten.
    store.AddToQueue(rectangle(QStringLiteral("Fundo")));
    store.AddToQueue(textItem(QStringLiteral("Vazio"), QString()));
    store.AddToQueue(textItem(QStringLiteral("Titulo"), QStringLiteral("A & B < C")));
    store.AddToQueue(textItem(QStringLiteral("Duas"), QStringLiteral("Notícias\nda <manhã>")));
    // Macro 0 is used only to build a special text item; SetText then gives it a text that needs
    // escaping.
    auto pSpecial = std::make_shared<TItemGCSpecialText>(
        TItemGCSpecialText::TSpecialTextMacro(0), 30, 0, 0, 0, 0, 0xFFFFFF, 1.0,
        QStringLiteral("DejaVu Sans"), false, false, QStringLiteral("Hora"));
    pSpecial->SetText(QStringLiteral("x > y & z"));
    store.AddToQueue(pSpecial);
    // For the scroll item the text is the first argument. It carries "<", ">" and "&" to show that
    // it is rewritten as well.
    store.AddToQueue(std::make_shared<TItemGCScroll>(
        QStringLiteral("Letreiro <1> & 2"), TItemGCScroll::TScrollType(0), 30, 0, 900, 1920, 60,
        0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"), false, false, QStringLiteral("Ticker")));
    const QString sFile = path(QStringLiteral("c.xml"));
    QVERIFY(store.SalvarComposicao(sFile));
    QString sError;
    // The file written by SalvarComposicao is rewritten from the store's texts; sError carries the
    // message when this fails.
    QVERIFY2(CompositionFiles::RewriteTextLines(sFile, store, &sError), qPrintable(sError));

    const QByteArray bytes = TestFiles::readBytes(sFile);
    QVERIFY(bytes.contains("<data name=\"Text\" type=\"String\">A &amp; B &lt; C</data>\r\n"));
    QVERIFY(bytes.contains("<data name=\"Text\" type=\"String\">x &gt; y &amp; z</data>\r\n"));
    QVERIFY(bytes.contains("type=\"String\">Letreiro &lt;1&gt; &amp; 2</data>\r\n"));
    // The literal is split because a hex escape takes every hex digit after it: "\xED" followed
    // directly by "cias" would swallow the "c" and the "a".
    QVERIFY(bytes.contains("Not\xED"
                           "cias\r\nda &lt;manh\xE3"
                           "&gt;</data>\r\n")); // 1252, CR LF
    // The file must end with CR LF, and every LF in it must be part of a CR LF; a bare LF would
    // make the two counts differ.
    QVERIFY(bytes.endsWith("</classes>\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));

    TGDICGRenderer loaded;
    loaded.LoadComposicaoByFile(sFile);
    QCOMPARE(loaded.GetCount(), store.GetCount());
    QStringList expected = texts(store);
    // The store holds "\n" in "Duas", while the loaded text may hold CR LF. Both sides are brought
    // to CR LF, so "Notícias\nda <manhã>" is compared as "Notícias\r\nda <manhã>".
    expected.replaceInStrings(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QStringList got = texts(loaded);
    // A line break reads back as the file's; either form is the same text.
    got.replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Going through LF first turns any CR LF into a single CR LF, so a text that read back with CR
    // LF does not end up with an extra CR.
    got.replaceInStrings(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(got, expected);
}

// A composition is Windows-1252 even where its bytes happen to be valid UTF-8 ("Ã©" is the
// bytes of "é" in UTF-8): the rewrite reads it as its loader does, so a name stays as it was
// and the texts it writes are the store's.
void TestCompositionFiles::aRewrittenCompositionStaysInItsCodePage()
{
    TGDICGRenderer store;
    // The name and the text are each made of characters whose Windows-1252 bytes also form valid
    // UTF-8, so a guess at the encoding would read them as UTF-8.
    store.AddToQueue(rectangle(QStringLiteral("CafÃ©")));
    store.AddToQueue(textItem(QStringLiteral("Texto"), QStringLiteral("SÃ£o")));
    const QString sFile = path(QStringLiteral("c.xml"));
    QVERIFY(store.SalvarComposicao(sFile));
    const QByteArray saved = TestFiles::readBytes(sFile);
    QVERIFY(saved.contains("Caf\xC3\xA9"));
    TextFile::Encoding encoding = TextFile::Encoding::Ansi;
    // Shows that a guessing decoder picks UTF-8 for these bytes. The rewrite must not guess like
    // this, or it would change the name's bytes.
    TextFile::decode(saved, &encoding);
    QCOMPARE(int(encoding), int(TextFile::Encoding::Utf8)); // a text file would be taken so
    QString sError;
    QVERIFY2(CompositionFiles::RewriteTextLines(sFile, store, &sError), qPrintable(sError));
    const QByteArray rewritten = TestFiles::readBytes(sFile);
    // The name's bytes are exactly those that were saved, so the rewrite wrote the name back in
    // the same code page.
    QVERIFY(rewritten.contains("<data name=\"Name\" type=\"String\">Caf\xC3\xA9</data>"));
    QVERIFY(rewritten.contains("<data name=\"Text\" type=\"String\">S\xC3\xA3o</data>"));
    TGDICGRenderer loaded;
    loaded.LoadComposicaoByFile(sFile);
    // The loader finds the name unchanged at index 0, the rectangle's place in the queue.
    QCOMPARE(loaded.GetItemIndexByName(QStringLiteral("CafÃ©")), 0);
    QCOMPARE(texts(loaded), texts(store));
}

void TestCompositionFiles::saveWritesCompositionAndThumbnail()
{
    TGDICGRenderer store;
    store.AddToQueue(textItem(QStringLiteral("T"), QStringLiteral("A & B")));
    // The snapshot: left half red, right half blue.
    QImage snapshot(64, 32, QImage::Format_RGB32);
    snapshot.fill(Qt::blue);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            snapshot.setPixel(x, y, qRgb(255, 0, 0));
    const QString sBitmap = path(QStringLiteral("snap.bmp"));
    QVERIFY(snapshot.save(sBitmap));
    const QString sFile = path(QStringLiteral("Jornal.xml"));

    // The output size is 1280 x 720, yet the thumbnail keeps the 64 x 32 size of the snapshot, so
    // a given frame is used at its own size.
    const CompositionFiles::SaveResult result =
        CompositionFiles::save(store, sFile, sBitmap, QSize(1280, 720));
    QVERIFY2(result.bSaved && result.bThumbnail, qPrintable(result.sError));
    QVERIFY(TestFiles::readBytes(sFile).contains(">A &amp; B</data>\r\n"));
    // The thumbnail takes the composition's base name with a .jpg suffix: "Jornal.xml" gives
    // "Jornal.jpg".
    QByteArray jpeg = TestFiles::readBytes(path(QStringLiteral("Jornal.jpg")));
    // FF D8 is the start-of-image marker that every JPEG file begins with.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    const QImage thumbnail = QImage::fromData(jpeg, "JPG");
    QCOMPARE(thumbnail.size(), snapshot.size());
    // The samples sit 24 pixels from the colour boundary at x 32, and the limits 240 and 16 leave
    // room for JPEG's lossy drift.
    const QRgb left = thumbnail.pixel(8, 16);
    const QRgb right = thumbnail.pixel(56, 16);
    QVERIFY(qRed(left) > 240 && qBlue(left) < 16);
    QVERIFY(qBlue(right) > 240 && qRed(right) < 16);
    // Nothing else is left beside the composition.
    QCOMPARE(FullDisk::entries(m_pDir->path()),
             (QStringList{"Jornal.jpg", "Jornal.xml", "snap.bmp"}));
}

void TestCompositionFiles::failedSaveLeavesTheOldFiles()
{
    // A full disk: no file of the process can grow past a few hundred bytes.
    const QString sFile = path(QStringLiteral("c.xml"));
    const QString sThumb = path(QStringLiteral("c.jpg"));
    TestFiles::writeBytes(sFile, "old composition");
    TestFiles::writeBytes(sThumb, "old thumbnail");
    QImage snapshot(320, 240, QImage::Format_RGB32);
    snapshot.fill(Qt::green);
    const QString sBitmap = path(QStringLiteral("snap.bmp"));
    QVERIFY(snapshot.save(sBitmap));
    TGDICGRenderer store;
    // Twenty text items make the composition far larger than the 300-byte limit set below.
    for (int i = 0; i < 20; ++i)
        store.AddToQueue(textItem(QStringLiteral("T%1").arg(i), QStringLiteral("texto")));
    CompositionFiles::SaveResult result;
    {
        // The limit lasts only for this block, so the reads and the folder listing after it run
        // without it. Where the limit cannot be set, the row is skipped.
        FullDisk::FileSizeLimit limit(300);
        if (!limit.isActive())
            QSKIP("no file size limit");
        result = CompositionFiles::save(store, sFile, sBitmap, QSize(320, 240));
    }
    QVERIFY(!result.bSaved);
    QVERIFY(!result.sError.isEmpty());
    // The draft does not fit in the temporary folder either.
    QCOMPARE(result.sReason,
             QStringLiteral("a composição não pôde ser preparada numa pasta temporária"));
    QCOMPARE(TestFiles::readBytes(sFile), QByteArray("old composition"));
    QCOMPARE(TestFiles::readBytes(sThumb), QByteArray("old thumbnail"));
    QCOMPARE(FullDisk::entries(m_pDir->path()), (QStringList{"c.jpg", "c.xml", "snap.bmp"}));
}

void TestCompositionFiles::aSaveWithoutAFrameDrawsTheComposition_data()
{
    QTest::addColumn<QString>("snapshot");
    // An empty path means no frame was given; the second row gives the path of a file that does
    // not exist.
    QTest::newRow("no frame came") << QString();
    QTest::newRow("a frame that cannot be read") << QStringLiteral("missing.bmp");
}

void TestCompositionFiles::aSaveWithoutAFrameDrawsTheComposition()
{
    QFETCH(QString, snapshot);
    const QString sFile = path(QStringLiteral("c.xml"));
    // The thumbnail of what the file held before: another composition.
    QImage other(1280, 720, QImage::Format_RGB32);
    other.fill(Qt::green);
    QVERIFY(other.save(path(QStringLiteral("c.jpg"))));
    TGDICGRenderer store;
    // A red box (colours are BGR) at 200,100 of 400 x 300.
    store.AddToQueue(std::make_shared<TItemGCRectangle>(
        200, 100, 400, 300, 0x0000FF, 0x0000FF, 1.0, TItemGC::Ignore, false, QStringLiteral("R")));
    // Drawing the thumbnail must not change the store, so its XML is compared again after the
    // save.
    const QString sBefore = store.GetXMLCode();

    const CompositionFiles::SaveResult result = CompositionFiles::save(
        store, sFile, snapshot.isEmpty() ? QString() : path(snapshot), QSize(1280, 720));
    QVERIFY2(result.bSaved && result.bThumbnail, qPrintable(result.sError));
    // A missing or unreadable frame is not an error when the composition can be drawn instead.
    QVERIFY(result.sError.isEmpty());
    QCOMPARE(store.GetXMLCode(), sBefore);
    QVERIFY(TestFiles::readBytes(sFile).contains("classname=\"TItemGCRectangle\""));
    // The box as it shows over black, in the output's size.
    const QImage thumbnail(path(QStringLiteral("c.jpg")));
    QCOMPARE(thumbnail.size(), QSize(1280, 720));
    // The box spans x 200 to 599 and y 100 to 399. The points are its centre (200 + 400/2 = 400,
    // 100 + 300/2 = 250) and two points just inside opposite corners.
    QCOMPARE(PixelChecks::notNear(thumbnail, {QPoint(400, 250), QPoint(205, 105), QPoint(594, 394)},
                                  qRgb(255, 0, 0)),
             QString());
    // All three points lie outside the box, where the drawing shows the black background.
    QCOMPARE(PixelChecks::notNear(thumbnail, {QPoint(100, 50), QPoint(700, 500), QPoint(1200, 700)},
                                  qRgb(0, 0, 0)),
             QString());
    // The bitmap path given in the second row was never created, so only the composition and its
    // thumbnail are present.
    QCOMPARE(FullDisk::entries(m_pDir->path()), (QStringList{"c.jpg", "c.xml"}));
}

void TestCompositionFiles::aThumbnailThatCannotBeMadeTakesTheOldOneAway()
{
    // No frame and no size to draw in: the old picture must not stay beside the new content.
    const QString sFile = path(QStringLiteral("c.xml"));
    TestFiles::writeBytes(path(QStringLiteral("c.jpg")), "old thumbnail");
    TGDICGRenderer store;
    store.AddToQueue(rectangle(QStringLiteral("R")));
    // An invalid QSize and no frame leave nothing to draw the thumbnail from, although the
    // composition itself can still be written.
    const CompositionFiles::SaveResult result =
        CompositionFiles::save(store, sFile, QString(), QSize());
    QVERIFY(result.bSaved);
    QVERIFY(!result.bThumbnail);
    QVERIFY(!result.sError.isEmpty());
    QVERIFY2(result.sReason.startsWith(QStringLiteral("o formato de vídeo não tem tamanho")),
             qPrintable(result.sReason));
    QVERIFY(TestFiles::readBytes(sFile).contains("classname=\"TItemGCRectangle\""));
    // The old c.jpg was removed, so the folder holds only the new composition.
    QCOMPARE(FullDisk::entries(m_pDir->path()), QStringList{"c.xml"});
}

void TestCompositionFiles::openMakesTheOnlyUndoStateOrChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // "" for a file that opens
    {
        // The composition is saved and read into the row here, so the row keeps its bytes whatever
        // later happens to the file on disk.
        TGDICGRenderer other;
        other.AddToQueue(rectangle(QStringLiteral("Outro")));
        QVERIFY(other.SalvarComposicao(path(QStringLiteral("other.xml"))));
    }
    QTest::newRow("a composition")
        << TestFiles::readBytes(path(QStringLiteral("other.xml"))) << QString();
    QTest::newRow("malformed XML")
        << QByteArray("<classes><Item0000></classes>") << "Opening and ending tag mismatch";
    QTest::newRow("XML of another kind")
        << QByteArray("<rss version=\"2.0\"/>") << "não contém uma composição";
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first zero byte.
    QTest::newRow("binary bytes") << QByteArray("GIF89a\x01\0\x01\0\x80\0\0", 13) << "linha 1";
    QTest::newRow("empty file") << QByteArray() << "Premature end of document";
    QTest::newRow("number out of range")
        << QByteArray("<classes><Item0000 classname=\"TItemGCText\"><data name=\"Bold\" "
                      "type=\"Boolean\">talvez</data></Item0000></classes>")
        << "Item0000: 'talvez' não é um valor lógico válido";
}

void TestCompositionFiles::openMakesTheOnlyUndoStateOrChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TGDICGRenderer store;
    UndoHistory history;
    store.AddToQueue(textItem(QStringLiteral("A"), QStringLiteral("a")));
    // Three states are pushed and one is undone, which leaves two undo states and one redo state
    // to check that a failed open leaves them alone.
    history.PushUndoState(store.GetXMLCode(), true);
    store.AddToQueue(rectangle(QStringLiteral("B")));
    history.PushUndoState(store.GetXMLCode(), true);
    store.AddToQueue(rectangle(QStringLiteral("C")));
    history.PushUndoState(store.GetXMLCode(), true);
    // The undo callback writes the state in Windows-1252, loads it into the store and returns the
    // XML the store now has.
    QVERIFY(history.undo([&](const QString& sState) {
        TestFiles::writeBytes(path(QStringLiteral("state.xml")), Codec1252::encode(sState));
        store.LoadComposicaoByFile(path(QStringLiteral("state.xml")));
        return store.GetXMLCode();
    }));
    const QString sBefore = store.GetXMLCode();
    const QStringList undo = history.undoStack();
    const QStringList redo = history.redoStack();
    QCOMPARE(undo.size(), 2);
    QCOMPARE(redo.size(), 1);

    const QString sFile = path(QStringLiteral("aberta.xml"));
    TestFiles::writeBytes(sFile, bytes);
    int iShown = 0;
    QString sShown;
    // The callback counts how often the views are refreshed and records the store as they saw it.
    const CompositionFiles::OpenResult result = CompositionFiles::open(store, &history, sFile, [&] {
        ++iShown;
        sShown = store.GetXMLCode();
    });
    if (reason.isEmpty()) {
        QVERIFY(result.bOpened);
        QCOMPARE(result.sWarning, QString());
        // The opened file holds only the rectangle "Outro", so the store has one item.
        QCOMPARE(store.GetCount(), 1);
        // The views follow the loaded store, and its state is the only one.
        QCOMPARE(iShown, 1);
        QCOMPARE(sShown, store.GetXMLCode());
        // A successful open replaces the whole history: the undo stack holds only the loaded state
        // and the redo stack is empty.
        QCOMPARE(history.undoStack(), QStringList{store.GetXMLCode()});
        QCOMPARE(history.redoStack(), QStringList());
        return;
    }
    QVERIFY(!result.bOpened);
    // The warning begins with the file's path in native separators, followed by the reason taken
    // from the parser or the loader.
    QVERIFY2(result.sWarning.startsWith(QStringLiteral("A composição ") +
                                        QDir::toNativeSeparators(sFile) +
                                        QStringLiteral(" não pôde ser aberta: ")),
             qPrintable(result.sWarning));
    QVERIFY2(result.sWarning.contains(reason), qPrintable(result.sWarning));
    // A failed open refreshes no view and leaves the store and both stacks as they were before the
    // call.
    QCOMPARE(iShown, 0);
    QCOMPARE(store.GetXMLCode(), sBefore);
    QCOMPARE(history.undoStack(), undo);
    QCOMPARE(history.redoStack(), redo);
}

QTEST_GUILESS_MAIN(TestCompositionFiles)
#include "tst_CompositionFiles.moc"
