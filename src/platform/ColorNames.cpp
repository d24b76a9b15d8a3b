/*
 * Maps colour texts to 32-bit values and back through one table of 20 named colours. stringToColor
 * tries the names before any number, and colorToString prefers a name to the "$" hexadecimal form,
 * so a named value that is written out reads back as the same number.
 */
#include "platform/ColorNames.h"

#include <array>
#include <climits>

namespace {

struct NamedColor
{
    const char* pName;
    quint32 iValue;
};

constexpr std::array<NamedColor, 20> kColors{{
    {"clBlack", 0x000000}, {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080}, {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},  {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},   {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},  {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF}, {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
}};

} // namespace

namespace ColorNames {

const QStringList& names()
{
    static const QStringList oNames = [] {
        QStringList o;
        for (const NamedColor& c : kColors)
            o << QString::fromLatin1(c.pName);
        return o;
    }();
    return oNames;
}

bool stringToColor(const QString& sColor, quint32* pColor)
{
    const QString s = sColor.trimmed();
    // Names match regardless of letter case and surrounding blanks: " clred " gives the clRed
    // value.
    for (const NamedColor& c : kColors) {
        if (s.compare(QLatin1String(c.pName), Qt::CaseInsensitive) == 0) {
            *pColor = c.iValue;
            return true;
        }
    }
    bool bOk = false;
    qint64 iValue = 0;
    // Negative decimals down to INT_MIN are accepted and wrap to their 32-bit pattern, so "-1"
    // gives 0xFFFFFFFF. Anything above UINT_MAX is rejected.
    if (s.startsWith(QLatin1Char('$')))
        iValue = s.mid(1).toLongLong(&bOk, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        iValue = s.mid(2).toLongLong(&bOk, 16);
    else
        iValue = s.toLongLong(&bOk, 10);
    // A colour is a 32-bit value: anything that does not fit is no colour.
    if (!bOk || iValue < INT_MIN || iValue > UINT_MAX || s.mid(1).startsWith(QLatin1Char('-')))
        return false;
    *pColor = static_cast<quint32>(iValue);
    return true;
}

QString colorToString(quint32 iColor)
{
    for (const NamedColor& c : kColors) {
        if (c.iValue == iColor)
            return QString::fromLatin1(c.pName);
    }
    // The value is padded to eight digits and upper-cased: 0x123 becomes "$00000123".
    return QStringLiteral("$%1").arg(iColor, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace ColorNames
