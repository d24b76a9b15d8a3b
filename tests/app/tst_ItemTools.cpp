// The tools without the window: their pages, new items built from the options, names and the
// rename check over a real composition store, and the follow-up after an add measured by a real
// character generator.
#include "app/ItemTools.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

using Tool = ItemTools::Tool;
// QTest::addColumn and QFETCH keep their values in QVariant, so each enum used as a column type
// must be declared as a metatype here.
Q_DECLARE_METATYPE(ItemTools::Tool)
Q_DECLARE_METATYPE(ItemTools::Page)
Q_DECLARE_METATYPE(ItemTools::TextMode)

namespace {

// Options with every page's values distinct from the defaults.
ItemTools::Options sampleOptions()
{
    // Every value differs from the defaults, so a test can tell a copied option from a default
    // one, and the numbers give checkable geometry: transparency 25 gives an opacity of 0.75, 40
    // gives 0.6 and 10 gives 0.9.
    ItemTools::Options options;
    options.iRectangleColor1 = 0x0000FF;
    options.iRectangleColor2 = 0xFF0000;
    options.iRectangleWidth = 300;
    options.iRectangleHeight = 100;
    options.iRectangleTransp = 25;
    options.iGradientIndex = 2;
    options.iImageWidth = 200;
    options.iImageHeight = 80;
    options.iImageTransp = 40;
    options.sText = QStringLiteral("Olá");
    options.sMacroText = QStringLiteral("ddmmyyyy");
    options.iFontColor = 0x00FFFF;
    options.sFontName = QStringLiteral("DejaVu Sans");
    options.iFontSize = 36;
    options.iTextTransp = 10;
    options.bBold = true;
    options.bItalic = true;
    options.bShadow = true;
    options.iVideoWidth = 1920;
    return options;
}

// Choosers that answer with fixed values and count how often they were asked.
struct Answers
{
    // An empty path stands for a cancelled picture dialog; the same holds for sFolder with the
    // folder dialog.
    QString sPicture;
    QString sFolder;
    // The result askText returns: true confirms the answer, false cancels it.
    bool bConfirmText = true;
    QString sTextAnswer;
    // Holds whatever text the tool offered in the prompt before it was replaced, so a test can
    // check the proposal.
    QString sTextProposed;
    // Counts the calls to all three choosers together, so one number shows whether any dialog
    // would have opened.
    int iAsked = 0;

