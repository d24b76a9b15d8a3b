#pragma once

#include "shared/ui/CalendarGrid.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QStringList>

class QTimer;
class TQtCalendar;

// A colour as the value $00BBGGRR, or a system colour $FF0000nn.
using TColor = quint32;

namespace CalendarColors {
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clActiveCaption = 0xFF000002;
constexpr TColor clInactiveCaptionText = 0xFF000013;
constexpr TColor clHighlight = 0xFF00000D;
// The colour a TColor stands for (system colours from the application's palette).
QColor toQColor(TColor color);
} // namespace CalendarColors

// The thirteen colours of a calendar. Writing one applies it to the calendar at once (see
// TQtCalendar::ApplyColor), stores it and repaints the calendar. Owned by its calendar.
class TQtCalendarColors : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint TextColor READ TextColor WRITE setTextColor)
    Q_PROPERTY(uint TitleBackColor READ TitleBackColor WRITE setTitleBackColor)
    Q_PROPERTY(uint TitleTextColor READ TitleTextColor WRITE setTitleTextColor)
    Q_PROPERTY(uint MonthBackColor READ MonthBackColor WRITE setMonthBackColor)
    Q_PROPERTY(uint TrailingTextColor READ TrailingTextColor WRITE setTrailingTextColor)
    Q_PROPERTY(uint TodaysColor READ TodaysColor WRITE setTodaysColor)
    Q_PROPERTY(uint TodaysBorderColor READ TodaysBorderColor WRITE setTodaysBorderColor)
    Q_PROPERTY(uint TodaysTextColor READ TodaysTextColor WRITE setTodaysTextColor)
    Q_PROPERTY(uint SelectedBorderColor READ SelectedBorderColor WRITE setSelectedBorderColor)
    Q_PROPERTY(uint SelectedColor READ SelectedColor WRITE setSelectedColor)
    Q_PROPERTY(uint SelectedTextColor READ SelectedTextColor WRITE setSelectedTextColor)
    Q_PROPERTY(uint FlyByColor READ FlyByColor WRITE setFlyByColor)
public:
    static constexpr int kCount = 13;

    explicit TQtCalendarColors(TQtCalendar* AOwner);

    TColor GetColor(int Index) const { return m_colors[Index]; }
    // Applies the value to the owner, stores it, repaints the owner.
    void SetColor(int Index, TColor Value);
    // SetColor for every index with the stored values.
    void ApplyAll();
    // Copies the thirteen values of another colour set without applying them. Anything else
    // (null included) raises EConvertError.
    void Assign(const QObject* Source);

    TColor BackColor() const { return m_colors[0]; }
    TColor TextColor() const { return m_colors[1]; }
    TColor TitleBackColor() const { return m_colors[2]; }
    TColor TitleTextColor() const { return m_colors[3]; }
    TColor MonthBackColor() const { return m_colors[4]; }
    TColor TrailingTextColor() const { return m_colors[5]; }
    TColor TodaysColor() const { return m_colors[6]; }
    TColor TodaysBorderColor() const { return m_colors[7]; }
    TColor TodaysTextColor() const { return m_colors[8]; }
    TColor SelectedBorderColor() const { return m_colors[9]; }
    TColor SelectedColor() const { return m_colors[10]; }
    TColor SelectedTextColor() const { return m_colors[11]; }
    TColor FlyByColor() const { return m_colors[12]; }
    void setBackColor(TColor v) { SetColor(0, v); }
    void setTextColor(TColor v) { SetColor(1, v); }
    void setTitleBackColor(TColor v) { SetColor(2, v); }
    void setTitleTextColor(TColor v) { SetColor(3, v); }
    void setMonthBackColor(TColor v) { SetColor(4, v); }
    void setTrailingTextColor(TColor v) { SetColor(5, v); }
    void setTodaysColor(TColor v) { SetColor(6, v); }
    void setTodaysBorderColor(TColor v) { SetColor(7, v); }
    void setTodaysTextColor(TColor v) { SetColor(8, v); }
    void setSelectedBorderColor(TColor v) { SetColor(9, v); }
    void setSelectedColor(TColor v) { SetColor(10, v); }
    void setSelectedTextColor(TColor v) { SetColor(11, v); }
    void setFlyByColor(TColor v) { SetColor(12, v); }

private:
    TQtCalendar* Owner;
    TColor m_colors[kCount];
};

// A text button of the calendar's title bar: shows FlyByColor while the mouse is over it and,
// with AllowTimer, repeats its click while held: first after 400 ms, then every 100 ms, and
// once more on release. Its own Enabled flag only switches the fly-by colour and the repeat;
// it does not grey the button or stop its clicks. UI thread only.
class TCalendarButton : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(bool Enabled READ ButtonEnabled WRITE SetButtonEnabled)
    Q_PROPERTY(uint FlyByColor READ FlyByColor WRITE SetButtonFlyByColor)
    Q_PROPERTY(bool AllowTimer READ AllowTimer WRITE setAllowTimer)
