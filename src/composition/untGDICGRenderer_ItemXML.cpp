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

// Reads a time of day as the user's locale writes it: hours, optionally minutes, seconds and
// milliseconds, with an optional AM/PM before or after. False when it is no valid time.
bool ScanTime(const QString& sText, double& dTime)
{
    const QLocale locale;
    QString sep = QStringLiteral(":");
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace()) {
            sep = c;
            break;
        }
    }
    const QString am = locale.amText();
    const QString pm = locale.pmText();
    const qsizetype n = sText.size();
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < n && sText[pos] == QLatin1Char(' '))
            ++pos;
    };
    const auto scanString = [&](const QString& s) {
        skipBlanks();
        if (!s.isEmpty() && QStringView(sText).mid(pos).startsWith(s, Qt::CaseInsensitive)) {
            pos += s.size();
            return true;
        }
        return false;
    };
    const auto scanNumber = [&](int& value) {
        skipBlanks();
        const qsizetype start = pos;
        value = 0;
        while (pos < n && pos - start < 4 && sText[pos] >= QLatin1Char('0') &&
               sText[pos] <= QLatin1Char('9'))
            value = value * 10 + (sText[pos++].unicode() - u'0');
        return pos > start;
    };
    const auto scanChar = [&](QStringView c) {
        skipBlanks();
        if (QStringView(sText).mid(pos).startsWith(c)) {
            pos += c.size();
            return true;
        }
        return false;
    };
    const auto scanHalf = [&](int& base) {
        if (scanString(am) || scanString(QStringLiteral("AM")))
            base = 0;
        else if (scanString(pm) || scanString(QStringLiteral("PM")))
            base = 12;
    };

    int base = -1;
    scanHalf(base);
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!scanNumber(hour))
        return false;
    if (scanChar(sep)) {
        if (!scanNumber(minute))
            return false;
        if (scanChar(sep)) {
            if (!scanNumber(second))
                return false;
            if (scanChar(locale.decimalPoint()) || scanChar(u".")) {
                if (!scanNumber(msec))
                    return false;
            }
        }
    }
    if (base < 0)
        scanHalf(base);
    if (base >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += base;
    }
    skipBlanks();
    if (pos < n || hour > 23 || minute > 59 || second > 59 || msec > 999)
        return false;
    dTime = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
    return true;
}

