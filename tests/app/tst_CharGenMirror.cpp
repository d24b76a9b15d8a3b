// The generator as the mirror of the composition store, without the main window: the generator
// document, single property values of one item, measured sizes read back, the selection frame and
// the event sink's registration.
#include "app/CGEvents.h"
#include "app/CharGenMirror.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Clock.h"
#include "video/IVideoFrame.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test runs on a fresh fixture from init(): a temporary data folder, a store whose index 0 is
// the rectangle and index 1 the text, and a mirror whose generator holds that store at 1920 x
// 1080. cleanup() takes the fixture down again.
class TestCharGenMirror : public QObject
{
    Q_OBJECT

private:
    // Set as XDG_DATA_HOME in init(), so the per-user folder and the generator document the mirror
    // writes land in this temporary folder, which QTemporaryDir removes when it is reset.
    std::unique_ptr<QTemporaryDir> m_pData;
    std::unique_ptr<TGDICGRenderer> m_pStore;
    std::unique_ptr<CharGenMirror> m_pMirror;

    // Reads one property of one item back from the mirror's generator as a string. Every check
    // below compares these strings, so numbers are compared in their decimal text form.
    QString prop(const QString& sId, const QString& sKey) const
    {
        return m_pMirror->charGen()->itemProperty(sId, sKey);
    }

private slots:
    void init()
    {
        m_pData = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pData->isValid());
        // The variable is set before the mirror or the generator is made, so every path they
        // derive from it points into the temporary folder. The "marovane" folder inside it is the
        // per-user folder.
        qputenv("XDG_DATA_HOME", m_pData->path().toLocal8Bit());
        QVERIFY(QDir().mkpath(m_pData->path() + QStringLiteral("/marovane")));

