/*
 * Tests TZoltXMLSerializer, which writes an object's published properties as typed <data> lines
 * inside an element under <classes>. The caller names that element, and the object's class goes in
 * its classname attribute. Loading finds the element by name, checks the class, and sets
 * properties line by line in file order, raising typed errors on values it cannot use. File work
 * takes the order SetFilename, then LoadFile before LoadObject or the lookups, and SaveObject
 * before SaveFile. The locale is set to pt_BR once, so doubles are written and read with a decimal
 * comma.
 */
#include "platform/Errors.h"
#include "shared/ZoltXMLSerializer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A small object with one published property of each kind the serializer handles.
class Sample : public QObject
{
    Q_OBJECT
public:
    // A Mode is written as its index, so Third is saved as 2, and a load rejects any index past
    // Third.
    enum Mode
    {
        First,
        Second,
        Third
    };
    Q_ENUM(Mode)

    Q_PROPERTY(QString Name MEMBER m_name)
    Q_PROPERTY(int Count MEMBER m_count)
    Q_PROPERTY(double Ratio MEMBER m_ratio)
    Q_PROPERTY(bool Flag MEMBER m_flag)
    Q_PROPERTY(Sample::Mode Kind MEMBER m_mode)
    Q_PROPERTY(QString Text MEMBER m_text)

    QString m_name;
    int m_count = 0;
    double m_ratio = 0.0;
    bool m_flag = false;
    Mode m_mode = First;
    QString m_text;
};

// Other has the same Count property but a different class name, so it shows how the classname
// attribute is checked.
class Other : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER m_count)
public:
    int m_count = 0;
};

