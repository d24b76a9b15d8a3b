/*
 * Tests TCalendarGrid, the grid of day or month cells inside the calendar: ISO week numbers, where
 * a month's days fall in the month view, cell texts and types, keyboard and mouse moves, the Day,
 * Month and Year setters and their limits, column and row sizes, and what the drawing event
 * receives. Dates go into the grid as day counts from 30 Dec 1899 through days() and come back
 * through dateOf(). Every test builds a GridFixture, which shows the grid at its dialog size and
 * only then starts counting OnChange and OnViewChange, so iChanges covers just what the test
 * itself does. The default locale is US English, so headings read "Sun" and month names can be
 * compared as text.
 */
#include "common/DataRows.h"
#include "platform/Errors.h"
#include "shared/ui/CalendarGrid.h"

#include <QDate>
#include <QLocale>
#include <QtTest>
#include <memory>

namespace {

// Whole days from 30 Dec 1899 to the date, the form in which the grid takes its date; for example,
// 1 Jan 1900 gives 2.
double days(const QDate& date)
{
    return double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

// Inverse of days(); the cast to qint64 drops a time-of-day fraction, so 45424.75 and 45424 give
// the same date.
QDate dateOf(double dDays)
{
    return QDate(1899, 12, 30).addDays(qint64(dDays));
}

// A grid on its own owner, shown at the size it has in the dialog's calendar, counting the
// changes it reports.
struct GridFixture
{
    // Parent widget of the grid; it is resized and shown so the grid has real cell rectangles for
    // mouse clicks and painting.
    QWidget owner;
    TCalendarGrid* grid;
    // Calls of OnChange counted from the moment the handlers are attached at the end of the
    // constructor.
    int iChanges = 0;
    int iViewChanges = 0;

    // Order matters: view and date are set before the handlers are attached, so the fixture's own
    // setup adds nothing to iChanges or iViewChanges.
    explicit GridFixture(const QDate& date, TCalendarView view = cvMonthView)
    {
        grid = new TCalendarGrid(&owner);
        // 230 by 164, the sizes that layout() divides into columns and rows.
        grid->setGeometry(0, 0, 230, 164);
        owner.resize(230, 164);
        grid->setCalendarView(view);
        grid->setCalendarDate(days(date));
        owner.show();
        if (!QTest::qWaitForWindowExposed(&owner))
            qWarning("the grid was not exposed");
        // The QCOMPARE inside makes the running test fail if a change is reported with any sender
        // other than the grid.
        grid->OnChange = [this](QObject* pSender) {
            QCOMPARE(pSender, grid);
            ++iChanges;
        };
        grid->OnViewChange = [this](QObject*) { ++iViewChanges; };
    }
    // The grid's current date with any time of day dropped.
    QDate date() const { return dateOf(grid->CalendarDate()); }
    // Centre of a cell in grid coordinates, where the mouse tests click; with week numbers shown,
    // column 0 holds week numbers and row 0 the headings.
    QPoint centre(int iCol, int iRow) const { return grid->cellRect(iCol, iRow).center(); }
};

} // namespace

class TestCalendarGrid : public QObject
{
    Q_OBJECT

private slots:
    // US English for every test, so headings, month names and titles compared as text match.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Rows near year boundaries, where the ISO week belongs to the neighbouring year: Monday 31
    // Dec 2018 is in week 1 of 2019, while Friday 1 Jan 2021 and Sunday 3 Jan 2021 are still in
    // week 53 of 2020.
    void isoWeekNumbers_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("week");
        QTest::newRow("31 Dec 2018") << QDate(2018, 12, 31) << 1;
        QTest::newRow("1 Jan 2021") << QDate(2021, 1, 1) << 53;
        QTest::newRow("1 Jan 2016") << QDate(2016, 1, 1) << 53;
        QTest::newRow("28 Dec 2015") << QDate(2015, 12, 28) << 53;
        QTest::newRow("3 Jan 2021, a Sunday") << QDate(2021, 1, 3) << 53;
        QTest::newRow("4 Jan 2021, a Monday") << QDate(2021, 1, 4) << 1;
        QTest::newRow("1 Jan 2023, a Sunday") << QDate(2023, 1, 1) << 52;
        QTest::newRow("29 Dec 2025") << QDate(2025, 12, 29) << 1;
    }

