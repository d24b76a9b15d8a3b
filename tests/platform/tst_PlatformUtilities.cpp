/*
 * Tests the platform helpers the rest of the program builds on: logging of swallowed exceptions,
 * the Windows-1252 codec, locale-aware number formatting and parsing, clamped rounding to 64-bit
 * integers, encoding detection and line handling of text files, atomic writes, and fractional day
 * counts. Most slots are table-driven, with the _data slot supplying the rows. Logging filter
 * rules are global, so every slot that depends on them sets them again itself. Formatting, parsing
 * and text-file encoding are each checked by a round trip back to the input.
 */
#include "common/EncodedLines.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Errors.h"
#include "platform/FloatFormat.h"
#include "platform/PlatformLog.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <sys/stat.h>

class TestPlatformUtilities : public QObject
{
    Q_OBJECT

private slots:
    void layerLogIsQuietUntilSwitchedOn()
    {
        // Warnings of a layer stay quiet unless QT_LOGGING_RULES (or a rule set here) asks.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!lcPlatform().isWarningEnabled());
        QVERIFY(!lcPlatform().isDebugEnabled());
        // One wildcard rule switches on every level of every category under that prefix.
        QLoggingCategory::setFilterRules(QStringLiteral("marovane.*=true"));
        QVERIFY(lcPlatform().isWarningEnabled());
        QVERIFY(lcPlatform().isDebugEnabled());
    }

