/*
 * Implements the composition's items. The TItemGC base holds position, size, name, opacity and
 * start and end times; its setters clamp opacity and convert transparency percentages to alpha and
 * day fractions to milliseconds. Constructors fill fields through placeItem() or placeText().
 * TItemGCText's setters fire OnChangeFont only when a value changes. Special text and scroll items
 * build their base with TItemGCText(ZeroFields{}), so the default constructor's body does not run
 * for them.
 */
#include "composition/untClassesGC.h"

#include "platform/FloatFormat.h"
#include "shared/PublishedProperties.h"

#include <cmath>
#include <limits>

namespace {
// 16777215 equals 0xFFFFFF: all three 8-bit channels full.
constexpr TColor kWhite = 16777215;
// 24 × 60 × 60 × 1000. A TTime counts days, so 0.5 is 43200000 ms.
constexpr double kMsPerDay = 86400000.0;
} // namespace

// ---- TItemGC ---------------------------------------------------------------------------------

void TItemGC::SetName(const QString& sName)
{
    // The old name is saved first so that OnChangeName receives both names; it fires even when the
    // name is unchanged.
    const QString sOldName = FName;
    FName = sName;
    if (OnChangeName)
        OnChangeName(this, sName, sOldName);
}

// Keeps both alphas within 0 to 1 whichever one a setter changed: 1.5 becomes 1 and -0.2 becomes
// 0.
void TItemGC::ClampAlpha()
{
    // Written so that NaN (not a number, which no comparison holds for) becomes 0 as well.
    if (!(FAlfa >= 0))
        FAlfa = 0;
    if (FAlfa > 1)
        FAlfa = 1;
    if (!(FAlfaEnd >= 0))
        FAlfaEnd = 0;
    if (FAlfaEnd > 1)
        FAlfaEnd = 1;
}

int TItemGC::RoundTransp(double dAlfa)
{
    // Transparency is the complement of alpha in percent: alpha 0.75 gives 25 and alpha 0 gives
    // 100.
    return int(FloatFormat::roundEven((1.0 - dAlfa) * 100.0));
}

double TItemGC::TranspToAlfa(int iTransp)
{
    // There is no range check here. 150 gives -0.5, which the setters then clamp to 0.
    return 1.0 - double(iTransp) / 100.0;
}

int TItemGC::DaysToMs(double dDays)
{
    const double dMs = dDays * kMsPerDay;
    // A file may hold any number here. NaN gives 0; milliseconds beyond 64 bits (infinities
    // too) give the nearest limit of the 32-bit field.
    if (std::isnan(dMs))
        return 0;
    // Beyond 2^63 ms the result saturates: 1e300 days gives INT_MAX and -1e300 days gives INT_MIN.
    if (!(std::fabs(dMs) < 9223372036854775808.0))
        return dMs > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    // The low 32 bits of the rounded value, as a 32-bit field keeps them.
    return int(quint32(quint64(FloatFormat::roundEven(dMs))));
}

void TItemGC::SetAlfa(double d)
{
    FAlfa = d;
    ClampAlpha();
}

int TItemGC::TranspPerc() const
{
    return RoundTransp(FAlfa);
}

void TItemGC::SetTranspPerc(int i)
{
    // 30 stores 0.7; -10 gives 1.1, which ClampAlpha brings down to 1.
    FAlfa = TranspToAlfa(i);
    ClampAlpha();
}

TTime TItemGC::CGStartTime() const
{
    // 43200000 ms reads back as 0.5. A value that DaysToMs wrapped reads back as the wrapped one.
    return double(FGCStart) / kMsPerDay;
}

void TItemGC::SetCGStartTime(TTime d)
{
    FGCStart = DaysToMs(d);
}

TTime TItemGC::CGEndTime() const
{
    return double(FGCEnd) / kMsPerDay;
}

void TItemGC::SetCGEndTime(TTime d)
{
    FGCEnd = DaysToMs(d);
}

void TItemGC::MoveTo(int iNewX, int iNewY)
{
    // Goes through the setters rather than assigning FPosX and FPosY, so whatever SetPosX and
    // SetPosY do applies here too.
    SetPosX(iNewX);
    SetPosY(iNewY);
}

void TItemGC::placeItem(int iPosX, int iPosY, int iWidth, int iHeight, double dAlfa,
                        const QString& sName)
{
    // Assigns the fields directly, so neither ClampAlpha nor OnChangeName runs: a constructor's
    // alpha is kept as given, and the item starts enabled.
    FPosX = iPosX;
    FPosY = iPosY;
    FWidth = iWidth;
    FHeight = iHeight;
    FAlfa = dAlfa;
    FName = sName;
    FEnabled = true;
}

void TItemGC::CopyPropertiesTo(TItemGC* oDestination) const
{
    // Which fields travel depends on the published properties, not on this class.
    PublishedProperties::copyAll(this, oDestination);
}

// ---- TItemGCRectangle ------------------------------------------------------------------------

TItemGCRectangle::TItemGCRectangle()
{
    FColor1 = kWhite;
    FColor2 = kWhite;
    FGradientType = Horizontal;
    FOffsetX = 3;
    FOffsetY = 3;
}

TItemGCRectangle::TItemGCRectangle(int iPosX, int iPosY, int iWidth, int iHeight, TColor oColor1,
                                   TColor oColor2, double dAlfa, TGradientType oGradientType,
                                   bool bShadow, const QString& sName)
{
    placeItem(iPosX, iPosY, iWidth, iHeight, dAlfa, sName);
    FColor1 = oColor1;
    FColor2 = oColor2;
    // The end alpha starts equal to the start alpha, so a new rectangle has one opacity until
    // SetAlfaEnd changes it.
    FAlfaEnd = dAlfa;
    FGradientType = oGradientType;
    FShadow = bShadow;
    FOffsetX = 3;
    FOffsetY = 3;
}