    void isoWeekNumbers()
    {
        QFETCH(QDate, date);
        QFETCH(int, week);
        // WeekNumberOf is static and takes the day count, so no grid is needed.
        QCOMPARE(TCalendarGrid::WeekNumberOf(days(date)), week);
    }

    // Compares WeekNumberOf with QDate::weekNumber, which follows ISO 8601, for every day from
    // 1901 through 2100; the first date that differs is named in ISO form.
    void isoWeekNumbersAgreeEveryDay()
    {
        for (QDate d(1901, 1, 1); d.year() <= 2100; d = d.addDays(1)) {
            if (TCalendarGrid::WeekNumberOf(days(d)) != d.weekNumber())
                QFAIL(qPrintable(d.toString(Qt::ISODate)));
        }
    }

    // The week column shows the ISO week of the Sunday that opens the row, so the row 10–16 Jan
    // shows 1 although its Monday to Saturday fall in ISO week 2.
    void weekShownForSundayRows_data()
    {
        DataRows::add<int, QString, QString>(
            {"row", "sunday", "week"},
            {
                // January 2021 with weeks starting on Sunday: 1 January is a Friday.
                {"row of Sunday 27 Dec", 1, "27", "52"},
                {"row of Sunday 3 Jan", 2, "3", "53"},
                {"row of Sunday 10 Jan", 3, "10", "1"},
                {"row of Sunday 31 Jan", 6, "31", "4"},
            });
    }

    // The date 15 Jan 2021 only chooses the month shown; the row parameter picks which week row is
    // read.
    void weekShownForSundayRows()
    {
        QFETCH(int, row);
        QFETCH(QString, sunday);
        QFETCH(QString, week);
        GridFixture f(QDate(2021, 1, 15));
        // Column 1 is the first day column, because column 0 holds week numbers.
        QCOMPARE(f.grid->GetCellText(1, row), sunday);
        QCOMPARE(f.grid->GetCellType(0, row), dtWeekNo);
        QCOMPARE(f.grid->GetCellText(0, row), week);
        // The corner cell above the week column stays empty, and the first heading is the
        // abbreviated Sunday.
        QCOMPARE(f.grid->GetCellText(0, 0), QString());
        QCOMPARE(f.grid->GetCellText(1, 0), QStringLiteral("Sun"));
    }

