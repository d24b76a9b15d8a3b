// The item part of the character generator's document.

#include "composition/CompositionLog.h"
#include "composition/untGDICGRenderer.h"
#include "platform/FloatFormat.h"
#include "shared/untAuxiliarXE.h"

#include <QLocale>
#include <array>
#include <cmath>

namespace {

// The usual values of the system colours 0 to 30 (as 0xRRGGBB), which a colour value with the
// high byte 0xFF names by its low byte.
constexpr std::array<quint32, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

// Red, green and blue of a colour value: red in the low byte, system colours resolved.
void ColorToRGB(TColor oColor, int& r, int& g, int& b)
{
    if (oColor < 0) {
        const int index = oColor & 0xFF;
        const quint32 rgb = index < int(kSystemColors.size()) ? kSystemColors[index] : 0;
        r = (rgb >> 16) & 0xFF;
        g = (rgb >> 8) & 0xFF;
        b = rgb & 0xFF;
        return;
    }
    r = oColor & 0xFF;
    g = (oColor >> 8) & 0xFF;
    b = (oColor >> 16) & 0xFF;
}

QString Num(qint64 i)
{
    return QString::number(i);
}

QString Tabs(int n)
{
    return QString(n, QLatin1Char('\t'));
}

QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// The locale's time separator: the first character of its short time format that is neither a
// letter nor a blank; ":" when there is none.
QString TimeSeparator(const QLocale& locale)
{
    for (const QChar c : locale.timeFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return QStringLiteral(":");
}

// Reads the pieces of a time of day from left to right; blanks before a piece are skipped.
class TimeScanner
{
public:
    explicit TimeScanner(const QString& sText) : m_text(sText) {}

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(' '))
            ++m_pos;
    }
    // True when all the text has been read (trailing blanks included).
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    // Reads s (never an empty one); false, with nothing read, when it does not follow.
    bool scan(QStringView s, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        skipBlanks();
        if (s.isEmpty() || !m_text.mid(m_pos).startsWith(s, cs))
            return false;
        m_pos += s.size();
        return true;
    }
    // Reads up to four decimal digits; false when there is none.
    bool scanNumber(int& value)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        value = 0;
        while (m_pos < m_text.size() && m_pos - start < 4 && m_text[m_pos] >= QLatin1Char('0') &&
               m_text[m_pos] <= QLatin1Char('9'))
            value = value * 10 + (m_text[m_pos++].unicode() - u'0');
        return m_pos > start;
    }
    // Reads an AM or PM word (the locale's or the English one): base becomes 0 or 12; with
    // neither, base stays as it was.
    void scanHalf(const QLocale& locale, int& base)
    {
        if (scan(locale.amText(), Qt::CaseInsensitive) || scan(u"AM", Qt::CaseInsensitive))
            base = 0;
        else if (scan(locale.pmText(), Qt::CaseInsensitive) || scan(u"PM", Qt::CaseInsensitive))
            base = 12;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Reads hours and, each after the one before, minutes, seconds and milliseconds; the missing
// ones stay 0. False when a separator is not followed by its number.
bool ScanClockFields(TimeScanner& scanner, const QLocale& locale, int& hour, int& minute,
                     int& second, int& msec)
{
    const QString sep = TimeSeparator(locale);
    if (!scanner.scanNumber(hour))
        return false;
    if (!scanner.scan(sep))
        return true;
    if (!scanner.scanNumber(minute))
        return false;
    if (!scanner.scan(sep))
        return true;
    if (!scanner.scanNumber(second))
        return false;
    if (scanner.scan(locale.decimalPoint()) || scanner.scan(u"."))
        return scanner.scanNumber(msec);
    return true;
}

// Reads a time of day as the user's locale writes it: hours, optionally minutes, seconds and
// milliseconds, with an optional AM/PM before or after. False when it is no valid time.
bool ScanTime(const QString& sText, double& dTime)
{
    const QLocale locale;
    TimeScanner scanner(sText);
    int base = -1;
    scanner.scanHalf(locale, base);
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!ScanClockFields(scanner, locale, hour, minute, second, msec))
        return false;
    if (base < 0)
        scanner.scanHalf(locale, base);
    if (base >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += base;
    }
    if (!scanner.atEnd() || hour > 23 || minute > 59 || second > 59 || msec > 999)
        return false;
    dTime = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
    return true;
}

