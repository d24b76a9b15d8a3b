/*
 * Implements a calendar widget on CustomGrid with two views: a month view of seven rows (a weekday
 * heading and six weeks, optionally led by a week-number column) and a year view of a caption row
 * and a 4×4 grid holding the twelve months. The current date lives in FDate as a day count from
 * 1899-12-30 and is turned into QDate through Julian day numbers by the helpers below. Each setter
 * changes FDate or an option, then calls SyncCalendar, which recomputes FMonthOffset and moves the
 * grid selection. SyncCalendar must run before any cell is mapped to a day, because CellToDay,
 * GetCellType and GetDateFromCell all read FMonthOffset. User input arrives through Click,
 * DblClick, KeyDown and MouseUp and leaves through the OnChange and OnViewChange callbacks.
 */
#include "shared/ui/CalendarGrid.h"

#include "shared/SharedLog.h"

#include "platform/Errors.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace {

constexpr qint64 kJulianDayOf18991230 = 2415019;
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The calendar date of a date-time (the time of day dropped, truncated toward zero); an invalid
// date for NaN, infinities and days far beyond any calendar.
QDate dateOf(double dDate)
{
    // The negated comparison also rejects NaN, because any comparison with NaN is false.
    if (!(std::fabs(dDate) <= 1e15))
        return QDate();
    return QDate::fromJulianDay(qint64(std::trunc(dDate)) + kJulianDayOf18991230);
}

double daysOf(const QDate& date)
{
    return double(date.toJulianDay() - kJulianDayOf18991230);
}

// Midnight of a calendar date; a date outside years 1 to 9999 cannot be encoded.
double encodeDate(int iYear, int iMonth, int iDay)
{
    if (iYear < 1 || iYear > 9999 || iMonth < 1 || iMonth > 12 || iDay < 1 ||
        iDay > TCalendarGrid::DaysOfMonth(iYear, iMonth))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return daysOf(QDate(iYear, iMonth, iDay));
}

// 1 = Sunday to 7 = Saturday.
int weekdayNumber(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7; modulo 7 turns Sunday into 0, so Sunday 7 gives 1 and
    // Monday 1 gives 2.
    return date.dayOfWeek() % 7 + 1;
}

// A Qt weekday (1 = Monday) from a weekday number (1 = Sunday).
int qtWeekday(int iSundayFirst)
{
    return iSundayFirst == 1 ? 7 : iSundayFirst - 1;
}

} // namespace

TCalendarGrid::TCalendarGrid(QWidget* AOwner) : CustomGrid(AOwner), FOwner(AOwner)
{
    // A null owner is refused with the exception type this class uses for bad values.
    if (!AOwner)
        throw EConvertError(QStringLiteral("%1 kann nicht zu  %2 zugewiesen werden")
                                .arg(QStringLiteral("nil"), QStringLiteral("TCalendarGrid")));
    setDrawFocusSelected(true);
    setFixedColor(QColor(0x80, 0x80, 0x80));
    FDate = daysOf(QDate::currentDate());
    // The widget starts on today in year view; ApplyLayout must size the grid before
    // UpdateCalendar selects a cell in it.
    FCalOptions = {coAllowViewChange, coPerformTrailingDay, coShowTrailingDays, coShowHorzLines,
                   coAcceptHoliday,   coShowFocusRect,      coShowCellFrames,   coShowWeekNumbers};
    FCalendarView = cvYearView;
    ApplyLayout();
    UpdateCalendar();
}

bool TCalendarGrid::IsLeapYear(int AYear)
{
    return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
}

int TCalendarGrid::DaysOfMonth(int AYear, int AMonth)
{
    if (AMonth < 1 || AMonth > 12)
        return 0;
    return kDaysInMonth[AMonth - 1] + (AMonth == 2 && IsLeapYear(AYear) ? 1 : 0);
}

int TCalendarGrid::DaysOfCurrentMonth() const
{
    return DaysOfMonth(Year(), Month());
}