class TestZoltXMLSerializer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The bytes go to the file unchanged, so a test controls exactly what LoadFile sees,
    // byte-order mark and encoding included.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // A document with one Sample element whose data lines are given.
    QString sampleFile(const QString& name, const QByteArray& dataLines)
    {
        // Its declaration names no encoding and its lines end in CR LF, the same as the
        // serializer's own output.
        return writeFile(name, "<?xml version=\"1.0\"?>\r\n<classes>\r\n"
                               "  <Obj classname=\"Sample\">\r\n" +
                                   dataLines + "  </Obj>\r\n</classes>\r\n");
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }

    void typeNameTable()
    {
        // Type codes map to names: 20 gives "Int64", 258 gives "String", and 14 has no name. Going
        // back, "String" gives 256, not 258, and the lowercase "string" gives 0, so name lookup is
        // case-sensitive.
        QCOMPARE(TZoltXMLSerializer::GetVarTypeName(20), QStringLiteral("Int64"));
        QCOMPARE(TZoltXMLSerializer::GetVarTypeName(258), QStringLiteral("String"));
        QCOMPARE(TZoltXMLSerializer::GetVarTypeName(14), QString());
        QCOMPARE(TZoltXMLSerializer::GetVarTypeByName("String"), 256);
        QCOMPARE(TZoltXMLSerializer::GetVarTypeByName("ByRef"), 16384);
        QCOMPARE(TZoltXMLSerializer::GetVarTypeByName("string"), 0);
    }

    // Int and enum properties are both written as Int64, a bool as True, and 0.5 as "0,5". The
    // text's markup characters are escaped, but its CR LF stays raw.
    void writesExactLayout()
    {
        Sample s;
        s.m_name = "A";
        s.m_count = -7;
        s.m_ratio = 0.5;
        s.m_flag = true;
        s.m_mode = Sample::Third;
        s.m_text = "A<B & C>\r\nnext";
        TZoltXMLSerializer ser;
        ser.SaveObject(&s, "Obj");
        QCOMPARE(ser.Text(),
                 QStringLiteral(
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
                     "<classes>\r\n"
                     "  <Obj classname=\"Sample\">\r\n"
                     "    <data name=\"Name\" type=\"String\">A</data>\r\n"
                     "    <data name=\"Count\" type=\"Int64\">-7</data>\r\n"
                     "    <data name=\"Ratio\" type=\"Double\">0,5</data>\r\n"
                     "    <data name=\"Flag\" type=\"Boolean\">True</data>\r\n"
                     "    <data name=\"Kind\" type=\"Int64\">2</data>\r\n"
                     "    <data name=\"Text\" type=\"String\">A&lt;B &amp; C&gt;\r\nnext</data>\r\n"
                     "  </Obj>\r\n"
                     "</classes>\r\n"));
        // Twelve lines: the declaration, <classes>, <Obj>, six data lines of which Text spans two,
        // then </Obj> and </classes>, so 3 + 7 + 2.
        QCOMPARE(ser.XMLText().size(), 12); // the two-line text takes two lines
    }

    void emptyDocumentHasNoChildren()
    {
        TZoltXMLSerializer ser;
        ser.SetFilename(m_dir.filePath("empty.xml"));
        // A serializer with no objects still writes a loadable document, and it reads back with
        // zero classes.
        QVERIFY(ser.SaveFile());
        TZoltXMLSerializer back;
        back.SetFilename(ser.Filename());
        QVERIFY(back.LoadFile());
        QCOMPARE(back.GetClassesCount(), 0);
    }

    void roundTripThroughFile()
    {
        Sample s;
        s.m_name = "Ação";
        s.m_count = 40;
        // The ratio is about 5.787E-6. The file keeps 15 significant digits (checked below), and
        // QCOMPARE on doubles compares fuzzily.
        s.m_ratio = 500.0 / 86400000.0;
        s.m_flag = true;
        s.m_mode = Sample::Second;
        s.m_text = "A<B & C>";
        TZoltXMLSerializer ser;
        ser.SetFilename(m_dir.filePath("rt.xml"));
        ser.SaveObject(&s, "Obj");
        QVERIFY(ser.SaveFile());

        TZoltXMLSerializer in;
        in.SetFilename(ser.Filename());
        QVERIFY(in.LoadFile());
        QCOMPARE(in.GetClassesCount(), 1);
        QCOMPARE(in.GetClassesByName("Obj"), QStringLiteral("Sample"));
        Sample t;
        in.LoadObject(&t, "Obj");
        QCOMPARE(t.m_name, s.m_name);
        QCOMPARE(t.m_count, 40);
        QCOMPARE(t.m_ratio, s.m_ratio);
        QCOMPARE(t.m_flag, true);
        QCOMPARE(t.m_mode, Sample::Second);
        QCOMPARE(t.m_text, s.m_text);
        // "ratio" finds Ratio, so lookup ignores the case of the name, and it returns the stored
        // text as written. A name that is not present gives an empty string.
        QCOMPARE(in.GetValueByName("Obj", "ratio"), QStringLiteral("5,78703703703704E-6"));
        QCOMPARE(in.GetValueByName("Obj", "missing"), QString());
    }

    void textIsUnescapedTwice_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the value as it stands in the file
        QTest::addColumn<QString>("text");      // a property named "text" gets a second un-escape
        QTest::addColumn<QString>("other");     // any other property gets the XML reading's only
        // Reading the XML turns "&amp;lt;b&amp;gt;" into "&lt;b&gt;", which is what Name gets.
        // Text is unescaped once more, giving "<b>".
        QTest::newRow("escaped tags") << QByteArray("&amp;lt;b&amp;gt;") << "<b>"
                                      << "&lt;b&gt;";
        QTest::newRow("double ampersand") << QByteArray("&amp;amp;") << "&"
                                          << "&amp;";
        QTest::newRow("plain") << QByteArray("A&lt;B &amp; C&gt;") << "A<B & C>"
                               << "A<B & C>";
    }

    void textIsUnescapedTwice()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(QString, other);
        TZoltXMLSerializer in;
        // The lowercase "text" still fills the Text property, because property names are matched
        // without case.
        in.SetFilename(
            sampleFile("twice.xml", "    <data name=\"text\" type=\"String\">" + stored +
                                        "</data>\r\n    <data name=\"Name\" type=\"String\">" +
                                        stored + "</data>\r\n"));
        QVERIFY(in.LoadFile());
        Sample t;
        in.LoadObject(&t, "Obj");
        QCOMPARE(t.m_text, text);
        QCOMPARE(t.m_name, other);
    }

    void loadRules()
    {
        TZoltXMLSerializer in;
        in.SetFilename(sampleFile("rules.xml",
                                  "    <data name=\"Name\" type=\"String\"/>\r\n"
                                  "    <data name=\"Unknown\" type=\"Int64\">5</data>\r\n"
                                  "    <data name=\"COUNT\" type=\"Integer\">12</data>\r\n"
                                  "    <data name=\"Text\" type=\"string\">lost</data>\r\n"
                                  "    <data name=\"Ratio\" type=\"Double\">1,25</data>\r\n"
                                  "    <data name=\"Ratio\" type=\"Double\">2,5</data>\r\n"));
        QVERIFY(in.LoadFile());
        Sample t;
        t.m_name = "keep";
        t.m_text = "before";
        in.LoadObject(&t, "Obj");
        QCOMPARE(t.m_name, QStringLiteral("keep")); // no text: skipped
        QCOMPARE(t.m_count, 12);                    // name without case, "Integer" like "Int64"
        QCOMPARE(t.m_text, QString());              // unknown type name: no value
        QCOMPARE(t.m_ratio, 2.5);                   // file order: the later line wins
    }

    void otherClassAndMissingElementChangeNothing()
    {
        TZoltXMLSerializer in;
        in.SetFilename(
            sampleFile("cls.xml", "    <data name=\"Count\" type=\"Int64\">3</data>\r\n"));
        QVERIFY(in.LoadFile());
        Other o;
        // The element's classname is Sample, so an Other gets nothing even though it has a Count
        // property.
        in.LoadObject(&o, "Obj");
        QCOMPARE(o.m_count, 0);
        Sample s;
        // A missing element name leaves the object as it was, and GetClassesByName gives an empty
        // string for it.
        in.LoadObject(&s, "Nope");
        QCOMPARE(s.m_count, 0);
        QCOMPARE(in.GetClassesByName("Nope"), QString());
    }

    void badValuesStopTheLoad_data()
    {
        QTest::addColumn<QByteArray>("line");
        // True means an ERangeError is expected; false means an EConvertError.
        QTest::addColumn<bool>("rangeError");
        QTest::newRow("enum past its end")
            << QByteArray("<data name=\"Kind\" type=\"Int64\">7</data>") << true;
        QTest::newRow("boolean of 2")
            << QByteArray("<data name=\"Flag\" type=\"Int64\">2</data>") << true;
        // 4294967296 is 2^32, past the range of the int Count property, even though it is a valid
        // Int64.
        QTest::newRow("int past 32 bits")
            << QByteArray("<data name=\"Count\" type=\"Int64\">4294967296</data>") << true;
        QTest::newRow("letters as Int64")
            << QByteArray("<data name=\"Count\" type=\"Int64\">abc</data>") << false;
        QTest::newRow("point under comma")
            << QByteArray("<data name=\"Ratio\" type=\"Double\">0.5</data>") << false;
    }

    void badValuesStopTheLoad()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, rangeError);
        TZoltXMLSerializer in;
        in.SetFilename(sampleFile(
            "bad.xml", "    <data name=\"Name\" type=\"String\">before</data>\r\n    " + line +
                           "\r\n    <data name=\"Text\" type=\"String\">after</data>\r\n"));
        QVERIFY(in.LoadFile());
        Sample t;
        bool raised = false;
        try {
            in.LoadObject(&t, "Obj");
        } catch (const ERangeError&) {
            // Each handler counts only the exception type the row expects, so an error of the
            // wrong kind fails the QVERIFY below.
            raised = rangeError;
        } catch (const EConvertError&) {
            raised = !rangeError;
        }
        QVERIFY(raised);
        // The load is not undone on an error: properties set from earlier lines keep their new
        // values.
        QCOMPARE(t.m_name, QStringLiteral("before")); // written before the bad line
        QCOMPARE(t.m_text, QString());                // the load stopped there
    }

    void saveReplacesSameNameAndClass()
    {
        TZoltXMLSerializer ser;
        Sample a, b;
        a.m_count = 1;
        b.m_count = 2;
        ser.SaveObject(&a, "X");
        ser.SaveObject(&b, "Y");
        a.m_count = 3;
        // Saving X again with the same class removes the old X element and appends the new one at
        // the end.
        ser.SaveObject(&a, "X");
        QStringList lines = ser.XMLText();
        // Y first, then the newer X at the end.
        QVERIFY(lines.indexOf("  <Y classname=\"Sample\">") <
                lines.indexOf("  <X classname=\"Sample\">"));
        QCOMPARE(lines.count("  <X classname=\"Sample\">"), 1);
        // A same-named element of another class ends the removal: it stays, and is found first.
        TZoltXMLSerializer mixed;
        Other o;
        mixed.SaveObject(&o, "Y");
        mixed.SaveObject(&b, "Y");
        // The removal stops at the Other Y, which comes first, so the earlier Sample Y stays and a
        // second one is appended. GetClassesByName returns the class of the first Y.
        mixed.SaveObject(&b, "Y");
        lines = mixed.XMLText();
        QCOMPARE(lines.count("  <Y classname=\"Other\">"), 1);
        QCOMPARE(lines.count("  <Y classname=\"Sample\">"), 2);
        QCOMPARE(mixed.GetClassesByName("Y"), QStringLiteral("Other"));
    }

    void fileFailures()
    {
        TZoltXMLSerializer in;
        in.SetFilename(m_dir.filePath("does-not-exist.xml"));
        // A missing file makes LoadFile return false instead of raising.
        QVERIFY(!in.LoadFile());

        // A byte-order mark becomes characters before the declaration: no document.
        in.SetFilename(
            writeFile("bom.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<classes/>\r\n"));
        QVERIFY_THROWS_EXCEPTION(EXmlParseError, in.LoadFile());
        // After the failed parse, the serializer holds no classes.
        QCOMPARE(in.GetClassesCount(), 0);

        in.SetFilename(
            writeFile("cut.xml", "<?xml version=\"1.0\"?>\r\n<classes>\r\n  <Obj classname="));
        QVERIFY_THROWS_EXCEPTION(EXmlParseError, in.LoadFile());

        // A data element with elements inside cannot be read as a value.
        in.SetFilename(sampleFile("nested.xml",
                                  "    <data name=\"Count\" type=\"Int64\"><b>1</b></data>\r\n"));
        // The file parses, so the nested element is only caught by LoadObject when it reads the
        // value.
        QVERIFY(in.LoadFile());
        Sample t;
        QVERIFY_THROWS_EXCEPTION(EXmlParseError, in.LoadObject(&t, "Obj"));

        TZoltXMLSerializer out;
        out.SetFilename(m_dir.filePath("no/such/folder/x.xml"));
        // A folder that does not exist makes SaveFile return false.
        QVERIFY(!out.SaveFile());
    }

    void utf8FileReadsAsAnsiBytes()
    {
        TZoltXMLSerializer in;
        in.SetFilename(
            sampleFile("utf8.xml", "    <data name=\"Name\" type=\"String\">\xC3\xA7</data>\r\n"));
        QVERIFY(in.LoadFile());
        Sample t;
        in.LoadObject(&t, "Obj");
        // The file is read one byte per character, so the two UTF-8 bytes come back as two
        // characters.
        QCOMPARE(t.m_name, QStringLiteral("\u00C3\u00A7"));
    }

    void controlCharactersDoNotBreakTheFile()
    {
        Sample s;
        s.m_text = QStringLiteral("a\u0001b\tc");
        TZoltXMLSerializer ser;
        ser.SetFilename(m_dir.filePath("ctl.xml"));
        ser.SaveObject(&s, "Obj");
        QVERIFY(ser.SaveFile());
        TZoltXMLSerializer in;
        in.SetFilename(ser.Filename());
        QVERIFY(in.LoadFile());
        Sample t;
        in.LoadObject(&t, "Obj");
        // The U+0001 control character is dropped on the way through the file, while the tab is
        // kept.
        QCOMPARE(t.m_text, QStringLiteral("ab\tc"));
    }
};

QTEST_GUILESS_MAIN(TestZoltXMLSerializer)
#include "tst_ZoltXMLSerializer.moc"