        // A rectangle at the back and a text in front of it.
        m_pStore = std::make_unique<TGDICGRenderer>();
        // Position 100, 50 and size 300 x 100: theSelectorFollowsTheName expects exactly these
        // four numbers on the selection frame once it is placed over this rectangle.
        m_pStore->AddToQueue(std::make_shared<TItemGCRectangle>(
            100, 50, 300, 100, 0x0000FF, 0xFF0000, 1.0, TItemGC::Ignore, false,
            QStringLiteral("GCRectangle1")));
        // The text's box is given as 0 x 0, so the load at the end of init() has to measure it.
        // theStoreReachesTheGenerator and aTextIsMeasuredForItsPresentFont rely on that measured
        // width being above 0.
        m_pStore->AddToQueue(std::make_shared<TItemGCText>(
            QStringLiteral("Canção"), 20, 10, 20, 0, 0, 0, 1.0, QStringLiteral("DejaVu Sans"),
            false, false, false, QStringLiteral("GCText1")));
        m_pMirror = std::make_unique<CharGenMirror>();
        // The mirror keeps only the raw pointer of the store, which is why cleanup() releases the
        // mirror before the store.
        m_pMirror->setStore(m_pStore.get());
        m_pMirror->createCharGen();
        m_pMirror->loadStoreInChargen(1920, 1080);
    }

    void cleanup()
    {
        // Gives an empty source back after aDateClockShowsItsMacrosOrder has fixed the date, so
        // that date does not carry over into the tests that follow.
        Clock::setLocalNowSource({});
        // Reset in this order because the mirror holds the store's raw pointer, and the
        // environment variable still names the data folder until that folder goes last.
        m_pMirror.reset();
        m_pStore.reset();
        m_pData.reset();
    }

    void theDocumentSplitsTheItemText()
    {
        // With no generator given, only the document is written. Traced: the "\n\r" after <a>
        // counts as two breaks and gives two CRLF, the "\r\n" inside <b> stays one CRLF, and the
        // trailing "\n\r" gives two more. The 1920 x 1080 reappear as width and height in
        // video-props.
        CharGenMirror::LoadXMLInChargen(nullptr, QStringLiteral("<a>\n\r<b>x\r\ny</b>\n\r"), 1920,
                                        1080);
        QFile file(CharGenMirror::ChargenDocumentPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("<chargen>\r\n"
                            "<video-props interlace='auto' extra-buffer='1' width='1920' "
                            "height='1080'/>\r\n"
                            "<cg-items>\r\n"
                            "<a>\r\n\r\n"
                            "<b>x\r\ny</b>\r\n\r\n"
                            "</cg-items>\r\n"
                            "</chargen>\r\n"));
    }

    void theStoreReachesTheGenerator()
    {
        // Checks the 100 the rectangle was built with, passed through to the generator unchanged.
        QCOMPARE(prop(QStringLiteral("GCRectangle1"), QStringLiteral("cg-props::pos-x")),
                 QStringLiteral("100"));
        // A text's size is what the generator measures.
        QVERIFY(prop(QStringLiteral("GCText1"), QStringLiteral("cg-props::width")).toInt() > 0);
        // The selection frame is in the document, hidden.
        QCOMPARE(prop(TGDICGRenderer::kSelectorId, QStringLiteral("cg-props::show")),
                 QStringLiteral("no"));
    }

    // For the rectangle, 0.995 × 255 = 253.7 and 0.5 × 255 = 127.5 match 254 and 128 by rounding.
    // The text gives 252 for 0.995, so texts are mapped some other way. A gradient rectangle
    // reports 255 even at alfa 0.2, and 1.0 gives 255.
    void geometryAndAlphaReachTheGenerator_data()
    {
        QTest::addColumn<bool>("rectangle");
        QTest::addColumn<int>("gradient");
        QTest::addColumn<double>("alfa");
        QTest::addColumn<QString>("alpha");
        QTest::newRow("rectangle 0.995") << true << int(TItemGC::Ignore) << 0.995 << "254";
        QTest::newRow("text 0.995") << false << 0 << 0.995 << "252";
        QTest::newRow("rectangle half") << true << int(TItemGC::Ignore) << 0.5 << "128";
        QTest::newRow("text half") << false << 0 << 0.5 << "128";
        QTest::newRow("gradient") << true << int(TItemGC::Horizontal) << 0.2 << "255";
        QTest::newRow("text opaque") << false << 0 << 1.0 << "255";
    }

    void geometryAndAlphaReachTheGenerator()
    {
        QFETCH(bool, rectangle);
        QFETCH(int, gradient);
        QFETCH(double, alfa);
        QFETCH(QString, alpha);
        // The indices come from init(): the rectangle is 0 and the text is 1. That makes the
        // static_cast below valid only because it is used when `rectangle` is set.
        const int iIndex = rectangle ? 0 : 1;
        const TGDICGRenderer::ItemPtr pItem = m_pStore->GetItemFormQueue(iIndex);
        if (rectangle)
            static_cast<TItemGCRectangle*>(pItem.get())
                ->SetGradient(TItemGC::TGradientType(gradient));
        pItem->SetAlfa(alfa);
        pItem->SetPosX(321);
        pItem->SetPosY(-4);
        pItem->SetWidth(77);
        pItem->SetHeight(33);
        // All of the item's changes are pushed in one call. The negative pos-y of -4 must arrive
        // as "-4", so values are not clamped to the frame.
        m_pMirror->PushItemGeometryToCG(iIndex);
        QCOMPARE(prop(pItem->Name(), QStringLiteral("cg-props::pos-x")), QStringLiteral("321"));
        QCOMPARE(prop(pItem->Name(), QStringLiteral("cg-props::pos-y")), QStringLiteral("-4"));
        QCOMPARE(prop(pItem->Name(), QStringLiteral("cg-props::alpha")), alpha);
        if (rectangle) { // a text's box is what the generator measures
            QCOMPARE(prop(pItem->Name(), QStringLiteral("cg-props::width")), QStringLiteral("77"));
            QCOMPARE(prop(pItem->Name(), QStringLiteral("cg-props::height")), QStringLiteral("33"));
        }
    }

    void measuredSizesAreReadBack()
    {
        const TGDICGRenderer::ItemPtr pText = m_pStore->GetItemFormQueue(1);
        // Copies the size the generator measured for item 1 into the store's item. The comparisons
        // that follow show that width and height both match the generator's strings.
        m_pMirror->ReadItemSizeFromCG(1);
        QVERIFY(pText->Width() > 0 && pText->Height() > 0);
        QCOMPARE(QString::number(pText->Width()),
                 prop(QStringLiteral("GCText1"), QStringLiteral("cg-props::width")));
        QCOMPARE(QString::number(pText->Height()),
                 prop(QStringLiteral("GCText1"), QStringLiteral("cg-props::height")));
        // An item the generator does not know measures 0; a negative index does nothing.
        pText->SetName(QStringLiteral("NotInGenerator"));
        m_pMirror->ReadItemSizeFromCG(1);
        QCOMPARE(pText->Width(), 0);
        QCOMPARE(pText->Height(), 0);
        pText->SetWidth(5);
        m_pMirror->ReadItemSizeFromCG(-1);
        QCOMPARE(pText->Width(), 5);
    }

    void theSelectorFollowsTheName()
    {
        const QString sSel = TGDICGRenderer::kSelectorId;
        // The selection frame copies the rectangle's position and size: 100, 50, 300, 100.
        m_pMirror->showSelectorFor(QStringLiteral("gcrectangle1")); // any letter case
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::pos-x")), QStringLiteral("100"));
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::pos-y")), QStringLiteral("50"));
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::width")), QStringLiteral("300"));
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::height")), QStringLiteral("100"));
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::show")), QStringLiteral("yes"));
        // An unknown name hides the frame, and so does the empty name further down. GCText1 shows
        // the frame again, which shows that an item that is not a rectangle can be framed too.
        m_pMirror->showSelectorFor(QStringLiteral("Nobody"));
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::show")), QStringLiteral("no"));
        m_pMirror->showSelectorFor(QStringLiteral("GCText1"));
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::show")), QStringLiteral("yes"));
        m_pMirror->showSelectorFor(QString());
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::show")), QStringLiteral("no"));
        // An index outside the store is logged and changes nothing.
        m_pMirror->ShowSelectorOnItem(7);
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::show")), QStringLiteral("no"));
    }

    // A text saved without a box (0 x 0) is measured when the store is loaded into the generator,
    // a clock too; an empty text has nothing to measure and a box of its own stays as it is.
    void textsWithoutABoxAreMeasuredOnLoad()
    {
        // The new items land at indices 2 (empty text), 3 (text) and 4 (clock), each with a 0 x 0
        // box. The loop checks 1, 3 and 4; index 2 must stay 0 x 0, and the rectangle at 0 keeps
        // its 300.
        m_pStore->AddToQueue(std::make_shared<TItemGCText>(QString(), 20, 10, 200, 0, 0, 0, 1.0,
                                                           QStringLiteral("DejaVu Sans"), false,
                                                           false, false, QStringLiteral("Vazio")));
        m_pStore->AddToQueue(std::make_shared<TItemGCText>(
            QStringLiteral("Canção"), 20, 10, 300, 0, 0, 0, 1.0, QStringLiteral("DejaVu Sans"),
            false, false, false, QStringLiteral("Medido")));
        m_pStore->AddToQueue(std::make_shared<TItemGCSpecialText>(
            TItemGC::hhmm, 20, 10, 400, 0, 0, 0, 1.0, QStringLiteral("DejaVu Sans"), false, false,
            QStringLiteral("Relogio")));
        m_pMirror->loadStoreInChargen(1920, 1080);
        for (const int iIndex : {1, 3, 4}) {
            const TGDICGRenderer::ItemPtr pText = m_pStore->GetItemFormQueue(iIndex);
            QVERIFY(pText->Width() > 0 && pText->Height() > 0);
            QCOMPARE(QString::number(pText->Width()),
                     prop(pText->Name(), QStringLiteral("cg-props::width")));
            QCOMPARE(QString::number(pText->Height()),
                     prop(pText->Name(), QStringLiteral("cg-props::height")));
        }
        QCOMPARE(m_pStore->GetItemFormQueue(2)->Width(), 0);
        QCOMPARE(m_pStore->GetItemFormQueue(2)->Height(), 0);
        QCOMPARE(m_pStore->GetItemFormQueue(0)->Width(), 300);
    }

    // Opening a composition draws each text once: its box, measured without drawing, is in the
    // generator's document from the start. A second open of the same file draws no plain text
    // (the generator keeps the drawing of an item loaded with the same properties); a clock
    // shows the time and is drawn on every load.
    void eachTextIsDrawnOncePerOpen_data()
    {
        // iFirst counts the text draws on the first load, iSecond those on the second. Three plain
        // texts give 3 and then 0. A clock adds one draw to each load: 4 and then 1. Saving the
        // boxes first does not change these counts.
        QTest::addColumn<bool>("bClock");
        QTest::addColumn<bool>("bBoxes");
        QTest::addColumn<qint64>("iFirst");
        QTest::addColumn<qint64>("iSecond");
        QTest::newRow("texts without a box") << false << false << qint64(3) << qint64(0);
        QTest::newRow("with a clock") << true << false << qint64(4) << qint64(1);
        QTest::newRow("texts with their boxes") << true << true << qint64(4) << qint64(1);
    }

    void eachTextIsDrawnOncePerOpen()
    {
        QFETCH(bool, bClock);
        QFETCH(bool, bBoxes);
        QFETCH(qint64, iFirst);
        QFETCH(qint64, iSecond);
        // Font size 30, position 10, 20, a 0 x 0 box and white colour. Only the text, the shadow,
        // the bold and the name vary between texts.
        const auto text = [](const QString& sText, bool bShadow, bool bBold, const QString& sName) {
            return std::make_shared<TItemGCText>(sText, 30, 10, 20, 0, 0, 0xFFFFFF, 1.0,
                                                 QStringLiteral("DejaVu Sans"), bBold, false,
                                                 bShadow, sName);
        };
        TGDICGRenderer composition;
        composition.AddToQueue(std::make_shared<TItemGCRectangle>(
            0, 0, 300, 100, 0x0000FF, 0xFF0000, 1.0, TItemGC::Ignore, true, QStringLiteral("Box")));
        composition.AddToQueue(text(QStringLiteral("Plantão"), true, false, QStringLiteral("A")));
        // B carries a line break and the characters & and <. The save and the load have to carry
        // them through the XML, and the text still counts as one draw.
        composition.AddToQueue(
            text(QStringLiteral("Duas\r\nlinhas & <mais>"), false, false, QStringLiteral("B")));
        composition.AddToQueue(text(QStringLiteral("Negrito"), true, true, QStringLiteral("C")));
        if (bClock)
            composition.AddToQueue(std::make_shared<TItemGCSpecialText>(
                TItemGC::hhmmss, 30, 10, 400, 0, 0, 0xFFFFFF, 1.0, QStringLiteral("DejaVu Sans"),
                false, false, QStringLiteral("Relogio")));
        const QString sFile = m_pData->filePath(QStringLiteral("composicao.xml"));
        QVERIFY(composition.SalvarComposicao(sFile));
        // Load, measure and save again, so the file now holds measured boxes. Then a new generator
        // is made so that its draw counter starts at zero for the loop.
        if (bBoxes) { // the same composition saved with the boxes an open measures
            QVERIFY(m_pStore->LoadComposicaoByFile(sFile));
            m_pMirror->loadStoreInChargen(1920, 1080);
            QVERIFY(m_pStore->SalvarComposicao(sFile));
            m_pMirror->createCharGen(); // a generator that has drawn nothing yet
        }
        // Taken after the possible createCharGen above, so the counter that is read belongs to the
        // generator the mirror uses now.
        CharGen& cg = *m_pMirror->charGen();
        for (const qint64 iExpected : {iFirst, iSecond}) {
            QVERIFY(m_pStore->LoadComposicaoByFile(sFile));
            const qint64 iBefore = cg.textDraws();
            m_pMirror->loadStoreInChargen(1920, 1080);
            QCOMPARE(cg.textDraws() - iBefore, iExpected);
            // Every text's box is the size the generator draws it at.
            for (int i = 1; i < m_pStore->GetCount(); ++i) {
                const TGDICGRenderer::ItemPtr pText = m_pStore->GetItemFormQueue(i);
                QVERIFY(pText->Width() > 0 && pText->Height() > 0);
                QCOMPARE(QString::number(pText->Width()),
                         prop(pText->Name(), QStringLiteral("cg-props::width")));
                QCOMPARE(QString::number(pText->Height()),
                         prop(pText->Name(), QStringLiteral("cg-props::height")));
            }
        }
        // The same store loaded again (an undo's or a redo's reload) draws no plain text either.
        const qint64 iBefore = cg.textDraws();
        m_pMirror->loadStoreInChargen(1920, 1080);
        QCOMPARE(cg.textDraws() - iBefore, iSecond);
    }

    // A text measured anew takes the size drawn for its present font, whatever its box was.
    void aTextIsMeasuredForItsPresentFont()
    {
        // Index 1 is GCText1. Its width was measured at font size 20 when init() loaded the store.
        const TGDICGRenderer::ItemPtr pText = m_pStore->GetItemFormQueue(1);
        const int iWidth20 = pText->Width();
        QVERIFY(iWidth20 > 0);
        // The font size is changed in the generator only. Setting the store's width to 999 then
        // shows that MeasureText takes the size the generator draws, not the stored box.
        m_pMirror->charGen()->setItemProperty(
            QStringLiteral("GCText1"), QStringLiteral("text::font-size"), QStringLiteral("40"));
        pText->SetWidth(999);
        QVERIFY(m_pMirror->MeasureText(1));
        QVERIFY(pText->Width() > iWidth20 && pText->Width() < 999);
        QCOMPARE(prop(QStringLiteral("GCText1"), QStringLiteral("cg-props::width")),
                 QString::number(pText->Width()));
        // Only plain texts are measured.
        QVERIFY(!m_pMirror->MeasureText(0));
        QCOMPARE(m_pStore->GetItemFormQueue(0)->Width(), 300);
        QVERIFY(!m_pMirror->MeasureText(5));
    }

    // While the output is taken the selection frame is not drawn; afterwards it is on the
    // selected item again.
    void theOutputIsDrawnWithoutTheSelectionFrame()
    {
        // Runs a white 1920 x 1080 frame through the generator. copy() gives an image of its own,
        // so comparisons do not depend on the frame the output owns.
        const auto drawn = [this] {
            const auto frame = IVideoFrame::create(VideoProps::ofSize(1920, 1080));
            frame->image().fill(Qt::white);
            const auto out = m_pMirror->charGen()->processFrame(frame);
            return out->image().copy();
        };
        const QImage withoutSelection = drawn();
        m_pStore->SetSelectedObjectName(QStringLiteral("GCRectangle1"));
        m_pMirror->showSelectorFor(QStringLiteral("GCRectangle1"));
        QVERIFY(drawn() != withoutSelection);
        {
            // While this object lives, the output is drawn without the frame. Once it is
            // destroyed, the frame is shown again over the item the store has selected, at pos-x
            // 100 for the rectangle.
            const CharGenMirror::OutputOnly outputOnly(*m_pMirror);
            QCOMPARE(drawn(), withoutSelection);
        }
        const QString sSel = TGDICGRenderer::kSelectorId;
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::show")), QStringLiteral("yes"));
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::pos-x")), QStringLiteral("100"));
        // Nothing selected: nothing comes back.
        m_pStore->SetSelectedObjectName(QString());
        {
            // With no selection, destroying the object places nothing, so the frame stays hidden.
            const CharGenMirror::OutputOnly outputOnly(*m_pMirror);
        }
        QCOMPARE(prop(sSel, QStringLiteral("cg-props::show")), QStringLiteral("no"));
    }

    // On 13 December a date clock shows the day and the month in the order its macro names them:
    // drawn like a plain text holding that date, and unlike one holding the other order.
    void aDateClockShowsItsMacrosOrder_data()
    {
        QTest::addColumn<int>("macro");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("swapped");
        QTest::newRow("ddmmyyyy") << int(TItemGC::ddmmyyyy) << "13/12/2026"
                                  << "12/13/2026";
        QTest::newRow("mmddyyyy") << int(TItemGC::mmddyyyy) << "12/13/2026"
                                  << "13/12/2026";
    }

    void aDateClockShowsItsMacrosOrder()
    {
        QFETCH(int, macro);
        QFETCH(QString, shown);
        QFETCH(QString, swapped);
        // Day 13 cannot be read as a month, so the two orders give different strings. The clock,
        // "Certa" and "Trocada" are stacked at x 600, at y 300, 500 and 700.
        Clock::setLocalNowSource([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30)); });
        const QString sFont = QStringLiteral("DejaVu Sans");
        m_pStore->AddToQueue(std::make_shared<TItemGCSpecialText>(
            TItemGC::TSpecialTextMacro(macro), 40, 600, 300, 0, 0, 0xFFFFFF, 1.0, sFont, false,
            false, QStringLiteral("Data")));
        m_pStore->AddToQueue(std::make_shared<TItemGCText>(shown, 40, 600, 500, 0, 0, 0xFFFFFF, 1.0,
                                                           sFont, false, false, false,
                                                           QStringLiteral("Certa")));
        m_pStore->AddToQueue(std::make_shared<TItemGCText>(swapped, 40, 600, 700, 0, 0, 0xFFFFFF,
                                                           1.0, sFont, false, false, false,
                                                           QStringLiteral("Trocada")));
        m_pMirror->loadStoreInChargen(1920, 1080);
        const int iWidth = prop(QStringLiteral("Data"), QStringLiteral("cg-props::width")).toInt();
        const int iHeight =
            prop(QStringLiteral("Data"), QStringLiteral("cg-props::height")).toInt();
        QVERIFY(iWidth > 0 && iHeight > 0);
        const auto frame = IVideoFrame::create(VideoProps::ofSize(1920, 1080));
        frame->image().fill(Qt::black);
        const QImage out = m_pMirror->charGen()->processFrame(frame)->image();
        // All three crops use the date's measured box. Pixels are compared only over the area the
        // clock covers, at the same x for each text.
        const QImage date = out.copy(600, 300, iWidth, iHeight);
        QImage black(date.size(), date.format());
        black.fill(Qt::black);
        QVERIFY2(date != black, "the date is drawn");
        QCOMPARE(date, out.copy(600, 500, iWidth, iHeight));
        QVERIFY(date != out.copy(600, 700, iWidth, iHeight));
    }

    // Every placing and hiding of the selection frame is announced: whoever shows the selected
    // item follows it from there.
    void everyPlacingOfTheFrameIsAnnounced()
    {
        int iAnnounced = 0;
        // The callback counts announcements. An unknown name and hideSelector() count as placings
        // too. After an empty callback is set, a further hide adds nothing.
        m_pMirror->setOnSelectorPlaced([&iAnnounced] { ++iAnnounced; });
        m_pMirror->showSelectorFor(QStringLiteral("GCRectangle1"));
        QCOMPARE(iAnnounced, 1);
        m_pMirror->ShowSelectorOnItem(1);
        QCOMPARE(iAnnounced, 2);
        m_pMirror->showSelectorFor(QStringLiteral("Nobody"));
        QCOMPARE(iAnnounced, 3);
        m_pMirror->hideSelector();
        QCOMPARE(iAnnounced, 4);
        m_pMirror->setOnSelectorPlaced({});
        m_pMirror->hideSelector();
        QCOMPARE(iAnnounced, 4);
    }

    void theSelectedIndexNeedsTheExactName()
    {
        QCOMPARE(m_pMirror->GetSelectedItemIndex(), -1);
        // Unlike showSelectorFor(), the index lookup needs the name in its exact letter case. A
        // mirror with no store gives -1.
        m_pStore->SetSelectedObjectName(QStringLiteral("gctext1"));
        QCOMPARE(m_pMirror->GetSelectedItemIndex(), -1);
        m_pStore->SetSelectedObjectName(QStringLiteral("GCText1"));
        QCOMPARE(m_pMirror->GetSelectedItemIndex(), 1);
        m_pMirror->setStore(nullptr);
        QCOMPARE(m_pMirror->GetSelectedItemIndex(), -1);
    }

    void theEventSinkHearsFramesUntilUnregistered()
    {
        const auto frame = IVideoFrame::create(VideoProps::ofSize(32, 18));
        // These are globals shared by every test. Setting the start as pending with time -1 makes
        // the effect of one processed frame visible.
        g_dCompositionStartTime.store(-1.0);
        g_bCompositionStartPending.store(true);
        QVERIFY(m_pMirror->charGen()->processFrame(frame));
        QVERIFY(!g_bCompositionStartPending.load());
        QVERIFY(g_dCompositionStartTime.load() > 0.0);

        // Once unregistered, processFrame no longer touches the globals: the pending flag stays
        // set and the time stays -1.
        m_pMirror->unregisterEvents();
        QVERIFY(!m_pMirror->events());
        g_dCompositionStartTime.store(-1.0);
        g_bCompositionStartPending.store(true);
        QVERIFY(m_pMirror->charGen()->processFrame(frame));
        QVERIFY(g_bCompositionStartPending.load());
        QCOMPARE(g_dCompositionStartTime.load(), -1.0);
        // The flag is cleared again so that the next test does not start with a pending start.
        g_bCompositionStartPending.store(false);
    }
};

// Each private slot runs as a test, with init() before it and cleanup() after it. Each row of a
// _data slot runs as a test of its own.
QTEST_MAIN(TestCharGenMirror)
#include "tst_CharGenMirror.moc"