int TCalendarGrid::WeekNumberOf(double dDate)
{
    const QDate date = dateOf(dDate);
    // Years below 2 give 0, because the week-0 case below reads January 1 of the previous year.
    if (!date.isValid() || date.year() < 2 || date.year() > 9999)
        return 0;
    const int iYear = date.year();
    const QDate firstOfYear(iYear, 1, 1);
    const int j = weekdayNumber(firstOfYear);
    const int n = int(firstOfYear.daysTo(date));
    // Taking the weekday of the day before gives the date's Monday-based number, Monday 1 to
    // Sunday 7. b is 1 when January 1 falls Monday to Thursday. Example, Monday 2024-01-01: j = 2,
    // b = 1, n = 0, p = 1, so w = 13 / 7 = 1.
    const int p = weekdayNumber(date.addDays(-1));
    const int b = (j >= 2 && j <= 5) ? 1 : 0;
    const int w = (n - p + 7 * b + 7) / 7;
    // Week 0 belongs to the previous year. For 2021-01-01, a Friday, w = 0; 2020 began on a
    // Wednesday (4) and ended on a Thursday (5), so the result is 53.
    if (w == 0) {
        const int jPrev = weekdayNumber(QDate(iYear - 1, 1, 1));
        const int lastPrev = weekdayNumber(QDate(iYear - 1, 12, 31));
        return (jPrev <= 5 && lastPrev >= 5) ? 53 : 52;
    }
    // A week counted as 53 stays 53 only when January 1 falls Sunday to Thursday and December 31
    // falls Thursday to Saturday; otherwise the date is in week 1 of the next year.
    if (w == 53)
        return (j <= 5 && weekdayNumber(QDate(iYear, 12, 31)) >= 5) ? 53 : 1;
    return w;
}

int TCalendarGrid::Day() const
{
    return dateOf(FDate).day();
}

int TCalendarGrid::Month() const
{
    return dateOf(FDate).month();
}

int TCalendarGrid::Year() const
{
    return dateOf(FDate).year();
}

void TCalendarGrid::setDay(int iValue)
{
    setDatePart(3, iValue);
}

void TCalendarGrid::setMonth(int iValue)
{
    setDatePart(2, iValue);
}

void TCalendarGrid::setYear(int iValue)
{
    setDatePart(1, iValue);
}

void TCalendarGrid::setDatePart(int iIndex, int iValue)
{
    // iIndex is 1 for year, 2 for month and 3 for day. Zero, negative and unchanged values, months
    // above 12 and days past the current month are ignored without notice.
    if (iValue <= 0)
        return;
    int iYear = Year(), iMonth = Month(), iDay = Day();
    switch (iIndex) {
    case 1:
        if (iValue == iYear)
            return;
        iYear = iValue;
        break;
    case 2:
        if (iValue > 12 || iValue == iMonth)
            return;
        iMonth = iValue;
        break;
    case 3:
        if (iValue > DaysOfCurrentMonth() || iValue == iDay)
            return;
        iDay = iValue;
        break;
    default:
        return;
    }
    // The day is clamped to the new month's length: January 31 with the month set to 2 in 2023
    // becomes February 28. A year above 9999 reaches encodeDate unclamped, and encodeDate throws
    // EConvertError.
    if (iYear <= 9999)
        iDay = qMin(iDay, DaysOfMonth(iYear, iMonth));
    FDate = encodeDate(iYear, iMonth, iDay);
    // Only a day change, or a month change in year view, keeps the layout, so in those cases the
    // selection just moves without a full repaint.
    SyncCalendar(iIndex == 3 || (iIndex == 2 && FCalendarView == cvYearView));
    NotifyChange();
}

void TCalendarGrid::setCalendarDate(double dValue)
{
    if (dValue == FDate)
        return;
    const QDate before = dateOf(FDate);
    FDate = dValue;
    const QDate after = dateOf(FDate);
    // Only a move within the same month in month view can skip the repaint.
    SyncCalendar(before.year() == after.year() && before.month() == after.month() &&
                 FCalendarView == cvMonthView);
    NotifyChange();
}

