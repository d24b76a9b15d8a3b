#pragma once

#include <QObject>
#include <QString>
#include <functional>

// The items of a composition. Every item keeps all its state in published properties
// (Q_PROPERTY, in declared order, base class first), which the composition file, the property
// inspector and CopyPropertiesTo walk by name. Items are plain data objects with no parent; the
// composition list shares them through std::shared_ptr. Use an item from one thread at a time.

using TColor = qint32; // red in the low byte, green in the second, blue in the third
using TTime = double;  // days since 1899-12-30; here a time of day

// Sender, new name, previous name.
using TNotifyEventName = std::function<void(QObject* Sender, QString sName, QString sOldName)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TItemGC : public QObject
{
    Q_OBJECT
public:
    // Enumerations are stored in composition files by ordinal: the order of values is fixed.
    enum TGradientType
    {
        Ignore,
        Horizontal,
        Vertical,
        Diagonal,
        Radial
    };
    Q_ENUM(TGradientType)
    enum TSpecialTextMacro
    {
        hhmm,
        hhmmss,
        ddmmyyyy,
        mmddyyyy,
        extCSV,
        extTXT,
        timer_hhmmss,
        timer_mmss,
        timer_down_hhmmss,
        timer_down_mmss
    };
    Q_ENUM(TSpecialTextMacro)
    enum TScrollType
    {
        sHorizontal,
        sVertical,
        sVerticalAbs
    };
    Q_ENUM(TScrollType)
    enum TPlayMode
    {
        Loop,
        Normal
    };
    Q_ENUM(TPlayMode)

    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Details READ Details WRITE SetDetails)
    Q_PROPERTY(double Alfa READ Alfa WRITE SetAlfa)
    Q_PROPERTY(int TranspPerc READ TranspPerc WRITE SetTranspPerc)
    Q_PROPERTY(int PosX READ PosX WRITE SetPosX)
    Q_PROPERTY(int PosY READ PosY WRITE SetPosY)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int CGStart READ CGStart WRITE SetCGStart)
    Q_PROPERTY(int CGEnd READ CGEnd WRITE SetCGEnd)
    Q_PROPERTY(int CGInOut READ CGInOut WRITE SetCGInOut)
    Q_PROPERTY(double CGStartTime READ CGStartTime WRITE SetCGStartTime)
    Q_PROPERTY(double CGEndTime READ CGEndTime WRITE SetCGEndTime)
    Q_PROPERTY(int VideoFormat READ VideoFormat WRITE SetVideoFormat)
    Q_PROPERTY(int CGRestartTime READ CGRestartTime WRITE SetCGRestartTime)

    QString Name() const { return FName; }
    void SetName(const QString& sName);
    QString Details() const { return FDetails; }
    void SetDetails(const QString& s) { FDetails = s; }
    // Held to 0..1 (NaN gives 0), as is a rectangle's AlfaEnd.
    double Alfa() const { return FAlfa; }
    void SetAlfa(double d);
    int TranspPerc() const;
    void SetTranspPerc(int i);
    int PosX() const { return FPosX; }
    void SetPosX(int i) { FPosX = i; }
    int PosY() const { return FPosY; }
    void SetPosY(int i) { FPosY = i; }
    int Width() const { return FWidth; }
    void SetWidth(int i) { FWidth = i; }
    int Height() const { return FHeight; }
    void SetHeight(int i) { FHeight = i; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool b) { FEnabled = b; }
    int CGStart() const { return FGCStart; }
    void SetCGStart(int i) { FGCStart = i; }
    int CGEnd() const { return FGCEnd; }
    void SetCGEnd(int i) { FGCEnd = i; }
    int CGInOut() const { return FGCInOut; }
    void SetCGInOut(int i) { FGCInOut = i; }
    // The day-fraction mirrors of CGStart and CGEnd. Writing rounds to milliseconds and keeps
    // the low 32 bits; NaN gives 0, and milliseconds beyond 64 bits the field's nearest limit.
    TTime CGStartTime() const;
    void SetCGStartTime(TTime d);
    TTime CGEndTime() const;
    void SetCGEndTime(TTime d);
    int VideoFormat() const { return FVideoFormat; }
    void SetVideoFormat(int i) { FVideoFormat = i; }
    int CGRestartTime() const { return FGCRestartTime; }
    void SetCGRestartTime(int i) { FGCRestartTime = i; }

    // Writes PosX, then PosY.
    void MoveTo(int iNewX, int iNewY);

    // Copies every published property but Name into oDestination, in declared order, through
    // the destination's accessors. Throws EPropertyError at the first property the destination
    // lacks (those before it are copied) and ERangeError for an ordinal outside its type.
    void CopyPropertiesTo(TItemGC* oDestination) const;

    // Fired after every write of Name, also when the name did not change.
    TNotifyEventName OnChangeName;