// "hh:nn:ss.zzz" of a date-time's time of day, ":" being the locale's time separator.
QString FormatTimeWithMs(double dTime)
{
    const QString sep = TimeSeparator(QLocale());
    constexpr qint64 kMsPerDay = 86400000;
    qint64 ms = FloatFormat::roundEven(std::fabs(dTime) * double(kMsPerDay)) % kMsPerDay;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const qint64 hour = ms / 3600000;
    const qint64 minute = ms / 60000 % 60;
    const qint64 second = ms / 1000 % 60;
    ms %= 1000;
    return two(hour) + sep + two(minute) + sep + two(second) + QLatin1Char('.') +
           QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
}

// Replaces the first "%APPDATA%", in any letter case, with the family's media folder.
QString ExpandMediaFolder(const QString& sPath)
{
    const QLatin1String kMacro("%APPDATA%");
    const qsizetype at = sPath.indexOf(kMacro, 0, Qt::CaseInsensitive);
    if (at < 0)
        return sPath;
    QString sFolder = GetUserDataFolder(QStringLiteral("Tavrix"));
    if (!sFolder.endsWith(QLatin1Char('/')))
        sFolder += QLatin1Char('/');
    QString expanded = sPath;
    expanded.replace(at, kMacro.size(), sFolder);
    return expanded;
}

QString WithTrailingDelimiter(const QString& sPath)
{
    if (sPath.endsWith(QLatin1Char('/')) || sPath.endsWith(QLatin1Char('\\')))
        return sPath;
    return sPath + QLatin1Char('/');
}

