/*
 * Checks the composition item classes through their published property tables and setters: the
 * order in which properties are listed, how enumerations take ordinals, how alpha and transparency
 * percentages and day fractions and milliseconds mirror each other, when the name and font
 * callbacks fire, what constructors and blank items hold, and how writing by name checks case and
 * ranges. Every test builds items directly, without a renderer, and reads them back through
 * getters or QObject::property.
 */
#include "composition/untClassesGC.h"
#include "platform/Errors.h"
#include "shared/PublishedProperties.h"

#include <QtTest>
#include <memory>

class TestUntClassesGC : public QObject
{
    Q_OBJECT

    static QStringList propertyNames(const QObject& o)
    {
        QStringList names;
        for (const QMetaProperty& p : PublishedProperties::list(o.metaObject()))
            names << QString::fromLatin1(p.name());
        return names;
    }

private slots:
    // The declared order is the order of the composition file's lines.
    void declaredOrder_data()
    {
        // A shared_ptr lets one data column carry items of different classes; each QFETCH copy
        // shares the item, and the last holder frees it.
        QTest::addColumn<std::shared_ptr<QObject>>("item");
        QTest::addColumn<QStringList>("own");
        QTest::newRow("rectangle")
            << std::shared_ptr<QObject>(new TItemGCRectangle)
            << QStringList{"Color1",        "Color2", "Gradient",      "AlfaEnd",
                           "TranspPercEnd", "Shadow", "ShadowOffsetX", "ShadowOffsetY"};
        QTest::newRow("file") << std::shared_ptr<QObject>(new TItemGCFile)
                              << QStringList{"FileName"};
        // Special text and scroll are expected to list every text property first, then their own,
        // so both rows extend this list.
        const QStringList text{"Text",   "FontColor", "FontName",      "FontSize",     "Bold",
                               "Italic", "Shadow",    "ShadowOffsetX", "ShadowOffsetY"};
        QTest::newRow("text") << std::shared_ptr<QObject>(new TItemGCText) << text;
        QTest::newRow("special") << std::shared_ptr<QObject>(new TItemGCSpecialText)
                                 << text + QStringList{"Macro", "CSVItemX", "CSVItemY"};
        QTest::newRow("scroll") << std::shared_ptr<QObject>(new TItemGCScroll)
                                << text + QStringList{"Scroll", "Speed", "ForceUpper"};
        QTest::newRow("sequence") << std::shared_ptr<QObject>(new TItemGCImgSeq)
                                  << QStringList{"Path", "Mask", "PlayMode"};
    }

    void declaredOrder()
    {
        QFETCH(std::shared_ptr<QObject>, item);
        QFETCH(QStringList, own);
        // The sixteen properties every item kind is expected to list before its own.
        const QStringList base{"Name",        "Details",   "Alfa",        "TranspPerc",
                               "PosX",        "PosY",      "Width",       "Height",
                               "Enabled",     "CGStart",   "CGEnd",       "CGInOut",
                               "CGStartTime", "CGEndTime", "VideoFormat", "CGRestartTime"};
        // The whole list must match, so an extra, missing or reordered property fails the row.
        QCOMPARE(propertyNames(*item), base + own);
    }

    void enumerationOrdinals()
    {
        // A plain integer written through setProperty picks the enumerator by ordinal, for example
        // Gradient 4 is Radial and PlayMode 1 is Normal.
        TItemGCRectangle r;
        r.setProperty("Gradient", 4);
        QCOMPARE(r.Gradient(), TItemGC::Radial);
        TItemGCSpecialText s;
        s.setProperty("Macro", 9);
        QCOMPARE(s.Macro(), TItemGC::timer_down_mmss);
        TItemGCScroll c;
        c.setProperty("Scroll", 2);
        QCOMPARE(c.Scroll(), TItemGC::sVerticalAbs);
        TItemGCImgSeq q;
        q.setProperty("PlayMode", 1);
        QCOMPARE(q.PlayMode(), TItemGC::Normal);
    }

    void transparencyRoundsToEven_data()
    {
        QTest::addColumn<double>("alfa");
        QTest::addColumn<int>("transp");
        // Transparency is (1 - alfa) * 100 rounded half to even: 0.125 gives 87.5 and rounds to
        // 88, 0.375 gives 62.5 and rounds to 62.
        QTest::newRow("0.125") << 0.125 << 88;
        QTest::newRow("0.375") << 0.375 << 62;
        QTest::newRow("0.5") << 0.5 << 50;
        QTest::newRow("1") << 1.0 << 0;
    }

    void transparencyRoundsToEven()
    {
        QFETCH(double, alfa);
        QFETCH(int, transp);
        TItemGCRectangle r;
        // The end pair is checked with the same values to show it follows the same rounding.
        r.SetAlfa(alfa);
        QCOMPARE(r.TranspPerc(), transp);
        r.SetAlfaEnd(alfa);
        QCOMPARE(r.TranspPercEnd(), transp);
    }