    // The lambdas capture this, so they read the fields as they are at call time, and this Answers
    // must outlive every AddItem that gets these choosers.
    ItemTools::Choosers choosers()
    {
        ItemTools::Choosers c;
        // The text arrives by reference holding the proposal; it is recorded, overwritten with the
        // fixed answer, and the confirm flag is returned.
        c.askText = [this](QString& sText) {
            ++iAsked;
            sTextProposed = sText;
            sText = sTextAnswer;
            return bConfirmText;
        };
        c.choosePicture = [this] {
            ++iAsked;
            return sPicture;
        };
        c.chooseFolder = [this] {
            ++iAsked;
            return sFolder;
        };
        return c;
    }
};

// Writes a solid picture of a known size, so the image probe's result can be compared exactly, as
// with 321 x 123 below.
void writePng(const QString& sPath, int iWidth, int iHeight)
{
    QImage image(iWidth, iHeight, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(sPath, "PNG"));
}

// Opening for writing creates an empty file; the sequence tests only need the file names to exist,
// not any content.
void touch(const QString& sPath)
{
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestItemTools : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole test case; it serves as the user data location and holds
    // the picture files the tests create.
    QTemporaryDir m_oData;

    // Adds a bare text item straight to the store and bypasses ItemTools, so the naming tests
    // control exactly which names exist; the pointer is returned so a test can rename the item
    // later.
    static std::shared_ptr<TItemGC> addText(TGDICGRenderer& store, const QString& sName)
    {
        auto pItem = std::make_shared<TItemGCText>();
        pItem->SetName(sName);
        store.AddToQueue(pItem);
        return pItem;
    }

private slots:
    // Runs once before any test.
    void initTestCase()
    {
        QVERIFY(m_oData.isValid());
        // Points the XDG user data location at the temporary folder, so anything written under
        // that location on XDG platforms lands in the throwaway folder.
        qputenv("XDG_DATA_HOME", m_oData.path().toLocal8Bit());
    }

    // Selection is the only tool that keeps the current selection; the ticker shows the text page
    // but leaves the text mode as it is.
    void toolPages_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<ItemTools::Page>("page");
        QTest::addColumn<bool>("deselect");
        QTest::addColumn<ItemTools::TextMode>("mode");
        using P = ItemTools::Page;
        using M = ItemTools::TextMode;
        QTest::newRow("selection") << Tool::Selection << P::Selection << false << M::Keep;
        QTest::newRow("text") << Tool::Text << P::Text << true << M::Text;
        QTest::newRow("special text") << Tool::SpecialText << P::Text << true << M::Macro;
        QTest::newRow("image") << Tool::Image << P::Image << true << M::Keep;
        QTest::newRow("image sequence") << Tool::ImageSequence << P::Image << true << M::Keep;
        QTest::newRow("rectangle") << Tool::Rectangle << P::Rectangle << true << M::Keep;
        QTest::newRow("ticker keeps the text mode") << Tool::Ticker << P::Text << true << M::Keep;
    }
    void toolPages()
    {
        QFETCH(Tool, tool);
        QFETCH(ItemTools::Page, page);
        QFETCH(bool, deselect);
        QFETCH(ItemTools::TextMode, mode);
        // pageOf is static and needs no store, so it can be checked on its own.
        const ItemTools::ToolPage shown = ItemTools::pageOf(tool);
        QCOMPARE(shown.page, page);
        QCOMPARE(shown.bDeselect, deselect);
        QCOMPARE(shown.textMode, mode);
    }