void TCalendarGrid::ChangeMonth(int iDelta)
{
    const QDate current = dateOf(FDate);
    const int iDay = current.day();
    // Moving back starts from the 1st of the month and moving forward from its last day, so a
    // delta of -1 or 1 lands in the neighbouring month. The old day is then clamped to that month:
    // March 31, 2024 with -1 gives February 29.
    const QDate start = iDelta <= 0 ? QDate(current.year(), current.month(), 1)
                                    : QDate(current.year(), current.month(),
                                            DaysOfMonth(current.year(), current.month()));
    const QDate landed = start.addDays(iDelta);
    const int iLength = DaysOfMonth(landed.year(), landed.month());
    const int iNewDay = iDay < iLength ? iDay : iLength;
    setCalendarDate(encodeDate(landed.year(), landed.month(), iNewDay));
}

void TCalendarGrid::setCaption4Year(const QString& sValue)
{
    if (sValue == FCaption)
        return;
    FCaption = sValue;
    // The year caption spans the heading row, so only those cells are repainted.
    if (FCalendarView == cvYearView) {
        for (int c = 0; c < colCount(); ++c)
            invalidateCell(c, 0);
    }
}

void TCalendarGrid::setStartOfWeek(TDayOfWeek eValue)
{
    if (eValue == FStartOfWeek)
        return;
    FStartOfWeek = eValue;
    UpdateCalendar();
}

void TCalendarGrid::setCalOptions(const TCalendarOptions& options)
{
    if (options == FCalOptions)
        return;
    FCalOptions = options;
    ApplyLayout();
    update();
    UpdateCalendar();
}

void TCalendarGrid::setCalendarView(TCalendarView eValue)
{
    if (eValue == FCalendarView)
        return;
    FCalendarView = eValue;
    ApplyLayout();
    UpdateCalendar();
    if (OnViewChange)
        OnViewChange(this);
}

int TCalendarGrid::CellToDay(int ACol, int ARow) const
{
    // c is the column among the seven day columns, not counting the week-number column.
    const int c = FCalOptions.contains(coShowWeekNumbers) ? ACol - 1 : ACol;
    // An offset of 1 means the 1st falls in the first day column. The month then starts in row 2,
    // and row 1 shows the last week of the previous month.
    if (FMonthOffset == 1)
        return 1 + c + (ARow - 2) * 7;
    return FMonthOffset + c + (ARow - 1) * 7;
}

TTypeOfCell TCalendarGrid::GetCellType(int ACol, int ARow) const
{
    if (ARow == 0)
        return dtHeading;
    if (FCalendarView == cvYearView)
        return dtMonth;
    if (ACol == 0 && FCalOptions.contains(coShowWeekNumbers))
        return dtWeekNo;
    // Day numbers below 1 or past the month's length are days of the neighbouring months.
    const int d = CellToDay(ACol, ARow);
    if (d < 1 || d > DaysOfCurrentMonth())
        return dtTrailingday;
    return dtDay;
}

bool TCalendarGrid::IsTrailingDay(int ACol, int ARow) const
{
    return GetCellType(ACol, ARow) == dtTrailingday;
}

bool TCalendarGrid::IsCalendarWeek(int ACol, int ARow) const
{
    return GetCellType(ACol, ARow) == dtWeekNo;
}

bool TCalendarGrid::IsToday(int ACol, int ARow) const
{
    return GetCellType(ACol, ARow) == dtDay &&
           GetDateFromCell(ACol, ARow) == daysOf(QDate::currentDate());
}

bool TCalendarGrid::IsWeekend(int, int) const
{
    return false;
}

