/*
 * Tests TQtCalendar, which puts a title bar with two arrow buttons and a title label above a
 * TCalendarGrid. Navigation calls and button clicks change the date. The calendar passes its date,
 * options, fonts and colours on to the grid and buttons, and forwards the grid's events with
 * itself as sender. Colour checks grab the widget and read single pixels, so they depend on the
 * 230 by 179 size the fixture gives it. Auto-repeat runs on the button's RepeatTimer, which tests
 * either tick by hand through RepeatTimerTimer or let run at a shortened interval.
 */
#include "platform/Errors.h"
#include "shared/ui/QtCalendarXE7.h"
#include "shared/ui/untZoltDialog.h"

#include <QDate>
#include <QEnterEvent>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

// The same day count from 30 Dec 1899 that CalendarDate uses.
double days(const QDate& date)
{
    return double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
}

// Back from a day count; any time fraction is dropped.
QDate dateOf(double dDays)
{
    return QDate(1899, 12, 30).addDays(qint64(dDays));
}

// Expected colours go through the calendar's own TColor conversion, so pixel checks do not depend
// on how TColor orders its channels.
QColor colorOf(TColor color)
{
    return CalendarColors::toQColor(color);
}

// A calendar in the month view, the size it has on the dialog, counting what it reports.
struct CalendarFixture
{
    TQtCalendar calendar;
    int iChanges = 0;
    int iViewChanges = 0;
    // Every sender seen by OnChange and OnViewChange, in order, for checks that events come from
    // the calendar and not from its grid.
    QList<QObject*> senders;

    explicit CalendarFixture(const QDate& date, TCalendarView view = cvMonthView)
    {
        // The size the calendar has on the dialog, as dialogDatePanel checks.
        calendar.resize(230, 179);
        calendar.setViewStyle(view);
        calendar.setCalendarDate(days(date));
        calendar.show();
        if (!QTest::qWaitForWindowExposed(&calendar))
            qWarning("the calendar was not exposed");
        // Handlers are attached after the date and view are set, so only the test's own actions
        // are counted.
        calendar.OnChange = [this](QObject* pSender) {
            ++iChanges;
            senders.append(pSender);
        };
        calendar.OnViewChange = [this](QObject* pSender) {
            ++iViewChanges;
            senders.append(pSender);
        };
    }
    QDate date() const { return dateOf(calendar.CalendarDate()); }
    // The grid cell that shows a date of the current month.
    QRect cellOf(const QDate& date) const
    {
        TCalendarGrid* pGrid = calendar.grid();
        // Row 0 holds headings, and only dtDay cells count, so a date outside the shown month
        // gives an empty rectangle.
        for (int r = 1; r < pGrid->rowCount(); ++r)
            for (int c = 0; c < pGrid->colCount(); ++c)
                if (pGrid->GetCellType(c, r) == dtDay && pGrid->GetDateFromCell(c, r) == days(date))
                    return pGrid->cellRect(c, r);
        return QRect();
    }
    // Grabs only the grid, so cell rectangles, which are in grid coordinates, index the image
    // directly.
    QImage gridImage() const { return calendar.grid()->grab().toImage(); }
};

void sendEnter(QWidget* pWidget)
{
    // Sent straight to the widget, so the hover state changes without moving the real cursor; the
    // point only needs to lie inside the widget.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), pWidget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(pWidget, &enter);
}

void sendLeave(QWidget* pWidget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pWidget, &leave);
}

} // namespace