QString Bool(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// ---- Pieces that the lines of several kinds share ----

const QString kIndentLine =
    QStringLiteral("<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>");
const QString kGroupIndentLine =
    QStringLiteral("<group-indent left='0' right='0' top='0' bottom='0'/>");
const QString kItemEnd = QStringLiteral("</cg-item>");

// The first line of every item.
QString ItemLine(const TItemGC& item)
{
    return QStringLiteral("<cg-item id='") + item.Name() + QStringLiteral("'>");
}

// The head of every item's cg-props line: position, the size when the item has one, and the
// visibility word; a tail of the kind completes it.
QString PropsHead(const TItemGC& item, const QString& sVisibility)
{
    const QString sSize = item.Width() >= 1 || item.Height() >= 1
                              ? QStringLiteral("width='") + Num(item.Width()) +
                                    QStringLiteral("' height='") + Num(item.Height()) +
                                    QLatin1Char('\'')
                              : QString();
    return QStringLiteral("<cg-props pos-x='") + Num(item.PosX()) + QStringLiteral("' pos-y='") +
           Num(item.PosY()) + QStringLiteral("' ") + sSize + QStringLiteral(" show='") +
           sVisibility;
}

// The cg-props line and what follows it in every kind: the two indent lines, the closing of the
// properties (with what the kind adds after them) and the item's end.
QStringList PropsLines(const QString& sPropsLine, const QString& sPropsEnd)
{
    return {sPropsLine, kIndentLine, kGroupIndentLine, sPropsEnd, kItemEnd};
}

// The lines after the second one of the kinds with a shadow (rectangle and both texts).
template <typename Item>
QStringList ShadowedPropsLines(const Item& item, const QString& sVisibility)
{
    static const QString kFixedTail = QStringLiteral(
        "' move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
        "interlace='auto' pause='no' edges-smooth='0'>");
    const QString sShadow =
        item.Shadow() ? QStringLiteral(
                            "<shadow enabled='yes' blur='6' alpha='200' color='Black' offset-x='") +
                            Num(item.ShadowOffsetX()) + QStringLiteral("' offset-y='") +
                            Num(item.ShadowOffsetY()) + QStringLiteral("'/> ")
                      : QStringLiteral("<shadow enabled='no'/> ");
    return {PropsHead(item, sVisibility) + kFixedTail,
            kIndentLine,
            kGroupIndentLine,
            QStringLiteral("</cg-props><effects>"),
            sShadow,
            QStringLiteral("</effects>"),
            kItemEnd};
}

// The cg-props tail of image files and sequences: the alpha (truncated to 0..255) and the play
// mode piece.
QString ImagePropsTail(double dAlfa, const QString& sPlayMode)
{
    return QStringLiteral("' move-type='accel-both' alpha='") +
           Num(FloatFormat::truncate(dAlfa * 255)) +
           QStringLiteral("' bg-color='Black(0)' pixel-ar='0' ") + sPlayMode +
           QStringLiteral(" interlace='fit' scale='exact-fit' pause='no' edges-smooth='0'>");
}

// The cg-props tail of tickers; sScale is "text-scale" or "no-scale".
QString TickerPropsTail(const QString& sScale)
{
    return QStringLiteral("' move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' "
                          "play-mode='loop' scale='") +
           sScale + QStringLiteral("' interlace='auto' pause='no' edges-smooth='0'>");
}

// The tail of a text element line shared by static and special texts.
QString TextElementTail(const TItemGCText& text, const QString& sColor)
{
    return QStringLiteral("' font-size='") + Num(text.FontSize()) +
           QStringLiteral("' outline='0' ") +
           QStringLiteral(" outline-color='#000000(255)' color='") + sColor + QStringLiteral("' ") +
           QStringLiteral(" word-break='yes'>");
}

// The font and its style suffix (" Bold", then " Italic") of a text or ticker.
QString StyledFont(const TItemGCText& text)
{
    QString sFont = text.FontName();
    if (text.Bold())
        sFont += QStringLiteral(" Bold");
    if (text.Italic())
        sFont += QStringLiteral(" Italic");
    return sFont;
}

// The feed style line of roll and vertical tickers, in the ticker's colour.
QString FeedStyleLine(const QString& C)
{
    return QStringLiteral("\t<rss rewind-update='true'><rss-header> ") + Tabs(3) +
           QStringLiteral("<block>") + Blanks(30) + Tabs(4) +
           QStringLiteral("<title bg-color='black(00)' color='") + C +
           QStringLiteral("' word-break='true'/> ") + Tabs(4) +
           QStringLiteral("<description style='normal' word-break='true'/>") + Blanks(23) +
           Tabs(3) + QStringLiteral("</block>") + Blanks(29) + Tabs(2) +
           QStringLiteral("</rss-header>") + Tabs(1) + QStringLiteral("<rss-item>") + Blanks(15) +
           Tabs(2) + QStringLiteral("<block>") + Blanks(32) + Tabs(4) +
           QStringLiteral("<title indent='0,0' color='") + C +
           QStringLiteral("' word-break='true'/> ") + Tabs(4) +
           QStringLiteral("<description style='normal' word-break='true'/>") + Blanks(15) +
           Tabs(3) + QStringLiteral("</block>") + Blanks(60) + Tabs(2) +
           QStringLiteral("</rss-item>") + Blanks(59) + Tabs(1) + QStringLiteral("</rss>") +
           Blanks(66);
}

// The default-text element of a ticker; sOutlineAlpha is the outline colour's alpha.
QString DefaultTextElement(const TItemGCScroll& scroll, const QString& C,
                           const QString& sOutlineAlpha)
{
    return QStringLiteral(" <default-text bold='") + Bool(scroll.Bold()) +
           QStringLiteral("' uppercase='") + Bool(scroll.ForceUpper()) +
           QStringLiteral("' italic='") + Bool(scroll.Italic()) + QStringLiteral("' size='1.0' ") +
           QStringLiteral("font='") + StyledFont(scroll) + QStringLiteral("' font-size='") +
           Num(scroll.FontSize()) + QStringLiteral("' outline='0' ") +
           QStringLiteral(" outline-color='#000000(") + sOutlineAlpha +
           QStringLiteral(")' color='") + C + QStringLiteral("' /> ");
}

// The start-time attribute value of a stopwatch or countdown: the item's text read as a time
// (0 when it is none) plus dDelta days, as "hh:nn:ss:zz".
QString TimerStartTime(const QString& sText, double dDelta)
{
    double dStart = 0;
    if (!ScanTime(sText, dStart))
        dStart = 0;
    QString ST = FormatTimeWithMs(dStart + dDelta);
    const qsizetype dot = ST.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        ST[dot] = QLatin1Char(':');
    ST.truncate(11);
    return ST;
}

} // namespace

QString TGDICGRenderer::ColorToHtmlCG(TColor oColor, double dAlfa)
{
    int r = 0, g = 0, b = 0;
    ColorToRGB(oColor, r, g, b);
    return QString::asprintf("%02X%02X%02X(%lld)", r, g, b,
                             static_cast<long long>(FloatFormat::roundEven(dAlfa * 255)));
}

void TGDICGRenderer::AppendLine(QString& sText, const QString& sLine)
{
    sText += sLine;
    sText += QLatin1Char('\n');
    sText += QLatin1Char('\r');
}

