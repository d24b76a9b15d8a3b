// Colour texts read and written as the original platform does.
#include "platform/ColorNames.h"

#include <QTest>

// Each *_data slot fills a table whose rows QTest runs, one at a time, through the slot of the
// same name, which fetches the columns by name.
class TestColorNames : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
};

void TestColorNames::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<quint32>("color");
    QTest::newRow("name") << "clSilver" << true << quint32(0xC0C0C0);
    QTest::newRow("name other case") << "CLWHITE" << true << quint32(0xFFFFFF);
    // Colour values keep red in the low byte and blue in the high byte, so clRed is 0x0000FF while
    // clNavy is 0x800000.
    QTest::newRow("red is the low byte") << "clRed" << true << quint32(0x0000FF);
    QTest::newRow("extended") << "clSkyBlue" << true << quint32(0xF0CAA6);
    // The "$" and "0x" prefixes both read hex, and text without a prefix reads as decimal.
    QTest::newRow("dollar hex") << "$00FF8000" << true << quint32(0xFF8000);
    QTest::newRow("0x hex") << "0x0000FF" << true << quint32(0xFF);
    QTest::newRow("decimal") << "255" << true << quint32(255);
    QTest::newRow("unknown name") << "clPink" << false << quint32(0);
    QTest::newRow("empty") << "" << false << quint32(0);
    QTest::newRow("garbage") << "$GG" << false << quint32(0);
    // Nine hex digits do not fit in 32 bits, so the text is refused rather than cut to its low
    // bits.
    QTest::newRow("too large") << "$1FFFFFFFF" << false << quint32(0);
}

void TestColorNames::read()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(quint32, color);
    // The sentinel lets the failure rows prove that stringToColor leaves the output alone when it
    // returns false.
    quint32 iColor = 12345;
    QCOMPARE(ColorNames::stringToColor(text, &iColor), ok);
    if (ok)
        QCOMPARE(iColor, color);
    else
        QCOMPARE(iColor, quint32(12345)); // untouched on failure
}

void TestColorNames::write_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("white") << quint32(0xFFFFFF) << "clWhite";
    QTest::newRow("black") << quint32(0) << "clBlack";
    QTest::newRow("navy") << quint32(0x800000) << "clNavy";
    QTest::newRow("medgray") << quint32(0xA4A0A0) << "clMedGray";
    // A colour with no name is written as "$" and eight upper-case hex digits, a form
    // stringToColor reads back.
    QTest::newRow("unnamed") << quint32(0x00AB12CD) << "$00AB12CD";
}

void TestColorNames::write()
{
    QFETCH(quint32, color);
    QFETCH(QString, text);
    QCOMPARE(ColorNames::colorToString(color), text);
    quint32 iBack = 0;
    QVERIFY(ColorNames::stringToColor(text, &iBack));
    QCOMPARE(iBack, color);
}

QTEST_GUILESS_MAIN(TestColorNames)
#include "tst_ColorNames.moc"