protected:
    TItemGC() = default;
    // What every live item's constructor stores: place, size, alpha (unclamped) and name; the
    // item is enabled.
    void placeItem(int iPosX, int iPosY, int iWidth, int iHeight, double dAlfa,
                   const QString& sName);
    void ClampAlpha();
    static int RoundTransp(double dAlfa);
    static double TranspToAlfa(int iTransp);
    static int DaysToMs(double dDays);

    int FPosX = 0;
    int FPosY = 0;
    int FWidth = 0;
    int FHeight = 0;
    double FAlfa = 0.0;
    double FAlfaEnd = 0.0;
    bool FEnabled = false;
    QString FName;
    int FGCStart = 0;
    int FGCEnd = 0;
    int FGCInOut = 0;
    QString FDetails;
    int FVideoFormat = 0;
    int FGCRestartTime = 0;
};

class TItemGCRectangle : public TItemGC
{
    Q_OBJECT
    Q_PROPERTY(int Color1 READ Color1 WRITE SetColor1)
    Q_PROPERTY(int Color2 READ Color2 WRITE SetColor2)
    Q_PROPERTY(TItemGC::TGradientType Gradient READ Gradient WRITE SetGradient)
    Q_PROPERTY(double AlfaEnd READ AlfaEnd WRITE SetAlfaEnd)
    Q_PROPERTY(int TranspPercEnd READ TranspPercEnd WRITE SetTranspPercEnd)
    Q_PROPERTY(bool Shadow READ Shadow WRITE SetShadow)
    Q_PROPERTY(int ShadowOffsetX READ ShadowOffsetX WRITE SetShadowOffsetX)
    Q_PROPERTY(int ShadowOffsetY READ ShadowOffsetY WRITE SetShadowOffsetY)
public:
    // CreateDisabled: a blank for a loader or a copy to fill.
    TItemGCRectangle();
    // Create: a live item as the user adds it.
    TItemGCRectangle(int iPosX, int iPosY, int iWidth, int iHeight, TColor oColor1, TColor oColor2,
                     double dAlfa, TGradientType oGradientType, bool bShadow, const QString& sName);

    TColor Color1() const { return FColor1; }
    void SetColor1(TColor c) { FColor1 = c; }
    TColor Color2() const { return FColor2; }
    void SetColor2(TColor c) { FColor2 = c; }
    TGradientType Gradient() const { return FGradientType; }
    void SetGradient(TGradientType g) { FGradientType = g; }
    double AlfaEnd() const { return FAlfaEnd; }
    void SetAlfaEnd(double d);
    int TranspPercEnd() const;
    void SetTranspPercEnd(int i);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool b) { FShadow = b; }
    int ShadowOffsetX() const { return FOffsetX; }
    void SetShadowOffsetX(int i) { FOffsetX = i; }
    int ShadowOffsetY() const { return FOffsetY; }
    void SetShadowOffsetY(int i) { FOffsetY = i; }

private:
    TColor FColor1 = 0;
    TColor FColor2 = 0;
    TGradientType FGradientType = Ignore;
    bool FShadow = false;
    int FOffsetX = 0;
    int FOffsetY = 0;
};

class TItemGCFile : public TItemGC
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
public:
    TItemGCFile();
    TItemGCFile(int iPosX, int iPosY, int iWidth, int iHeight, const QString& sFile, double dAlfa,
                const QString& sName);

    QString FileName() const { return FFile; }
    void SetFileName(const QString& s) { FFile = s; }

private:
    QString FFile;
};

class TItemGCText : public TItemGC
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(bool Bold READ Bold WRITE SetBold)
    Q_PROPERTY(bool Italic READ Italic WRITE SetItalic)
    Q_PROPERTY(bool Shadow READ Shadow WRITE SetShadow)
    Q_PROPERTY(int ShadowOffsetX READ ShadowOffsetX WRITE SetShadowOffsetX)
    Q_PROPERTY(int ShadowOffsetY READ ShadowOffsetY WRITE SetShadowOffsetY)
public:
    TItemGCText();
    TItemGCText(const QString& sText, int iFontSize, int iPosX, int iPosY, int iWidth, int iHeight,
                TColor oColor, double dAlfaFont, const QString& oFontName, bool bBold, bool bItalic,
                bool bShadow, const QString& sName);

    QString Text() const { return FText; }
    void SetText(const QString& s);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor c) { FFontColor = c; }
    QString FontName() const { return FFontName; }
    void SetFontName(const QString& s);
    int FontSize() const { return FFontSize; }
    void SetFontSize(int i);
    bool Bold() const { return FBold; }
    void SetBold(bool b);
    bool Italic() const { return FItalic; }
    void SetItalic(bool b);
    bool Shadow() const { return FShadow; }
    void SetShadow(bool b);
    int ShadowOffsetX() const { return FOffsetX; }
    void SetShadowOffsetX(int i) { FOffsetX = i; }
    int ShadowOffsetY() const { return FOffsetY; }
    void SetShadowOffsetY(int i) { FOffsetY = i; }

    // Fired after a write that changed the text, the font name, size, bold, italic or shadow.
    // It is an event, never written to a file.
    TNotifyEvent OnChangeFont;