QString TGDICGRenderer::MacroToCGFormat(TItemGC::TSpecialTextMacro oMacro)
{
    switch (oMacro) {
    case TItemGC::hhmm:
        return QStringLiteral("HH:mm");
    case TItemGC::hhmmss:
        return QStringLiteral("HH:mm:ss");
    // In the order the names say, as the store's own drawing shows them.
    case TItemGC::ddmmyyyy:
        return QStringLiteral("dd/MM/yyyy");
    case TItemGC::mmddyyyy:
        return QStringLiteral("MM/dd/yyyy");
    case TItemGC::extCSV:
        return QStringLiteral("(CSV)");
    case TItemGC::extTXT:
        return QStringLiteral("(TXT)");
    case TItemGC::timer_hhmmss:
        return QStringLiteral("HH:mm:ss");
    case TItemGC::timer_mmss:
        return QStringLiteral("mm:ss");
    case TItemGC::timer_down_hhmmss:
        return QStringLiteral("HH:mm:ss");
    case TItemGC::timer_down_mmss:
        return QStringLiteral("mm:ss");
    }
    return QString();
}

QString TGDICGRenderer::GenerateXMLChargen(bool bVisibility, bool bIgnoreSpecialTextDelta)
{
    const QString sVisibility = bVisibility ? QStringLiteral("yes") : QStringLiteral("no");
    const bool bIgnoreDesc = m_bIgnoreDesc;
    // The list as it is now; generation, with its file and network work, runs without the lock.
    const QList<ItemPtr> items = Snapshot();
    const QHash<QString, QString> waitedFeeds = FetchWaitedFeeds(items, bIgnoreDesc);
    QString sText;
    for (const ItemPtr& item : items) {
        // An error ends this item only: its lines so far stay and the next item follows.
        try {
            AppendItem(sText, item.get(), sVisibility, bIgnoreSpecialTextDelta, bIgnoreDesc,
                       &waitedFeeds);
        } catch (...) {
            qCWarning(lcComposition).noquote()
                << swallowedText("Generating the generator's XML of an item");
        }
    }
    AppendLine(sText, QStringLiteral("<cg-item id='") + kSelectorId + QStringLiteral("'>"));
    AppendLine(sText, QStringLiteral("<graphics type='rect' round-corners='0' outline='1.0' "
                                     "color='black(125)' outline-color='white(255)'/>"));
    AppendLine(sText, QStringLiteral("<cg-props pos-x='0' pos-y='0' width='0' height='0'  "
                                     "show='no' move-type='accel-both' alpha='125' "
                                     "bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
                                     "interlace='auto' pause='no' edges-smooth='0'>"));
    AppendLine(sText, QStringLiteral("</cg-props> </cg-item>"));
    return sText;
}

QString TGDICGRenderer::GenerateItemXMLChargen(TItemGC& oItem, bool bVisibility,
                                               bool bIgnoreSpecialTextDelta)
{
    QString sText;
    AppendItem(sText, &oItem, bVisibility ? QStringLiteral("yes") : QStringLiteral("no"),
               bIgnoreSpecialTextDelta, m_bIgnoreDesc);
    return sText;
}

void TGDICGRenderer::appendLines(QString& sText, const QStringList& lines)
{
    for (const QString& sLine : lines)
        AppendLine(sText, sLine);
}

TGDICGRenderer::ItemWriter TGDICGRenderer::writerFor(const QMetaObject* pMeta)
{
    // One table decides the kind from the item's class. A rectangle, an image file and an image
    // sequence are also written for a class derived from them; the three text kinds only for
    // their own class (a ticker is a text, but is written as a ticker, and a class derived from
    // a text kind is written as nothing).
    struct Writer
    {
        const QMetaObject* pClass;
        bool bDescendants;
        ItemWriter writer;
    };
    static const std::array<Writer, 6> kWriters = {{
        {&TItemGCRectangle::staticMetaObject, true, &TGDICGRenderer::appendRectangle},
        {&TItemGCText::staticMetaObject, false, &TGDICGRenderer::appendStaticText},
        {&TItemGCSpecialText::staticMetaObject, false, &TGDICGRenderer::appendSpecialText},
        {&TItemGCFile::staticMetaObject, true, &TGDICGRenderer::appendImageFile},
        {&TItemGCImgSeq::staticMetaObject, true, &TGDICGRenderer::appendImageSequence},
        {&TItemGCScroll::staticMetaObject, false, &TGDICGRenderer::appendTicker},
    }};
    // The nearest class in the item's line of descent that has an entry decides.
    for (const QMetaObject* pClass = pMeta; pClass; pClass = pClass->superClass()) {
        for (const Writer& entry : kWriters) {
            if (entry.pClass == pClass)
                return pClass == pMeta || entry.bDescendants ? entry.writer : nullptr;
        }
    }
    return nullptr;
}

