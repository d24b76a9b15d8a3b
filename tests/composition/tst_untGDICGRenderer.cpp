/*
 * Exercises the composition store TGDICGRenderer end to end: saving items to a CR LF, Windows-1252
 * XML file, loading hand-written files, and the values, errors and list state that result. Helpers
 * in the anonymous namespace build file bytes from item elements and data lines, so a test can
 * place any class name, type or value in a file. Saves are checked for exact bytes, media folder
 * folding, whole-file replacement and full disks. Loads are checked to be all or nothing, leaving
 * the store as it was on failure. initTestCase moves the user data location into a temporary
 * directory and sets a Brazilian Portuguese default locale before the other tests.
 */
#include "common/FullDisk.h"
#include "common/TestFiles.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Codec1252.h"
#include "platform/Errors.h"
#include "shared/PublishedProperties.h"
#include "shared/untAuxiliarXE.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

using ItemPtr = TGDICGRenderer::ItemPtr;

using namespace TestFiles;

namespace {

// A composition file with the given item elements (already laid out, CR LF ended).
QByteArray compositionFile(const QByteArray& elements)
{
    // Wraps the elements in the declaration and the classes root. The elements must already end
    // each line with CR LF.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n<classes>\r\n" +
           elements + "</classes>\r\n";
}

QByteArray itemElement(int index, const QByteArray& cls, const QByteArray& data)
{
    // The key is "Item" plus the index padded to four digits. rightJustified does not truncate, so
    // index 10000 gives Item10000.
    const QByteArray key = "Item" + QByteArray::number(index).rightJustified(4, '0');
    return "  <" + key + " classname=\"" + cls + "\">\r\n" + data + "  </" + key + ">\r\n";
}

QByteArray dataLine(const QByteArray& name, const QByteArray& type, const QByteArray& value)
{
    // The value goes in as given, so callers pass text that is already escaped, or markup on
    // purpose.
    return "    <data name=\"" + name + "\" type=\"" + type + "\">" + value + "</data>\r\n";
}

} // namespace

class TestUntGDICGRenderer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Shared by every test; a test that reuses a file name overwrites the earlier file.
    QTemporaryDir m_dir;

    ItemPtr fileItem(const QString& name, const QString& file)
    {
        // A still image item at 40,30, sized 200 by 100, fully opaque.
        return std::make_shared<TItemGCFile>(40, 30, 200, 100, file, 1.0, name);
    }