protected:
    // Leaves every field at zero: the starting point of the kinds derived from text items, whose
    // constructors set their own defaults.
    struct ZeroFields
    {
    };
    explicit TItemGCText(ZeroFields) {}
    // placeItem and the font: size, colour, face, bold and italic, stored without notifying.
    void placeText(int iFontSize, int iPosX, int iPosY, int iWidth, int iHeight, TColor oColor,
                   double dAlfaFont, const QString& oFontName, bool bBold, bool bItalic,
                   const QString& sName);
    void FireChangeFont();
    // Stores the value, then fires OnChangeFont when it differed from the field's.
    template <typename T> void StoreAndNotify(T& field, const T& value);

    QString FText;
    TColor FFontColor = 0;
    QString FFontName;
    int FFontSize = 0;
    bool FBold = false;
    bool FItalic = false;
    bool FShadow = false;
    int FOffsetX = 0;
    int FOffsetY = 0;
};

class TItemGCSpecialText : public TItemGCText
{
    Q_OBJECT
    Q_PROPERTY(TItemGC::TSpecialTextMacro Macro READ Macro WRITE SetMacro)
    Q_PROPERTY(int CSVItemX READ CSVItemX WRITE SetCSVItemX)
    Q_PROPERTY(int CSVItemY READ CSVItemY WRITE SetCSVItemY)
public:
    TItemGCSpecialText();
    TItemGCSpecialText(TSpecialTextMacro oMacro, int iFontSize, int iPosX, int iPosY, int iWidth,
                       int iHeight, TColor oColor, double dAlfaFont, const QString& oFontName,
                       bool bBold, bool bItalic, const QString& sName);

    TSpecialTextMacro Macro() const { return FMacro; }
    void SetMacro(TSpecialTextMacro m) { FMacro = m; }
    int CSVItemX() const { return FCSVItemX; }
    void SetCSVItemX(int i) { FCSVItemX = i < 0 ? 0 : i; }
    int CSVItemY() const { return FCSVItemY; }
    void SetCSVItemY(int i) { FCSVItemY = i < 0 ? 0 : i; }

private:
    TSpecialTextMacro FMacro = hhmm;
    int FCSVItemX = 0;
    int FCSVItemY = 0;
};

class TItemGCScroll : public TItemGCText
{
    Q_OBJECT
    Q_PROPERTY(TItemGC::TScrollType Scroll READ Scroll WRITE SetScroll)
    Q_PROPERTY(double Speed READ Speed WRITE SetSpeed)
    Q_PROPERTY(bool ForceUpper READ ForceUpper WRITE SetForceUpper)
public:
    TItemGCScroll();
    TItemGCScroll(const QString& sText, TScrollType oScrollType, int iFontSize, int iPosX,
                  int iPosY, int iWidth, int iHeight, TColor oColor, double dAlfaFont,
                  const QString& oFontName, bool bBold, bool bItalic, const QString& sName);

    TScrollType Scroll() const { return FScrollType; }
    void SetScroll(TScrollType s) { FScrollType = s; }
    double Speed() const { return FScrollSpeed; }
    void SetSpeed(double d) { FScrollSpeed = d; }
    bool ForceUpper() const { return FForceUpper; }
    void SetForceUpper(bool b) { FForceUpper = b; }

private:
    TScrollType FScrollType = sHorizontal;
    double FScrollSpeed = 0.0;
    bool FForceUpper = false;
};

class TItemGCImgSeq : public TItemGC
{
    Q_OBJECT
    Q_PROPERTY(QString Path READ Path WRITE SetPath)
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(TItemGC::TPlayMode PlayMode READ PlayMode WRITE SetPlayMode)
public:
    TItemGCImgSeq();
    TItemGCImgSeq(int iPosX, int iPosY, int iWidth, int iHeight, const QString& sPath,
                  const QString& sMask, double dAlfa, const QString& sName);

    QString Path() const { return FPath; }
    void SetPath(const QString& s) { FPath = s; }
    QString Mask() const { return FMask; }
    void SetMask(const QString& s) { FMask = s; }
    TPlayMode PlayMode() const { return FPlayMode; }
    void SetPlayMode(TPlayMode p) { FPlayMode = p; }

private:
    QString FPath;
    QString FMask;
    TPlayMode FPlayMode = Loop;
};