void TItemGCRectangle::SetAlfaEnd(double d)
{
    // ClampAlpha clamps both alphas, so this also brings FAlfa into range.
    FAlfaEnd = d;
    ClampAlpha();
}

int TItemGCRectangle::TranspPercEnd() const
{
    return RoundTransp(FAlfaEnd);
}

void TItemGCRectangle::SetTranspPercEnd(int i)
{
    FAlfaEnd = TranspToAlfa(i);
    ClampAlpha();
}

// ---- TItemGCFile -----------------------------------------------------------------------------

TItemGCFile::TItemGCFile() = default;

TItemGCFile::TItemGCFile(int iPosX, int iPosY, int iWidth, int iHeight, const QString& sFile,
                         double dAlfa, const QString& sName)
{
    placeItem(iPosX, iPosY, iWidth, iHeight, dAlfa, sName);
    FFile = sFile;
}

// ---- TItemGCText -----------------------------------------------------------------------------

TItemGCText::TItemGCText()
{
    FFontColor = kWhite;
    FAlfaEnd = 1.0;
    FOffsetX = 3;
    FOffsetY = 3;
}

TItemGCText::TItemGCText(const QString& sText, int iFontSize, int iPosX, int iPosY, int iWidth,
                         int iHeight, TColor oColor, double dAlfaFont, const QString& oFontName,
                         bool bBold, bool bItalic, bool bShadow, const QString& sName)
{
    placeText(iFontSize, iPosX, iPosY, iWidth, iHeight, oColor, dAlfaFont, oFontName, bBold,
              bItalic, sName);
    FText = sText;
    FShadow = bShadow;
    FAlfaEnd = 1.0;
    FOffsetX = 3;
    FOffsetY = 3;
}

void TItemGCText::placeText(int iFontSize, int iPosX, int iPosY, int iWidth, int iHeight,
                            TColor oColor, double dAlfaFont, const QString& oFontName, bool bBold,
                            bool bItalic, const QString& sName)
{
    placeItem(iPosX, iPosY, iWidth, iHeight, dAlfaFont, sName);
    FFontSize = iFontSize;
    FFontColor = oColor;
    FFontName = oFontName;
    FBold = bBold;
    FItalic = bItalic;
}

void TItemGCText::FireChangeFont()
{
    if (OnChangeFont)
        OnChangeFont(this);
}

template <typename T> void TItemGCText::StoreAndNotify(T& field, const T& value)
{
    // Compares before assigning, so OnChangeFont fires only on a real change; the field is written
    // either way.
    const bool changed = field != value;
    field = value;
    if (changed)
        FireChangeFont();
}

void TItemGCText::SetText(const QString& s)
{
    StoreAndNotify(FText, s);
}

void TItemGCText::SetFontName(const QString& s)
{
    StoreAndNotify(FFontName, s);
}

void TItemGCText::SetFontSize(int i)
{
    StoreAndNotify(FFontSize, i);
}

void TItemGCText::SetBold(bool b)
{
    StoreAndNotify(FBold, b);
}

void TItemGCText::SetItalic(bool b)
{
    StoreAndNotify(FItalic, b);
}

void TItemGCText::SetShadow(bool b)
{
    StoreAndNotify(FShadow, b);
}

// ---- TItemGCSpecialText ----------------------------------------------------------------------

TItemGCSpecialText::TItemGCSpecialText() : TItemGCText(ZeroFields{})
{
    // The ZeroFields base skips the default text constructor, so only the font colour is set here.
    // The end alpha and the offsets stay as that base leaves them.
    FFontColor = kWhite;
}

TItemGCSpecialText::TItemGCSpecialText(TSpecialTextMacro oMacro, int iFontSize, int iPosX,
                                       int iPosY, int iWidth, int iHeight, TColor oColor,
                                       double dAlfaFont, const QString& oFontName, bool bBold,
                                       bool bItalic, const QString& sName)
    : TItemGCText(ZeroFields{})
{
    placeText(iFontSize, iPosX, iPosY, iWidth, iHeight, oColor, dAlfaFont, oFontName, bBold,
              bItalic, sName);
    FMacro = oMacro;
}

// ---- TItemGCScroll ---------------------------------------------------------------------------

TItemGCScroll::TItemGCScroll() : TItemGCText(ZeroFields{}) {}

TItemGCScroll::TItemGCScroll(const QString& sText, TScrollType oScrollType, int iFontSize,
                             int iPosX, int iPosY, int iWidth, int iHeight, TColor oColor,
                             double dAlfaFont, const QString& oFontName, bool bBold, bool bItalic,
                             const QString& sName)
    : TItemGCText(ZeroFields{})
{
    placeText(iFontSize, iPosX, iPosY, iWidth, iHeight, oColor, dAlfaFont, oFontName, bBold,
              bItalic, sName);
    FText = sText;
    FScrollType = oScrollType;
    // Only this constructor sets end alpha 1.0 and speed -10.0; the default constructor does not.
    FAlfaEnd = 1.0;
    FScrollSpeed = -10.0;
}

// ---- TItemGCImgSeq ---------------------------------------------------------------------------

TItemGCImgSeq::TItemGCImgSeq() = default;

TItemGCImgSeq::TItemGCImgSeq(int iPosX, int iPosY, int iWidth, int iHeight, const QString& sPath,
                             const QString& sMask, double dAlfa, const QString& sName)
{
    placeItem(iPosX, iPosY, iWidth, iHeight, dAlfa, sName);
    FPath = sPath;
    FMask = sMask;
    // Only this constructor sets Loop; the default constructor leaves FPlayMode at its member
    // default.
    FPlayMode = Loop;
}
