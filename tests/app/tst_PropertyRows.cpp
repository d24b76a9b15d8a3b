// The inspector's rows without widgets: which properties become rows and in which order, their
// captions, read-only and colour rows, values read and written (times of day too), the
// generator keys and values an item's rows send, and the copy of one item's timing to all.
#include "app/CharGenMirror.h"
#include "app/PropertyRows.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using PropertyRows::CgValue;
using PropertyRows::Kind;
using PropertyRows::Row;

namespace {

// While alive, XDG_DATA_HOME is a fresh folder of its own (with marovane/ in it); the former value
// comes back before the folder is removed, so nothing written after the case lands in a removed
// folder that would then be made again.
class OwnDataHome
{
public:
    // The folder is made by m_folder's own construction, before m_former, because members are
    // built in declared order; m_former and m_bWasSet are read before qputenv below replaces the
    // variable.
    OwnDataHome()
        : m_former(qgetenv("XDG_DATA_HOME")), m_bWasSet(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        // The variable is pointed at the folder even when the folder could not be made; isValid()
        // is what tells the case to stop.
        qputenv("XDG_DATA_HOME", m_folder.path().toLocal8Bit());
        // Both steps must succeed: the temporary folder must exist and marovane/ must be made
        // inside it, so a case that checks isValid() never writes to a missing folder.
        m_bMade =
            m_folder.isValid() && QDir().mkpath(m_folder.path() + QStringLiteral("/marovane"));
    }
    // The destructor body runs before any member is destroyed, so the variable is put back before
    // m_folder's destructor removes the folder.
    ~OwnDataHome()
    {
        // Unset and set-but-empty are kept apart: an empty former value is put back as empty,
        // while a variable that was never set is removed again.
        if (m_bWasSet)
            qputenv("XDG_DATA_HOME", m_former);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // Copying is refused so that only one object restores the variable and owns the folder.
    OwnDataHome(const OwnDataHome&) = delete;
    OwnDataHome& operator=(const OwnDataHome&) = delete;
    bool isValid() const { return m_bMade; }

private:
    // Declared first, so it is built before the variable is read and destroyed last, after the
    // destructor body has restored the variable.
    QTemporaryDir m_folder;
    QByteArray m_former;
    // Needed beside m_former because qgetenv gives an empty array both for an unset variable and
    // for an empty one.
    bool m_bWasSet;
    bool m_bMade = false;
};

// Rows are built the way the inspector builds them: buildRows walks the item's meta-object and
// keeps each property name that acceptProperty allows for the chosen time mode, then setupRows
// gives the captions and the read-only and colour marks.
QList<Row> setUpRows(const QObject& item, bool bTimeInMSec)
{
    QList<Row> rows = PropertyRows::buildRows(item.metaObject(), [bTimeInMSec](const QString& s) {
        return PropertyRows::acceptProperty(s, bTimeInMSec);
    });
    PropertyRows::setupRows(rows);
    return rows;
}

// Finds a row by its translated caption and returns a pointer into the list, which is only valid
// while the list lives and is unchanged; the cases dereference it at once, so a missing caption
// fails the run there.
const Row* rowOf(const QList<Row>& rows, const QString& sCaption)
{
    for (const Row& row : rows) {
        if (row.caption == sCaption)
            return &row;
    }
    return nullptr;
}

// The value sent under a key; "<none>" when the key is not sent.
QString sentUnder(const QList<CgValue>& values, const QString& sKey)
{
    // The first value sent under the key wins, so a duplicate key later in the list goes unseen.
    for (const CgValue& v : values) {
        if (v.key == sKey)
            return v.value;
    }
    return QStringLiteral("<none>");
}

// The fixed box of 10, 20, 300 and 100 is what rectangleSendsEveryMappedRowInOrder expects under
// pos-x, pos-y, width and height, and the name "Ret" is the key under which the generator is
// asked.
std::shared_ptr<TItemGCRectangle> rectangle(TItemGC::TGradientType gradient)
{
    // Red at full opacity to blue at half.
    auto pRect = std::make_shared<TItemGCRectangle>(10, 20, 300, 100, 0x0000FF, 0xFF0000, 1.0,
                                                    gradient, false, QStringLiteral("Ret"));
    // An end alpha of 0.5 comes out as 128 (0.5 × 255 = 127.5, rounded up) wherever a gradient
    // sends the second colour.
    pRect->SetAlfaEnd(0.5);
    return pRect;
}

// A font size of 20, the colour 0x00FF00 and the text "Olá" are what textSendsFontWithStyle reads
// back; "Txt" is the name the generator knows the item by.
std::shared_ptr<TItemGCText> text(bool bBold, bool bItalic)
{
    return std::make_shared<TItemGCText>(QStringLiteral("Olá"), 20, 10, 20, 0, 0, 0x00FF00, 1.0,
                                         QStringLiteral("Arial"), bBold, bItalic, false,
                                         QStringLiteral("Txt"));
}

} // namespace

class TestPropertyRows : public QObject
{
    Q_OBJECT

private slots:
    // With the C locale, numbers, booleans and times are written the same on every machine, so
    // text such as "True" and "00:00:01.500" can be compared exactly.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Each name comes with two expectations: whether it is shown when times are edited in
    // milliseconds, and whether it is shown when they are edited as times of day.
    void filterHidesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shownInMSec");
        QTest::addColumn<bool>("shownAsTimes");
        // These names are hidden in both modes.
        QTest::newRow("Alfa") << "Alfa" << false << false;
        QTest::newRow("Enabled") << "Enabled" << false << false;
        QTest::newRow("AlfaEnd") << "AlfaEnd" << false << false;
        QTest::newRow("VideoFormat") << "VideoFormat" << false << false;
        QTest::newRow("CGRestartTime") << "CGRestartTime" << false << false;
        // The integer timing rows appear only in milliseconds mode and their time-of-day twins
        // only in the other mode, while CGInOut is kept in both.
        QTest::newRow("CGStart") << "CGStart" << true << false;
        QTest::newRow("CGEnd") << "CGEnd" << true << false;
        QTest::newRow("CGStartTime") << "CGStartTime" << false << true;
        QTest::newRow("CGEndTime") << "CGEndTime" << false << true;
        QTest::newRow("CGInOut") << "CGInOut" << true << true;
        QTest::newRow("TranspPerc") << "TranspPerc" << true << true;
        // Compared whole and with case.
        QTest::newRow("alfa") << "alfa" << true << true;
        QTest::newRow("AlfaX") << "AlfaX" << true << true;
    }
    void filterHidesByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, shownInMSec);
        QFETCH(bool, shownAsTimes);
        // The filter works on the name alone, so the same name is checked once for each mode.
        QCOMPARE(PropertyRows::acceptProperty(name, true), shownInMSec);
        QCOMPARE(PropertyRows::acceptProperty(name, false), shownAsTimes);
    }

    // Rows come out in the order the properties are declared, not sorted by caption or by name.
    void rowsFollowTheDeclaredOrder()
    {
        const auto pRect = rectangle(TItemGC::Ignore);
        QStringList captions;
        for (const Row& row : setUpRows(*pRect, false))
            captions << row.caption;
        // In time-of-day mode, In/Out comes before Início and Término, right after the box rows.
        QCOMPARE(captions,
                 (QStringList{"Nome", "Descrição", "Transp.", "PosX", "PosY", "Largura", "Altura",
                              "In/Out", "Início", "Término", "Cor 1", "Cor 2", "Gradiente",
                              "Transp. Fim", "Sombra", "D.Sombra X", "D.Sombra Y"}));
        // In milliseconds the timing rows are the integer ones, at their own place.
        QStringList properties;
        // Only the first ten rows are compared: the box rows, then the three timing rows.
        for (const Row& row : setUpRows(*pRect, true).mid(0, 10))
            properties << row.property;
        // In milliseconds mode the timing rows run CGStart, CGEnd, CGInOut, which is not the order
        // of their captions in the other mode.
        QCOMPARE(properties, (QStringList{"Name", "Details", "TranspPerc", "PosX", "PosY", "Width",
                                          "Height", "CGStart", "CGEnd", "CGInOut"}));
    }

    void rowKindsGiveTheEditors_data()
    {
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("enumNames");
        QTest::addColumn<bool>("inMSec");
        // Every kind other than an enumeration is expected to carry an empty list of names.
        const QStringList none;
        QTest::newRow("integer") << "TItemGCRectangle"
                                 << "PosX" << int(Kind::Integer) << none << false;
        QTest::newRow("colour") << "TItemGCRectangle"
                                << "Color2" << int(Kind::Color) << none << false;
        QTest::newRow("font colour") << "TItemGCText"
                                     << "FontColor" << int(Kind::Color) << none << false;
        QTest::newRow("boolean") << "TItemGCText"
                                 << "Bold" << int(Kind::Boolean) << none << false;
        QTest::newRow("double") << "TItemGCScroll"
                                << "Speed" << int(Kind::Double) << none << false;
        QTest::newRow("font") << "TItemGCText"
                              << "FontName" << int(Kind::FontName) << none << false;
        QTest::newRow("text") << "TItemGCText"
                              << "Text" << int(Kind::Text) << none << false;
        // The same start time shows as a time-of-day editor in one mode and as a plain integer
        // under CGStart in the other.
        QTest::newRow("time of day") << "TItemGCFile"
                                     << "CGStartTime" << int(Kind::TimeOfDay) << none << false;
        QTest::newRow("milliseconds") << "TItemGCFile"
                                      << "CGStart" << int(Kind::Integer) << none << true;
        // Names are listed in ordinal order; ordinal 3 is the "Diagonal" that
        // valuesReadAndWriteByKind sets.
        QTest::newRow("gradient") << "TItemGCRectangle"
                                  << "Gradient" << int(Kind::Enumeration)
                                  << QStringList{"Ignore", "Horizontal", "Vertical", "Diagonal",
                                                 "Radial"}
                                  << false;
        QTest::newRow("macro") << "TItemGCSpecialText"
                               << "Macro" << int(Kind::Enumeration)
                               << QStringList{"hhmm",           "hhmmss",     "ddmmyyyy",
                                              "mmddyyyy",       "extCSV",     "extTXT",
                                              "timer_hhmmss",   "timer_mmss", "timer_down_hhmmss",
                                              "timer_down_mmss"}
                               << false;
        QTest::newRow("scroll") << "TItemGCScroll"
                                << "Scroll" << int(Kind::Enumeration)
                                << QStringList{"sHorizontal", "sVertical", "sVerticalAbs"} << false;
        QTest::newRow("play mode")
            << "TItemGCImgSeq"
            << "PlayMode" << int(Kind::Enumeration) << QStringList{"Loop", "Normal"} << false;
    }
    // Items are made through the renderer from their class name, so the rows come from the real
    // registered classes, and the row is found by property, not by caption.
    void rowKindsGiveTheEditors()
    {
        QFETCH(QString, itemClass);
        QFETCH(QString, property);
        QFETCH(int, kind);
        QFETCH(QStringList, enumNames);
        QFETCH(bool, inMSec);
        TGDICGRenderer store;
        // A false return means the class name is unknown, and the case stops before reading queue
        // slot 0.
        QVERIFY(store.AddToQueueByClassName(itemClass));
        const QList<Row> rows = setUpRows(*store.GetItemFormQueue(0), inMSec);
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const Row& r) { return r.property == property; });
        // The message names the property, so a property dropped by the filter is reported by name.
        QVERIFY2(it != rows.end(), qPrintable(property));
        QCOMPARE(int(it->kind), kind);
        QCOMPARE(it->enumNames, enumNames);
    }

    // Queue slots follow the order of adding: 0 is the file, 1 the sequence and 2 the text.
    void setupMarksReadOnlyAndColourRowsOnce()
    {
        TGDICGRenderer store;
        QVERIFY(store.AddToQueueByClassName(QStringLiteral("TItemGCFile")));
        QVERIFY(store.AddToQueueByClassName(QStringLiteral("TItemGCImgSeq")));
        QVERIFY(store.AddToQueueByClassName(QStringLiteral("TItemGCText")));
        QList<Row> file = setUpRows(*store.GetItemFormQueue(0), false);
        // The file's name and its path are fixed, while its description and position stay
        // editable.
        QVERIFY(rowOf(file, "Nome")->readOnly);
        QVERIFY(rowOf(file, "Arquivo")->readOnly);
        QVERIFY(!rowOf(file, "Descrição")->readOnly);
        QVERIFY(!rowOf(file, "PosX")->readOnly);
        const QList<Row> sequence = setUpRows(*store.GetItemFormQueue(1), false);
        // The sequence's folder is read-only, but its mask row (caption "Extesão") can still be
        // edited.
        QVERIFY(rowOf(sequence, "Pasta")->readOnly);
        QVERIFY(!rowOf(sequence, "Extesão")->readOnly);
        const QList<Row> textRows = setUpRows(*store.GetItemFormQueue(2), false);
        QVERIFY(rowOf(textRows, "Cor Fonte")->colorRow);
        QVERIFY(!rowOf(textRows, "Fonte")->colorRow);
        QVERIFY(!rowOf(textRows, "Texto")->readOnly);

        // A second pass finds translated captions: nothing changes.
        const QList<Row> before = file;
        // setupRows is run again on rows whose captions are already translated; every caption and
        // mark must come out the same, so running it twice is harmless.
        PropertyRows::setupRows(file);
        for (int i = 0; i < file.size(); ++i) {
            QCOMPARE(file[i].caption, before[i].caption);
            QCOMPARE(file[i].readOnly, before[i].readOnly);
            QCOMPARE(file[i].colorRow, before[i].colorRow);
        }
        // Rectangles: both colours are colour rows.
        const auto pRect = rectangle(TItemGC::Ignore);
        const QList<Row> rectRows = setUpRows(*pRect, false);
        // Both colours of a rectangle get the colour editor, while the transparency row beside
        // them does not.
        QVERIFY(rowOf(rectRows, "Cor 1")->colorRow && rowOf(rectRows, "Cor 2")->colorRow);
        QVERIFY(!rowOf(rectRows, "Transp.")->colorRow);
    }

    // translateCaption replaces only a whole, exact name; anything else comes back unchanged.
    void captionsTranslateWholeNames_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("translated");
        QTest::newRow("Color") << "Color"
                               << "Cor";
        QTest::newRow("TranspPercEnd") << "TranspPercEnd"
                                       << "Transp. Fim";
        QTest::newRow("PlayMode") << "PlayMode"
                                  << "Excecução";
        QTest::newRow("Mask") << "Mask"
                              << "Extesão";
        QTest::newRow("ForceUpper") << "ForceUpper"
                                    << "Maiúsculo";
        QTest::newRow("CSVItemY") << "CSVItemY"
                                  << "Linha";
        QTest::newRow("Enabled") << "Enabled"
                                 << "Ativado";
        // Names with no translation are returned as given.
        QTest::newRow("kept PosX") << "PosX"
                                   << "PosX";
        QTest::newRow("kept Macro") << "Macro"
                                    << "Macro";
        // Matching is case-sensitive: "name" is not taken for "Name".
        QTest::newRow("case") << "name"
                              << "name";
        // Although Width becomes "Largura" elsewhere, "Width2" does not match it, so no prefix is
        // translated.
        QTest::newRow("prefix") << "Width2"
                                << "Width2";
        // A caption that is already Portuguese stays as it is, which is what makes the second
        // setupRows pass above change nothing.
        QTest::newRow("translated") << "Nome"
                                    << "Nome";
    }
    void captionsTranslateWholeNames()
    {
        QFETCH(QString, caption);
        QFETCH(QString, translated);
        QCOMPARE(PropertyRows::translateCaption(caption), translated);
    }

    // Without a gradient, transparency goes out as cg-props::alpha and the colour stays opaque;
    // with a gradient, alpha stays 255 and the transparency moves into the first colour's own
    // alpha.
    void alphaFollowsTheTransparencyRow_data()
    {
        QTest::addColumn<int>("gradient");
        QTest::addColumn<int>("transp");
        QTest::addColumn<QString>("alpha");
        QTest::addColumn<QString>("colors");
        // Alpha is (100 − transp) × 255 / 100, rounded: 50 gives 127.5, which becomes 128; 25
        // gives 191.25, which becomes 191; 0 gives 255; 100 gives 0.
        QTest::newRow("50% rounds to even") << int(TItemGC::Ignore) << 50 << "128"
                                            << "FF0000(255)";
        // The first colour, stored as 0x0000FF, is written as FF0000, so its bytes come out in
        // reverse order, followed by its alpha in brackets.
        QTest::newRow("25%") << int(TItemGC::Ignore) << 25 << "191"
                             << "FF0000(255)";
        QTest::newRow("0%") << int(TItemGC::Ignore) << 0 << "255"
                            << "FF0000(255)";
        QTest::newRow("100%") << int(TItemGC::Ignore) << 100 << "0"
                              << "FF0000(255)";
        // Each gradient joins the two colours with its own sign: '-' for horizontal, '/' for
        // vertical, '+' for diagonal and '*' for radial.
        QTest::newRow("horizontal") << int(TItemGC::Horizontal) << 0 << "255"
                                    << "FF0000(255)-0000FF(128)";
        // At 50% the first colour carries 128 while the second keeps the 128 from SetAlfaEnd(0.5);
        // the transparency row does not scale the second colour.
        QTest::newRow("vertical at 50%") << int(TItemGC::Vertical) << 50 << "255"
                                         << "FF0000(128)/0000FF(128)";
        QTest::newRow("diagonal") << int(TItemGC::Diagonal) << 0 << "255"
                                  << "FF0000(255)+0000FF(128)";
        QTest::newRow("radial") << int(TItemGC::Radial) << 0 << "255"
                                << "FF0000(255)*0000FF(128)";
    }
    void alphaFollowsTheTransparencyRow()
    {
        QFETCH(int, gradient);
        QFETCH(int, transp);
        QFETCH(QString, alpha);
        QFETCH(QString, colors);
        const auto pRect = rectangle(TItemGC::TGradientType(gradient));
        pRect->SetTranspPerc(transp);
        // Values are built from the item and its rows together, so only properties that have a row
        // can be sent.
        const QList<CgValue> values = PropertyRows::cgValues(*pRect, setUpRows(*pRect, false));
        QCOMPARE(sentUnder(values, "cg-props::alpha"), alpha);
        QCOMPARE(sentUnder(values, "graphics::color"), colors);
    }

    // Keys follow the row order, so alpha, from the Transp. row placed before PosX, comes first;
    // name, description and timing rows send nothing.
    void rectangleSendsEveryMappedRowInOrder()
    {
        const auto pRect = rectangle(TItemGC::Ignore);
        pRect->SetShadow(true);
        pRect->SetShadowOffsetX(4);
        pRect->SetShadowOffsetY(-3);
        const QList<CgValue> values = PropertyRows::cgValues(*pRect, setUpRows(*pRect, false));
        // The shadow flag goes out as "yes" or "no", and the offsets as signed integers.
        const QList<CgValue> expected{
            {"cg-props::alpha", "255"},
            {"cg-props::pos-x", "10"},
            {"cg-props::pos-y", "20"},
            {"cg-props::width", "300"},
            {"cg-props::height", "100"},
            {"graphics::color", "FF0000(255)"}, // "Cor 1" sends nothing, "Cor 2" both
            {"effects::shadow::enabled", "yes"},
            {"effects::shadow::offset-x", "4"},
            {"effects::shadow::offset-y", "-3"},
        };
        QCOMPARE(values, expected);
    }

    // Bold and italic are not sent as keys of their own; they are added to the font name.
    void textSendsFontWithStyle_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("font");
        // The style words follow the family in a fixed order: Bold before Italic.
        QTest::newRow("plain") << false << false << "Arial";
        QTest::newRow("bold") << true << false << "Arial Bold";
        QTest::newRow("italic") << false << true << "Arial Italic";
        QTest::newRow("both") << true << true << "Arial Bold Italic";
    }
    void textSendsFontWithStyle()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, font);
        const auto pText = text(bold, italic);
        const QList<CgValue> values = PropertyRows::cgValues(*pText, setUpRows(*pText, false));
        QCOMPARE(sentUnder(values, "text::font"), font);
        QCOMPARE(sentUnder(values, "text::font-size"), QStringLiteral("20"));
        QCOMPARE(sentUnder(values, "text::color"), QStringLiteral("00FF00(255)"));
        QCOMPARE(sentUnder(values, "text"), QStringLiteral("Olá"));
        QCOMPARE(sentUnder(values, "effects::shadow::enabled"), QStringLiteral("no"));
        // A text sends its colour under text::color, so the rectangle's graphics::color key is
        // missing here.
        QCOMPARE(sentUnder(values, "graphics::color"), QStringLiteral("<none>"));
    }

    // A file's path goes out exactly as given under img::path.
    void fileSendsItsPath()
    {
        auto pFile = std::make_shared<TItemGCFile>(0, 0, 10, 10, QStringLiteral("/m/a.png"), 1.0,
                                                   QStringLiteral("Img"));
        const QList<CgValue> values = PropertyRows::cgValues(*pFile, setUpRows(*pFile, false));
        QCOMPARE(sentUnder(values, "img::path"), QStringLiteral("/m/a.png"));
        // A text item's alpha is not the rectangle's special case.
        pFile->SetTranspPerc(50);
        QCOMPARE(
            sentUnder(PropertyRows::cgValues(*pFile, setUpRows(*pFile, false)), "cg-props::alpha"),
            QStringLiteral("128"));
    }

    // Only plain text counts as plain text; the special text, the ticker and the image sequence
    // are the kinds marked as needing the whole document.
    void wholeDocumentKinds_data()
    {
        QTest::addColumn<QString>("itemClass");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("plainText");
        QTest::newRow("rectangle") << "TItemGCRectangle" << false << false;
        QTest::newRow("file") << "TItemGCFile" << false << false;
        QTest::newRow("text") << "TItemGCText" << false << true;
        QTest::newRow("special text") << "TItemGCSpecialText" << true << false;
        QTest::newRow("ticker") << "TItemGCScroll" << true << false;
        QTest::newRow("sequence") << "TItemGCImgSeq" << true << false;
    }
    void wholeDocumentKinds()
    {
        QFETCH(QString, itemClass);
        QFETCH(bool, whole);
        QFETCH(bool, plainText);
        TGDICGRenderer store;
        QVERIFY(store.AddToQueueByClassName(itemClass));
        QCOMPARE(PropertyRows::needsWholeDocument(*store.GetItemFormQueue(0)), whole);
        QCOMPARE(PropertyRows::isPlainText(*store.GetItemFormQueue(0)), plainText);
    }

    // setValue and text go by the row's kind: enumerations take an ordinal and show a name, and
    // booleans show "True".
    void valuesReadAndWriteByKind()
    {
        const auto pRect = rectangle(TItemGC::Ignore);
        const QList<Row> rows = setUpRows(*pRect, false);
        const Row& gradient = *rowOf(rows, "Gradiente");
        // Ordinal 3 is Diagonal in the enumeration order listed above.
        PropertyRows::setValue(*pRect, gradient, 3);
        QCOMPARE(pRect->Gradient(), TItemGC::Diagonal);
        QCOMPARE(PropertyRows::text(*pRect, gradient), QStringLiteral("Diagonal"));
        const Row& shadow = *rowOf(rows, "Sombra");
        PropertyRows::setValue(*pRect, shadow, true);
        QCOMPARE(PropertyRows::text(*pRect, shadow), QStringLiteral("True"));
        const Row& color = *rowOf(rows, "Cor 2");
        PropertyRows::setValue(*pRect, color, 0x123456);
        QCOMPARE(pRect->Color2(), 0x123456);
        // The transparency row and the alpha it stands for.
        PropertyRows::setValue(*pRect, *rowOf(rows, "Transp."), 40);
        QCOMPARE(pRect->Alfa(), 0.6);
        // An enumeration ordinal past its last value is refused, the value kept.
        QVERIFY_THROWS_EXCEPTION(ERangeError, PropertyRows::setValue(*pRect, gradient, 9));
        QCOMPARE(pRect->Gradient(), TItemGC::Diagonal);
    }

    // A time-of-day row shows only the time within a day, but an edit keeps the whole days that
    // the stored milliseconds held.
    void timeRowsKeepWholeDays_data()
    {
        QTest::addColumn<int>("startMs");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QTime>("edited");
        QTest::addColumn<int>("expectedMs");
        // Milliseconds in one day.
        const int kDay = 86400000;
        QTest::newRow("seconds") << 1500 << "00:00:01.500" << QTime(0, 0, 2, 250) << 2250;
        // One day plus 61000 ms shows as 00:01:01.000; setting 01:00 keeps the day, giving
        // 86400000 + 3600000.
        QTest::newRow("past a day")
            << kDay + 61000 << "00:01:01.000" << QTime(1, 0, 0) << kDay + 3600000;
        // −1000 ms falls in the day before and shows as 23:59:59.000; setting 23:00 keeps that
        // day, giving −86400000 + 82800000 = −3600000.
        QTest::newRow("negative") << -1000 << "23:59:59.000" << QTime(23, 0, 0) << -3600000;
        QTest::newRow("midnight") << 0 << "00:00:00.000" << QTime(0, 0, 0, 1) << 1;
    }
    void timeRowsKeepWholeDays()
    {
        QFETCH(int, startMs);
        QFETCH(QString, shown);
        QFETCH(QTime, edited);
        QFETCH(int, expectedMs);
        const auto pText = text(false, false);
        pText->SetCGStart(startMs);
        const QList<Row> rows = setUpRows(*pText, false);
        const Row& start = *rowOf(rows, "Início");
        // In time-of-day mode the "Início" caption belongs to CGStartTime, not to CGStart.
        QCOMPARE(start.property, QStringLiteral("CGStartTime"));
        QCOMPARE(PropertyRows::text(*pText, start), shown);
        PropertyRows::setValue(*pText, start, edited);
        QCOMPARE(pText->CGStart(), expectedMs);
    }

    // For plain text the box is the one the generator measured, and sendToCharGen writes it back
    // into the item; other kinds send their own width.
    void plainTextKeepsTheMeasuredBox()
    {
        // Whatever is written under XDG_DATA_HOME during the case goes to a temporary folder that
        // is removed afterwards.
        const OwnDataHome data;
        QVERIFY(data.isValid());
        TGDICGRenderer store;
        const auto pText = text(false, false);
        // A named font is set so the measured box does not depend on the default font.
        pText->SetFontName(QStringLiteral("DejaVu Sans"));
        store.AddToQueue(pText);
        const auto pRect = rectangle(TItemGC::Ignore);
        store.AddToQueue(pRect);
        CharGen cg;
        CharGenMirror::LoadXMLInChargen(&cg, store.GenerateXMLChargen(true, false), 1920, 1080);
        // The first load gives the box the generator measured for "Txt"; it is the one the later
        // rows must keep.
        const int iMeasured = cg.itemProperty("Txt", "cg-props::width").toInt();
        const int iMeasuredHeight = cg.itemProperty("Txt", "cg-props::height").toInt();
        QVERIFY(iMeasured > 0 && iMeasuredHeight > 0);

        // Whatever the width row says, the text's box is the one measured before the update.
        pText->SetWidth(999);
        pText->SetHeight(5);
        pText->SetPosX(77);
        PropertyRows::sendToCharGen(cg, *pText, setUpRows(*pText, false));
        QCOMPARE(cg.itemProperty("Txt", "cg-props::width").toInt(), iMeasured);
        QCOMPARE(cg.itemProperty("Txt", "cg-props::height").toInt(), iMeasuredHeight);
        // The item itself is brought back to the measured box, not left at 999 by 5.
        QCOMPARE(pText->Width(), iMeasured);
        QCOMPARE(pText->Height(), iMeasuredHeight);
        QCOMPARE(cg.itemProperty("Txt", "cg-props::pos-x"), QStringLiteral("77"));

        // A rectangle's width row goes through as it is.
        pRect->SetWidth(640);
        // 50% gives alpha 128, sent as usual for a rectangle without a gradient.
        pRect->SetTranspPerc(50);
        PropertyRows::sendToCharGen(cg, *pRect, setUpRows(*pRect, false));
        QCOMPARE(cg.itemProperty("Ret", "cg-props::width"), QStringLiteral("640"));
        QCOMPARE(cg.itemProperty("Ret", "cg-props::alpha"), QStringLiteral("128"));
        QCOMPARE(pRect->Width(), 640);

        // A text the generator does not know measures 0.
        pText->SetName(QStringLiteral("Unknown"));
        PropertyRows::sendToCharGen(cg, *pText, setUpRows(*pText, false));
        QCOMPARE(pText->Width(), 0);
        QCOMPARE(pText->Height(), 0);
    }

    // A change of the text or its font is measured anew: the box is what a generator that gets
    // the changed text without a box draws, never the box measured before the change.
    void aChangedTextIsMeasuredAnew_data()
    {
        // The value goes through the Qt property system by name, so any property the item declares
        // can be changed here.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("changesBox");
        // A font size of 80 instead of 20 is expected to give a different measured box.
        QTest::newRow("size 20 to 80") << "FontSize" << QVariant(80) << true;
        QTest::newRow("longer text")
            << "Text" << QVariant(QStringLiteral("Olá, mundo inteiro")) << true;
        QTest::newRow("bold") << "Bold" << QVariant(true) << true;
        // DejaVu Sans Oblique is as wide as the upright face.
        QTest::newRow("italic") << "Italic" << QVariant(true) << false;
        QTest::newRow("font name")
            << "FontName" << QVariant(QStringLiteral("DejaVu Serif")) << true;
        // The shadow is drawn outside the measured box.
        QTest::newRow("shadow") << "Shadow" << QVariant(true) << false;
    }
    void aChangedTextIsMeasuredAnew()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(bool, changesBox);
        const OwnDataHome data;
        QVERIFY(data.isValid());
        TGDICGRenderer store;
        const auto pText = text(false, false);
        pText->SetFontName(QStringLiteral("DejaVu Sans"));
        store.AddToQueue(pText);
        CharGen cg;
        CharGenMirror::LoadXMLInChargen(&cg, store.GenerateXMLChargen(true, false), 1920, 1080);
        // The box measured at first load is the "before" box, which each changed row is compared
        // against.
        const QSize before(cg.itemProperty("Txt", "cg-props::width").toInt(),
                           cg.itemProperty("Txt", "cg-props::height").toInt());
        QVERIFY(!before.isEmpty());
        // The item is given the before box, so a sendToCharGen that kept the old box would be
        // caught by the comparisons below.
        pText->SetWidth(before.width());
        pText->SetHeight(before.height());

        // setProperty returns false for a name the item does not declare, which would make the row
        // meaningless.
        QVERIFY(pText->setProperty(qPrintable(property), value));
        PropertyRows::sendToCharGen(cg, *pText, setUpRows(*pText, false));
        // The box as it stands after sending is what the generator decided for the changed text.
        const QSize box(pText->Width(), pText->Height());

        // The same text loaded without a box into a generator of its own.
        pText->SetWidth(0);
        pText->SetHeight(0);
        CharGen fresh;
        CharGenMirror::LoadXMLInChargen(&fresh, store.GenerateXMLChargen(true, false), 1920, 1080);
        const QSize measured(fresh.itemProperty("Txt", "cg-props::width").toInt(),
                             fresh.itemProperty("Txt", "cg-props::height").toInt());
        // This confirms the row really changes the measurement when expected, so the check that
        // box equals measured is not passing only because nothing moved.
        QCOMPARE(measured != before, changesBox);
        QCOMPARE(box, measured);
        QCOMPARE(cg.itemProperty("Txt", "cg-props::width").toInt(), measured.width());
        QCOMPARE(cg.itemProperty("Txt", "cg-props::height").toInt(), measured.height());
    }

    // Start, end and in/out are copied from one queue slot to every item.
    void timingIsCopiedToEveryItem()
    {
        TGDICGRenderer store;
        for (int i = 0; i < 3; ++i) {
            auto pItem = rectangle(TItemGC::Ignore);
            pItem->SetName(QStringLiteral("R%1").arg(i));
            // Each item starts with different timings (0, 10, 20 and so on), so a copy that
            // skipped an item would show.
            pItem->SetCGStart(10 * i);
            pItem->SetCGEnd(20 * i);
            pItem->SetCGInOut(30 * i);
            store.AddToQueue(pItem);
        }
        store.GetItemFormQueue(1)->SetCGStart(1000);
        store.GetItemFormQueue(1)->SetCGEnd(5000);
        store.GetItemFormQueue(1)->SetCGInOut(500);
        // Index −1 is refused with EArgumentOutOfRangeException before any item is touched, as the
        // two reads below confirm.
        QVERIFY_THROWS_EXCEPTION(EArgumentOutOfRangeException,
                                 PropertyRows::copyTimingToAll(store, -1));
        QCOMPARE(store.GetItemFormQueue(0)->CGStart(), 0); // nothing changed
        QCOMPARE(store.GetItemFormQueue(2)->CGEnd(), 40);
        // Slot 1's values reach all three items, slot 1 included, which keeps its own values.
        PropertyRows::copyTimingToAll(store, 1);
        for (int i = 0; i < 3; ++i) {
            const TGDICGRenderer::ItemPtr pItem = store.GetItemFormQueue(i);
            QCOMPARE(pItem->CGStart(), 1000);
            QCOMPARE(pItem->CGEnd(), 5000);
            QCOMPARE(pItem->CGInOut(), 500);
        }
    }
};

// The generator measures texts: fonts need the GUI application.
QTEST_MAIN(TestPropertyRows)
#include "tst_PropertyRows.moc"