double TCalendarGrid::GetDateFromCell(int ACol, int ARow) const
{
    const QDate current = dateOf(FDate);
    const int iYear = current.year(), iMonth = current.month();
    const int d = CellToDay(ACol, ARow);
    switch (GetCellType(ACol, ARow)) {
    case dtDay:
        return encodeDate(iYear, iMonth, d);
    case dtTrailingday:
        // A trailing day counts back into the previous month: d = -2 in March 2023 gives 28 - 2 =
        // February 26. Past the month's end it counts on, so d = 33 in March gives April 2.
        // encodeDate throws beyond year 9999 or before year 1.
        if (d <= 0) {
            const int iPrevYear = iMonth == 1 ? iYear - 1 : iYear;
            const int iPrevMonth = iMonth == 1 ? 12 : iMonth - 1;
            return encodeDate(iPrevYear, iPrevMonth, d + DaysOfMonth(iPrevYear, iPrevMonth));
        } else {
            const int iNextYear = iMonth == 12 ? iYear + 1 : iYear;
            const int iNextMonth = iMonth == 12 ? 1 : iMonth + 1;
            return encodeDate(iNextYear, iNextMonth, d - DaysOfMonth(iYear, iMonth));
        }
    default:
        // Heading, week-number and month cells map to the current date with its time of day
        // dropped.
        return daysOf(current);
    }
}

QString TCalendarGrid::GetCellText(int ACol, int ARow) const
{
    const QLocale locale;
    switch (GetCellType(ACol, ARow)) {
    case dtHeading: {
        if (FCalendarView != cvMonthView)
            return QString();
        int c = ACol;
        if (FCalOptions.contains(coShowWeekNumbers)) {
            if (ACol == 0)
                return QString();
            c = ACol - 1;
        }
        // Column 0 shows the weekday after int(FStartOfWeek) in Sunday-first numbering, and the
        // name comes from the default QLocale.
        const int iNumber = (int(FStartOfWeek) + c) % 7 + 1;
        return locale.dayName(qtWeekday(iNumber), QLocale::ShortFormat);
    }
    case dtWeekNo:
        try {
            // Column 1 is the first day column whenever a week-number column exists, so each row
            // is numbered by its first day.
            return QString::number(WeekNumberOf(GetDateFromCell(1, ARow)));
        } catch (const EConvertError& e) {
            // A row beyond the encodable dates shows week 0.
            qCDebug(lcShared).noquote() << "Week number of row" << ARow << ":" << e.message();
            return QString::number(0);
        }
    case dtDay:
        return QString::number(CellToDay(ACol, ARow));
    case dtTrailingday:
        if (!FCalOptions.contains(coShowTrailingDays))
            return QString();
        try {
            return QString::number(dateOf(GetDateFromCell(ACol, ARow)).day());
        } catch (const EConvertError& e) {
            // Beyond the first or the last encodable month: the cell stays empty.
            qCDebug(lcShared).noquote() << "Trailing day of" << ACol << ARow << ":" << e.message();
            return QString();
        }
    case dtMonth: {
        // The year view places January to April in row 1, so the cell (2, 3) shows month 11.
        const int i = ACol + (ARow - 1) * 4;
        const QString sName = locale.monthName(i + 1, QLocale::LongFormat);
        // Month names of four letters or fewer are shown in full; longer ones are shortened and
        // end with a single period.
        if (sName.size() <= 4)
            return sName;
        QString sShort = locale.monthName(i + 1, QLocale::ShortFormat);
        if (sShort.endsWith(QLatin1Char('.')))
            sShort.chop(1); // some locales end the short name with a period already
        return sShort + QLatin1Char('.');
    }
    }
    return QString();
}

void TCalendarGrid::UpdateCalendar()
{
    SyncCalendar(false);
}

