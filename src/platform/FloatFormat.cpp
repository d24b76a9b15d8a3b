/*
 * Formats and parses doubles with the locale's decimal separator, and converts them to 64-bit
 * integers without undefined casts. formatGeneral takes 15 rounded significant digits from the C
 * library, strips trailing zeros and places the separator itself. parse rewrites the separator to
 * "." and leaves the conversion to strtod. roundEven and truncate share one saturating cast.
 */
#include "platform/FloatFormat.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace FloatFormat {

QString formatGeneral(double dValue, const QLocale& locale)
{
    if (std::isnan(dValue))
        return QStringLiteral("NAN");
    if (std::isinf(dValue))
        return dValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Zero, negative zero included, returns early, so the digit string below always starts with a
    // nonzero digit.
    if (dValue == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, rounded by the C library: "d.dddddddddddddde+XX".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(dValue));
    QByteArray digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    }
    // 1234.5 prints as 1.23450000000000e+03, which gives the digits 123450000000000 and exponent
    // 3. Stripping the trailing zeros leaves 12345.
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    const QString sep = locale.decimalPoint();
    QString out;
    if (dValue < 0)
        out += QLatin1Char('-');

    // Fixed form covers exponents -5 to 14. For 1234.5 the digits split after exponent + 1 of
    // them, into 1234 and 5. 1200 has the digits 12, padded to 1200. 0.00012 (exponent -4) gets
    // three zeros after the separator.
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            QByteArray intPart = digits.left(exponent + 1);
            while (intPart.size() < exponent + 1)
                intPart.append('0');
            out += QString::fromLatin1(intPart);
            const QByteArray frac = digits.mid(exponent + 1);
            if (!frac.isEmpty())
                out += sep + QString::fromLatin1(frac);
        } else {
            out += QLatin1Char('0') + sep + QString(-exponent - 1, QLatin1Char('0')) +
                   QString::fromLatin1(digits);
        }
        return out;
    }

    // Otherwise the result is one digit, the rest after the separator, then "E" and the exponent:
    // 1e20 gives 1E20 and 0.0000012 gives 1.2E-6.
    out += QLatin1Char(digits[0]);
    if (digits.size() > 1)
        out += sep + QString::fromLatin1(digits.mid(1));
    out += QLatin1Char('E') + QString::number(exponent);
    return out;
}

double parse(const QString& sText, bool* pOk, const QLocale& locale)
{
    bool ok = false;
    double result = 0.0;
    const QString t = sText.trimmed();
    const QString upper = t.toUpper();
    if (upper == QLatin1String("NAN")) {
        ok = true;
        result = std::numeric_limits<double>::quiet_NaN();
    } else if (upper == QLatin1String("INF") || upper == QLatin1String("+INF")) {
        ok = true;
        result = std::numeric_limits<double>::infinity();
    } else if (upper == QLatin1String("-INF")) {
        ok = true;
        result = -std::numeric_limits<double>::infinity();
    } else if (!t.isEmpty()) {
        const QString sep = locale.decimalPoint();
        QByteArray c;
        c.reserve(t.size());
        bool valid = true;
        for (qsizetype i = 0; i < t.size() && valid; ++i) {
            const QChar ch = t[i];
            // The separator is matched before the character tests, so with a "," locale "1,5"
            // becomes "1.5". A "." or a group separator that is not the locale's own makes the
            // text invalid.
            if (t.mid(i, sep.size()) == sep) {
                c.append('.');
                i += sep.size() - 1;
            } else if (ch.isDigit() && ch.unicode() < 128) {
                c.append(char(ch.unicode()));
            } else if (ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch == QLatin1Char('e') ||
                       ch == QLatin1Char('E')) {
                c.append(char(ch.unicode()));
            } else {
                valid = false;
            }
        }
        if (valid) {
            char* end = nullptr;
            result = std::strtod(c.constData(), &end);
            // Success needs strtod to consume the whole rewritten text, so "1e" or "+" alone
            // fails.
            ok = end && *end == '\0' && end != c.constData();
        }
    }
    if (pOk)
        *pOk = ok;
    return ok ? result : 0.0;
}

qint64 parseInteger(const QString& sText, bool* pOk)
{
    QString t = sText.trimmed();
    bool negative = false;
    // The sign is removed before the base is chosen, so "-$FF" gives -255. A text that then starts
    // with anything but "$", "0x" or a digit fails.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t[0] == QLatin1Char('-');
        t.remove(0, 1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (!t.isEmpty() && t[0].isDigit())
        v = t.toLongLong(&ok, 10);
    if (pOk)
        *pOk = ok;
    return ok ? (negative ? -v : v) : 0;
}

namespace {

// A whole-numbered double (or an infinity) to 64 bits: the cast is done only inside the range,
// where it is defined; outside it the nearest limit is taken.
qint64 saturatedWhole(double dWhole)
{
    // 2^63 is exact as a double; every double below it and at least -2^63 fits in 64 bits.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // -2^63 itself passes to the cast; only values strictly below it saturate.
    if (std::isnan(dWhole))
        return 0;
    if (dWhole >= kTwoTo63)
        return std::numeric_limits<qint64>::max();
    if (dWhole < -kTwoTo63)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(dWhole);
}

} // namespace

qint64 roundEven(double dValue)
{
    // nearbyint follows the current rounding mode; in the default mode 2.5 gives 2 and 3.5 gives
    // 4.
    return saturatedWhole(std::nearbyint(dValue));
}

qint64 truncate(double dValue)
{
    // -2.7 gives -2 and 2.7 gives 2.
    return saturatedWhole(std::trunc(dValue));
}

} // namespace FloatFormat