    // With Sunday start, the offset is 1 minus the days from the week's start to the 1st: Monday
    // gives 0, Saturday 1 − 6 = −5. For offsets of 0 or less, day 1 sits in row 1 at column 2 −
    // offset; for example, Tuesday gives 2 + 1 = 3. When the 1st is itself the week's first day,
    // the offset is 1 and day 1 moves to column 1 of row 2, which leaves the whole first row to
    // the previous month.
    void monthOffsets_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("startOfWeek");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("col"); // of day 1, week numbers shown
        QTest::addColumn<int>("row");
        QTest::newRow("Sunday, Jan 2023") << QDate(2023, 1, 1) << 0 << 1 << 1 << 2;
        QTest::newRow("Monday, May 2023") << QDate(2023, 5, 1) << 0 << 0 << 2 << 1;
        QTest::newRow("Tuesday, Aug 2023") << QDate(2023, 8, 1) << 0 << -1 << 3 << 1;
        QTest::newRow("Wednesday, Mar 2023") << QDate(2023, 3, 1) << 0 << -2 << 4 << 1;
        QTest::newRow("Thursday, Jun 2023") << QDate(2023, 6, 1) << 0 << -3 << 5 << 1;
        QTest::newRow("Friday, Sep 2023") << QDate(2023, 9, 1) << 0 << -4 << 6 << 1;
        QTest::newRow("Saturday, Apr 2023") << QDate(2023, 4, 1) << 0 << -5 << 7 << 1;
        QTest::newRow("Monday start, Monday 1st") << QDate(2023, 5, 1) << 1 << 1 << 1 << 2;
        QTest::newRow("Monday start, Sunday 1st") << QDate(2023, 1, 1) << 1 << -5 << 7 << 1;
    }

    void monthOffsets()
    {
        QFETCH(QDate, month);
        QFETCH(int, startOfWeek);
        QFETCH(int, offset);
        QFETCH(int, col);
        QFETCH(int, row);
        // Day 11 is shown first so that setDay(1) below is a real move and the current cell lands
        // on day 1.
        GridFixture f(month.addDays(10));
        f.grid->setStartOfWeek(TDayOfWeek(startOfWeek));
        f.grid->setDay(1);
        QCOMPARE(f.grid->MonthOffset(), offset);
        QCOMPARE(f.grid->col(), col);
        QCOMPARE(f.grid->row(), row);
        // CellToDay maps the cell back to day 1, the inverse of the placement checked above.
        QCOMPARE(f.grid->CellToDay(col, row), 1);
        QCOMPARE(f.grid->GetCellType(col, row), dtDay);
        // The cell before day 1 holds the previous month's last day.
        const int iPrevCol = col == 1 ? 7 : col - 1;
        // When day 1 is in column 1, the cell before it is column 7 of the row above, because
        // column 0 holds week numbers.
        const int iPrevRow = col == 1 ? row - 1 : row;
        QCOMPARE(f.grid->GetCellType(iPrevCol, iPrevRow), dtTrailingday);
        QCOMPARE(dateOf(f.grid->GetDateFromCell(iPrevCol, iPrevRow)), month.addDays(-1));
        QCOMPARE(f.grid->GetCellText(iPrevCol, iPrevRow), QString::number(month.addDays(-1).day()));
        // The last row ends in the next month.
        const QDate lastCell = dateOf(f.grid->GetDateFromCell(7, 6));
        // The six rows hold 42 cells, so cell (7, 6) lies 42 − 7·(row − 1) − (col − 1) days after
        // the previous month's last day. For January 2023, row 2 column 1: 42 − 7 − 0 = 35 days
        // after 31 Dec 2022, which is 4 Feb 2023.
        QCOMPARE(lastCell, month.addDays(-1).addDays(42 - 7 * (row - 1) - (col - 1)));
    }

    // Without coShowTrailingDays, the cells of other months keep their place but show no text.
    void trailingTextsHidden()
    {
        GridFixture f(QDate(2023, 1, 10));
        // CalOptions is a set: minus removes one option and keeps the rest.
        f.grid->setCalOptions(f.grid->CalOptions() - coShowTrailingDays);
        QCOMPARE(f.grid->GetCellText(1, 1), QString()); // 25 December
        QCOMPARE(f.grid->GetCellText(1, 2), QStringLiteral("1"));
    }

    // In the month view, left and right step a day across month, year and leap-day borders, and so
    // do keypad plus and minus, while up steps a week. From 3 May 2024, a week back is 26 April,
    // outside the month, so the date stays. In the year view, left and right step a month and cut
    // the day to fit (31 Mar to 29 Feb 2024), and down steps four months because each row holds
    // four months.
    void keys_data()
    {
        // View and modifier values are stored as int to fit the int columns of the data table.
        const int month = cvMonthView, year = cvYearView, none = 0, pad = Qt::KeypadModifier;
        DataRows::add<QDate, int, int, int, QDate>(
            {"start", "view", "key", "modifiers", "expected"},
            {
                {"left on 1 Mar 2024", QDate(2024, 3, 1), month, int(Qt::Key_Left), none,
                 QDate(2024, 2, 29)},
                {"left on 1 Mar 2023", QDate(2023, 3, 1), month, int(Qt::Key_Left), none,
                 QDate(2023, 2, 28)},
                {"left on 1 Jan 2024", QDate(2024, 1, 1), month, int(Qt::Key_Left), none,
                 QDate(2023, 12, 31)},
                {"right on 29 Feb 2024", QDate(2024, 2, 29), month, int(Qt::Key_Right), none,
                 QDate(2024, 3, 1)},
                {"right on 31 Dec 2023", QDate(2023, 12, 31), month, int(Qt::Key_Right), none,
                 QDate(2024, 1, 1)},
                {"right mid-month", QDate(2024, 5, 10), month, int(Qt::Key_Right), none,
                 QDate(2024, 5, 11)},
                {"pad minus", QDate(2024, 5, 10), month, int(Qt::Key_Minus), pad,
                 QDate(2024, 5, 9)},
                {"pad plus on 30 Apr", QDate(2024, 4, 30), month, int(Qt::Key_Plus), pad,
                 QDate(2024, 5, 1)},
                {"up: a week back", QDate(2024, 5, 17), month, int(Qt::Key_Up), none,
                 QDate(2024, 5, 10)},
                {"up refused on a trailing cell", QDate(2024, 5, 3), month, int(Qt::Key_Up), none,
                 QDate(2024, 5, 3)},
                {"year view left on 31 Mar", QDate(2024, 3, 31), year, int(Qt::Key_Left), none,
                 QDate(2024, 2, 29)},
                {"year view right in Dec", QDate(2023, 12, 15), year, int(Qt::Key_Right), none,
                 QDate(2024, 1, 15)},
                {"year view down: four months", QDate(2023, 1, 31), year, int(Qt::Key_Down), none,
                 QDate(2023, 5, 31)},
            });
    }

    void keys()
    {
        QFETCH(QDate, start);
        QFETCH(int, view);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QDate, expected);
        GridFixture f(start, TCalendarView(view));
        // The key goes to the focused widget, so the grid takes focus first.
        f.grid->setFocus();
        QTest::keyClick(f.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.date(), expected);
        // A move reports exactly one change; a refused key reports none.
        QCOMPARE(f.iChanges, expected == start ? 0 : 1);
    }

    // ChangeMonth keeps the day when the target month has it and otherwise cuts it to that month's
    // last day, so 31 Mar 2024 back gives 29 Feb; the year rolls over at December and January.
    void changeMonth_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("31 Mar 2024 back") << QDate(2024, 3, 31) << -1 << QDate(2024, 2, 29);
        QTest::newRow("31 Mar 2023 back") << QDate(2023, 3, 31) << -1 << QDate(2023, 2, 28);
        QTest::newRow("31 Jan 2024 forward") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
        QTest::newRow("31 Jan 2023 forward") << QDate(2023, 1, 31) << 1 << QDate(2023, 2, 28);
        QTest::newRow("15 Dec forward") << QDate(2023, 12, 15) << 1 << QDate(2024, 1, 15);
        QTest::newRow("15 Jan back") << QDate(2024, 1, 15) << -1 << QDate(2023, 12, 15);
        QTest::newRow("30 Apr forward") << QDate(2023, 4, 30) << 1 << QDate(2023, 5, 30);
    }

    void changeMonth()
    {
        QFETCH(QDate, start);
        QFETCH(int, delta);
        QFETCH(QDate, expected);
        GridFixture f(start);
        f.grid->ChangeMonth(delta);
        QCOMPARE(f.date(), expected);
        QCOMPARE(f.iChanges, 1);
        // The current cell follows the new date: the cell at col() and row() holds the expected
        // day.
        QCOMPARE(f.grid->CellToDay(f.grid->col(), f.grid->row()), expected.day());
    }

    // Values that make no valid date (Day 31 in April, Month 13), that are out of range (Day 0,
    // Year −1) or that equal the current part leave both the date and the change count alone. A
    // Month or Year that leaves the day past the new month's end cuts the day, so Year 2023 from
    // 29 Feb 2024 gives 28 Feb 2023.
    void setters_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("Day 31 in April refused")
            << QDate(2023, 4, 10) << "Day" << 31 << QDate(2023, 4, 10);
        QTest::newRow("Month 13 refused")
            << QDate(2023, 4, 10) << "Month" << 13 << QDate(2023, 4, 10);
        QTest::newRow("Day 0 ignored") << QDate(2023, 4, 10) << "Day" << 0 << QDate(2023, 4, 10);
        QTest::newRow("Year -1 ignored")
            << QDate(2023, 4, 10) << "Year" << -1 << QDate(2023, 4, 10);
        QTest::newRow("same month ignored")
            << QDate(2023, 4, 10) << "Month" << 4 << QDate(2023, 4, 10);
        QTest::newRow("Day 30 in April") << QDate(2023, 4, 10) << "Day" << 30 << QDate(2023, 4, 30);
        QTest::newRow("Month 2 from 31 Jan cuts the day")
            << QDate(2023, 1, 31) << "Month" << 2 << QDate(2023, 2, 28);
        QTest::newRow("Year 2023 from 29 Feb 2024")
            << QDate(2024, 2, 29) << "Year" << 2023 << QDate(2023, 2, 28);
        QTest::newRow("Year 9999") << QDate(2024, 12, 31) << "Year" << 9999 << QDate(9999, 12, 31);
    }

    void setters()
    {
        QFETCH(QDate, start);
        QFETCH(QString, part);
        QFETCH(int, value);
        QFETCH(QDate, expected);
        GridFixture f(start);
        // QObject::setProperty returns true only for a declared property, so this also checks that
        // Day, Month and Year are properties of the grid; toLatin1 gives the char pointer the call
        // takes.
        QVERIFY(f.grid->setProperty(part.toLatin1().constData(), value));
        QCOMPARE(f.date(), expected);
        QCOMPARE(f.iChanges, expected == start ? 0 : 1);
        // The current cell moves with the date even when the day was cut.
        QCOMPARE(f.grid->CellToDay(f.grid->col(), f.grid->row()), expected.day());
    }

    // Year 10000 raises EConvertError and leaves the date as it was. A grid made without an owner
    // raises EConvertError from its constructor, and the message text is compared exactly.
    void errors()
    {
        GridFixture f(QDate(9999, 6, 1));
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.grid->setYear(10000));
        QCOMPARE(f.date(), QDate(9999, 6, 1));
        try {
            // Built on the stack; reaching the next line would mean no exception was raised.
            TCalendarGrid grid(nullptr);
            QFAIL("a grid without owner was made");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("nil kann nicht zu  TCalendarGrid zugewiesen werden"));
        }
    }

    void calendarDateKeepsTimeAndNotifiesOnce()
    {
        GridFixture f(QDate(2024, 5, 10));
        // Three quarters of a day added as the time of day.
        const double dWithTime = days(QDate(2024, 5, 12)) + 0.75;
        f.grid->setCalendarDate(dWithTime);
        // The second assignment repeats the same value and must report nothing, so iChanges stays
        // 1.
        f.grid->setCalendarDate(dWithTime);
        // CalendarDate returns the fraction unchanged, while Day() reads the whole day, 12.
        QCOMPARE(f.grid->CalendarDate(), dWithTime);
        QCOMPARE(f.grid->Day(), 12);
        QCOMPARE(f.iChanges, 1);
    }

    // A click on a trailing day moves the date there only when both coShowTrailingDays and
    // coPerformTrailingDay are on.
    void trailingDayJump_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<bool>("perform");
        QTest::addColumn<bool>("jumps");
        QTest::newRow("both") << true << true << true;
        QTest::newRow("show only") << true << false << false;
        QTest::newRow("perform only") << false << true << false;
        QTest::newRow("neither") << false << false << false;
    }

    void trailingDayJump()
    {
        QFETCH(bool, show);
        QFETCH(bool, perform);
        QFETCH(bool, jumps);
        GridFixture f(QDate(2023, 1, 10));
        // Both options are removed first, so each row starts from the same set and adds back only
        // what it names.
        TCalendarOptions options = f.grid->CalOptions() - coShowTrailingDays - coPerformTrailingDay;
        if (show)
            options = options + coShowTrailingDays;
        if (perform)
            options = options + coPerformTrailingDay;
        f.grid->setCalOptions(options);
        // The current cell before the click, kept for the check that a refused click leaves it
        // unchanged.
        const int iCol = f.grid->col(), iRow = f.grid->row();
        QTest::mouseClick(f.grid, Qt::LeftButton, {}, f.centre(1, 1)); // Sunday 25 Dec 2022
        QCOMPARE(f.date(), jumps ? QDate(2022, 12, 25) : QDate(2023, 1, 10));
        QCOMPARE(f.iChanges, jumps ? 1 : 0);
        if (!jumps) { // the trailing cell never became current
            QCOMPARE(f.grid->col(), iCol);
            QCOMPARE(f.grid->row(), iRow);
        }
    }

    void clickOnDay()
    {
        // January 2023 begins on Sunday in row 2, so row 4 runs from Sunday 15 to Saturday 21 Jan.
        GridFixture f(QDate(2023, 1, 10));
        QTest::mouseClick(f.grid, Qt::LeftButton, {}, f.centre(4, 4)); // Wednesday 18 Jan
        QCOMPARE(f.date(), QDate(2023, 1, 18));
        QCOMPARE(f.iChanges, 1);
        QTest::mouseClick(f.grid, Qt::LeftButton, {}, f.centre(0, 4)); // week number: nothing
        QCOMPARE(f.date(), QDate(2023, 1, 18));
    }

    // In the year view, a single click selects a month and a double click opens it in the month
    // view.
    void yearViewClickAndDoubleClick()
    {
        GridFixture f(QDate(2024, 1, 31), cvYearView);
        QTest::mouseClick(f.grid, Qt::LeftButton, {}, f.centre(1, 1)); // February
        // Day 31 is cut to 29 for February 2024.
        QCOMPARE(f.date(), QDate(2024, 2, 29));
        // Double click on April opens the month; the release that follows lands on a trailing
        // day of the month view and must not jump there.
        const QPoint april = f.centre(3, 1);
        // A full click on April comes first and selects it; day 29 fits April, so the date becomes
        // 29 Apr 2024 before the view changes.
        QTest::mousePress(f.grid, Qt::LeftButton, {}, april);
        QTest::mouseRelease(f.grid, Qt::LeftButton, {}, april);
        QTest::mouseDClick(f.grid, Qt::LeftButton, {}, april);
        QCOMPARE(f.grid->CalendarView(), cvMonthView);
        QCOMPARE(f.iViewChanges, 1);
        // April 2024 starts on a Monday, so with Sunday start the first day column of row 1 is a
        // trailing day.
        QVERIFY(f.grid->IsTrailingDay(1, 1)); // 31 March
        QTest::mouseRelease(f.grid, Qt::LeftButton, {}, f.centre(1, 1));
        // Still 29 April, the date that the earlier click on April gave.
        QCOMPARE(f.date(), QDate(2024, 4, 29));
        // The next release jumps again.
        QTest::mouseClick(f.grid, Qt::LeftButton, {}, f.centre(1, 1));
        QCOMPARE(f.date(), QDate(2024, 3, 31));
    }

    // Without coAllowViewChange, a double click only calls OnDblClick, once, and the year view
    // stays.
    void doubleClickWithoutViewChange()
    {
        GridFixture f(QDate(2024, 1, 15), cvYearView);
        f.grid->setCalOptions(f.grid->CalOptions() - coAllowViewChange);
        int iDouble = 0;
        f.grid->OnDblClick = [&](QObject*) { ++iDouble; };
        // Cell (2, 2) is July in the year view: row 2 holds May to August.
        QTest::mouseDClick(f.grid, Qt::LeftButton, {}, f.centre(2, 2));
        QCOMPARE(iDouble, 1);
        QCOMPARE(f.grid->CalendarView(), cvYearView);
    }

    // Sizes come from integer division. With week numbers, each day column is 230 / 8 = 28 and
    // column 0 takes the rest, 230 − 7·28 = 34; rows are 164 / 7 = 23. Without week numbers there
    // are seven columns of 230 / 7 = 32, and the headings move into column 0. In the year view,
    // row 0 keeps 23, the three month rows share (164 − 23) / 3 = 47, and the four columns are 230
    // / 4 = 57; at 160 wide a column is 160 / 4 = 40.
    void layout()
    {
        GridFixture f(QDate(2024, 1, 15));
        QCOMPARE(f.grid->colCount(), 8);
        QCOMPARE(f.grid->rowCount(), 7);
        QCOMPARE(f.grid->colWidth(1), 230 / 8);
        QCOMPARE(f.grid->colWidth(0), 230 - 7 * (230 / 8));
        QCOMPARE(f.grid->rowHeight(3), 164 / 7);
        // Removing the option drops the week-number column, so no fixed column is left.
        f.grid->setCalOptions(f.grid->CalOptions() - coShowWeekNumbers);
        QCOMPARE(f.grid->colCount(), 7);
        QCOMPARE(f.grid->fixedCols(), 0);
        QCOMPARE(f.grid->colWidth(0), 230 / 7);
        QCOMPARE(f.grid->GetCellText(0, 0), QStringLiteral("Sun"));
        f.grid->setCalendarView(cvYearView);
        QCOMPARE(f.grid->colCount(), 4);
        QCOMPARE(f.grid->rowCount(), 4);
        QCOMPARE(f.grid->colWidth(2), 230 / 4);
        QCOMPARE(f.grid->rowHeight(0), 164 / 7);
        QCOMPARE(f.grid->rowHeight(1), (164 - 164 / 7) / 3);
        f.grid->resize(160, 120);
        QCOMPARE(f.grid->colWidth(2), 40);
    }

    // In the year view, row 1 holds January to April, row 2 May to August and row 3 September to
    // December; row 0 carries no text.
    void monthNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::newRow("en January") << "en_US" << 0 << 1 << "Jan.";
        QTest::newRow("en May whole") << "en_US" << 0 << 2 << "May";
        QTest::newRow("en June whole") << "en_US" << 1 << 2 << "June";
        QTest::newRow("en December") << "en_US" << 3 << 3 << "Dec.";
        QTest::newRow("pt maio whole") << "pt_BR" << 0 << 2 << "maio";
        QTest::newRow("pt março") << "pt_BR" << 2 << 1 << "mar.";
    }

    void monthNames()
    {
        QFETCH(QString, locale);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, text);
        // Set before the fixture, so the grid is built and shown under this row's locale.
        QLocale::setDefault(QLocale(locale));
        GridFixture f(QDate(2024, 1, 15), cvYearView);
        QCOMPARE(f.grid->GetCellText(col, row), text);
        QCOMPARE(f.grid->GetCellType(col, row), dtMonth);
        QCOMPARE(f.grid->GetCellText(col, 0), QString());
        // Restores the default that initTestCase set, for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Uses the real current date, so the check holds on whatever day it runs.
    void todayCell()
    {
        const QDate today = QDate::currentDate();
        GridFixture f(today);
        QVERIFY(f.grid->IsToday(f.grid->col(), f.grid->row()));
        // A month later the current cell shows another date, so it is no longer today.
        f.grid->ChangeMonth(1);
        QVERIFY(!f.grid->IsToday(f.grid->col(), f.grid->row()));
    }

    // Counts the cells one repaint hands to OnDrawCalendarCell for January 2023 with week numbers:
    // 8 headings including the corner, 6 week numbers, 31 days and 42 − 31 = 11 trailing days, 56
    // cells in all.
    void drawingEvent()
    {
        GridFixture f(QDate(2023, 1, 10));
        QMap<TTypeOfCell, int> types;
        QString sCurrentText;
        // Runs during painting: Canvas must be set, the text is kept only for the cell drawn as
        // selected, and gdFixed must mark exactly row 0 and column 0.
        f.grid->OnDrawCalendarCell = [&](QObject* pSender, const QString& sText, int iCol, int iRow,
                                         QRect, TGridDrawState state, TTypeOfCell type) {
            QCOMPARE(pSender, f.grid);
            QVERIFY(f.grid->Canvas());
            ++types[type];
            if (state.testFlag(gdSelected))
                sCurrentText = sText;
            QCOMPARE(state.testFlag(gdFixed), iCol == 0 || iRow == 0);
        };
        // repaint paints at once, so every handler call has finished when it returns.
        f.grid->repaint();
        QCOMPARE(types.value(dtHeading), 8);
        QCOMPARE(types.value(dtWeekNo), 6);
        QCOMPARE(types.value(dtDay), 31);
        QCOMPARE(types.value(dtTrailingday), 42 - 31);
        QCOMPARE(sCurrentText, QStringLiteral("10"));
    }
};

QTEST_MAIN(TestCalendarGrid)
#include "tst_CalendarGrid.moc"