void TCalendarGrid::SyncCalendar(bool bSelectionOnly)
{
    // FUpdating stays set for the whole resync and is cleared even when an exception leaves the
    // function.
    struct UpdatingGuard
    {
        bool& flag;
        explicit UpdatingGuard(bool& f) : flag(f) { flag = true; }
        ~UpdatingGuard() { flag = false; }
    } guard(FUpdating);

    const QDate current = dateOf(FDate);
    const int w = weekdayNumber(QDate(current.year(), current.month(), 1));
    const int s = int(FStartOfWeek);
    // k = (w - s + 7) % 7 puts the offset between 2 and -4, and 2 becomes -5, so the 1st is never
    // placed left of the first day column. Example: w = 4 with s = 0 gives offset -2, and row 1,
    // column 3 then holds day 1.
    FMonthOffset = 2 - ((w - s + 7) % 7);
    if (FMonthOffset == 2)
        FMonthOffset = -5;

    int iCol, iRow;
    if (FCalendarView == cvMonthView) {
        // This inverts CellToDay: day 1 with offset -2 gives k = 3, so the selection goes to
        // column 3, row 1.
        const int k = current.day() - FMonthOffset;
        iCol = k % 7 + (FCalOptions.contains(coShowWeekNumbers) ? 1 : 0);
        iRow = k / 7 + 1 + (FMonthOffset == 1 ? 1 : 0);
    } else {
        iCol = (current.month() - 1) % 4;
        iRow = (current.month() - 1) / 4 + 1;
    }
    moveColRow(iCol, iRow);
    if (!bSelectionOnly)
        update();
}

void TCalendarGrid::ApplyLayout()
{
    if (FCalendarView == cvMonthView) {
        setRowCount(7);
        for (int r = 0; r < 7; ++r)
            setRowHeight(r, FRowHeightMonth);
        if (FCalOptions.contains(coShowWeekNumbers)) {
            setColCount(8);
            setFixedCols(1);
            for (int c = 0; c < 8; ++c)
                setColWidth(c, FColWidthMonthWeekNo);
            // Column 0 takes whatever width the seven day columns and their grid lines leave.
            setColWidth(0, width() - 7 * gridLineWidth() - 7 * FColWidthMonthWeekNo);
        } else {
            setColCount(7);
            setFixedCols(0);
            for (int c = 0; c < 7; ++c)
                setColWidth(c, FColWidthMonth);
        }
    } else {
        setFixedCols(0);
        setColCount(4);
        setRowCount(4);
        for (int c = 0; c < 4; ++c)
            setColWidth(c, FColWidthYear);
        for (int r = 0; r < 4; ++r)
            setRowHeight(r, FRowHeightYear);
        // Row 0 of the year view has the month view's row height, and the three month rows share
        // the rest of the height.
        setRowHeight(0, FRowHeightMonth);
    }
    setFixedRows(1);
}

void TCalendarGrid::resizeEvent(QResizeEvent* pEvent)
{
    const int W = pEvent->size().width();
    const int H = pEvent->size().height();
    const int g = gridLineWidth();
    // The sizes divide the widget's extent minus its grid lines. For example W = 700 and g = 1
    // gives day columns (700 - 6) / 7 = 99 pixels wide.
    FColWidthMonth = (W - 6 * g) / 7;
    FRowHeightMonth = (H - 6 * g) / 7;
    FColWidthMonthWeekNo = (W - 7 * g) / 8;
    FColWidthYear = (W - 3 * g) / 4;
    FRowHeightYear = (H - 3 * g - FRowHeightMonth) / 3;
    ApplyLayout();
}

bool TCalendarGrid::SelectCell(int ACol, int ARow)
{
    // Empty cells and trailing days cannot take the selection. MouseUp handles clicks on trailing
    // days instead.
    if (GetCellText(ACol, ARow).isEmpty() || IsTrailingDay(ACol, ARow))
        return false;
    return CustomGrid::SelectCell(ACol, ARow);
}

void TCalendarGrid::Click()
{
    CustomGrid::Click();
    const QString sText = GetCellText(col(), row());
    if (FCalendarView == cvMonthView) {
        // A weekday name in the heading converts to 0, which setDay ignores.
        if (!sText.isEmpty())
            setDay(sText.toInt());
    } else {
        // Clicking the caption row gives a month of 0 or less, which setMonth ignores. The day is
        // lowered to the target month's length before the month is set.
        const int m = (row() - 1) * 4 + col() + 1;
        if (Day() > DaysOfMonth(Year(), m))
            setDay(DaysOfMonth(Year(), m));
        setMonth(m);
    }
}