// "hh:nn:ss.zzz" of a date-time's time of day, ":" being the locale's time separator.
QString FormatTimeWithMs(double dTime)
{
    QString sep = QStringLiteral(":");
    for (const QChar c : QLocale().timeFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace()) {
            sep = c;
            break;
        }
    }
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
    case TItemGC::ddmmyyyy:
        return QStringLiteral("MM/dd/yyyy");
    case TItemGC::mmddyyyy:
        return QStringLiteral("dd/MM/yyyy");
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
    QString sText;
    for (const ItemPtr& item : items) {
        // An error ends this item only: its lines so far stay and the next item follows.
        try {
            AppendItem(sText, item.get(), sVisibility, bIgnoreSpecialTextDelta, bIgnoreDesc);
        } catch (...) {
            logSwallowed(lcComposition(), "Generating the generator's XML of an item");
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

void TGDICGRenderer::AppendItem(QString& sText, TItemGC* oItem, const QString& sVisibility,
                                bool bIgnoreSpecialTextDelta, bool bIgnoreDesc)
{
    const QString sSize = oItem->Width() >= 1 || oItem->Height() >= 1
                              ? QStringLiteral("width='") + Num(oItem->Width()) +
                                    QStringLiteral("' height='") + Num(oItem->Height()) +
                                    QLatin1Char('\'')
                              : QString();
    const QString H = QStringLiteral("<cg-props pos-x='") + Num(oItem->PosX()) +
                      QStringLiteral("' pos-y='") + Num(oItem->PosY()) + QStringLiteral("' ") +
                      sSize + QStringLiteral(" show='") + sVisibility;
    const QString T1 = QStringLiteral(
        "' move-type='accel-both' alpha='255' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
        "interlace='auto' pause='no' edges-smooth='0'>");
    const QString I1 =
        QStringLiteral("<indent left='0' right='0' top='0' bottom='0' use-for-bg='no'/>");
    const QString I2 = QStringLiteral("<group-indent left='0' right='0' top='0' bottom='0'/>");
    const QString sItemLine =
        QStringLiteral("<cg-item id='") + oItem->Name() + QStringLiteral("'>");
    const auto shadowLine = [](bool bShadow, int iOffsetX, int iOffsetY) {
        if (!bShadow)
            return QStringLiteral("<shadow enabled='no'/> ");
        return QStringLiteral(
                   "<shadow enabled='yes' blur='6' alpha='200' color='Black' offset-x='") +
               Num(iOffsetX) + QStringLiteral("' offset-y='") + Num(iOffsetY) +
               QStringLiteral("'/> ");
    };
    const QString sClass = QString::fromLatin1(oItem->metaObject()->className());

    if (auto* rect = qobject_cast<TItemGCRectangle*>(oItem)) {
        QString C = ColorToHtmlCG(rect->Color1(), rect->Alfa());
        if (rect->Gradient() != TItemGC::Ignore &&
            !(rect->Color1() == rect->Color2() && rect->Alfa() == rect->AlfaEnd())) {
            QString sSeparator;
            switch (rect->Gradient()) {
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
            C += sSeparator + ColorToHtmlCG(rect->Color2(), rect->AlfaEnd());
        }
        const QString O = ColorToHtmlCG(rect->Color1(), 0);
        AppendLine(sText, sItemLine);
        AppendLine(sText, QStringLiteral("<graphics type='rect' round-corners='0.0' outline='0.0' "
                                         "color='") +
                              C + QStringLiteral("' outline-color='") + O + QStringLiteral("'/>"));
        AppendLine(sText, H + T1);
        AppendLine(sText, I1);
        AppendLine(sText, I2);
        AppendLine(sText, QStringLiteral("</cg-props><effects>"));
        AppendLine(sText, shadowLine(rect->Shadow(), rect->ShadowOffsetX(), rect->ShadowOffsetY()));
        AppendLine(sText, QStringLiteral("</effects>"));
        AppendLine(sText, QStringLiteral("</cg-item>"));
    }

    if (auto* text = qobject_cast<TItemGCText*>(oItem)) {
        QString sStyle;
        if (text->Bold())
            sStyle += QStringLiteral(" Bold");
        if (text->Italic())
            sStyle += QStringLiteral(" Italic");
        const QString C = ColorToHtmlCG(text->FontColor(), text->Alfa());
        const QString sTail = QStringLiteral("' font-size='") + Num(text->FontSize()) +
                              QStringLiteral("' outline='0' ") +
                              QStringLiteral(" outline-color='#000000(255)' color='") + C +
                              QStringLiteral("' ") + QStringLiteral(" word-break='yes'>");

        if (sClass == QLatin1String("TItemGCText")) {
            QString X = text->Text();
            X.replace(QLatin1Char('&'), QLatin1String("&amp;"));
            X.replace(QLatin1Char('<'), QLatin1String("&lt;"));
            X.replace(QLatin1Char('>'), QLatin1String("&gt;"));
            AppendLine(sText, sItemLine);
            AppendLine(sText, QStringLiteral("\t<text type='text' font='") + text->FontName() +
                                  sStyle + sTail + X + QStringLiteral("</text>"));
            AppendLine(sText, H + T1);
            AppendLine(sText, I1);
            AppendLine(sText, I2);
            AppendLine(sText, QStringLiteral("</cg-props><effects>"));
            AppendLine(sText,
                       shadowLine(text->Shadow(), text->ShadowOffsetX(), text->ShadowOffsetY()));
            AppendLine(sText, QStringLiteral("</effects>"));
            AppendLine(sText, QStringLiteral("</cg-item>"));
        } else if (sClass == QLatin1String("TItemGCSpecialText")) {
            auto* special = static_cast<TItemGCSpecialText*>(text);
            const TItemGC::TSpecialTextMacro oMacro = special->Macro();
            const bool bCountdown =
                oMacro == TItemGC::timer_down_hhmmss || oMacro == TItemGC::timer_down_mmss;
            const bool bStopwatch =
                oMacro == TItemGC::timer_hhmmss || oMacro == TItemGC::timer_mmss;
            QString Y = QStringLiteral("'date-time'");
            if (bCountdown || bStopwatch) {
                double dDelta = 0;
                if (bCountdown)
                    dDelta = bIgnoreSpecialTextDelta ? SecondsToDays(0.9) : 1.0 / 86400.0;
                double dStart = 0;
                if (!ScanTime(special->Text(), dStart))
                    dStart = 0;
                QString ST = FormatTimeWithMs(dStart + dDelta);
                const qsizetype dot = ST.indexOf(QLatin1Char('.'));
                if (dot >= 0)
                    ST[dot] = QLatin1Char(':');
                ST.truncate(11);
                Y = (bCountdown ? QStringLiteral("'timer' start-time='")
                                : QStringLiteral("'stopwatch' start-time='")) +
                    ST + QLatin1Char('\'');
            }
            AppendLine(sText, sItemLine);
            AppendLine(sText, QStringLiteral("\t<text type=") + Y + QStringLiteral(" font='") +
                                  text->FontName() + sTail + MacroToCGFormat(oMacro) +
                                  QStringLiteral("</text>"));
            AppendLine(sText, H + T1);
            AppendLine(sText, I1);
            AppendLine(sText, I2);
            AppendLine(sText, QStringLiteral("</cg-props><effects>"));
            AppendLine(sText,
                       shadowLine(text->Shadow(), text->ShadowOffsetX(), text->ShadowOffsetY()));
            AppendLine(sText, QStringLiteral("</effects>"));
            AppendLine(sText, QStringLiteral("</cg-item>"));
        }
    }

    if (auto* file = qobject_cast<TItemGCFile*>(oItem)) {
        file->SetFileName(ExpandMediaFolder(file->FileName()));
        const QString A = Num(FloatFormat::truncate(file->Alfa() * 255));
        AppendLine(sText, sItemLine);
        AppendLine(sText, QStringLiteral("<img path='") + file->FileName() +
                              QStringLiteral("' in='0.0' out='0.0'/>"));
        AppendLine(sText, H + QStringLiteral("' move-type='accel-both' alpha='") + A +
                              QStringLiteral("' bg-color='Black(0)' pixel-ar='0' play-mode='loop' "
                                             "interlace='fit' scale='exact-fit' pause='no' "
                                             "edges-smooth='0'>"));
        AppendLine(sText, I1);
        AppendLine(sText, I2);
        AppendLine(sText, QStringLiteral("</cg-props>"));
        AppendLine(sText, QStringLiteral("</cg-item>"));
    }

    if (auto* seq = qobject_cast<TItemGCImgSeq*>(oItem)) {
        const QString sPlayMode = seq->PlayMode() == TItemGC::Normal
                                      ? QStringLiteral("play-mode='onetime'")
                                      : QStringLiteral("play-mode='loop'");
        seq->SetPath(ExpandMediaFolder(seq->Path()));
        const QString A = Num(FloatFormat::truncate(seq->Alfa() * 255));
        AppendLine(sText, sItemLine);
        AppendLine(sText, QStringLiteral("<img path='") + WithTrailingDelimiter(seq->Path()) +
                              seq->Mask() + QStringLiteral("' in='0.0' out='0.0'/>"));
        AppendLine(sText, H + QStringLiteral("' move-type='accel-both' alpha='") + A +
                              QStringLiteral("' bg-color='Black(0)' pixel-ar='0' ") + sPlayMode +
                              QStringLiteral(" interlace='fit' scale='exact-fit' pause='no' "
                                             "edges-smooth='0'>"));
        AppendLine(sText, I1);
        AppendLine(sText, I2);
        AppendLine(sText, QStringLiteral("</cg-props> <rate original='yes' speed='0.1'/>"));
        AppendLine(sText, QStringLiteral("</cg-item>"));
    }

    if (sClass == QLatin1String("TItemGCScroll")) {
        auto* scroll = static_cast<TItemGCScroll*>(oItem);
        QString F = scroll->FontName();
        if (scroll->Bold())
            F += QStringLiteral(" Bold");
        if (scroll->Italic())
            F += QStringLiteral(" Italic");
        const QString C = ColorToHtmlCG(scroll->FontColor(), scroll->Alfa());
        const QString sDefaultText = QStringLiteral(" <default-text bold='") +
                                     Bool(scroll->Bold()) + QStringLiteral("' uppercase='") +
                                     Bool(scroll->ForceUpper()) + QStringLiteral("' italic='") +
                                     Bool(scroll->Italic()) + QStringLiteral("' size='1.0' ") +
                                     QStringLiteral("font='") + F +
                                     QStringLiteral("' font-size='") + Num(scroll->FontSize()) +
                                     QStringLiteral("' outline='0' ");
        const QString R = QStringLiteral("\t<rss rewind-update='true'><rss-header> ") + Tabs(3) +
                          QStringLiteral("<block>") + Blanks(30) + Tabs(4) +
                          QStringLiteral("<title bg-color='black(00)' color='") + C +
                          QStringLiteral("' word-break='true'/> ") + Tabs(4) +
                          QStringLiteral("<description style='normal' word-break='true'/>") +
                          Blanks(23) + Tabs(3) + QStringLiteral("</block>") + Blanks(29) + Tabs(2) +
                          QStringLiteral("</rss-header>") + Tabs(1) + QStringLiteral("<rss-item>") +
                          Blanks(15) + Tabs(2) + QStringLiteral("<block>") + Blanks(32) + Tabs(4) +
                          QStringLiteral("<title indent='0,0' color='") + C +
                          QStringLiteral("' word-break='true'/> ") + Tabs(4) +
                          QStringLiteral("<description style='normal' word-break='true'/>") +
                          Blanks(15) + Tabs(3) + QStringLiteral("</block>") + Blanks(60) + Tabs(2) +
                          QStringLiteral("</rss-item>") + Blanks(59) + Tabs(1) +
                          QStringLiteral("</rss>") + Blanks(66);
        const auto contentLine = [](const QString& P) {
            return QStringLiteral("<content><content-item path='") + P +
                   QStringLiteral("' track-file='yes'/></content></ticker>");
        };

        if (scroll->Scroll() == TItemGC::sVertical) {
            AppendLine(sText, sItemLine);
            AppendLine(sText,
                       QStringLiteral("<ticker type='ticker-vert-1' start-time='0.5' "
                                      "show-time='2.0' line-width='0.9' line-height='1.0' "
                                      "distance='0.2' intro-time='0.2' exit-time='0.2' "
                                      "group-show='bottom, blur-y' group-hide='top, blur-y'>") +
                           sDefaultText + QStringLiteral(" outline-color='#000000(0)' color='") +
                           C + QStringLiteral("' /> "));
            AppendLine(sText, R);
            AppendLine(sText, contentLine(GenerateContentPath(scroll->Text(), scroll->Name(),
                                                              bIgnoreDesc, true)));
            AppendLine(sText, H + QStringLiteral(
                                      "' move-type='accel-both' alpha='255' bg-color='Black(0)' "
                                      "pixel-ar='0' play-mode='loop' scale='text-scale' "
                                      "interlace='auto' pause='no' edges-smooth='0'>"));
        } else {
            const bool bRoll = scroll->Scroll() == TItemGC::sVerticalAbs;
            // A ticker without a font size shows one line.
            const qint64 L =
                scroll->FontSize() > 0
                    ? FloatFormat::roundEven(double(scroll->Height()) / double(scroll->FontSize()))
                    : 1;
            const QString V = QString::number(scroll->Speed() / 10.0, 'f', 2)
                                  .replace(QLatin1Char(','), QLatin1Char('.'));
            AppendLine(sText, sItemLine);
            AppendLine(sText,
                       QStringLiteral("\t<ticker type='") +
                           (bRoll ? QStringLiteral("roll") : QStringLiteral("crawl")) +
                           QStringLiteral("' lines='") + Num(L) + QStringLiteral("' speed='") + V +
                           QStringLiteral("' gapless-crawl='yes' distance='1.0' "
                                          "line-height='1.0'>") +
                           sDefaultText + QStringLiteral(" outline-color='#000000(255)' color='") +
                           C + QStringLiteral("' /> "));
            if (bRoll)
                AppendLine(sText, R);
            AppendLine(sText, contentLine(GenerateContentPath(scroll->Text(), scroll->Name(),
                                                              bIgnoreDesc, false)));
            AppendLine(sText, H + QStringLiteral(
                                      "' move-type='accel-both' alpha='255' bg-color='Black(0)' "
                                      "pixel-ar='0' play-mode='loop' scale='no-scale' "
                                      "interlace='auto' pause='no' edges-smooth='0'>"));
        }
        AppendLine(sText, I1);
        AppendLine(sText, I2);
        AppendLine(sText, QStringLiteral("</cg-props>"));
        AppendLine(sText, QStringLiteral("</cg-item>"));
    }
}