    // Where each kind lands, its size, opacity, name and what its follow-up must do.
    void addedItemsTakeTheOptions_data()
    {
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<double>("alfa");
        QTest::addColumn<bool>("updateWidth");
        QTest::addColumn<bool>("updateImageWidth");
        // Centred on the click: 960 − 300/2 = 810 and 540 − 100/2 = 490, and transparency 25 gives
        // opacity 1 − 25/100 = 0.75.
        QTest::newRow("rectangle centred on the click")
            << Tool::Rectangle << QPoint(960, 540) << "TItemGCRectangle"
            << QRect(810, 490, 300, 100) << 0.75 << false << false;
        // A text gets no size at the add; bUpdateWidth asks the follow-up to measure it with the
        // generator.
        QTest::newRow("text at the click, measured later")
            << Tool::Text << QPoint(100, 200) << "TItemGCText" << QRect(100, 200, 0, 0) << 0.9
            << true << false;
        QTest::newRow("special text at the click")
            << Tool::SpecialText << QPoint(7, 9) << "TItemGCSpecialText" << QRect(7, 9, 0, 0) << 0.9
            << true << false;
        // The ticker ignores the click's x: it starts at 0, is as wide as iVideoWidth (1920) and
        // keeps the click's y, with a height of 30.
        QTest::newRow("ticker as wide as the video at x 0")
            << Tool::Ticker << QPoint(500, 1000) << "TItemGCScroll" << QRect(0, 1000, 1920, 30)
            << 0.9 << true << false;
        // Centred with the box values: 500 − 200/2 = 400 and 500 − 80/2 = 460, opacity 1 − 40/100
        // = 0.6; bUpdateImageWidth leaves the picture's own size to be probed later.
        QTest::newRow("image placed by the boxes")
            << Tool::Image << QPoint(500, 500) << "TItemGCFile" << QRect(400, 460, 200, 80) << 0.6
            << false << true;
    }
    void addedItemsTakeTheOptions()
    {
        QFETCH(Tool, tool);
        QFETCH(QPoint, click);
        QFETCH(QString, itemClass);
        QFETCH(QRect, geometry);
        QFETCH(double, alfa);
        QFETCH(bool, updateWidth);
        QFETCH(bool, updateImageWidth);
        TGDICGRenderer store;
        ItemTools tools(&store);
        Answers answers;
        // Only the chosen path matters here; this test does not write the file.
        answers.sPicture = m_oData.filePath(QStringLiteral("logo.png"));
        const ItemTools::NewItem added =
            tools.AddItem(tool, click.x(), click.y(), sampleOptions(), answers.choosers());
        QVERIFY(added.pItem);
        QVERIFY(!added.bAbandoned);
        QCOMPARE(store.GetCount(), 1);
        QCOMPARE(store.GetItemFormQueue(0), added.pItem);
        const TItemGC& item = *added.pItem;
        QCOMPARE(QString::fromLatin1(item.metaObject()->className()), itemClass);
        QCOMPARE(QRect(item.PosX(), item.PosY(), item.Width(), item.Height()), geometry);
        QCOMPARE(item.Alfa(), alfa);
        // mid(5) drops "TItem", so "TItemGCRectangle" gives "GCRectangle" plus 1, as the store was
        // empty.
        QCOMPARE(item.Name(), itemClass.mid(5) + QLatin1Char('1'));
        QCOMPARE(added.bUpdateWidth, updateWidth);
        QCOMPARE(added.bUpdateImageWidth, updateImageWidth);
        // The sample file is filled in only when the image size is still to be probed; otherwise
        // it stays empty.
        QCOMPARE(added.sSampleImageFile, updateImageWidth ? answers.sPicture : QString());
        QVERIFY(!item.OnChangeName); // the window sets its handlers
        // Adding an item leaves nothing selected in the store.
        QCOMPARE(store.GetSelectedObjectName(), QString());
    }

    // The values each kind copies from its page.
    void itemsCopyTheirPagesValues()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        Answers answers;
        ItemTools::Options options = sampleOptions();
        // All four adds go into one store, so indexes 0 to 3 below follow the loop order.
        for (Tool tool : {Tool::Rectangle, Tool::Text, Tool::SpecialText, Tool::Ticker})
            QVERIFY(tools.AddItem(tool, 10, 10, options, answers.choosers()).pItem);
        // None of these four tools asks for a picture or a folder, and the text prompt stays
        // closed because sText is not empty.
        QCOMPARE(answers.iAsked, 0); // the text box held a text

        auto* pRect = qobject_cast<TItemGCRectangle*>(store.GetItemFormQueue(0).get());
        QVERIFY(pRect);
        QCOMPARE(pRect->Color1(), 0x0000FF);
        QCOMPARE(pRect->Color2(), 0xFF0000);
        // Gradient index 2 maps to Vertical.
        QCOMPARE(pRect->Gradient(), TItemGC::Vertical);
        // The rectangle does not take the shadow option, though bShadow is true in the options.
        QVERIFY(!pRect->Shadow());