void TCalendarGrid::DblClick()
{
    CustomGrid::DblClick();
    if (OnDblClick)
        OnDblClick(this);
    if (FCalendarView == cvYearView && FCalOptions.contains(coAllowViewChange)) {
        // Without this flag, the MouseUp that follows would read the cell under the pointer in the
        // new month layout and might jump to a trailing day.
        FSkipMouseUp = true;
        setMonth((row() - 1) * 4 + col() + 1);
        setCalendarView(cvMonthView);
    }
}

void TCalendarGrid::KeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
    // The keypad flag is left out of this mask, so keypad plus and minus still count as unmodified
    // keys.
    const Qt::KeyboardModifiers modifiers =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!modifiers) {
        const bool bKeypad = Shift.testFlag(Qt::KeypadModifier);
        const bool bBack = Key == Qt::Key_Left || (bKeypad && Key == Qt::Key_Minus);
        const bool bForward = Key == Qt::Key_Right || (bKeypad && Key == Qt::Key_Plus);
        if (bBack || bForward) {
            if (FCalendarView == cvMonthView) {
                // Stepping past the first or last day of the month goes through setCalendarDate,
                // because setDay cannot leave the month. Key = 0 below keeps CustomGrid from
                // moving the selection again.
                if (bBack)
                    Day() == 1 ? setCalendarDate(FDate - 1) : setDay(Day() - 1);
                else
                    Day() == DaysOfCurrentMonth() ? setCalendarDate(FDate + 1) : setDay(Day() + 1);
            } else {
                ChangeMonth(bBack ? -1 : 1);
            }
            Key = 0;
            return;
        }
    }
    CustomGrid::KeyDown(Key, Shift);
}

void TCalendarGrid::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& pos)
{
    CustomGrid::MouseUp(Button, Shift, pos);
    int iCol, iRow;
    // A trailing day moves to its own month only when both trailing-day options are on and the
    // release lands below the heading row.
    if (Button == Qt::LeftButton && FCalOptions.contains(coShowTrailingDays) &&
        FCalOptions.contains(coPerformTrailingDay) && mouseToCell(pos, iCol, iRow) && iRow > 0 &&
        IsTrailingDay(iCol, iRow) && !FSkipMouseUp) {
        FDate = GetDateFromCell(iCol, iRow);
        UpdateCalendar();
        NotifyChange();
    }
    // The skip flag lasts for one release only.
    FSkipMouseUp = false;
}

void TCalendarGrid::NotifyChange()
{
    if (OnChange)
        OnChange(this);
}

void TCalendarGrid::Paint()
{
    CustomGrid::Paint();
    QPainter* pCanvas = Canvas();
    if (FCalendarView == cvYearView) {
        // The year caption is drawn over the four heading cells merged into one rectangle.
        const QRect caption = cellRect(0, 0).united(cellRect(3, 0));
        pCanvas->fillRect(caption, fixedColor());
        pCanvas->drawText(caption, Qt::AlignCenter, FCaption);
    }
    if (FCalOptions.contains(coShowHorzLines)) {
        pCanvas->setPen(QPen(fixedColor(), 1, Qt::SolidLine));
        int y = 0;
        // Each line is drawn at the running sum of row heights, below every row except the last.
        for (int i = 0; i <= rowCount() - 2; ++i) {
            y += rowHeight(i);
            pCanvas->drawLine(0, y, width(), y);
        }
    }
}

void TCalendarGrid::DrawCell(int ACol, int ARow, const QRect& Rect, TGridDrawState State)
{
    const QString sText = GetCellText(ACol, ARow);
    // A handler gets the text and the cell type and does all of the drawing itself; otherwise the
    // text is just centred in the cell.
    if (OnDrawCalendarCell)
        OnDrawCalendarCell(this, sText, ACol, ARow, Rect, State, GetCellType(ACol, ARow));
    else
        Canvas()->drawText(Rect, Qt::AlignCenter, sText);
}