public:
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kNextRepeatMs = 100;

    explicit TCalendarButton(QWidget* AOwner = nullptr);
    ~TCalendarButton() override;

    bool ButtonEnabled() const { return FEnabled; }
    virtual void SetButtonEnabled(bool Value);
    TColor FlyByColor() const { return FFlyByColor; }
    virtual void SetButtonFlyByColor(TColor Value);
    bool AllowTimer() const { return FAllowTimer; }
    void setAllowTimer(bool bValue) { FAllowTimer = bValue; }
    QWidget* FocusControl() const { return m_pFocusControl; }
    void setFocusControl(QWidget* pControl) { m_pFocusControl = pControl; }

    // The font colour (the text colour of the label).
    QColor fontColor() const;
    void setFontColor(const QColor& color);

    // The repeat timer; null until the first press.
    QTimer* RepeatTimer() const { return FRepeatTimer; }
    // One tick of the repeat timer.
    void RepeatTimerTimer();
    // Runs OnClick.
    void Click();

    TNotifyEvent OnClick;

protected:
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    TColor FFlyByColor = 0x0000FF;
    bool FEnabled = true;
    QColor FOrigColor;
    QTimer* FRepeatTimer = nullptr;
    bool FAllowTimer = true;
    QWidget* m_pFocusControl = nullptr;
    bool m_bHeld = false;
};

// A date-picking panel: a title bar with "<", the title and ">" over the calendar grid, with
// thirteen colours, special days with notes and events whose sender is the calendar.
// CalendarDate is days since 1899-12-30. UI thread only; owns all its parts.
class TQtCalendar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Caption4Year READ Caption4Year WRITE setCaption4Year)
    Q_PROPERTY(QFont SpecialDayFont READ SpecialDayFont WRITE setSpecialDayFont)
    Q_PROPERTY(QStringList SpecialDay READ SpecialDay WRITE setSpecialDay)
    Q_PROPERTY(QStringList SpecialList READ SpecialList WRITE setSpecialList)
    Q_PROPERTY(CalendarTypes::TDayOfWeek StartOfWeek READ StartOfWeek WRITE setStartOfWeek)
    Q_PROPERTY(int Day READ Day WRITE setDay STORED false)
    Q_PROPERTY(int Month READ Month WRITE setMonth STORED false)
    Q_PROPERTY(int Year READ Year WRITE setYear STORED false)
    Q_PROPERTY(TQtCalendarColors* Colors READ Colors WRITE setColors)
    Q_PROPERTY(CalendarTypes::TCalendarView ViewStyle READ ViewStyle WRITE setViewStyle)
    Q_PROPERTY(TCalendarOptions Options READ Options WRITE setOptions)
public:
    explicit TQtCalendar(QWidget* AOwner = nullptr);
    ~TQtCalendar() override;

    QString Caption4Year() const;
    void setCaption4Year(const QString& sValue);
    QFont SpecialDayFont() const { return FSpecialDayFont; }
    void setSpecialDayFont(const QFont& font) { FSpecialDayFont = font; }
    QColor SpecialDayFontColor() const { return m_specialDayFontColor; }
    void setSpecialDayFontColor(const QColor& color) { m_specialDayFontColor = color; }
    // Day numbers as the grid shows them ("5", not "05"), and the note of each.
    QStringList SpecialDay() const { return FSpecialDay; }
    void setSpecialDay(const QStringList& days);
    QStringList SpecialList() const { return FSpecialList; }
    void setSpecialList(const QStringList& notes);
    TDayOfWeek StartOfWeek() const;
    void setStartOfWeek(TDayOfWeek eValue);
    int Day() const;
    int Month() const;
    int Year() const;
    void setDay(int iValue);
    void setMonth(int iValue);
    void setYear(int iValue);
    TQtCalendarColors* Colors() const { return FCalendarColors; }
    void setColors(TQtCalendarColors* pColors) { FCalendarColors->Assign(pColors); }
    TCalendarView ViewStyle() const;
    void setViewStyle(TCalendarView eValue);
    TCalendarOptions Options() const;
    void setOptions(const TCalendarOptions& options);
    double CalendarDate() const;
    void setCalendarDate(double dValue);

    void PrevMonth();
    void NextMonth();
    void PrevYear();
    void NextYear();
    void UpdateTitle();
    void ApplyColor(int Index, TColor Value);

    TCalendarGrid* grid() const { return FGrid; }
    QFrame* toolPanel() const { return FToolPanel; }
    TCalendarButton* titleLabel() const { return FTitleLabel; }
    TCalendarButton* btnLeft() const { return FBtnLeft; }
    TCalendarButton* btnRight() const { return FBtnRight; }

    TNotifyEvent OnViewChange;
    TNotifyEvent OnChange;
    TNotifyEvent OnDblClick;
    TKeyPressEvent OnKeyPress;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void ButtonClick(QObject* Sender);
    void GridChange(QObject* Sender);
    void GridViewChange(QObject* Sender);
    void GridDblClick(QObject* Sender);
    void GridKeyPress(QObject* Sender, QChar& Key);
    void GridDrawCalendarCell(QObject* Sender, const QString& AText, int Col, int Row, QRect Rect,
                              TGridDrawState State, TTypeOfCell AType);

    QFont FSpecialDayFont;
    QColor m_specialDayFontColor = Qt::black;
    QStringList FSpecialDay;
    QStringList FSpecialList;
    QFrame* FToolPanel = nullptr;
    TCalendarGrid* FGrid = nullptr;
    TCalendarButton* FTitleLabel = nullptr;
    TCalendarButton* FBtnLeft = nullptr;
    TCalendarButton* FBtnRight = nullptr;
    TQtCalendarColors* FCalendarColors = nullptr;
};