    void alphaWritesClampBoth()
    {
        // The constructor is given an alpha of 1.5, outside 0..1, to show it is stored unchanged.
        TItemGCRectangle r(0, 0, 10, 10, 0, 0, 1.5, TItemGC::Ignore, false, "R");
        QCOMPARE(r.Alfa(), 1.5); // constructors store unchanged
        QCOMPARE(r.AlfaEnd(), 1.5);
        // 150 % gives alfa 1 - 1.5 = -0.5, held at 0; the same write also brings the stored
        // AlfaEnd of 1.5 down to 1.
        r.SetTranspPerc(150);
        QCOMPARE(r.Alfa(), 0.0);
        QCOMPARE(r.AlfaEnd(), 1.0); // the pair is clamped together
        // -20 % gives 1.2, held at 1.
        r.SetTranspPerc(-20);
        QCOMPARE(r.Alfa(), 1.0);
        // 30 % gives AlfaEnd 1 - 0.3 = 0.7 and does not touch Alfa.
        r.SetTranspPercEnd(30);
        QCOMPARE(r.AlfaEnd(), 0.7);
    }

    void dayFractionMirrors()
    {
        TItemGCText t;
        // 1.5 / 86400 of a day is 1.5 s, so CGStart reads 1500 ms; the reverse write gives 1500 /
        // 86400000 days.
        t.SetCGStartTime(1.5 / 86400.0);
        QCOMPARE(t.CGStart(), 1500);
        t.SetCGStart(1500);
        QCOMPARE(t.CGStartTime(), 1500.0 / 86400000.0);
        t.SetCGEndTime(5000.0 / 86400000.0);
        QCOMPARE(t.CGEnd(), 5000);
    }

    void changeNameFiresOnEveryWrite()
    {
        TItemGCFile f;
        QList<QStringList> calls;
        // The callback gets the sender, the new name and the old one, and it runs even when the
        // name does not change. Writing inside it re-enters SetName, so the three writes give four
        // calls: "" to Logo, Logo to Logo, Logo to Taken, then the written-back Taken to Logo.
        f.OnChangeName = [&](QObject* sender, QString sName, QString sOld) {
            QCOMPARE(sender, &f);
            calls.append({sName, sOld});
            // A duplicate guard writes the previous name back once.
            if (sName == QLatin1String("Taken"))
                f.SetName(sOld);
        };
        f.SetName("Logo");
        f.SetName("Logo");
        f.SetName("Taken");
        QCOMPARE(calls, (QList<QStringList>{
                            {"Logo", ""}, {"Logo", "Logo"}, {"Taken", "Logo"}, {"Logo", "Taken"}}));
        QCOMPARE(f.Name(), QStringLiteral("Logo"));
        // Through the property table as well.
        f.setProperty("Name", "Other");
        QCOMPARE(calls.last(), (QStringList{"Other", "Logo"}));
    }

    void changeFontFiresOnRealChanges()
    {
        TItemGCText t;
        int fired = 0;
        t.OnChangeFont = [&](QObject*) { ++fired; };
        t.SetText("abc");
        // The comparison is case sensitive, so a change of letter case alone counts.
        t.SetText("ABC"); // differs in letter case only
        QCOMPARE(fired, 2);
        t.SetText("ABC");
        // Font colour and shadow offset writes are expected not to fire.
        t.SetFontColor(255);
        t.SetShadowOffsetX(9);
        QCOMPARE(fired, 2);
        t.SetFontName("Arial");
        t.SetFontSize(20);
        t.SetBold(true);
        t.SetItalic(true);
        // Each of these five writes changes a value, taking the count from 2 to 7.
        t.SetShadow(true);
        QCOMPARE(fired, 7);
        // Writing a value that is already set does not fire.
        t.SetBold(true);
        QCOMPARE(fired, 7);
    }

    void constructorsAndBlanks()
    {
        // The test expects this constructor to enable the item and set a shadow offset X of 3.
        TItemGCText text("Hi", 20, 1, 2, 3, 4, 255, 0.8, "Arial", true, false, true, "T1");
        QVERIFY(text.Enabled());
        QCOMPARE(text.ShadowOffsetX(), 3);
        // This constructor takes no text or shadow offsets; both are expected to read as empty and
        // zero.
        TItemGCSpecialText special(TItemGC::extCSV, 20, 1, 2, 3, 4, 255, 0.8, "Arial", false, false,
                                   "S");
        QCOMPARE(special.ShadowOffsetX(), 0);
        QCOMPARE(special.Text(), QString());
        // The test expects a scroll built as sVertical to get Speed -10, while a blank scroll has
        // 0.
        TItemGCScroll scroll("t", TItemGC::sVertical, 20, 0, 0, 0, 0, 0, 1.0, "Arial", false, false,
                             "C");
        QCOMPARE(scroll.Speed(), -10.0);
        QCOMPARE(scroll.ShadowOffsetY(), 0);

        // The blank scroll's font colour is 0, unlike the text kinds, whose blank colour is
        // 16777215.
        QCOMPARE(TItemGCScroll().FontColor(), 0);
        QCOMPARE(TItemGCScroll().Speed(), 0.0);
        QCOMPARE(TItemGCText().FontColor(), 16777215);
        QCOMPARE(TItemGCSpecialText().FontColor(), 16777215);
        QCOMPARE(TItemGCRectangle().Color2(), 16777215);
        QCOMPARE(TItemGCRectangle().Gradient(), TItemGC::Horizontal);
        QCOMPARE(TItemGCRectangle().ShadowOffsetY(), 3);
        QVERIFY(!TItemGCImgSeq().Enabled());
        QCOMPARE(TItemGCImgSeq().PlayMode(), TItemGC::Loop);
    }