        auto* pText = qobject_cast<TItemGCText*>(store.GetItemFormQueue(1).get());
        QVERIFY(pText);
        QCOMPARE(pText->Text(), QStringLiteral("Olá"));
        QCOMPARE(pText->FontName(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(pText->FontSize(), 36);
        QCOMPARE(pText->FontColor(), 0x00FFFF);
        QVERIFY(pText->Bold() && pText->Italic() && pText->Shadow());

        auto* pSpecial = qobject_cast<TItemGCSpecialText*>(store.GetItemFormQueue(2).get());
        QVERIFY(pSpecial);
        QCOMPARE(pSpecial->Macro(), TItemGC::ddmmyyyy);
        QCOMPARE(pSpecial->FontSize(), 36);
        QVERIFY(pSpecial->Bold() && pSpecial->Italic());
        QCOMPARE(pSpecial->Name(), QStringLiteral("GCSpecialText1"));

        auto* pTicker = qobject_cast<TItemGCScroll*>(store.GetItemFormQueue(3).get());
        QVERIFY(pTicker);
        QCOMPARE(pTicker->Scroll(), TItemGC::sHorizontal);
        QCOMPARE(pTicker->Text(), QStringLiteral("Olá"));
        // Texts count every kind of text: the static text, the special text and the ticker.
        QCOMPARE(pTicker->Name(), QStringLiteral("GCScroll1"));
        // The text, the special text and the ticker already count as three texts, so the next text
        // name is GCText4.
        QCOMPARE(tools.GenerateItemName(QStringLiteral("TItemGCText")), QStringLiteral("GCText4"));

        // A typed gradient that is no entry, and a macro text the list lacks.
        options.iGradientIndex = -1;
        // A macro text that is not in the list falls back to hh:mm, as checked below.
        options.sMacroText = QStringLiteral("mm:ss");
        // Gradient index −1 gives Ignore, and the second rectangle is numbered 2.
        auto pPlain = tools.AddItem(Tool::Rectangle, 0, 0, options, answers.choosers()).pItem;
        QCOMPARE(qobject_cast<TItemGCRectangle*>(pPlain.get())->Gradient(), TItemGC::Ignore);
        QCOMPARE(pPlain->Name(), QStringLiteral("GCRectangle2"));
        auto pClock = tools.AddItem(Tool::SpecialText, 0, 0, options, answers.choosers()).pItem;
        QCOMPARE(qobject_cast<TItemGCSpecialText*>(pClock.get())->Macro(), TItemGC::hhmm);
    }

    // With the text box empty the text is asked for, "Texto" offered; a cancelled or blank
    // answer ends the command before anything happens; the answer is used untrimmed.
    void emptyTextBoxAsksForTheText_data()
    {
        // Only a blank answer is rejected: " Manchete " is kept with its spaces, so the blank
        // check does not change the text it stores.
        QTest::addColumn<Tool>("tool");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("added");
        QTest::newRow("text confirmed") << Tool::Text << true << " Manchete " << true;
        QTest::newRow("ticker confirmed") << Tool::Ticker << true << "Últimas" << true;
        QTest::newRow("blanks") << Tool::Text << true << " \t " << false;
        QTest::newRow("empty") << Tool::Ticker << true << "" << false;
        QTest::newRow("cancelled") << Tool::Text << false << "Manchete" << false;
    }
    void emptyTextBoxAsksForTheText()
    {
        QFETCH(Tool, tool);
        QFETCH(bool, confirm);
        QFETCH(QString, answer);
        QFETCH(bool, added);
        TGDICGRenderer store;
        ItemTools tools(&store);
        Answers answers;
        answers.bConfirmText = confirm;
        answers.sTextAnswer = answer;
        ItemTools::Options options = sampleOptions();
        // Clearing the text box is what makes the text tools open the prompt.
        options.sText.clear();
        const ItemTools::NewItem result = tools.AddItem(tool, 5, 5, options, answers.choosers());
        QCOMPARE(answers.iAsked, 1);
        // The prompt always offers "Texto", whatever the answer turns out to be.
        QCOMPARE(answers.sTextProposed, QStringLiteral("Texto"));
        QCOMPARE(bool(result.pItem), added);
        // For the text tools, bAbandoned is exactly the opposite of adding an item.
        QCOMPARE(result.bAbandoned, !added);
        QCOMPARE(store.GetCount(), added ? 1 : 0);
        if (added)
            QCOMPARE(qobject_cast<TItemGCText*>(result.pItem.get())->Text(), answer);
    }

    // A cancelled picture or folder dialog adds nothing, but the command is not abandoned (the
    // window records an undo state then).
    void cancelledDialogsAddNothing()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        // With sPicture and sFolder empty, the image and sequence choosers both act as cancelled.
        Answers answers; // "" for the picture and the folder: cancelled
        // Selection adds nothing and asks nothing.
        for (Tool tool : {Tool::Image, Tool::ImageSequence, Tool::Selection}) {
            const ItemTools::NewItem result =
                tools.AddItem(tool, 5, 5, sampleOptions(), answers.choosers());
            QVERIFY(!result.pItem);
            QVERIFY(!result.bAbandoned);
        }
        // Two questions: the picture for Image and the folder for ImageSequence.
        QCOMPARE(answers.iAsked, 2);
        QCOMPARE(store.GetCount(), 0);
    }