void TGDICGRenderer::AppendItem(QString& sText, TItemGC* oItem, const QString& sVisibility,
                                bool bIgnoreSpecialTextDelta, bool bIgnoreDesc,
                                const QHash<QString, QString>* pWaitedFeeds)
{
    const ItemXMLOptions options{sVisibility, bIgnoreSpecialTextDelta, bIgnoreDesc, pWaitedFeeds};
    if (const ItemWriter writer = writerFor(oItem->metaObject()))
        (this->*writer)(sText, *oItem, options);
}

void TGDICGRenderer::appendRectangle(QString& sText, TItemGC& oItem, const ItemXMLOptions& options)
{
    const auto& rect = static_cast<const TItemGCRectangle&>(oItem);
    QString C = ColorToHtmlCG(rect.Color1(), rect.Alfa());
    if (rect.Gradient() != TItemGC::Ignore &&
        !(rect.Color1() == rect.Color2() && rect.Alfa() == rect.AlfaEnd())) {
        QString sSeparator;
        switch (rect.Gradient()) {
        case TItemGC::Horizontal:
            sSeparator = QStringLiteral("-");
            break;
        case TItemGC::Vertical:
            sSeparator = QStringLiteral("/");
            break;
        case TItemGC::Diagonal:
            sSeparator = QStringLiteral("+");
            break;
        case TItemGC::Radial:
            sSeparator = QStringLiteral("*");
            break;
        case TItemGC::Ignore:
            break;
        }
        C += sSeparator + ColorToHtmlCG(rect.Color2(), rect.AlfaEnd());
    }
    const QString O = ColorToHtmlCG(rect.Color1(), 0);
    AppendLine(sText, ItemLine(rect));
    AppendLine(sText, QStringLiteral("<graphics type='rect' round-corners='0.0' outline='0.0' "
                                     "color='") +
                          C + QStringLiteral("' outline-color='") + O + QStringLiteral("'/>"));
    appendLines(sText, ShadowedPropsLines(rect, options.sVisibility));
}

void TGDICGRenderer::appendStaticText(QString& sText, TItemGC& oItem, const ItemXMLOptions& options)
{
    const auto& text = static_cast<const TItemGCText&>(oItem);
    QString X = text.Text();
    X.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    X.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    X.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    const QString C = ColorToHtmlCG(text.FontColor(), text.Alfa());
    AppendLine(sText, ItemLine(text));
    AppendLine(sText, QStringLiteral("\t<text type='text' font='") + StyledFont(text) +
                          TextElementTail(text, C) + X + QStringLiteral("</text>"));
    appendLines(sText, ShadowedPropsLines(text, options.sVisibility));
}

void TGDICGRenderer::appendSpecialText(QString& sText, TItemGC& oItem,
                                       const ItemXMLOptions& options)
{
    const auto& special = static_cast<const TItemGCSpecialText&>(oItem);
    const TItemGC::TSpecialTextMacro oMacro = special.Macro();
    const bool bCountdown =
        oMacro == TItemGC::timer_down_hhmmss || oMacro == TItemGC::timer_down_mmss;
    const bool bStopwatch = oMacro == TItemGC::timer_hhmmss || oMacro == TItemGC::timer_mmss;
    QString Y = QStringLiteral("'date-time'");
    if (bCountdown) {
        const double dDelta = options.bIgnoreSpecialTextDelta ? SecondsToDays(0.9) : 1.0 / 86400.0;
        Y = QStringLiteral("'timer' start-time='") + TimerStartTime(special.Text(), dDelta) +
            QLatin1Char('\'');
    } else if (bStopwatch) {
        Y = QStringLiteral("'stopwatch' start-time='") + TimerStartTime(special.Text(), 0) +
            QLatin1Char('\'');
    }
    const QString C = ColorToHtmlCG(special.FontColor(), special.Alfa());
    AppendLine(sText, ItemLine(special));
    AppendLine(sText, QStringLiteral("\t<text type=") + Y + QStringLiteral(" font='") +
                          special.FontName() + TextElementTail(special, C) +
                          MacroToCGFormat(oMacro) + QStringLiteral("</text>"));
    appendLines(sText, ShadowedPropsLines(special, options.sVisibility));
}