    void csvIndexesNeverNegative()
    {
        TItemGCSpecialText s;
        // Negative CSV indexes are held at 0, both through the setter and through setProperty.
        s.SetCSVItemY(-3);
        QCOMPARE(s.CSVItemY(), 0);
        s.setProperty("CSVItemX", -1);
        QCOMPARE(s.CSVItemX(), 0);
    }

    void writeByNameChecksRanges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // Each value lies outside its field's range: 7 and -1 for the gradient enumeration, 2 for
        // a boolean, 2^33 for a 32-bit integer. The lower-case "gradient" shows the name is found
        // before the range is checked.
        QTest::newRow("gradient 7") << "Gradient" << QVariant(qlonglong(7));
        QTest::newRow("gradient -1") << "gradient" << QVariant(qlonglong(-1));
        QTest::newRow("boolean 2") << "Shadow" << QVariant(qlonglong(2));
        QTest::newRow("int beyond 32 bits") << "PosX" << QVariant(qlonglong(1) << 33);
    }

    void writeByNameChecksRanges()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        TItemGCRectangle r;
        // The value is read as text before the write so that the failed write can be shown to
        // leave it unchanged, whatever its type.
        const QString before = r.property(name.toLatin1()).toString();
        QVERIFY_THROWS_EXCEPTION(ERangeError, PublishedProperties::write(&r, name, value));
        QCOMPARE(r.property(name.toLatin1()).toString(), before);
    }

    void writeByNameIgnoresCase()
    {
        TItemGCRectangle r;
        // Names match regardless of case; integers come as qlonglong, and 1 becomes true for a
        // boolean.
        PublishedProperties::write(&r, "posx", QVariant(qlonglong(40)));
        PublishedProperties::write(&r, "SHADOW", QVariant(qlonglong(1)));
        PublishedProperties::write(&r, "gradient", QVariant(qlonglong(4)));
        QCOMPARE(r.PosX(), 40);
        QVERIFY(r.Shadow());
        QCOMPARE(r.Gradient(), TItemGC::Radial);
        // A name that matches no property raises EPropertyError rather than a range error.
        QVERIFY_THROWS_EXCEPTION(EPropertyError,
                                 PublishedProperties::write(&r, "Nope", QVariant(1)));
    }

    void copyPropertiesTo()
    {
        TItemGCText src("Hello", 30, 5, 6, 7, 8, 0x00FF00, 0.333, "Arial", true, true, false,
                        "Src");
        TItemGCText dst;
        dst.SetName("Dst");
        int fired = 0;
        dst.OnChangeFont = [&](QObject*) { ++fired; };
        // The destination keeps its own name. The other properties are copied in declared order,
        // so Alfa 0.333 is followed by TranspPerc 67 and becomes 1 - 0.67 = 0.33.
        src.CopyPropertiesTo(&dst);
        QCOMPARE(dst.Name(), QStringLiteral("Dst"));
        QVERIFY(dst.Enabled());
        QCOMPARE(dst.Alfa(), 1.0 - 67.0 / 100.0);
        QCOMPARE(dst.Text(), QStringLiteral("Hello"));
        QCOMPARE(dst.FontColor(), 0x00FF00);
        QCOMPARE(dst.PosY(), 6);
        // Each font property that differs fires OnChangeFont once.
        QCOMPARE(fired, 5); // text, font name, size, bold, italic differed; shadow did not

        // Into a class that lacks a property: stops there, the earlier ones are copied.
        TItemGCRectangle rect(10, 20, 30, 40, 1, 2, 0.5, TItemGC::Vertical, true, "R");
        TItemGCFile file;
        // The copy stops at the first rectangle property that a file item lacks. The base
        // properties listed before it are already written, so PosX reads 10.
        QVERIFY_THROWS_EXCEPTION(EPropertyError, rect.CopyPropertiesTo(&file));
        QCOMPARE(file.PosX(), 10);
        QCOMPARE(file.CGRestartTime(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUntClassesGC)
#include "tst_untClassesGC.moc"