private slots:
    void initTestCase()
    {
        // On Linux, QStandardPaths reads XDG_DATA_HOME, so user data folders resolve under m_home
        // rather than under the real home.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        // The expected file text uses a decimal comma, as in 0,0000578703703703704, under this
        // default locale.
        QLocale::setDefault(QLocale(QStringLiteral("pt_BR")));
    }

    void savesTheStillImageElementByteForByte()
    {
        auto item =
            std::make_shared<TItemGCFile>(40, 30, 200, 100, "C:\\Media\\logo.png", 1.0, "Logo");
        // 5000 ms mirrors CGEndTime 5000 / 86400000 = 0.0000578703703703704 days, which is the
        // value expected in the file.
        item->SetCGEnd(5000);
        item->SetCGInOut(500);
        TGDICGRenderer store;
        store.AddToQueue(item);
        const QString path = m_dir.filePath("example.xml");
        QVERIFY(store.SalvarComposicao(path));
        const QByteArray expected =
            "  <Item0000 classname=\"TItemGCFile\">\r\n"
            "    <data name=\"Name\" type=\"String\">Logo</data>\r\n"
            "    <data name=\"Details\" type=\"String\"/>\r\n"
            "    <data name=\"Alfa\" type=\"Double\">1</data>\r\n"
            "    <data name=\"TranspPerc\" type=\"Int64\">0</data>\r\n"
            "    <data name=\"PosX\" type=\"Int64\">40</data>\r\n"
            "    <data name=\"PosY\" type=\"Int64\">30</data>\r\n"
            "    <data name=\"Width\" type=\"Int64\">200</data>\r\n"
            "    <data name=\"Height\" type=\"Int64\">100</data>\r\n"
            "    <data name=\"Enabled\" type=\"Boolean\">True</data>\r\n"
            "    <data name=\"CGStart\" type=\"Int64\">0</data>\r\n"
            "    <data name=\"CGEnd\" type=\"Int64\">5000</data>\r\n"
            "    <data name=\"CGInOut\" type=\"Int64\">500</data>\r\n"
            "    <data name=\"CGStartTime\" type=\"Double\">0</data>\r\n"
            "    <data name=\"CGEndTime\" type=\"Double\">0,0000578703703703704</data>\r\n"
            "    <data name=\"VideoFormat\" type=\"Int64\">0</data>\r\n"
            "    <data name=\"CGRestartTime\" type=\"Int64\">0</data>\r\n"
            "    <data name=\"FileName\" type=\"String\">C:\\Media\\logo.png</data>\r\n"
            "  </Item0000>\r\n";
        const QByteArray bytes = readBytes(path);
        const QList<QByteArray> lines = bytes.split('\n');
        // The file has 2 header lines, 19 item lines (open, 17 data lines, close) and the closing
        // root line. Splitting on LF leaves an empty last piece, which makes 23.
        QCOMPARE(lines.size(), 23); // 22 lines, each ended by CR LF
        QVERIFY(lines[0].startsWith("<?xml version=\"1.0\""));
        QCOMPARE(lines[1], QByteArray("<classes>\r"));
        QVERIFY(bytes.contains("\r\n" + expected + "</classes>\r\n"));
        // The item element must start exactly where the first item key appears, right after the
        // root line.
        QCOMPARE(bytes.indexOf(expected), bytes.indexOf("  <Item0000"));

        // Windows-1252 bytes for the Portuguese text, and the file round-trips.
        item->SetDetails(QStringLiteral("Logotipo da emissão"));
        QVERIFY(store.SalvarComposicao(path));
        QVERIFY(readBytes(path).contains(
            "<data name=\"Details\" type=\"String\">Logotipo da emiss\xE3o</data>\r\n"));
        TGDICGRenderer back;
        back.LoadComposicaoByFile(path);
        QCOMPARE(back.GetCount(), 1);
        // Loading the saved file back must give the same XML snapshot as the store that wrote it.
        QCOMPARE(back.GetXMLCode(), store.GetXMLCode());
        QCOMPARE(back.GetItemFormQueue(0)->property("Details").toString(), item->Details());
    }

    // Every published property of each kind survives a save and a load.
    void everyPropertyRoundTrips_data()
    {
        QTest::addColumn<QString>("cls");
        for (const char* cls : {"TItemGCRectangle", "TItemGCFile", "TItemGCText",
                                "TItemGCSpecialText", "TItemGCScroll", "TItemGCImgSeq"})
            QTest::newRow(cls) << QString::fromLatin1(cls);
    }

    void everyPropertyRoundTrips()
    {
        QFETCH(QString, cls);
        TGDICGRenderer store;
        QVERIFY(store.AddToQueueByClassName(cls));
        ItemPtr item = store.GetItemFormQueue(0);
        // A distinct non-default value for every property, set by name in declared order.
        int n = 1;
        // Alfa gets 0.25 and TranspPerc 75, which agree, so the later write leaves alfa unchanged.
        // Time doubles are n whole seconds as day fractions and, being written after CGStart and
        // CGEnd, override them. Enumerations take their last ordinal. Other integers get n * 7 -
        // 20, which is negative for the first few.
        for (const QMetaProperty& p : PublishedProperties::list(item->metaObject())) {
            const QString name = QString::fromLatin1(p.name());
            QVariant v;
            if (p.isEnumType())
                v = qlonglong(p.enumerator().keyCount() - 1);
            else if (p.metaType().id() == QMetaType::Bool)
                v = true;
            else if (p.metaType().id() == QMetaType::Double)
                v = (name.startsWith("Alfa")
                         ? 0.25
                         : (name.endsWith("Time") ? n * 1000.0 / 86400000.0 : -n - 0.5));
            else if (p.metaType().id() == QMetaType::QString)
                v = QStringLiteral("%1 <&> \"ção\" %2").arg(name).arg(n);
            else if (name.startsWith("Transp"))
                v = qlonglong(75);
            else
                v = qlonglong(n * 7 - 20);
            // CSV indexes hold negatives at 0, so they get a positive n to make the round trip
            // visible.
            if (name.startsWith("CSVItem"))
                v = qlonglong(n);
            PublishedProperties::write(item.get(), name, v);
            ++n;
        }
        const QString path = m_dir.filePath("every.xml");
        QVERIFY(store.SalvarComposicao(path));
        TGDICGRenderer back;
        back.LoadComposicaoByFile(path);
        QCOMPARE(back.GetCount(), 1);
        ItemPtr loaded = back.GetItemFormQueue(0);
        QCOMPARE(QString::fromLatin1(loaded->metaObject()->className()), cls);
        // Every property is compared through the same read path the serializer uses.
        for (const QMetaProperty& p : PublishedProperties::list(item->metaObject())) {
            QCOMPARE(PublishedProperties::read(loaded.get(), p),
                     PublishedProperties::read(item.get(), p));
        }
        // Enabled was written true, so the loaded item must be enabled.
        QVERIFY(loaded->Enabled());
    }

    void fileOrderDecides()
    {
        const QString path = m_dir.filePath("order.xml");
        // Alfa comes before TranspPerc and CGStart before CGStartTime, so each pair conflicts and
        // the later line must win. The text is escaped twice.
        writeBytes(path, compositionFile(itemElement(
                             0, "TItemGCText",
                             dataLine("Name", "String", "T") + dataLine("Alfa", "Double", "0,333") +
                                 dataLine("TranspPerc", "Int64", "67") +
                                 dataLine("CGStart", "Int64", "1000") +
                                 dataLine("CGStartTime", "Double", "0,0000231481481481481") +
                                 dataLine("Text", "String", "&amp;lt;b&amp;gt; &amp;amp;"))));
        TGDICGRenderer store;
        store.LoadComposicaoByFile(path);
        ItemPtr t = store.GetItemFormQueue(0);
        // TranspPerc 67 comes after Alfa 0.333, so alfa becomes 0.33.
        QCOMPARE(t->Alfa(), 1.0 - 67.0 / 100.0);
        // 0.0000231481481481481 days is 2 s, which replaces the 1000 ms read earlier.
        QCOMPARE(t->CGStart(), 2000);
        // The XML parser removes one level of escaping, and the test expects the loader to remove
        // the second.
        QCOMPARE(t->property("Text").toString(), QStringLiteral("<b> &"));
        QVERIFY(!t->Enabled()); // not in the file: the blank's value
    }

    void unknownClassesAreSkipped()
    {
        const QString path = m_dir.filePath("unknown.xml");
        // The abstract base name, an empty name, a lower-case name and a real class are given in
        // turn.
        writeBytes(path, compositionFile(
                             itemElement(0, "TItemGC", dataLine("Name", "String", "base")) +
                             itemElement(1, "", dataLine("Name", "String", "none")) +
                             itemElement(2, "titemgcscroll", dataLine("Name", "String", "ticker")) +
                             itemElement(3, "TItemGCFile", dataLine("Name", "String", "pic"))));
        TGDICGRenderer store;
        store.LoadComposicaoByFile(path);
        // The base and empty names are skipped; the lower-case scroll name is expected to match
        // regardless of case.
        QCOMPARE(store.GetCount(), 2);
        QVERIFY(qobject_cast<TItemGCScroll*>(store.GetItemFormQueue(0).get()));
        QCOMPARE(store.GetItemFormQueue(1)->Name(), QStringLiteral("pic"));
        // Adding by class name refuses the same two names.
        QVERIFY(!store.AddToQueueByClassName("TItemGC"));
        QVERIFY(!store.AddToQueueByClassName(""));
    }

    void loadStatistics_data()
    {
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("out");
        // The fade-out start expected when no item has a nonzero CGEnd.
        const double none = SecondsToDays(999999999999.999);
        QTest::newRow("no items") << QByteArray() << 0.0 << none;
        QTest::newRow("all CGEnd 0")
            << itemElement(0, "TItemGCFile", dataLine("CGInOut", "Int64", "300")) << 0.0 << none;
        // End is the largest CGEnd, 8 s. The fade-out start is the smallest CGEnd - CGInOut: 5 -
        // 0.5 = 4.5 s against 8 - 1 = 7 s.
        QTest::newRow("two items") << (itemElement(0, "TItemGCFile",
                                                   dataLine("CGEnd", "Int64", "5000") +
                                                       dataLine("CGInOut", "Int64", "500")) +
                                       itemElement(1, "TItemGCText",
                                                   dataLine("CGEnd", "Int64", "8000") +
                                                       dataLine("CGInOut", "Int64", "1000")))
                                   << SecondsToDays(8.0) << SecondsToDays(4.5);
        // An item ending at 1 s with a 3 s fade is expected to give an end of 1 s and a fade-out
        // start of 2 s.
        QTest::newRow("fade longer than item")
            << itemElement(0, "TItemGCFile",
                           dataLine("CGEnd", "Int64", "1000") +
                               dataLine("CGInOut", "Int64", "3000"))
            << SecondsToDays(1.0) << SecondsToDays(2.0);
    }

    void loadStatistics()
    {
        QFETCH(QByteArray, elements);
        QFETCH(double, end);
        QFETCH(double, out);
        const QString path = m_dir.filePath("stats.xml");
        writeBytes(path, compositionFile(elements));
        TGDICGRenderer store;
        store.LoadComposicaoByFile(path);
        QCOMPARE(store.GetEndOfComposition(), end);
        QCOMPARE(store.GetStartOutComposition(), out);
    }

    // Whatever number a file holds in a numeric field loads to a defined value: a field with a
    // range holds it (clamped), a value its field cannot take is refused with the serializer's
    // conversion or range error and the field keeps the blank's value.
    void extremeNumbersLoadToDefinedValues_data()
    {
        constexpr int kIntMax = std::numeric_limits<int>::max();
        constexpr int kIntMin = std::numeric_limits<int>::min();
        constexpr double kInf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QByteArray>("cls");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("readName");
        QTest::addColumn<QVariant>("expected");
        // Packs one row: the item class, the data line's name, type and value, the expected error
        // class (empty for a load that succeeds), and the property to read with its expected
        // value.
        const auto row = [](const char* tag, const char* cls, const char* name, const char* type,
                            const char* value, const char* error, const char* readName,
                            const QVariant& expected) {
            QTest::newRow(tag) << QByteArray(cls) << QByteArray(name) << QByteArray(type)
                               << QByteArray(value) << QString::fromLatin1(error)
                               << QString::fromLatin1(readName) << expected;
        };
        const char* kConvert = "EConvertError";
        const char* kRange = "ERangeError";

        // Day fractions become 32-bit milliseconds: beyond 64 bits they take the field's limit.
        row("end time 1E20", "TItemGCFile", "CGEndTime", "Double", "1E20", "", "CGEnd", kIntMax);
        row("end time -1E20", "TItemGCFile", "CGEndTime", "Double", "-1E20", "", "CGEnd", kIntMin);
        row("end time 1E300", "TItemGCFile", "CGEndTime", "Double", "1E300", "", "CGEnd", kIntMax);
        row("end time INF", "TItemGCFile", "CGEndTime", "Double", "INF", "", "CGEnd", kIntMax);
        row("end time -INF", "TItemGCFile", "CGEndTime", "Double", "-INF", "", "CGEnd", kIntMin);
        row("end time NAN", "TItemGCText", "CGEndTime", "Double", "NAN", "", "CGEnd", 0);
        // 2^63 days, written as plain integer text in a Double line, overflows 64 bits once turned
        // into milliseconds.
        row("end time 2^63 days", "TItemGCScroll", "CGEndTime", "Double", "9223372036854775808", "",
            "CGEnd", kIntMax);
        row("start time 1E20", "TItemGCRectangle", "CGStartTime", "Double", "1E20", "", "CGStart",
            kIntMax);
        row("start time -INF", "TItemGCImgSeq", "CGStartTime", "Double", "-INF", "", "CGStart",
            kIntMin);
        // An Int64 line is accepted for a Double field; 2^63 - 1 days is far past the 32-bit
        // limit, so CGStart takes it.
        row("start time as Int64", "TItemGCSpecialText", "CGStartTime", "Int64",
            "9223372036854775807", "", "CGStart", kIntMax);
        // Integer text past 64 bits fails conversion before any field sees it.
        row("start time Int64 past 64 bits", "TItemGCFile", "CGStartTime", "Int64",
            "9223372036854775808", kConvert, "CGStart", 0);
        // Within 64 bits the low 32 bits are kept, as the field always did.
        row("end time 1E11 keeps low bits", "TItemGCFile", "CGEndTime", "Double", "1E11", "",
            "CGEnd", 727711744);
        // Half a day is 0.5 * 86400000 = 43200000 ms.
        row("end time half a day", "TItemGCFile", "CGEndTime", "Double", "0,5", "", "CGEnd",
            43200000);

        // Alpha is held to 0..1; not a number is 0.
        row("alfa NAN", "TItemGCFile", "Alfa", "Double", "NAN", "", "Alfa", 0.0);
        // A NaN alpha reads as 0, which makes the transparency 100 %.
        row("alfa NAN transparency", "TItemGCText", "Alfa", "Double", "NAN", "", "TranspPerc", 100);
        row("alfa INF", "TItemGCImgSeq", "Alfa", "Double", "INF", "", "Alfa", 1.0);
        row("alfa -INF", "TItemGCFile", "Alfa", "Double", "-INF", "", "Alfa", 0.0);
        row("alfa 1E300", "TItemGCText", "Alfa", "Double", "1E300", "", "Alfa", 1.0);
        row("alfa -1E20", "TItemGCScroll", "Alfa", "Double", "-1E20", "", "Alfa", 0.0);
        row("alfa end NAN", "TItemGCRectangle", "AlfaEnd", "Double", "NAN", "", "AlfaEnd", 0.0);
        row("alfa end INF", "TItemGCRectangle", "AlfaEnd", "Double", "INF", "", "AlfaEnd", 1.0);
        // A transparency too large for its field is refused with a range error, whether it comes
        // as Int64 or as Double.
        row("transparency huge", "TItemGCFile", "TranspPerc", "Int64", "9223372036854775807",
            kRange, "Alfa", 0.0);
        row("transparency 1E20", "TItemGCFile", "TranspPerc", "Double", "1E20", kRange, "Alfa",
            0.0);

        // A double without a range keeps what the file says.
        row("speed 1E300", "TItemGCScroll", "Speed", "Double", "1E300", "", "Speed", 1e300);
        row("speed -INF", "TItemGCScroll", "Speed", "Double", "-INF", "", "Speed", -kInf);
        row("speed NAN", "TItemGCScroll", "Speed", "Double", "NAN", "", "Speed",
            std::numeric_limits<double>::quiet_NaN());

        // 32-bit integers.
        row("int beyond 32 bits", "TItemGCFile", "PosX", "Int64", "99999999999", kRange, "PosX", 0);
        row("int past 64 bits", "TItemGCFile", "PosX", "Int64", "9223372036854775808", kConvert,
            "PosX", 0);
        row("int past -64 bits", "TItemGCFile", "PosY", "Int64", "-9223372036854775809", kConvert,
            "PosY", 0);
        row("int written 1E20", "TItemGCFile", "Width", "Int64", "1E20", kConvert, "Width", 0);
        // A Double for an integer field is a range error when it is out of range, infinite or NaN.
        row("int as double 1E20", "TItemGCFile", "Height", "Double", "1E20", kRange, "Height", 0);
        row("int as double -1E300", "TItemGCText", "FontSize", "Double", "-1E300", kRange,
            "FontSize", 0);
        row("int as double INF", "TItemGCFile", "CGEnd", "Double", "INF", kRange, "CGEnd", 0);
        row("int as double NAN", "TItemGCFile", "CGInOut", "Double", "NAN", kRange, "CGInOut", 0);
        row("int as double 2^63", "TItemGCFile", "PosX", "Double", "9223372036854775808", kRange,
            "PosX", 0);
        // Exactly the 32-bit maximum, written as a Double, is accepted.
        row("int as double limit", "TItemGCFile", "PosX", "Double", "2147483647", "", "PosX",
            kIntMax);
        row("int limit", "TItemGCFile", "PosY", "Int64", "-2147483648", "", "PosY", kIntMin);

        // Enumerations (a blank rectangle's gradient is Horizontal).
        const int horizontal = int(TItemGC::Horizontal);
        // 2^32 fits in 64 bits but not in an enumeration's 32-bit ordinal.
        row("enum beyond 32 bits", "TItemGCRectangle", "Gradient", "Int64", "4294967296", kRange,
            "Gradient", horizontal);
        row("enum past 64 bits", "TItemGCRectangle", "Gradient", "Int64", "9223372036854775808",
            kConvert, "Gradient", horizontal);
        row("enum as double INF", "TItemGCRectangle", "Gradient", "Double", "INF", kRange,
            "Gradient", horizontal);
        row("enum as double NAN", "TItemGCScroll", "Scroll", "Double", "NAN", kRange, "Scroll",
            int(TItemGC::sHorizontal));
        row("enum as double 1E20", "TItemGCImgSeq", "PlayMode", "Double", "1E20", kRange,
            "PlayMode", int(TItemGC::Loop));

        // Colours (a blank rectangle's are white).
        row("colour beyond 32 bits", "TItemGCRectangle", "Color1", "Int64", "4294967295", kRange,
            "Color1", 16777215);
        row("colour past 64 bits", "TItemGCRectangle", "Color2", "Int64", "-9223372036854775809",
            kConvert, "Color2", 16777215);
        row("colour as double -1E20", "TItemGCText", "FontColor", "Double", "-1E20", kRange,
            "FontColor", 16777215);

        // Booleans, as the serializer reads them.
        row("boolean 1E20", "TItemGCFile", "Enabled", "Boolean", "1E20", kConvert, "Enabled",
            false);
        row("boolean past 64 bits", "TItemGCFile", "Enabled", "Boolean", "9223372036854775808",
            kConvert, "Enabled", false);
        row("boolean NAN", "TItemGCFile", "Enabled", "Boolean", "NAN", kConvert, "Enabled", false);
        row("boolean huge integer", "TItemGCFile", "Enabled", "Boolean", "-9223372036854775807", "",
            "Enabled", true);
        // A Double or Int64 line for a boolean field is a range error when the value is infinite,
        // NaN or huge.
        row("boolean as double INF", "TItemGCText", "Bold", "Double", "INF", kRange, "Bold", false);
        row("boolean as double NAN", "TItemGCScroll", "ForceUpper", "Double", "NAN", kRange,
            "ForceUpper", false);
        row("boolean as Int64 huge", "TItemGCRectangle", "Shadow", "Int64", "9223372036854775807",
            kRange, "Shadow", false);
    }

    void extremeNumbersLoadToDefinedValues()
    {
        QFETCH(QByteArray, cls);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, value);
        QFETCH(QString, error);
        QFETCH(QString, readName);
        QFETCH(QVariant, expected);
        const QString path = m_dir.filePath("extreme.xml");
        writeBytes(path,
                   compositionFile(itemElement(
                       0, cls, dataLine("Name", "String", "x") + dataLine(name, type, value))));
        TGDICGRenderer store;
        QString sError;
        const bool bLoaded = store.LoadComposicaoByFile(path, &sError);
        // A range error reason starts with the item key and "Range check error"; a conversion
        // error reason starts with the key and the quoted value.
        if (!error.isEmpty()) {
            // A value that does not fit refuses the whole composition, with the reason.
            QVERIFY(!bLoaded);
            const QString sReason = error == QLatin1String("ERangeError")
                                        ? QStringLiteral("Item0000: Range check error")
                                        : QStringLiteral("Item0000: '");
            QVERIFY2(sError.startsWith(sReason), qPrintable(sError));
            QCOMPARE(store.GetCount(), 0);
            return;
        }
        QVERIFY2(bLoaded, qPrintable(sError));
        QCOMPARE(store.GetCount(), 1);
        ItemPtr item = store.GetItemFormQueue(0);
        QCOMPARE(item->Name(), QStringLiteral("x"));
        const QVariant actual = item->property(readName.toLatin1().constData());
        // NaN never compares equal, so it is checked with isnan. An enumeration property reads
        // back as its enum type, not as Int, so it is compared through toInt.
        if (expected.typeId() == QMetaType::Double && std::isnan(expected.toDouble()))
            QVERIFY(std::isnan(actual.toDouble()));
        else if (expected.typeId() == QMetaType::Int && actual.typeId() != QMetaType::Int)
            QCOMPARE(actual.toInt(), expected.toInt()); // an enumeration
        else
            QCOMPARE(actual, expected);
        // The loaded item saves and goes to the generator as any other.
        QVERIFY(store.GetXMLCode().contains("classname=\"" + QString::fromLatin1(cls) + "\""));
        // The test expects the generator's output to use the item's name as its cg-item id.
        QVERIFY(store.GenerateXMLChargen(true, false).contains(QStringLiteral("<cg-item id='x'>")));
    }

    void missingFileKeepsTheList()
    {
        TGDICGRenderer store;
        store.AddToQueue(fileItem("a", "x.png"));
        QString error;
        // A missing file fails with a message, keeps the item already listed, records no file name
        // and reports an end of 0.
        QVERIFY(!store.LoadComposicaoByFile(m_dir.filePath("nothing-here.xml"), &error));
        QVERIFY2(error.contains("does not exist"), qPrintable(error));
        QCOMPARE(store.GetCount(), 1);
        QCOMPARE(store.GetCompositionFileName(), QString());
        QCOMPARE(store.GetEndOfComposition(), 0.0);
    }

    // A value that does not fit ends the load: the list keeps nothing of the file.
    void brokenFileLoadsNothing()
    {
        const QString path = m_dir.filePath("broken.xml");
        writeBytes(path,
                   compositionFile(itemElement(0, "TItemGCFile", dataLine("Name", "String", "ok")) +
                                   itemElement(1, "TItemGCRectangle",
                                               dataLine("Name", "String", "bad") +
                                                   dataLine("Gradient", "Int64", "7") +
                                                   dataLine("PosX", "Int64", "99"))));
        TGDICGRenderer store;
        QString error;
        QVERIFY(!store.LoadComposicaoByFile(path, &error));
        // The first item is fine, but the second holds gradient 7, so the whole file is refused.
        // The reason names the failing item's key, and the loading flag is cleared afterwards.
        QCOMPARE(error, QStringLiteral("Item0001: Range check error"));
        QVERIFY(!store.IsLoadingComposition());
        QCOMPARE(store.GetCount(), 0);
        QCOMPARE(store.GetCompositionFileName(), QString());

        // A UTF-8 byte order mark comes before a declaration that names ISO-8859-1; the test
        // expects a parse error that gives a line and a column.
        writeBytes(path, "\xEF\xBB\xBF" + compositionFile(QByteArray()));
        QVERIFY(!store.LoadComposicaoByFile(path, &error));
        QVERIFY2(error.contains("(line 1, column"), qPrintable(error));
        QCOMPARE(store.GetCount(), 0);
    }

    // A file that does not load as a composition leaves the store exactly as it was: its
    // items, its file name, the composition's end and its data tables. The reason comes in
    // English for the log and in Portuguese for the operator.
    void damagedFileKeepsEverything_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("operatorReason");
        QTest::newRow("malformed XML")
            << compositionFile(itemElement(0, "TItemGCFile", dataLine("Name", "String", "x")))
                   .replace("</Item0000>", "</Item0001>")
            << "Opening and ending tag mismatch. (line 5, column"
            << "Opening and ending tag mismatch. (linha 5, coluna";
        QTest::newRow("XML of another kind")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<html><body>Ol\xE1</body></html>\r\n")
            << "The document holds no composition: its root element is <html>, not <classes>"
            << "o arquivo não contém uma composição (o elemento raiz é \"html\", e não "
               "\"classes\")";
        QTest::newRow("binary bytes")
            << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\x00", 18) << "(line 1, column"
            << "(linha 1, coluna";
        QTest::newRow("empty file") << QByteArray() << "Premature end of document"
                                    << "Premature end of document";
        QTest::newRow("number out of range")
            << compositionFile(itemElement(0, "TItemGCFile", dataLine("Name", "String", "ok")) +
                               itemElement(1, "TItemGCRectangle",
                                           dataLine("Name", "String", "bad") +
                                               dataLine("Gradient", "Int64", "7")))
            << "Item0001: Range check error"
            << "Item0001: valor fora do intervalo permitido";
        QTest::newRow("no number")
            << compositionFile(itemElement(0, "TItemGCFile", dataLine("PosX", "Int64", "quarenta")))
            << "Item0000: 'quarenta' is not a valid integer value"
            << "Item0000: 'quarenta' não é um número inteiro válido";
        QTest::newRow("no date") << compositionFile(itemElement(
                                        0, "TItemGCFile", dataLine("CGStart", "Date", "ontem")))
                                 << "Item0000: 'ontem' is not a valid date"
                                 << "Item0000: 'ontem' não é uma data válida";
        QTest::newRow("an element inside a value")
            << compositionFile(
                   itemElement(0, "TItemGCFile", dataLine("Name", "String", "<b>x</b>")))
            << "Item0000: Element \"Name\" does not contain a single text node"
            << "Item0000: o elemento \"Name\" deveria conter somente texto";
    }

    void damagedFileKeepsEverything()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString good = m_dir.filePath("good.xml");
        const QString txt = m_dir.filePath("good-lines.txt");
        // The special text item in extTXT mode holds this file's path as its text, and
        // GetTXTInfo(1, 0) is expected to return its line "linha".
        writeBytes(txt, "linha");
        {
            TGDICGRenderer source;
            auto timed = fileItem("a", "a.png");
            timed->SetCGEnd(4000);
            source.AddToQueue(timed);
            auto special = std::make_shared<TItemGCSpecialText>(
                TItemGC::extTXT, 20, 0, 0, 0, 0, 0, 1.0, "DejaVu Sans", false, false, "t");
            special->SetText(txt);
            source.AddToQueue(special);
            QVERIFY(source.SalvarComposicao(good));
        }
        TGDICGRenderer store;
        QVERIFY(store.LoadComposicaoByFile(good));
        QCOMPARE(store.GetCount(), 2);
        // The XML snapshot, the end, the text file stamp and the text line are taken before the
        // damaged load, to be compared after it.
        const QString before = store.GetXMLCode();
        const double end = store.GetEndOfComposition();
        const double stamp = store.GetTXTFileModification();
        QCOMPARE(store.GetTXTInfo(1, 0), QStringLiteral("linha"));

        const QString damaged = m_dir.filePath("damaged.xml");
        writeBytes(damaged, bytes);
        QFETCH(QString, operatorReason);
        QString error;
        QString sOperatorReason;
        // The log reason must be in English and the operator reason in Portuguese, with "linha"
        // and "coluna" for the position.
        QVERIFY(!store.LoadComposicaoByFile(damaged, &error, &sOperatorReason));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(sOperatorReason.contains(operatorReason), qPrintable(sOperatorReason));
        QVERIFY(!store.IsLoadingComposition());
        QCOMPARE(store.GetCount(), 2);
        QCOMPARE(store.GetXMLCode(), before);
        QCOMPARE(store.GetCompositionFileName(), good);
        QCOMPARE(store.GetEndOfComposition(), end);
        QCOMPARE(store.GetTXTFileModification(), stamp);
        QCOMPARE(store.GetTXTInfo(1, 0), QStringLiteral("linha"));
    }

    void mediaFolderIsFoldedOnce()
    {
        // Under the XDG_DATA_HOME set in initTestCase, the media folder ends in "/Tavrix/".
        const QString media = GetUserDataFolder("Tavrix");
        QVERIFY(media.endsWith("/Tavrix/"));
        TGDICGRenderer store;
        // The upper-case copy of the folder must still fold, regardless of case. In the second
        // path, only the leading occurrence folds. A path outside the folder, or the folder
        // without its trailing slash, stays as written.
        ItemPtr upper = fileItem("a", media.toUpper() + "clips/logo.png");
        ItemPtr twice = fileItem("b", media + "x/" + media + "y.png");
        ItemPtr outside = fileItem("c", "/srv/logo.png");
        auto seq = std::make_shared<TItemGCImgSeq>(0, 0, 10, 10, media + "seq", "*.png", 1.0, "s");
        auto bare =
            std::make_shared<TItemGCImgSeq>(0, 0, 10, 10, media.chopped(1), "*.png", 1.0, "t");
        for (const ItemPtr& i : {upper, twice, outside, ItemPtr(seq), ItemPtr(bare)})
            store.AddToQueue(i);
        const QString path = m_dir.filePath("fold.xml");
        // Saving rewrites the items' paths in place, which is why the items themselves are read
        // afterwards.
        QVERIFY(store.SalvarComposicao(path));
        QCOMPARE(upper->property("FileName").toString(), QStringLiteral("%APPDATA%clips/logo.png"));
        QCOMPARE(twice->property("FileName").toString(), "%APPDATA%x/" + media + "y.png");
        QCOMPARE(outside->property("FileName").toString(), QStringLiteral("/srv/logo.png"));
        QCOMPARE(seq->Path(), QStringLiteral("%APPDATA%seq"));
        QCOMPARE(bare->Path(), media.chopped(1));
        // Saving again must leave the folded paths as they are, with no second folding.
        QVERIFY(store.SalvarComposicao(path));
        // A second save finds no media folder left in a folded path.
        QCOMPARE(upper->property("FileName").toString(), QStringLiteral("%APPDATA%clips/logo.png"));
        QCOMPARE(seq->Path(), QStringLiteral("%APPDATA%seq"));
        // Snapshots never fold.
        store.AddToQueue(fileItem("d", media + "new.png"));
        // GetXMLCode must give the full, unfolded path for an item added after the saves.
        QVERIFY(store.GetXMLCode().contains(">" + media + "new.png<"));
    }

    void saveIsAtomic()
    {
        TGDICGRenderer store;
        store.AddToQueue(fileItem("a", "x.png"));
        const QString path = m_dir.filePath("atomic.xml");
        QVERIFY(store.SalvarComposicao(path));
        // Saving into a folder that does not exist must fail.
        QVERIFY(!store.SalvarComposicao(m_dir.filePath("no/such/folder/c.xml")));
        // No temporary file is left beside the composition.
        QCOMPARE(QDir(m_dir.path()).entryList({"atomic*"}, QDir::Files), QStringList{"atomic.xml"});
    }

    // A disk that fills up while a composition is saved: the save fails and the composition
    // saved before stays byte for byte, with no temporary file beside it.
    void fullDiskKeepsTheComposition_data()
    {
        QTest::addColumn<bool>("bNothingFits");
        QTest::newRow("nothing fits") << true;
        QTest::newRow("half fits") << false;
    }

    void fullDiskKeepsTheComposition()
    {
        QFETCH(bool, bNothingFits);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.xml");
        TGDICGRenderer old;
        old.AddToQueue(fileItem("a", "x.png"));
        QVERIFY(old.SalvarComposicao(path));
        const QByteArray before = readBytes(path);
        TGDICGRenderer store;
        for (int i = 0; i < 5; ++i)
            store.AddToQueue(fileItem(QStringLiteral("item%1").arg(i), "y.png"));
        bool bSaved = true;
        {
            // The limit allows either no bytes or half the old file's size, and it lasts only
            // until the closing brace, so the later save has room again.
            FullDisk::FileSizeLimit limit(bNothingFits ? 0 : before.size() / 2);
            QVERIFY(limit.isActive());
            bSaved = store.SalvarComposicao(path);
        }
        QVERIFY(!bSaved);
        QCOMPARE(readBytes(path), before);
        // Only the old file may remain; no partial or temporary file.
        QCOMPARE(FullDisk::entries(dir.path()), QStringList{"kept.xml"});
        QVERIFY(store.SalvarComposicao(path)); // with room again
        // With room again, the save writes all five items.
        QCOMPARE(readBytes(path).count("<Item"), 5);
    }

    // The same on a real file system with no room left (as root only).
    void fullTmpfsKeepsTheComposition()
    {
        FullDisk::Tmpfs fs;
        // The test is skipped when the file system cannot be mounted, for example without root
        // rights.
        if (!fs.isMounted())
            QSKIP(qPrintable(fs.skipReason()));
        const QString path = fs.path() + "/kept.xml";
        TGDICGRenderer old;
        old.AddToQueue(fileItem("a", "x.png"));
        QVERIFY(old.SalvarComposicao(path));
        const QByteArray before = readBytes(path);
        // Fills the mounted file system so that nothing more can be written.
        QVERIFY(fs.fill());
        TGDICGRenderer store;
        for (int i = 0; i < 5; ++i)
            store.AddToQueue(fileItem(QStringLiteral("item%1").arg(i), "y.png"));
        QVERIFY(!store.SalvarComposicao(path));
        QCOMPARE(readBytes(path), before);
        // The filler file made by fill stays beside the untouched composition.
        QCOMPARE(FullDisk::entries(fs.path()), (QStringList{"filler", "kept.xml"}));
    }

    void listOperations()
    {
        TGDICGRenderer store;
        ItemPtr a = fileItem("alpha", "a"), b = fileItem("Beta", "b"), c = fileItem("beta", "c");
        store.AddToQueue(a);
        store.AddToQueue(b);
        store.AddToQueue(c);
        // Names match regardless of case and the first match wins, so "BETA" finds Beta at 1
        // before beta at 2.
        QCOMPARE(store.GetItemIndexByName("BETA"), 1);
        QCOMPARE(store.GetItemIndexByName("gamma"), -1);

        // Moving index 0 to 2 takes a out and puts it at the end: b, c, a. Moving an item to its
        // own index changes nothing.
        store.MoveObjectByIndex(0, 2);
        QCOMPARE(store.GetItemFormQueue(0), b);
        QCOMPARE(store.GetItemFormQueue(1), c);
        QCOMPARE(store.GetItemFormQueue(2), a);
        store.MoveObjectByIndex(2, 2);
        QCOMPARE(store.GetItemFormQueue(2), a);

        // Every index must lie within 0..GetCount()-1, for both ends of a move.
        QVERIFY_THROWS_EXCEPTION(EArgumentOutOfRangeException, store.GetItemFormQueue(3));
        QVERIFY_THROWS_EXCEPTION(EArgumentOutOfRangeException, store.DeleteObjectByIndex(-1));
        QVERIFY_THROWS_EXCEPTION(EArgumentOutOfRangeException, store.MoveObjectByIndex(0, 3));
        QVERIFY_THROWS_EXCEPTION(EArgumentOutOfRangeException, store.MoveObjectByIndex(5, 0));
        // The exception's message is checked directly.
        try {
            store.GetItemFormQueue(9);
        } catch (const EArgumentOutOfRangeException& e) {
            QCOMPARE(e.message(), QStringLiteral("Argument out of range"));
        }
        // None of the refused calls changed the list.
        QCOMPARE(store.GetCount(), 3);

        // An item taken out stays valid for whoever holds it.
        std::weak_ptr<TItemGC> watch = b;
        // Once the test drops its own reference, deleting the item leaves no owner, so the weak
        // pointer expires.
        b.reset();
        store.DeleteObjectByIndex(0);
        QVERIFY(watch.expired());
        // Clearing the list empties it, but a is still usable because the test holds it.
        store.LimparListaComposicao();
        QCOMPARE(store.GetCount(), 0);
        QCOMPARE(a->Name(), QStringLiteral("alpha"));

        // The selected name is stored even when no item carries it.
        store.SetSelectedObjectName("ghost");
        QCOMPARE(store.GetSelectedObjectName(), QStringLiteral("ghost"));
    }

    void item10000IsFoundAgain()
    {
        TGDICGRenderer store;
        // 10001 items make the last index 10000, which needs a five-digit key.
        for (int i = 0; i < 10001; ++i)
            store.AddToQueue(std::make_shared<TItemGCRectangle>(
                i, 0, 1, 1, 0, 0, 1.0, TItemGC::Ignore, false, QString::number(i)));
        const QString path = m_dir.filePath("big.xml");
        QVERIFY(store.SalvarComposicao(path));
        QVERIFY(readBytes(path).contains("  <Item10000 classname=\"TItemGCRectangle\">\r\n"));
        TGDICGRenderer back;
        back.LoadComposicaoByFile(path);
        QCOMPARE(back.GetCount(), 10001);
        QCOMPARE(back.GetItemFormQueue(10000)->PosX(), 10000);
    }

    void compositionClock()
    {
        TGDICGRenderer store;
        store.RestartCompositionTimer();
        // Right after a restart, the elapsed time is less than one second, that is 1 / 86400 of a
        // day.
        QVERIFY(std::fabs(store.GetCompositionTiming()) < 1.0 / 86400.0);
        store.StopCompositionTimer();
        // After stopping, the timing is expected to read above 40000 days.
        QVERIFY(store.GetCompositionTiming() > 40000.0); // Now + 1 in days

        // The fade-out start becomes the elapsed time while the end has not passed.
        const QString path = m_dir.filePath("clock.xml");
        writeBytes(path, compositionFile(itemElement(0, "TItemGCFile",
                                                     dataLine("CGEnd", "Int64", "10000") +
                                                         dataLine("CGInOut", "Int64", "2000"))));
        store.LoadComposicaoByFile(path);
        store.RestartCompositionTimer();
        // With the end at 10 s and a 2 s fade, the fade-out start is 8 s, and forcing out sets the
        // elapsed time to it.
        store.ForceOutOfComposition();
        QVERIFY(std::fabs(store.GetCompositionTiming() - SecondsToDays(8.0)) < 1.0 / 86400.0);
        // After this setup the test expects an elapsed time above 40000 days, long past the 10 s
        // end, so forcing out leaves it.
        store.SetupCompositionTimer(0.0);
        store.ForceOutOfComposition(); // long past the end: nothing changes
        QVERIFY(store.GetCompositionTiming() > 40000.0);
    }
};

QTEST_GUILESS_MAIN(TestUntGDICGRenderer)
#include "tst_untGDICGRenderer.moc"