void TGDICGRenderer::appendImageFile(QString& sText, TItemGC& oItem, const ItemXMLOptions& options)
{
    auto& file = static_cast<TItemGCFile&>(oItem);
    file.SetFileName(ExpandMediaFolder(file.FileName()));
    AppendLine(sText, ItemLine(file));
    AppendLine(sText, QStringLiteral("<img path='") + file.FileName() +
                          QStringLiteral("' in='0.0' out='0.0'/>"));
    appendLines(sText,
                PropsLines(PropsHead(file, options.sVisibility) +
                               ImagePropsTail(file.Alfa(), QStringLiteral("play-mode='loop'")),
                           QStringLiteral("</cg-props>")));
}

void TGDICGRenderer::appendImageSequence(QString& sText, TItemGC& oItem,
                                         const ItemXMLOptions& options)
{
    auto& seq = static_cast<TItemGCImgSeq&>(oItem);
    const QString sPlayMode = seq.PlayMode() == TItemGC::Normal
                                  ? QStringLiteral("play-mode='onetime'")
                                  : QStringLiteral("play-mode='loop'");
    seq.SetPath(ExpandMediaFolder(seq.Path()));
    AppendLine(sText, ItemLine(seq));
    AppendLine(sText, QStringLiteral("<img path='") + WithTrailingDelimiter(seq.Path()) +
                          seq.Mask() + QStringLiteral("' in='0.0' out='0.0'/>"));
    appendLines(
        sText,
        PropsLines(PropsHead(seq, options.sVisibility) + ImagePropsTail(seq.Alfa(), sPlayMode),
                   QStringLiteral("</cg-props> <rate original='yes' speed='0.1'/>")));
}

void TGDICGRenderer::appendTicker(QString& sText, TItemGC& oItem, const ItemXMLOptions& options)
{
    const auto& scroll = static_cast<const TItemGCScroll&>(oItem);
    const QString C = ColorToHtmlCG(scroll.FontColor(), scroll.Alfa());
    const bool bVertical = scroll.Scroll() == TItemGC::sVertical;
    const bool bRoll = scroll.Scroll() == TItemGC::sVerticalAbs;
    AppendLine(sText, ItemLine(scroll));
    if (bVertical) {
        AppendLine(sText, QStringLiteral("<ticker type='ticker-vert-1' start-time='0.5' "
                                         "show-time='2.0' line-width='0.9' line-height='1.0' "
                                         "distance='0.2' intro-time='0.2' exit-time='0.2' "
                                         "group-show='bottom, blur-y' group-hide='top, blur-y'>") +
                              DefaultTextElement(scroll, C, QStringLiteral("0")));
    } else {
        // A ticker without a font size shows one line.
        const qint64 L =
            scroll.FontSize() > 0
                ? FloatFormat::roundEven(double(scroll.Height()) / double(scroll.FontSize()))
                : 1;
        const QString V = QString::number(scroll.Speed() / 10.0, 'f', 2)
                              .replace(QLatin1Char(','), QLatin1Char('.'));
        AppendLine(sText, QStringLiteral("\t<ticker type='") +
                              (bRoll ? QStringLiteral("roll") : QStringLiteral("crawl")) +
                              QStringLiteral("' lines='") + Num(L) + QStringLiteral("' speed='") +
                              V +
                              QStringLiteral("' gapless-crawl='yes' distance='1.0' "
                                             "line-height='1.0'>") +
                              DefaultTextElement(scroll, C, QStringLiteral("255")));
    }
    if (bVertical || bRoll)
        AppendLine(sText, FeedStyleLine(C));
    // A vertical ticker's feed was fetched for the whole generation already.
    const bool bFetched =
        bVertical && options.pWaitedFeeds && options.pWaitedFeeds->contains(scroll.Text());
    const QString sPath = bFetched ? options.pWaitedFeeds->value(scroll.Text())
                                   : GenerateContentPath(scroll.Text(), scroll.Name(),
                                                         options.bIgnoreDesc, bVertical);
    AppendLine(sText, QStringLiteral("<content><content-item path='") + sPath +
                          QStringLiteral("' track-file='yes'/></content></ticker>"));
    const QString sScale = bVertical ? QStringLiteral("text-scale") : QStringLiteral("no-scale");
    appendLines(sText, PropsLines(PropsHead(scroll, options.sVisibility) + TickerPropsTail(sScale),
                                  QStringLiteral("</cg-props>")));
}