    void swallowedExceptionsAreLogged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");
        // kind selects what is thrown: 0 a standard exception, 1 the program's own exception type
        // with non-ASCII text, 2 an int that carries no message.
        QTest::newRow("standard") << 0 << "Opening failed: bad thing"
                                  << "bad thing";
        QTest::newRow("ours, not ASCII") << 1 << "Opening failed: Composição inválida"
                                         << "Composição inválida";
        QTest::newRow("anything else") << 2 << "Opening failed with an unknown exception"
                                       << "(unknown)";
    }

    void swallowedExceptionsAreLogged()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        QLoggingCategory::setFilterRules(QStringLiteral("marovane.*=true"));
        // ignoreMessage both expects and silences exactly this warning, and the slot fails if the
        // text differs. The non-ASCII row therefore checks that the message reaches the log
        // unchanged.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
        try {
            if (kind == 0)
                throw std::runtime_error("bad thing");
            if (kind == 1)
                throw EMarovaneError(QStringLiteral("Composição inválida"));
            throw 42;
        } catch (...) {
            // Both helpers run inside the catch block, where the caught exception is still
            // current. For the thrown int, currentExceptionMessage falls back to the text it is
            // given.
            qCWarning(lcPlatform).noquote() << swallowedText(QStringLiteral("Opening"));
            QCOMPARE(currentExceptionMessage(QStringLiteral("(unknown)")), message);
        }
    }

    void codecRoundTrip()
    {
        const QString text = QStringLiteral("Composição € “aspas” ÿ");
        const QByteArray bytes = Codec1252::encode(text);
        // The literal is split so the hex escape before "aspas" stops there; otherwise the escape
        // would swallow the letter a as another hex digit. Each character becomes exactly one
        // byte, and decoding gives the same text back.
        QCOMPARE(bytes, QByteArray("Composi\xE7\xE3o \x80 \x93"
                                   "aspas\x94 \xFF"));
        QCOMPARE(Codec1252::decode(bytes), text);
    }

    void codecReplacesMissingCharacters()
    {
        // A Greek letter, an arrow and an emoji (a surrogate pair) are not in the code page.
        QCOMPARE(Codec1252::encode(QString::fromUtf8("a\xCE\xA9-\xE2\x86\x92-\xF0\x9F\x98\x80")),
                 QByteArray("a?-?-?"));
    }

    void formatGeneral_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The decimal separator follows the locale, and there is no group separator. Up to 15
        // significant digits are kept, and a value switches to scientific form with "E" when fixed
        // form would not suit. For example, 5000/86400000 (about 5.787e-5) stays fixed, while
        // 500/86400000 (about 5.787e-6) is written as 5,78703703703704E-6.
        QTest::newRow("half comma") << 0.5 << "pt_BR"
                                    << "0,5";
        QTest::newRow("half point") << 0.5 << "en_US"
                                    << "0.5";
        QTest::newRow("negative int") << -10.0 << "pt_BR"
                                      << "-10";
        QTest::newRow("zero") << 0.0 << "pt_BR"
                              << "0";
        QTest::newRow("fixed small") << 5000.0 / 86400000.0 << "pt_BR"
                                     << "0,0000578703703703704";
        QTest::newRow("scientific small") << 500.0 / 86400000.0 << "pt_BR"
                                          << "5,78703703703704E-6";
        QTest::newRow("limit fixed") << 0.00001 << "en_US"
                                     << "0.00001";
        QTest::newRow("15 digits") << 123456789012345.0 << "en_US"
                                   << "123456789012345";
        // A 16-digit integer no longer fits in 15 digits, so it is rounded to 1.23456789012346E15.
        // The exponent has no plus sign and no leading zeros.
        QTest::newRow("16 digits") << 1234567890123456.0 << "en_US"
                                   << "1.23456789012346E15";
        QTest::newRow("third") << 1.0 / 3.0 << "en_US"
                               << "0.333333333333333";
        QTest::newRow("alpha") << 0.33 << "pt_BR"
                               << "0,33";
        QTest::newRow("big round") << 1e20 << "en_US"
                                   << "1E20";
    }

    void formatGeneral()
    {
        QFETCH(double, value);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QLocale loc(locale);
        QCOMPARE(FloatFormat::formatGeneral(value, loc), expected);
        bool ok = false;
        // Parsing the expected text must give the value back within a relative 1e-14, which allows
        // for the digits dropped beyond the fifteenth. For zero the bound is 0, so zero must come
        // back exactly.
        const double back = FloatFormat::parse(expected, &ok, loc);
        QVERIFY(ok);
        QVERIFY(std::fabs(back - value) <= std::fabs(value) * 1e-14);
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        // Under pt_BR only the comma is a decimal separator, and group separators and trailing
        // characters make the whole text fail.
        QTest::newRow("point under comma locale") << "0.5";
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("group separator") << "1.000,5";
        QTest::newRow("trailing junk") << "1,5x";
    }

    void parseRejects()
    {
        QFETCH(QString, text);
        // ok starts true so that the slot proves parse sets it to false.
        bool ok = true;
        FloatFormat::parse(text, &ok, QLocale(QStringLiteral("pt_BR")));
        QVERIFY(!ok);
    }

    // Every double converts to a defined integer: halves to even, NaN to 0, values beyond the
    // 64-bit range (infinities too) to the nearest limit.
    void roundEvenAndTruncate_data()
    {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        constexpr double kInf = std::numeric_limits<double>::infinity();
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::addColumn<qint64>("truncated");
        // At a half the even neighbour wins, so 87.5 gives 88 and 62.5 gives 62. Truncation drops
        // the fraction toward zero, so -2.7 truncates to -2 but rounds to -3.
        QTest::newRow("87.5") << 87.5 << qint64(88) << qint64(87);
        QTest::newRow("62.5") << 62.5 << qint64(62) << qint64(62);
        QTest::newRow("-2.5") << -2.5 << qint64(-2) << qint64(-2);
        QTest::newRow("-2.7") << -2.7 << qint64(-3) << qint64(-2);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0) << qint64(0);
        QTest::newRow("INF") << kInf << kMax << kMax;
        QTest::newRow("-INF") << -kInf << kMin << kMin;
        QTest::newRow("1E20") << 1e20 << kMax << kMax;
        QTest::newRow("-1E20") << -1e20 << kMin << kMin;
        QTest::newRow("1E300") << 1e300 << kMax << kMax;
        // 2^63 is one past the qint64 maximum and clamps to it, while -2^63 is exactly the
        // minimum. Doubles just below 2^63 are 1024 apart, so 2^63-1024 is the largest one that
        // converts exactly. Below -2^63 the spacing is 2048, so -2^63-2048 is the first double
        // past the minimum.
        QTest::newRow("2^63") << 9223372036854775808.0 << kMax << kMax;
        QTest::newRow("-2^63") << -9223372036854775808.0 << kMin << kMin;
        QTest::newRow("largest below 2^63")
            << 9223372036854774784.0 << qint64(9223372036854774784LL)
            << qint64(9223372036854774784LL);
        QTest::newRow("-2^63 - 2048") << -9223372036854777856.0 << kMin << kMin;
    }

    void roundEvenAndTruncate()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QFETCH(qint64, truncated);
        QCOMPARE(FloatFormat::roundEven(value), rounded);
        QCOMPARE(FloatFormat::truncate(value), truncated);
    }

    void textFileDecodesByteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::newRow("ansi") << QByteArray("a\xE7\r\nb") << int(TextFile::Encoding::Ansi);
        QTest::newRow("utf8") << QByteArray("\xEF\xBB\xBF"
                                            "a\xC3\xA7\r\nb")
                              << int(TextFile::Encoding::Utf8Bom);
        // The length is given because the bytes hold zeros, which would otherwise end the literal
        // early.
        QTest::newRow("utf16le") << QByteArray("\xFF\xFE"
                                               "a\0\xE7\0\r\0\n\0b\0",
                                               12)
                                 << int(TextFile::Encoding::Utf16LeBom);
        QTest::newRow("utf16be") << QByteArray("\xFE\xFF\0a\0\xE7\0\r\0\n\0b", 12)
                                 << int(TextFile::Encoding::Utf16BeBom);
    }

    void textFileDecodesByteOrderMarks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        TextFile::Encoding found;
        const QString text = TextFile::decode(bytes, &found);
        QCOMPARE(int(found), encoding);
        QCOMPARE(TextFile::splitLines(text), (QStringList{QStringLiteral("a\u00E7"), "b"}));
        // Encoding with the detected encoding must reproduce the input bytes exactly, byte-order
        // mark included.
        QCOMPARE(TextFile::encode(text, found), bytes);
    }

    // Without a mark, valid UTF-8 holding a character beyond ASCII reads as UTF-8 and is written
    // back so; anything else reads as Windows-1252; a mark decides.
    void textFileReadsTheSameLinesInEveryEncoding_data() { EncodedLines::rows(); }

    void textFileReadsTheSameLinesInEveryEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(int, encoding);
        TextFile::Encoding found;
        const QString text = TextFile::decode(bytes, &found);
        QCOMPARE(TextFile::splitLines(text), lines);
        QCOMPARE(int(found), encoding);
        QCOMPARE(TextFile::encode(text, found), bytes);

        // The same bytes are also written to a real file, so read() must detect the same encoding
        // and the same lines as decode() does.
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
        f.close();
        bool ok = false;
        QCOMPARE(TextFile::splitLines(TextFile::read(path, &ok, &found)), lines);
        QVERIFY(ok);
        QCOMPARE(int(found), encoding);
    }

    // Bytes that are no valid UTF-8, though they begin like it, are Windows-1252 characters.
    void textFileTakesBrokenUtf8AsWindows1252_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Each row would be UTF-8 but for one flaw, so the whole text falls back to one byte per
        // character. As the first row shows, the valid pair before the flaw then also reads as two
        // characters.
        QTest::newRow("a sequence cut at the end")
            << QByteArray("S\xC3\xA3o \xC3") << QStringLiteral("SÃ£o Ã");
        QTest::newRow("a lead byte before ASCII")
            << QByteArray("Jos\xE9 e Ana") << QStringLiteral("José e Ana");
        QTest::newRow("an overlong slash") << QByteArray("a\xC0\xAF") << QStringLiteral("aÀ¯");
        QTest::newRow("an encoded surrogate")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("í\u00A0€");
        QTest::newRow("a lone continuation byte")
            << QByteArray("\xC3\xA7 \xA7") << QStringLiteral("Ã§ §");
        QTest::newRow("a three-byte sequence cut before ASCII") << QByteArray("\xE2\x82"
                                                                              "A")
                                                                << QStringLiteral("â‚A");
        QTest::newRow("an overlong two-byte sequence")
            << QByteArray("\xC1\xBF") << QStringLiteral("Á¿");
        QTest::newRow("an overlong three-byte sequence")
            << QByteArray("\xE0\x9F\xBF") << QStringLiteral("àŸ¿");
        QTest::newRow("an overlong four-byte sequence")
            << QByteArray("\xF0\x8F\xBF\xBF") << QStringLiteral("ð\u008F¿¿");
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("ô\u0090€€");
        QTest::newRow("a byte no UTF-8 holds")
            << QByteArray("\xF5\x80\x80\x80") << QStringLiteral("õ€€€");
    }

    // Every sequence UTF-8 allows at the edges of its ranges reads as UTF-8.
    void textFileTakesValidUtf8AsUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The sequences at the edges of the two-, three- and four-byte ranges and around the
        // surrogate gap all count as valid.
        QTest::newRow("two bytes, first and last")
            << QByteArray("\xC2\x80\xDF\xBF") << QStringLiteral("\u0080\u07FF");
        QTest::newRow("three bytes, first")
            << QByteArray("\xE0\xA0\x80") << QStringLiteral("\u0800");
        QTest::newRow("before and after the surrogates")
            << QByteArray("\xED\x9F\xBF\xEE\x80\x80") << QStringLiteral("\uD7FF\uE000");
        QTest::newRow("four bytes, first and last")
            << QByteArray("\xF0\x90\x80\x80\xF4\x8F\xBF\xBF")
            << QString::fromUcs4(U"\U00010000\U0010FFFF");
        QTest::newRow("an emoji among ASCII")
            << QByteArray("ok \xF0\x9F\x98\x80!") << QString::fromUcs4(U"ok \U0001F600!");
    }

    void textFileTakesValidUtf8AsUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TextFile::Encoding found;
        QCOMPARE(TextFile::decode(bytes, &found), text);
        QCOMPARE(int(found), int(TextFile::Encoding::Utf8));
    }

    // The check of UTF-8 agrees with Qt's own decoder on every sequence of up to three bytes
    // beyond ASCII and on four-byte ones of every lead byte (each after an ASCII letter).
    void textFileAgreesWithQtOnUtf8()
    {
        // Only the verdicts are compared: TextFile must report Utf8 exactly when Qt's decoder
        // reports no error. The decoder is stateless, so a sequence cut at the end counts as an
        // error rather than waiting for more input.
        const auto agree = [](const QByteArray& bytes) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString qt = utf8.decode(bytes);
            TextFile::Encoding found;
            TextFile::decode(bytes, &found);
            return (found == TextFile::Encoding::Utf8) == !utf8.hasError();
        };
        int checked = 0;
        for (int a = 0x80; a < 0x100; ++a) {
            for (int b = 0; b < 0x100; ++b) {
                // Every sample starts with an ASCII letter, so the byte under test is never the
                // first byte.
                const QByteArray two = QByteArray("x") + char(a) + char(b);
                QVERIFY2(agree(two), two.toHex().constData());
                ++checked;
                if (a < 0xE0)
                    continue;
                // Below 0xE0 only two bytes are tried. For lead bytes from 0xF0 the third byte
                // steps by 0x11, giving 16 values, and each such prefix is also tried with the
                // continuation byte 0x80 appended. This keeps the four-byte sweep small while
                // still reaching every lead byte.
                for (int c = 0; c < 0x100; c += (a >= 0xF0 ? 0x11 : 1)) {
                    const QByteArray three = two + char(c);
                    QVERIFY2(agree(three), three.toHex().constData());
                    if (a >= 0xF0)
                        QVERIFY2(agree(three + char(0x80)),
                                 (three + char(0x80)).toHex().constData());
                    ++checked;
                }
            }
        }
        // The loops count 32768 two-byte samples, 1048576 three-byte ones and 65536 four-byte
        // prefixes, so the bound only guards that the sweep ran.
        QVERIFY(checked > 500000);
    }

    void textFileTakesBrokenUtf8AsWindows1252()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TextFile::Encoding found;
        QCOMPARE(TextFile::decode(bytes, &found), text);
        QCOMPARE(int(found), int(TextFile::Encoding::Ansi));
    }

    void splitLinesHandlesEveryBreak()
    {
        // CRLF, LF and a lone CR each end a line. A final break adds no empty line, but an empty
        // line between two breaks is kept. joinCrLf ends every line with CRLF, the last one
        // included.
        QCOMPARE(TextFile::splitLines("a\r\nb\nc\rd\r\n"), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(TextFile::splitLines("a\n\nb"), (QStringList{"a", "", "b"}));
        QCOMPARE(TextFile::joinCrLf({"a", "b"}), QStringLiteral("a\r\nb\r\n"));
    }

    void atomicWriteKeepsOldFileOnFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("keep.txt");
        QVERIFY(TextFile::writeLines(path, {QStringLiteral("first"), QStringLiteral("ação")}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The text is stored one byte per character and every line ends in CRLF, the last one
        // included.
        QCOMPARE(f.readAll(), QByteArray("first\r\na\xE7\xE3o\r\n"));
        f.close();
        // A path whose folder does not exist cannot be written: false, and nothing is left behind.
        QVERIFY(!TextFile::writeLines(dir.filePath("missing/x.txt"), {"x"}));
        // The listing shows keep.txt alone, so the failed write left no other file in the test
        // folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"});
    }

    // An unchanged text keeps its file (the same inode: it was not written and renamed again);
    // a changed one replaces it, and a missing one is created.
    void writeIfChangedSkipsEqualContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ticker.txt");
        // Returns the inode from stat, or 0 when the file is missing. A file renamed onto the path
        // gets a new inode, so an unchanged inode means the file was not rewritten.
        const auto inode = [&] {
            struct stat st = {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        QVERIFY(TextFile::writeLinesIfChanged(path, {"a", "b"}));
        const ino_t first = inode();
        QVERIFY(first != 0);
        QVERIFY(TextFile::writeLinesIfChanged(path, {"a", "b"}));
        QCOMPARE(inode(), first);
        QVERIFY(TextFile::writeLinesIfChanged(path, {"a", "c"}));
        QVERIFY(inode() != first);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a\r\nc\r\n"));
    }

    void daysRoundTrip()
    {
        const QDateTime dt(QDate(2026, 12, 12), QTime(12, 0));
        // Day counts are fractional, so noon adds 0.5 to the day, and midnight of the base day
        // counts as 0.0.
        QCOMPARE(Clock::toDays(dt), 46368.5);
        QCOMPARE(Clock::fromDays(46368.5), dt);
        QCOMPARE(Clock::toDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
        // Days no calendar holds give no date-time.
        for (const double d : {1e20, -1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()})
            QVERIFY(!Clock::fromDays(d).isValid());
    }
};

QTEST_GUILESS_MAIN(TestPlatformUtilities)
#include "tst_PlatformUtilities.moc"
