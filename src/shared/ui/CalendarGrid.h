#pragma once

#include "shared/ui/CustomGrid.h"

#include <QMetaType>
#include <QObject>
#include <initializer_list>

// Types shared by the calendar grid and the calendar control.
namespace CalendarTypes {
Q_NAMESPACE

enum TDayOfWeek : quint8
{
    Sunday,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday
};
Q_ENUM_NS(TDayOfWeek)

enum TCalendarView : quint8
{
    cvMonthView,
    cvYearView
};
Q_ENUM_NS(TCalendarView)

enum TCalOption : quint8
{
    coAllowViewChange,
    coPerformTrailingDay,
    coShowTrailingDays,
    coShowHorzLines,
    coShowHeading,
    coAcceptHoliday,
    coShowFocusRect,
    coShowFrame,
    coShowCellFrames,
    coShowWeekNumbers,
    coShowNavButtons,
    coShowTitle
};
Q_ENUM_NS(TCalOption)

enum TTypeOfCell : quint8
{
    dtHeading,
    dtWeekNo,
    dtTrailingday,
    dtDay,
    dtMonth
};
Q_ENUM_NS(TTypeOfCell)

} // namespace CalendarTypes

using CalendarTypes::TCalendarView;
using CalendarTypes::TCalOption;
using CalendarTypes::TDayOfWeek;
using CalendarTypes::TTypeOfCell;
using enum CalendarTypes::TDayOfWeek;
using enum CalendarTypes::TCalendarView;
using enum CalendarTypes::TCalOption;
using enum CalendarTypes::TTypeOfCell;

// A set of calendar options, bit n for the option of ordinal n.
class TCalendarOptions
{
public:
    constexpr TCalendarOptions() = default;
    constexpr TCalendarOptions(std::initializer_list<TCalOption> options)
    {
        for (TCalOption option : options)
            m_bits |= bit(option);
    }
    static constexpr TCalendarOptions fromBits(quint16 bits)
    {
        TCalendarOptions options;
        options.m_bits = bits & 0x0FFF;
        return options;
    }
    constexpr quint16 bits() const { return m_bits; }
    constexpr bool contains(TCalOption option) const { return m_bits & bit(option); }
    constexpr TCalendarOptions operator+(TCalOption option) const
    {
        return fromBits(m_bits | bit(option));
    }
    constexpr TCalendarOptions operator-(TCalOption option) const
    {
        return fromBits(m_bits & ~bit(option));
    }
    constexpr bool operator==(const TCalendarOptions&) const = default;

private:
    static constexpr quint16 bit(TCalOption option) { return quint16(1u << unsigned(option)); }
    quint16 m_bits = 0;
};
Q_DECLARE_METATYPE(TCalendarOptions)

// Draws one cell of the calendar grid on the grid's Canvas().
using TDrawCalendarCellEvent =
    std::function<void(QObject* Sender, const QString& AText, int Col, int Row, QRect Rect,
                       TGridDrawState State, TTypeOfCell AType)>;

// The grid inside the calendar control: holds the current date (CalendarDate, days since
// 1899-12-30) and shows it as a month (weekday heading, six week rows, optional week-number
// column) or as a year (caption row over twelve months). Maps cells to dates, moves the date
// with mouse and keyboard, lays its cells out on every resize and hands every cell to
// OnDrawCalendarCell. Its owner (a widget, normally the calendar control) is its parent.
// UI thread only.
class TCalendarGrid : public CustomGrid
{
    Q_OBJECT
    Q_PROPERTY(int Day READ Day WRITE setDay STORED false)
    Q_PROPERTY(int Month READ Month WRITE setMonth STORED false)
    Q_PROPERTY(int Year READ Year WRITE setYear STORED false)
    Q_PROPERTY(QString Caption4Year READ Caption4Year WRITE setCaption4Year)
    Q_PROPERTY(CalendarTypes::TDayOfWeek StartOfWeek READ StartOfWeek WRITE setStartOfWeek)
    Q_PROPERTY(TCalendarOptions CalOptions READ CalOptions WRITE setCalOptions)
    Q_PROPERTY(int WeekNumber READ WeekNumber)
    Q_PROPERTY(CalendarTypes::TCalendarView CalendarView READ CalendarView WRITE setCalendarView)
public:
    // AOwner must not be null: a null owner raises EConvertError.
    explicit TCalendarGrid(QWidget* AOwner);

    // The parts of the current date. Writing ignores 0 or less, the current value, a month
    // above 12 and a day beyond the month; a year above 9999 raises EConvertError.
    int Day() const;
    int Month() const;
    int Year() const;
    void setDay(int iValue);
    void setMonth(int iValue);
    void setYear(int iValue);

    double CalendarDate() const { return FDate; }
    void setCalendarDate(double dValue);

    QString Caption4Year() const { return FCaption; }
    void setCaption4Year(const QString& sValue);
    TDayOfWeek StartOfWeek() const { return FStartOfWeek; }
    void setStartOfWeek(TDayOfWeek eValue);
    TCalendarOptions CalOptions() const { return FCalOptions; }
    void setCalOptions(const TCalendarOptions& options);
    TCalendarView CalendarView() const { return FCalendarView; }
    void setCalendarView(TCalendarView eValue);
    int WeekNumber() const { return WeekNumberOf(FDate); }
    int MonthOffset() const { return FMonthOffset; }

    static bool IsLeapYear(int AYear);
    static int DaysOfMonth(int AYear, int AMonth);
    // The ISO 8601 week number of a date (days since 1899-12-30); 0 when it cannot be computed.
    static int WeekNumberOf(double dDate);
    int DaysOfCurrentMonth() const;

    bool IsTrailingDay(int ACol, int ARow) const;
    bool IsCalendarWeek(int ACol, int ARow) const;
    bool IsToday(int ACol, int ARow) const;
    bool IsWeekend(int ACol, int ARow) const;
    TTypeOfCell GetCellType(int ACol, int ARow) const;
    double GetDateFromCell(int ACol, int ARow) const;
    QString GetCellText(int ACol, int ARow) const;
    // The day number of a cell in the month layout; may be 0 or less (previous month) or
    // beyond the month's length (next month).
    int CellToDay(int ACol, int ARow) const;

    void UpdateCalendar();
    // Moves the date one month back (-1) or forward (+1), keeping the day where it exists.
    void ChangeMonth(int iDelta);

    TNotifyEvent OnChange;
    TNotifyEvent OnViewChange;
    TNotifyEvent OnDblClick;
    TDrawCalendarCellEvent OnDrawCalendarCell;

protected:
    void Paint() override;
    void DrawCell(int ACol, int ARow, const QRect& Rect, TGridDrawState State) override;
    bool SelectCell(int ACol, int ARow) override;
    void Click() override;
    void DblClick() override;
    void KeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& pos) override;
    virtual void NotifyChange();
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void SyncCalendar(bool bSelectionOnly);
    void ApplyLayout();
    void setDatePart(int iIndex, int iValue);

    QWidget* FOwner;
    TDayOfWeek FStartOfWeek = Sunday;
    double FDate = 0;
    QString FCaption;
    TCalendarView FCalendarView = cvYearView;
    TCalendarOptions FCalOptions;
    bool FUpdating = false;
    int FMonthOffset = 0;
    bool FSkipMouseUp = false;
    int FColWidthMonth = 0;
    int FRowHeightMonth = 0;
    int FColWidthMonthWeekNo = 0;
    int FColWidthYear = 0;
    int FRowHeightYear = 0;
};