    // The mask and the sample picture of an image sequence, and its size.
    void imageSequenceFolders_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QSize>("boxes");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QRect>("geometry");
        // An empty folder gives the mask "*.png" and no sample; the position comes from the box
        // values (0 x 0 leaves the click at 640, 360), and only then does the size fall back to
        // 100 x 100.
        QTest::newRow("empty folder, boxes at 0: 100 x 100")
            << QStringList() << QSize(0, 0) << "*.png"
            << "" << QRect(640, 360, 100, 100);
        // A GIF and files without an extension do not count as pictures here.
        QTest::newRow("no picture among the files")
            << QStringList{"notes.txt", "clip.gif", "README"} << QSize(0, 0) << "*.png"
            << "" << QRect(640, 360, 100, 100);
        // The mask keeps the extension's letter case; with a sample found and the boxes at 0, the
        // size stays 0 x 0 and is probed later.
        QTest::newRow("upper-case JPG, 0 x 0 until measured")
            << QStringList{"notes.txt", "frame001.JPG"} << QSize(0, 0) << "*.JPG"
            << "frame001.JPG" << QRect(640, 360, 0, 0);
        // Boxes 64 x 32 centre the item: 640 − 32 = 608 and 360 − 16 = 344.
        QTest::newRow("jpeg with the boxes' size")
            << QStringList{"a.jpeg"} << QSize(64, 32) << "*.jpeg"
            << "a.jpeg" << QRect(608, 344, 64, 32);
        QTest::newRow("Tga") << QStringList{"x.Tga"} << QSize(0, 0) << "*.Tga"
                             << "x.Tga" << QRect(640, 360, 0, 0);
        // With one box set, the 100 x 100 fallback does not apply: x is 640 − 50/2 = 615 and the
        // height stays 0.
        QTest::newRow("empty folder with one box set keeps it")
            << QStringList() << QSize(50, 0) << "*.png"
            << "" << QRect(615, 360, 50, 0);
    }
    void imageSequenceFolders()
    {
        QFETCH(QStringList, files);
        QFETCH(QSize, boxes);
        QFETCH(QString, mask);
        QFETCH(QString, sample);
        QFETCH(QRect, geometry);
        // Each data row gets a fresh folder, so files from one row never reach the next.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString& sFile : files)
            touch(folder.filePath(sFile));
        TGDICGRenderer store;
        ItemTools tools(&store);
        Answers answers;
        answers.sFolder = folder.path();
        ItemTools::Options options = sampleOptions();
        options.iImageWidth = boxes.width();
        options.iImageHeight = boxes.height();
        const ItemTools::NewItem added =
            tools.AddItem(Tool::ImageSequence, 640, 360, options, answers.choosers());
        auto* pSeq = qobject_cast<TItemGCImgSeq*>(added.pItem.get());
        QVERIFY(pSeq);
        QCOMPARE(pSeq->Path(), folder.path());
        QCOMPARE(pSeq->Mask(), mask);
        QCOMPARE(QRect(pSeq->PosX(), pSeq->PosY(), pSeq->Width(), pSeq->Height()), geometry);
        QCOMPARE(pSeq->Name(), QStringLiteral("GCImgSeq1"));
        QCOMPARE(added.bUpdateImageWidth, !sample.isEmpty());
        QCOMPARE(added.sSampleImageFile,
                 sample.isEmpty() ? QString() : folder.path() + QLatin1Char('/') + sample);
        QVERIFY(!added.bUpdateWidth);
    }

    void verticalFontsLeaveTheList()
    {
        // Only entries that start with '@' go, the lone "@" among them; an '@' inside a name, as
        // in "Font@Middle", stays.
        QStringListModel fonts(
            {"@Arial Unicode MS", "Arial", "@MS Gothic", "DejaVu Sans", "Font@Middle", "@"});
        // Returns how many entries it removed.
        QCOMPARE(ItemTools::RemoveVerticalFonts(fonts), 3);
        QCOMPARE(fonts.stringList(), (QStringList{"Arial", "DejaVu Sans", "Font@Middle"}));
    }

    // The slow part of the follow-up, with a real generator: the document loaded, a text's
    // drawn size read back by its id, a picture's own size probed.
    void followUpMeasuresTextsAndPictures()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        Answers answers;
        answers.sPicture = m_oData.filePath(QStringLiteral("banner.png"));
        // A known size for the probe to find.
        writePng(answers.sPicture, 321, 123);
        const ItemTools::NewItem text =
            tools.AddItem(Tool::Text, 100, 100, sampleOptions(), answers.choosers());
        const ItemTools::NewItem picture =
            tools.AddItem(Tool::Image, 500, 500, sampleOptions(), answers.choosers());
        // A real character generator, so the measured text size is the drawn one.
        CharGen cg;

        ItemTools::FollowUp followUp;
        followUp.pItem = text.pItem;
        // The item's name serves as its id in the generator.
        followUp.sItemId = text.pItem->Name();
        // The whole composition is given to the generator as a document, not just the one item.
        followUp.sItemsXML = store.GenerateXMLChargen(true, false);
        followUp.iVideoWidth = 1920;
        followUp.iVideoHeight = 1080;
        followUp.bUpdateWidth = true;
        // Measure runs synchronously and returns the sizes; the test does the calling here.
        ItemTools::Measured measured = ItemTools::Measure(followUp, &cg);
        QVERIFY(measured.bLoaded && measured.bHasSize);
        QVERIFY(measured.iWidth > 0 && measured.iHeight > 0);
        // The measured width must equal what the generator itself reports for that id, compared as
        // text.
        QCOMPARE(QString::number(measured.iWidth),
                 cg.itemProperty(text.pItem->Name(), CgItemKeys::kWidth));
        QCOMPARE(QString::number(measured.iHeight),
                 cg.itemProperty(text.pItem->Name(), CgItemKeys::kHeight));

        followUp.pItem = picture.pItem;
        followUp.sItemId = picture.pItem->Name();
        // The same follow-up is switched from measuring text to probing a picture file.
        followUp.bUpdateWidth = false;
        followUp.bUpdateImageWidth = true;
        followUp.sSampleImageFile = picture.sSampleImageFile;
        measured = ItemTools::Measure(followUp, &cg);
        QVERIFY(measured.bHasSize);
        QCOMPARE(QSize(measured.iWidth, measured.iHeight), QSize(321, 123));
        // A file the probe cannot read (the dialog offers films too) gives 0 x 0.
        followUp.sSampleImageFile = m_oData.filePath(QStringLiteral("clip.AVI"));
        touch(followUp.sSampleImageFile);
        measured = ItemTools::Measure(followUp, &cg);
        QVERIFY(measured.bHasSize);
        QCOMPARE(QSize(measured.iWidth, measured.iHeight), QSize(0, 0));
    }

    // The UI part writes the item the add made, found by identity: not the last item of the
    // list, and nothing at all once the item has left the store.
    void measuredSizeGoesToTheAddedItemOnly()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        Answers answers;
        ItemTools::Options options = sampleOptions();
        const ItemTools::NewItem first =
            tools.AddItem(Tool::Text, 10, 10, options, answers.choosers());
        ItemTools::FollowUp followUp;
        followUp.pItem = first.pItem;
        // A snapshot of the store after the first add; the second add below makes it out of date.
        followUp.sStoreState = store.GetXMLCode();
        ItemTools::Measured measured;
        measured.bHasSize = true;
        measured.iWidth = 77;
        measured.iHeight = 22;
        options.sText = QStringLiteral("Added meanwhile");
        const ItemTools::NewItem second =
            tools.AddItem(Tool::Text, 20, 20, options, answers.choosers());

        bool bChanged = false;
        // The return is 0 while the item is still in the store; the size goes to that item however
        // many items follow it.
        QCOMPARE(tools.ApplyMeasured(followUp, measured, &bChanged), 0);
        // bChanged reports that the store no longer matches the snapshot in sStoreState.
        QVERIFY(bChanged); // the other add changed the store after this one's document
        QCOMPARE(QSize(first.pItem->Width(), first.pItem->Height()), QSize(77, 22));
        QCOMPARE(QSize(second.pItem->Width(), second.pItem->Height()), QSize(0, 0));

        // Taken out of the list (deleted, or another state loaded): nothing is written.
        store.DeleteObjectByIndex(0);
        measured.iWidth = 5;
        // −1 means the item was not found, and the width of 5 reaches neither item.
        QCOMPARE(tools.ApplyMeasured(followUp, measured, &bChanged), -1);
        QCOMPARE(first.pItem->Width(), 77);
        QCOMPARE(second.pItem->Width(), 0);

        // Unchanged since the add: the loaded document is current.
        followUp.pItem = second.pItem;
        // A fresh snapshot, so the store now matches it.
        followUp.sStoreState = store.GetXMLCode();
        QCOMPARE(tools.ApplyMeasured(followUp, measured, &bChanged), 0);
        QVERIFY(!bChanged);
    }

    // The follow-up runs on the pool and reports on the context's thread; the running count
    // reaches 0.
    void followUpReportsOnTheContextsThread()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        Answers answers;
        const ItemTools::NewItem text =
            tools.AddItem(Tool::Text, 100, 100, sampleOptions(), answers.choosers());
        // The generator is handed over as a shared pointer, unlike the raw pointer Measure takes.
        auto pCG = std::make_shared<CharGen>();
        ItemTools::FollowUp followUp;
        followUp.pItem = text.pItem;
        followUp.sItemId = text.pItem->Name();
        followUp.sItemsXML = store.GenerateXMLChargen(true, false);
        followUp.bUpdateWidth = true;
        // The callback must arrive on this object's thread, which is the test thread.
        QObject context;
        int iCalls = 0;
        QThread* pCalledOn = nullptr;
        ItemTools::Measured got;
        tools.StartFollowUp(followUp, pCG, &context,
                            [&](const ItemTools::FollowUp& done, const ItemTools::Measured& m) {
                                ++iCalls;
                                pCalledOn = QThread::currentThread();
                                got = m;
                                QCOMPARE(done.sItemId, text.pItem->Name());
                            });
        // Waiting for the pool work does not deliver the callback; QTRY_COMPARE below runs the
        // event loop until the queued call arrives or the timeout ends.
        tools.WaitForFollowUps();
        QCOMPARE(tools.RunningFollowUps(), 0);
        QTRY_COMPARE(iCalls, 1);
        // The callback ran on the test thread, not on a pool thread.
        QCOMPARE(pCalledOn, QThread::currentThread());
        QVERIFY(got.bLoaded);
        QCOMPARE(QString::number(got.iWidth),
                 pCG->itemProperty(followUp.sItemId, CgItemKeys::kWidth));
        QVERIFY(got.iWidth > 0);
    }

    void firstNamesOfAnEmptyComposition_data()
    {
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<QString>("name");
        QTest::newRow("rectangle") << "TItemGCRectangle"
                                   << "GCRectangle1";
        QTest::newRow("special text") << "TItemGCSpecialText"
                                      << "GCSpecialText1";
        QTest::newRow("image") << "TItemGCFile"
                               << "GCFile1";
        QTest::newRow("image sequence") << "TItemGCImgSeq"
                                        << "GCImgSeq1";
    }
    void firstNamesOfAnEmptyComposition()
    {
        QFETCH(QString, itemClass);
        QFETCH(QString, name);
        TGDICGRenderer store;
        // A temporary ItemTools is enough, since naming only reads the store.
        QCOMPARE(ItemTools(&store).GenerateItemName(itemClass), name);
    }

    // Static texts, special texts and tickers all count as texts; a taken candidate in another
    // letter case sends the search back to 1.
    void textNamesCountDescendantsAndSkipTakenNames()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        addText(store, QStringLiteral("Title"));
        addText(store, QStringLiteral("Sub"));
        auto pTicker = std::make_shared<TItemGCScroll>();
        pTicker->SetName(QStringLiteral("Crawl"));
        store.AddToQueue(pTicker);
        // Counting the text class includes the ticker, so there are 3; counting the ticker class
        // finds only the ticker, so there is 1.
        QCOMPARE(tools.CountItemsOfClass(QStringLiteral("TItemGCText")), 3);
        QCOMPARE(tools.CountItemsOfClass(QStringLiteral("TItemGCScroll")), 1);
        QCOMPARE(tools.GenerateItemName(QStringLiteral("TItemGCText")), QStringLiteral("GCText4"));

        // Another kind bearing the candidate's name in other letters: the search starts at 1,
        // skipping the names taken.
        auto pBox = std::make_shared<TItemGCRectangle>();
        // "gctext4" matches the candidate GCText4 ignoring letter case, so the search restarts at
        // 1 and GCText1 is free.
        pBox->SetName(QStringLiteral("gctext4"));
        store.AddToQueue(pBox);
        QCOMPARE(tools.GenerateItemName(QStringLiteral("TItemGCText")), QStringLiteral("GCText1"));
        // Now GCText4 is taken exactly and GCTEXT1 takes GCText1 ignoring case, so the search from
        // 1 ends at GCText2.
        pBox->SetName(QStringLiteral("GCText4"));
        pTicker->SetName(QStringLiteral("GCTEXT1"));
        QCOMPARE(tools.GenerateItemName(QStringLiteral("TItemGCText")), QStringLiteral("GCText2"));
    }

    void renameToATakenNameIsPutBack()
    {
        TGDICGRenderer store;
        ItemTools tools(&store);
        addText(store, QStringLiteral("Title"));
        auto pItem = addText(store, QStringLiteral("Sub"));
        int iCalls = 0;
        // The store's check runs through the item's handler, which passes on the sender, the new
        // name and the old name.
        pItem->OnChangeName = [&](QObject* pSender, QString sName, QString sOldName) {
            ++iCalls;
            tools.ItemChangeName(pSender, sName, sOldName);
        };
        // "TITLE" matches "Title" ignoring case, so the old name is put back, and the count shows
        // the handler fired only once for it.
        pItem->SetName(QStringLiteral("TITLE"));
        QCOMPARE(pItem->Name(), QStringLiteral("Sub"));
        QCOMPARE(iCalls, 1);
        QVERIFY(pItem->OnChangeName); // the handler stays for the next rename
        pItem->SetName(QStringLiteral("Lower third"));
        QCOMPARE(pItem->Name(), QStringLiteral("Lower third"));
        QCOMPARE(iCalls, 2);
    }
};

// QTEST_MAIN sets up a GUI-capable application object, unlike the QTEST_GUILESS_MAIN used for the
// item list test.
QTEST_MAIN(TestItemTools)
#include "tst_ItemTools.moc"