class TestQtCalendarXE7 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Defaults of a calendar built with no arguments: the year view, today's date with the year as
    // title, the raw option mask, and the default colours on grid, window and buttons. The right
    // arrow repeats while held; the title does not.
    void newCalendar()
    {
        TQtCalendar calendar;
        QCOMPARE(calendar.ViewStyle(), cvYearView);
        QCOMPARE(calendar.Options().bits(), quint16(0x0FFF));
        QCOMPARE(calendar.Caption4Year(), QString::fromUtf8("Calendário Anual"));
        QCOMPARE(calendar.titleLabel()->text(), QString::number(QDate::currentDate().year()));
        QCOMPARE(dateOf(calendar.CalendarDate()), QDate::currentDate());
        QCOMPARE(calendar.Colors()->TitleBackColor(), TColor(0x4F4F4F));
        QCOMPARE(calendar.grid()->fixedColor(), colorOf(0x4F4F4F));
        QCOMPARE(calendar.palette().color(QPalette::Window), colorOf(0x000000));
        QCOMPARE(calendar.btnLeft()->FlyByColor(), TColor(0x0000FF));
        QVERIFY(!calendar.titleLabel()->AllowTimer());
        QVERIFY(calendar.btnRight()->AllowTimer());
    }

    // When the day must be cut, as from 29 Feb to 28 Feb, the step reports two changes, otherwise
    // one; every report carries the calendar as sender.
    void yearSteps_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("next from 29 Feb 2024")
            << QDate(2024, 2, 29) << true << QDate(2025, 2, 28) << 2;
        QTest::newRow("prev from 29 Feb 2024")
            << QDate(2024, 2, 29) << false << QDate(2023, 2, 28) << 2;
        QTest::newRow("next from 28 Feb 2023")
            << QDate(2023, 2, 28) << true << QDate(2024, 2, 28) << 1;
        QTest::newRow("prev from 15 May 2023")
            << QDate(2023, 5, 15) << false << QDate(2022, 5, 15) << 1;
    }

    void yearSteps()
    {
        QFETCH(QDate, start);
        QFETCH(bool, next);
        QFETCH(QDate, expected);
        QFETCH(int, changes);
        CalendarFixture f(start);
        next ? f.calendar.NextYear() : f.calendar.PrevYear();
        QCOMPARE(f.date(), expected);
        QCOMPARE(f.iChanges, changes);
        for (QObject* pSender : f.senders)
            QCOMPARE(pSender, &f.calendar);
    }

    void yearAfter9999Raises()
    {
        // Stepping past year 9999 raises EConvertError.
        CalendarFixture f(QDate(9999, 3, 1));
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.calendar.NextYear());
    }

    // The arrow buttons are found by object name. In the month view they step a month, cutting 31
    // Jan to 29 Feb 2024, and the title shows month and year. In the year view they step a year,
    // and the title shows the year alone.
    void titleButtons_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("title");
        QTest::newRow("month view >")
            << int(cvMonthView) << "FBtnRight" << QDate(2024, 2, 29) << "February 2024";
        QTest::newRow("month view <")
            << int(cvMonthView) << "FBtnLeft" << QDate(2023, 12, 31) << "December 2023";
        QTest::newRow("year view >")
            << int(cvYearView) << "FBtnRight" << QDate(2025, 1, 31) << "2025";
        QTest::newRow("year view <")
            << int(cvYearView) << "FBtnLeft" << QDate(2023, 1, 31) << "2023";
    }

    void titleButtons()
    {
        QFETCH(int, view);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        QFETCH(QString, title);
        CalendarFixture f(QDate(2024, 1, 31), TCalendarView(view));
        QTest::mouseClick(f.calendar.findChild<TCalendarButton*>(button), Qt::LeftButton);
        QCOMPARE(f.date(), expected);
        QCOMPARE(f.calendar.titleLabel()->text(), title);
        QCOMPARE(f.iChanges, 1);
        QVERIFY(f.calendar.grid()->hasFocus()); // the button hands the focus to the grid
    }

    // A click on the title switches from month view to year view once. After coAllowViewChange is
    // removed, the title is disabled and a click changes nothing, so iViewChanges stays 1.
    void titleSwitchesViewOnlyWhenAllowed()
    {
        CalendarFixture f(QDate(2024, 1, 31));
        QCOMPARE(f.calendar.titleLabel()->text(), QStringLiteral("January 2024"));
        QTest::mouseClick(f.calendar.titleLabel(), Qt::LeftButton);
        QCOMPARE(f.calendar.ViewStyle(), cvYearView);
        QCOMPARE(f.calendar.titleLabel()->text(), QStringLiteral("2024"));
        QCOMPARE(f.iViewChanges, 1);
        QCOMPARE(f.senders.value(0), &f.calendar);
        f.calendar.setOptions(f.calendar.Options() - coAllowViewChange);
        QVERIFY(!f.calendar.titleLabel()->ButtonEnabled());
        QTest::mouseClick(f.calendar.titleLabel(), Qt::LeftButton);
        QCOMPARE(f.calendar.ViewStyle(), cvYearView);
        QCOMPARE(f.iViewChanges, 1);
    }

    // Removing coShowNavButtons hides only the arrows, removing coShowTitle hides the whole tool
    // panel, and adding both back shows them again; the grid ends with the same options as the
    // calendar.
    void optionsSideEffects()
    {
        CalendarFixture f(QDate(2024, 1, 15));
        QVERIFY(f.calendar.btnLeft()->isVisible());
        f.calendar.setOptions(f.calendar.Options() - coShowNavButtons);
        QVERIFY(!f.calendar.btnLeft()->isVisible());
        QVERIFY(!f.calendar.btnRight()->isVisible());
        QVERIFY(f.calendar.titleLabel()->isVisible());
        f.calendar.setOptions(f.calendar.Options() - coShowTitle);
        QVERIFY(!f.calendar.toolPanel()->isVisible());
        f.calendar.setOptions(f.calendar.Options() + coShowTitle + coShowNavButtons);
        QVERIFY(f.calendar.toolPanel()->isVisible());
        QVERIFY(f.calendar.btnRight()->isVisible());
        QCOMPARE(f.calendar.grid()->CalOptions(), f.calendar.Options());
    }

    // With coShowFrame, the frame is drawn in TitleBackColor three pixels in from each side: x = 3
    // on the left and width − 4 on the right, sampled at height 50. Without it, the left sample
    // shows the window colour that newCalendar checks.
    void frameThreePixelsInside()
    {
        CalendarFixture f(QDate(2024, 1, 15));
        f.calendar.Colors()->setTitleBackColor(0x00FF00);
        const QColor frame = colorOf(0x00FF00);
        QCOMPARE(f.calendar.grab().toImage().pixelColor(3, 50), frame);
        QCOMPARE(f.calendar.grab().toImage().pixelColor(f.calendar.width() - 4, 50), frame);
        f.calendar.setOptions(f.calendar.Options() - coShowFrame);
        QCOMPARE(f.calendar.grab().toImage().pixelColor(3, 50), colorOf(0x000000));
    }

    // Entering a button switches its font to the fly-by colour, and leaving restores the earlier
    // colour; a title disabled by removing coAllowViewChange ignores the hover.
    void flyByColour()
    {
        CalendarFixture f(QDate(2024, 1, 15));
        TCalendarButton* pRight = f.calendar.btnRight();
        const QColor original = pRight->fontColor();
        sendEnter(pRight);
        QCOMPARE(pRight->fontColor(), colorOf(0x0000FF));
        sendLeave(pRight);
        QCOMPARE(pRight->fontColor(), original);
        // A disabled title keeps its colour.
        f.calendar.setOptions(f.calendar.Options() - coAllowViewChange);
        TCalendarButton* pTitle = f.calendar.titleLabel();
        const QColor titleColour = pTitle->fontColor();
        sendEnter(pTitle);
        QCOMPARE(pTitle->fontColor(), titleColour);
        sendLeave(pTitle);
        QCOMPARE(pTitle->fontColor(), titleColour);
    }

    void colourProperties()
    {
        CalendarFixture f(QDate(2024, 1, 15));
        // One fly-by colour reaches all three buttons, and the back colour reaches both the
        // calendar's palette and the grid.
        f.calendar.Colors()->setFlyByColor(0x00FF00);
        for (TCalendarButton* pButton :
             {f.calendar.btnLeft(), f.calendar.titleLabel(), f.calendar.btnRight()})
            QCOMPARE(pButton->FlyByColor(), TColor(0x00FF00));
        f.calendar.Colors()->setBackColor(0x123456);
        QCOMPARE(f.calendar.palette().color(QPalette::Window), colorOf(0x123456));
        QCOMPARE(f.calendar.grid()->color(), colorOf(0x123456));

        // Assigning a whole colour set copies the values without applying them.
        TQtCalendar other;
        other.Colors()->setFlyByColor(0xABCDEF);
        other.Colors()->setTitleBackColor(0x111111);
        // setColors copies the values into the calendar's colour set but does not reapply them:
        // the left button keeps the earlier fly-by colour and the grid keeps its fixed colour.
        f.calendar.setColors(other.Colors());
        QCOMPARE(f.calendar.Colors()->FlyByColor(), TColor(0xABCDEF));
        QCOMPARE(f.calendar.Colors()->TitleBackColor(), TColor(0x111111));
        QCOMPARE(f.calendar.btnLeft()->FlyByColor(), TColor(0x00FF00));
        QCOMPARE(f.calendar.grid()->fixedColor(), colorOf(0x4F4F4F));
    }

    // Assign accepts only a colour set. nullptr is reported as nil and any other object by its
    // class name, here QTimer.
    void assignErrors_data()
    {
        QTest::addColumn<bool>("nil");
        QTest::addColumn<QString>("message");
        QTest::newRow("nil") << true << "nil kann nicht zu  TQtCalendarColors zugewiesen werden";
        QTest::newRow("another class")
            << false << "QTimer kann nicht zu  TQtCalendarColors zugewiesen werden";
    }

    void assignErrors()
    {
        QFETCH(bool, nil);
        QFETCH(QString, message);
        TQtCalendar calendar;
        // Any QObject that is not a colour set will do; the message names its class.
        QTimer notColours;
        try {
            calendar.Colors()->Assign(nil ? nullptr : &notColours);
            QFAIL("no error");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Holding the right arrow: the press starts the timer at 400 ms without stepping. Each tick
    // steps a month and sets the interval to 100 ms, and the release steps once more and stops the
    // timer. Three ticks plus the release take 15 Jan to 15 May, four changes.
    void autoRepeat()
    {
        CalendarFixture f(QDate(2024, 1, 15));
        TCalendarButton* pRight = f.calendar.btnRight();
        QTest::mousePress(pRight, Qt::LeftButton);
        QTimer* pTimer = pRight->RepeatTimer();
        QVERIFY(pTimer);
        QVERIFY(pTimer->isActive());
        QCOMPARE(pTimer->interval(), 400);
        QCOMPARE(f.date(), QDate(2024, 1, 15)); // nothing before the first tick
        pRight->RepeatTimerTimer();             // 400 ms
        QCOMPARE(pTimer->interval(), 100);
        QCOMPARE(f.date(), QDate(2024, 2, 15));
        pRight->RepeatTimerTimer(); // 500 ms
        pRight->RepeatTimerTimer(); // 600 ms
        QCOMPARE(f.date(), QDate(2024, 4, 15));
        QTest::mouseRelease(pRight, Qt::LeftButton);
        QCOMPARE(f.date(), QDate(2024, 5, 15)); // once more on release
        QVERIFY(!pTimer->isActive());
        QCOMPARE(f.iChanges, 4);
        // A tick after the release steps nothing; a new press starts again at 400 ms.
        pRight->RepeatTimerTimer();
        QCOMPARE(f.date(), QDate(2024, 5, 15));
        QTest::mousePress(pRight, Qt::LeftButton);
        QCOMPARE(pTimer->interval(), 400);
        // Leaving stops the timer; coming back starts it again.
        sendLeave(pRight);
        QVERIFY(!pTimer->isActive());
        sendEnter(pRight);
        QVERIFY(pTimer->isActive());
        QTest::mouseRelease(pRight, Qt::LeftButton);
    }

    void autoRepeatRunsOnTheTimer()
    {
        // The timer the press starts is the one that steps: shortened to 1 ms here so that
        // the test does not wait for the real 400 ms.
        CalendarFixture f(QDate(2024, 1, 15));
        TCalendarButton* pLeft = f.calendar.btnLeft();
        QTest::mousePress(pLeft, Qt::LeftButton);
        pLeft->RepeatTimer()->setInterval(1);
        // Polls for up to 2000 ms until at least one step back to 15 Dec 2023 has happened; here
        // only the timer's own timeout can cause it.
        QTRY_VERIFY_WITH_TIMEOUT(f.date() <= QDate(2023, 12, 15), 2000);
        // After the first tick the interval has dropped to 100 ms.
        QCOMPARE(pLeft->RepeatTimer()->interval(), 100);
        QTest::mouseRelease(pLeft, Qt::LeftButton);
    }

    // Pressing a title that cannot switch views makes no repeat timer.
    void noRepeatWhereNotAllowed()
    {
        CalendarFixture f(QDate(2024, 1, 15));
        f.calendar.setOptions(f.calendar.Options() - coAllowViewChange);
        QTest::mousePress(f.calendar.titleLabel(), Qt::LeftButton);
        QVERIFY(!f.calendar.titleLabel()->RepeatTimer());
        QTest::mouseRelease(f.calendar.titleLabel(), Qt::LeftButton);
        // The button's own Enabled flag off: no repeat, but the click still works.
        TCalendarButton* pRight = f.calendar.btnRight();
        pRight->SetButtonEnabled(false);
        QTest::mouseClick(pRight, Qt::LeftButton);
        QVERIFY(!pRight->RepeatTimer());
        // The single click steps one month, from 15 Jan to 15 Feb.
        QCOMPARE(f.date(), QDate(2024, 2, 15));
    }

    // A bare button whose OnClick throws: the exception leaves RepeatTimerTimer and the timer ends
    // up stopped. The press itself does not call OnClick, or mousePress would have thrown first.
    void repeatStopsOnError()
    {
        TCalendarButton button;
        button.OnClick = [](QObject*) { throw std::runtime_error("step failed"); };
        button.show();
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(button.RepeatTimer()->isActive());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, button.RepeatTimerTimer());
        QVERIFY(!button.RepeatTimer()->isActive());
    }

    // The other date is the day next to today in the same month, the day after when today is the
    // 1st, so both are day cells of the shown month. Today gets TodaysColor as fill with its own
    // border colour; the selected day gets SelectedColor and SelectedBorderColor.
    void cellColours()
    {
        const QDate today = QDate::currentDate();
        const QDate other = today.day() == 1 ? today.addDays(1) : today.addDays(-1);
        CalendarFixture f(other);
        f.calendar.Colors()->setSelectedColor(0x00AA00);
        f.calendar.Colors()->setTodaysColor(0xAA0000);
        f.calendar.Colors()->setSelectedBorderColor(0x0000AA);
        f.calendar.Colors()->setBackColor(0x303030);
        // Samples 4 pixels in from the left and 3 up from the bottom, inside the cell's fill.
        auto backgroundOf = [&](const QDate& date) {
            const QRect cell = f.cellOf(date);
            return f.gridImage().pixelColor(cell.left() + 4, cell.bottom() - 3);
        };
        // One pixel in from the left edge, on the cell's inner border.
        auto innerFrameOf = [&](const QDate& date) {
            const QRect cell = f.cellOf(date);
            return f.gridImage().pixelColor(cell.left() + 1, cell.bottom() - 3);
        };
        QCOMPARE(backgroundOf(other), colorOf(0x00AA00));
        QCOMPARE(innerFrameOf(other), colorOf(0x0000AA));
        QCOMPARE(backgroundOf(today), colorOf(0xAA0000));
        QCOMPARE(innerFrameOf(today), colorOf(0xFF0000)); // today's border colour
        // A selected today takes the selection's colours.
        f.calendar.setCalendarDate(days(today));
        QCOMPARE(backgroundOf(today), colorOf(0x00AA00));
        QCOMPARE(innerFrameOf(today), colorOf(0x0000AA));
        // The other day, no longer selected, shows the back colour set above.
        QCOMPARE(backgroundOf(other), colorOf(0x303030));
    }

    // A line "5" marks the 5th; the row "05" expects the 5th to stay unmarked.
    void specialDays_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("special");
        QTest::newRow("5") << "5" << true;
        QTest::newRow("05 matches nothing") << "05" << false;
    }

    void specialDays()
    {
        QFETCH(QString, line);
        QFETCH(bool, special);
        CalendarFixture f(QDate(2024, 1, 20));
        // A green title colour and a white back colour make the mark and the note's ink easy to
        // tell apart by pixel.
        f.calendar.Colors()->setTitleBackColor(0x00FF00);
        f.calendar.Colors()->setBackColor(0xFFFFFF);
        // A fixed font family and pixel size, so the note's text lands inside the box sampled
        // below.
        QFont noteFont(QStringLiteral("DejaVu Sans"));
        noteFont.setPixelSize(10);
        f.calendar.setSpecialDayFont(noteFont);
        f.calendar.setSpecialDay({QStringLiteral("9"), line});
        f.calendar.setSpecialList({QStringLiteral("N"), QStringLiteral("WWW")});
        const QRect cell = f.cellOf(QDate(2024, 1, 5));
        const QImage image = f.gridImage();
        // A special day gets a left border in TitleBackColor; otherwise the same pixel shows
        // BackColor.
        QCOMPARE(image.pixelColor(cell.left() + 1, cell.center().y()),
                 special ? colorOf(0x00FF00) : colorOf(0xFFFFFF));
        // The note sits at the bottom left: dark pixels there only for a special day.
        int iInk = 0;
        // Counts pixels with lightness below 128 in a 14 by 13 box at the cell's bottom left.
        for (int y = cell.bottom() - 14; y <= cell.bottom() - 2; ++y)
            for (int x = cell.left() + 2; x < cell.left() + 16; ++x)
                iInk += image.pixelColor(x, y).lightness() < 128;
        QCOMPARE(iInk > 0, special);
        // The note belongs to the 5th of every month.
        f.calendar.NextMonth();
        const QRect february = f.cellOf(QDate(2024, 2, 5));
        // February's 5th shows the same mark after NextMonth.
        QCOMPARE(f.gridImage().pixelColor(february.left() + 1, february.center().y()),
                 special ? colorOf(0x00FF00) : colorOf(0xFFFFFF));
    }

    // A key press, a click and a double click on the grid reach the calendar's handlers with the
    // calendar as sender; Key_A without Shift arrives as the character a.
    void gridEventsComeFromTheCalendar()
    {
        CalendarFixture f(QDate(2024, 1, 20));
        QObject* pKeySender = nullptr;
        QChar typed;
        QObject* pDoubleSender = nullptr;
        f.calendar.OnKeyPress = [&](QObject* pSender, QChar& key) {
            pKeySender = pSender;
            typed = key;
        };
        f.calendar.OnDblClick = [&](QObject* pSender) { pDoubleSender = pSender; };
        QTest::keyClick(f.calendar.grid(), Qt::Key_A);
        const QPoint tenth = f.cellOf(QDate(2024, 1, 10)).center();
        QTest::mouseClick(f.calendar.grid(), Qt::LeftButton, {}, tenth);
        QTest::mouseDClick(f.calendar.grid(), Qt::LeftButton, {}, tenth);
        QCOMPARE(pKeySender, &f.calendar);
        QCOMPARE(typed, QChar('a'));
        QCOMPARE(pDoubleSender, &f.calendar);
        QCOMPARE(f.date(), QDate(2024, 1, 10));
        QCOMPARE(f.senders.value(0), &f.calendar);
    }

    // A font set on the calendar reaches the grid and the title, and afterwards the arrow's font
    // colour is the title text colour.
    void fontChangeReachesGridAndTitle()
    {
        CalendarFixture f(QDate(2024, 1, 20));
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(15);
        f.calendar.setFont(font);
        QCOMPARE(f.calendar.grid()->font().pixelSize(), 15);
        QCOMPARE(f.calendar.titleLabel()->font().pixelSize(), 15);
        QCOMPARE(f.calendar.btnLeft()->fontColor(), colorOf(f.calendar.Colors()->TitleTextColor()));
    }

    // The calendar as the dialog builds it: month view, Sunday start, the dialog's colours with
    // TodaysColor at the value shown, and its place on the form.
    void dialogDatePanel()
    {
        TfrmZoltDialog form;
        TQtCalendar* pCalendar = form.eInputDateEdit;
        QCOMPARE(pCalendar->ViewStyle(), cvMonthView);
        QCOMPARE(pCalendar->StartOfWeek(), Sunday);
        QCOMPARE(pCalendar->Options().bits(), quint16(0x0FFF));
        QCOMPARE(pCalendar->Colors()->BackColor(), TColor(14732734));
        QCOMPARE(pCalendar->Colors()->TitleBackColor(), TColor(12887682));
        QCOMPARE(pCalendar->Colors()->TodaysColor(), TColor(0xBF5F5F)); // kept
        QCOMPARE(pCalendar->geometry(), QRect(7, 22, 230, 179));
        // An old date, so the click below visibly moves it to today.
        pCalendar->setCalendarDate(days(QDate(2000, 1, 1)));
        // Only the date panel is made visible, and the form is prepared for it before showing.
        form.HideAllDialogs();
        form.pInputDatePanel->setVisible(true);
        form.PrepareForm(form.pInputDatePanel);
        form.show();
        // SpeedButton25 sets the calendar to today and leaves the form open.
        QTest::mouseClick(form.SpeedButton25, Qt::LeftButton);
        QCOMPARE(dateOf(pCalendar->CalendarDate()), QDate::currentDate());
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.SpeedButton7, Qt::LeftButton);
        // A click on SpeedButton7 sets bStatus.
        QVERIFY(form.bStatus);
    }
};

QTEST_MAIN(TestQtCalendarXE7)
#include "tst_QtCalendarXE7.moc"
