/*
 * Implements a month/year date picker: a title bar with two arrow buttons and a title over a
 * calendar grid that keeps the date, view and options. The calendar forwards the grid's change,
 * view-change, double-click and key events with itself as sender and refreshes the title on each
 * change. Its colour set stores thirteen values and pushes three of them into widgets through
 * ApplyColor. The buttons turn mouse presses into repeated clicks with a timer while held and show
 * the fly-by colour under the mouse.
 */
#include "shared/ui/QtCalendarXE7.h"

#include "platform/Errors.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QVBoxLayout>

QColor CalendarColors::toQColor(TColor color)
{
    // A value with 0xFF in the top byte picks a colour from the application palette by its low
    // byte; anything else is read as $00BBGGRR.
    if ((color & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QApplication::palette();
        switch (color & 0xFFu) {
        case 0x02: // active caption
        case 0x0D: // highlight
            return palette.color(QPalette::Highlight);
        case 0x05: // window
            return palette.color(QPalette::Base);
        case 0x13: // inactive caption text
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        default:
            return palette.color(QPalette::Window);
        }
    }
    // Red is the low byte. Example: 0x0000FF gives QColor(255, 0, 0).
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

using CalendarColors::toQColor;

// ---------------------------------------------------------------------------------------------
// TQtCalendarColors

TQtCalendarColors::TQtCalendarColors(TQtCalendar* AOwner)
    : QObject(AOwner),
      Owner(AOwner), m_colors{0x000000, 0xFFFFFF, 0x4F4F4F, 0xFFFFFF, 0x000000, 0x808080, 0xBF5F5F,
                              0xFF0000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x0000FF}
{
}

void TQtCalendarColors::SetColor(int Index, TColor Value)
{
    // An out-of-range index is ignored silently; GetColor does no such check.
    if (Index < 0 || Index >= kCount)
        return;
    if (Owner)
        Owner->ApplyColor(Index, Value);
    m_colors[Index] = Value;
    if (Owner) {
        Owner->update();
        Owner->grid()->update();
    }
}

// The constructor calls this only after the grid and the three buttons exist, because ApplyColor
// uses them.
void TQtCalendarColors::ApplyAll()
{
    for (int i = 0; i < kCount; ++i)
        SetColor(i, m_colors[i]);
}

void TQtCalendarColors::Assign(const QObject* Source)
{
    const auto* pSource = qobject_cast<const TQtCalendarColors*>(Source);
    if (!pSource) {
        const QString sSource =
            Source ? QString::fromLatin1(Source->metaObject()->className()) : QStringLiteral("nil");
        throw EConvertError(QStringLiteral("%1 kann nicht zu  %2 zugewiesen werden")
                                .arg(sSource, QStringLiteral("TQtCalendarColors")));
    }
    // Values are copied without ApplyColor, so the background, the grid's fixed colour and the
    // fly-by colours keep their old values until ApplyAll or a setter runs.
    for (int i = 0; i < kCount; ++i)
        m_colors[i] = pSource->m_colors[i];
    if (Owner)
        Owner->grid()->update();
}

// ---------------------------------------------------------------------------------------------
// TCalendarButton

TCalendarButton::TCalendarButton(QWidget* AOwner) : QLabel(AOwner)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
}

TCalendarButton::~TCalendarButton() = default;

void TCalendarButton::SetButtonEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    update();
}

void TCalendarButton::SetButtonFlyByColor(TColor Value)
{
    if (Value == FFlyByColor)
        return;
    FFlyByColor = Value;
    update();
}

QColor TCalendarButton::fontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TCalendarButton::setFontColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TCalendarButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TCalendarButton::enterEvent(QEnterEvent* pEvent)
{
    QLabel::enterEvent(pEvent);
    if (!FEnabled)
        return;
    // The colour in effect on entry is kept so leaveEvent can put it back.
    FOrigColor = fontColor();
    setFontColor(toQColor(FFlyByColor));
    // Restarts the repeat when the mouse comes back while the timer exists; ticks click only while
    // the button is still held.
    if (FRepeatTimer && FAllowTimer)
        FRepeatTimer->start();
}

void TCalendarButton::leaveEvent(QEvent* pEvent)
{
    QLabel::leaveEvent(pEvent);
    if (FEnabled && FOrigColor.isValid())
        setFontColor(FOrigColor);
    if (FRepeatTimer)
        FRepeatTimer->stop();
}

void TCalendarButton::mousePressEvent(QMouseEvent* pEvent)
{
    QLabel::mousePressEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_bHeld = true;
    // Hands keyboard focus to the control set with setFocusControl instead of the label taking it.
    if (m_pFocusControl)
        m_pFocusControl->setFocus(Qt::MouseFocusReason);
    if (FAllowTimer && FEnabled) {
        if (!FRepeatTimer) {
            FRepeatTimer = new QTimer(this);
            connect(FRepeatTimer, &QTimer::timeout, this, &TCalendarButton::RepeatTimerTimer);
        }
        // Each press starts again with the long first delay; the tick switches to the short one.
        FRepeatTimer->setInterval(kFirstRepeatMs);
        FRepeatTimer->start();
    }
}

void TCalendarButton::RepeatTimerTimer()
{
    // The interval changes on the first tick even when no click follows.
    FRepeatTimer->setInterval(kNextRepeatMs);
    if (m_bHeld && FEnabled) {
        try {
            Click();
        } catch (...) {
            // A throwing handler stops the repeat before the exception leaves the tick.
            FRepeatTimer->stop();
            throw;
        }
    }
}

void TCalendarButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QLabel::mouseReleaseEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    const bool bWasHeld = m_bHeld;
    m_bHeld = false;
    if (FRepeatTimer)
        FRepeatTimer->stop();
    // Only a release inside the button after a press on it clicks.
    if (bWasHeld && rect().contains(pEvent->position().toPoint()))
        Click();
}

// ---------------------------------------------------------------------------------------------
// TQtCalendar

TQtCalendar::TQtCalendar(QWidget* AOwner) : QFrame(AOwner)
{
    resize(158, 170);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    auto* pLayout = new QVBoxLayout(this);
    // These margins are the space in which paintEvent draws the frame.
    pLayout->setContentsMargins(8, 8, 8, 8); // border width
    pLayout->setSpacing(0);

    FCalendarColors = new TQtCalendarColors(this);

    FToolPanel = new QFrame(this);
    FToolPanel->setObjectName(QStringLiteral("FToolPanel"));
    FToolPanel->setFrameShape(QFrame::NoFrame);
    FToolPanel->setFixedHeight(15);
    auto* pBar = new QHBoxLayout(FToolPanel);
    pBar->setContentsMargins(0, 0, 0, 0);
    pBar->setSpacing(0);
    pLayout->addWidget(FToolPanel);

    // The grid is created before the buttons because each button gets it as its focus control.
    FGrid = new TCalendarGrid(this);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    FGrid->setCaption4Year(QString::fromUtf8("Calendário Anual"));
    FGrid->OnDrawCalendarCell = [this](QObject* Sender, const QString& AText, int Col, int Row,
                                       QRect Rect, TGridDrawState State, TTypeOfCell AType) {
        GridDrawCalendarCell(Sender, AText, Col, Row, Rect, State, AType);
    };
    FGrid->OnChange = [this](QObject* Sender) { GridChange(Sender); };
    FGrid->OnViewChange = [this](QObject* Sender) { GridViewChange(Sender); };
    FGrid->OnDblClick = [this](QObject* Sender) { GridDblClick(Sender); };
    FGrid->OnKeyPress = [this](QObject* Sender, QChar& Key) { GridKeyPress(Sender, Key); };
    pLayout->addWidget(FGrid, 1);

    QFont arrowFont(QStringLiteral("Tahoma"), 9);
    arrowFont.setBold(true);
    auto makeButton = [this, &arrowFont](const char* pName, const QString& sCaption) {
        auto* pButton = new TCalendarButton(FToolPanel);
        pButton->setObjectName(QLatin1String(pName));
        pButton->setFocusControl(FGrid);
        pButton->setText(sCaption);
        pButton->setFontColor(toQColor(FCalendarColors->TitleTextColor()));
        pButton->OnClick = [this](QObject* Sender) { ButtonClick(Sender); };
        pButton->setFont(arrowFont);
        return pButton;
    };
    FBtnLeft = makeButton("FBtnLeft", QStringLiteral("<"));
    // The title uses the calendar's font, not the bold arrow font, and never repeats its click.
    FTitleLabel = makeButton("FTitleLabel", QStringLiteral(" "));
    FTitleLabel->setFont(font());
    FTitleLabel->setAllowTimer(false);
    FTitleLabel->setAlignment(Qt::AlignCenter);
    FBtnRight = makeButton("FBtnRight", QStringLiteral(">"));
    pBar->addWidget(FBtnLeft);
    pBar->addWidget(FTitleLabel, 1);
    pBar->addWidget(FBtnRight);

    // The grid's current options differ from this set, so setOptions applies the shown parts.
    setOptions(FGrid->CalOptions() + coShowHeading + coShowFrame + coShowNavButtons + coShowTitle);
    FCalendarColors->ApplyAll();
    FSpecialDayFont = font();
    // Sets the first title; OnChange is still empty here.
    GridChange(FGrid);
}

TQtCalendar::~TQtCalendar() = default;

QString TQtCalendar::Caption4Year() const
{
    return FGrid->Caption4Year();
}

void TQtCalendar::setCaption4Year(const QString& sValue)
{
    if (sValue != FGrid->Caption4Year())
        FGrid->setCaption4Year(sValue);
}

void TQtCalendar::setSpecialDay(const QStringList& days)
{
    FSpecialDay = days;
    FGrid->repaint();
}

void TQtCalendar::setSpecialList(const QStringList& notes)
{
    FSpecialList = notes;
    FGrid->repaint();
}

TDayOfWeek TQtCalendar::StartOfWeek() const
{
    return FGrid->StartOfWeek();
}

void TQtCalendar::setStartOfWeek(TDayOfWeek eValue)
{
    FGrid->setStartOfWeek(eValue);
}

int TQtCalendar::Day() const
{
    return FGrid->Day();
}

int TQtCalendar::Month() const
{
    return FGrid->Month();
}

int TQtCalendar::Year() const
{
    return FGrid->Year();
}

void TQtCalendar::setDay(int iValue)
{
    FGrid->setDay(iValue);
}

void TQtCalendar::setMonth(int iValue)
{
    FGrid->setMonth(iValue);
}

void TQtCalendar::setYear(int iValue)
{
    FGrid->setYear(iValue);
}

TCalendarView TQtCalendar::ViewStyle() const
{
    return FGrid->CalendarView();
}

void TQtCalendar::setViewStyle(TCalendarView eValue)
{
    if (eValue != FGrid->CalendarView())
        FGrid->setCalendarView(eValue);
}

TCalendarOptions TQtCalendar::Options() const
{
    return FGrid->CalOptions();
}

void TQtCalendar::setOptions(const TCalendarOptions& options)
{
    const TCalendarOptions current = FGrid->CalOptions();
    if (options == current)
        return;
    auto changed = [&](TCalOption option) {
        return options.contains(option) != current.contains(option);
    };
    // update only schedules a paint, which runs after setCalOptions below and so sees the new
    // options.
    if (changed(coShowFrame))
        update();
    if (changed(coShowNavButtons)) {
        FBtnLeft->setVisible(options.contains(coShowNavButtons));
        FBtnRight->setVisible(options.contains(coShowNavButtons));
    }
    if (changed(coShowTitle))
        FToolPanel->setVisible(options.contains(coShowTitle));
    if (changed(coAllowViewChange))
        FTitleLabel->SetButtonEnabled(options.contains(coAllowViewChange));
    FGrid->setCalOptions(options);
}

double TQtCalendar::CalendarDate() const
{
    return FGrid->CalendarDate();
}

void TQtCalendar::setCalendarDate(double dValue)
{
    FGrid->setCalendarDate(dValue);
}

void TQtCalendar::PrevMonth()
{
    FGrid->ChangeMonth(-1);
}

void TQtCalendar::NextMonth()
{
    FGrid->ChangeMonth(1);
}

void TQtCalendar::PrevYear()
{
    // Year ± 1 of a leap year is never leap, so 29 February is moved to the 28th first; the month
    // stays February.
    if (TCalendarGrid::IsLeapYear(Year()) && Month() == 2 && Day() == 29)
        setDay(28);
    setYear(Year() - 1);
}

void TQtCalendar::NextYear()
{
    if (TCalendarGrid::IsLeapYear(Year()) && Month() == 2 && Day() == 29)
        setDay(28);
    setYear(Year() + 1);
}

void TQtCalendar::ButtonClick(QObject* Sender)
{
    if (Sender == FBtnLeft) {
        // In month view the arrows step by month; in any other view by year.
        FGrid->CalendarView() == cvMonthView ? PrevMonth() : PrevYear();
    } else if (Sender == FBtnRight) {
        FGrid->CalendarView() == cvMonthView ? NextMonth() : NextYear();
    } else if (Sender == FTitleLabel && Options().contains(coAllowViewChange)) {
        FGrid->setCalendarView(FGrid->CalendarView() == cvMonthView ? cvYearView : cvMonthView);
    }
}

void TQtCalendar::UpdateTitle()
{
    QString sTitle;
    // The month name comes from the default locale, followed by a space and the year.
    if (FGrid->CalendarView() == cvMonthView)
        sTitle = QLocale().monthName(Month(), QLocale::LongFormat) + QLatin1Char(' ') +
                 QString::number(Year());
    else
        sTitle = QString::number(Year());
    // Comparing first avoids resetting the label when the title is unchanged.
    if (FTitleLabel->text() != sTitle)
        FTitleLabel->setText(sTitle);
}

void TQtCalendar::ApplyColor(int Index, TColor Value)
{
    // Only BackColor, TitleBackColor and FlyByColor reach widgets here; other indices change
    // nothing in this method.
    switch (Index) {
    case 0: {
        QPalette p = palette();
        p.setColor(QPalette::Window, toQColor(Value));
        setPalette(p);
        break;
    }
    case 2:
        FGrid->setFixedColor(toQColor(Value));
        break;
    case 12:
        FBtnRight->SetButtonFlyByColor(Value);
        FTitleLabel->SetButtonFlyByColor(Value);
        FBtnLeft->SetButtonFlyByColor(Value);
        break;
    default:
        break;
    }
}

void TQtCalendar::GridChange(QObject*)
{
    UpdateTitle();
    if (OnChange)
        OnChange(this);
}

void TQtCalendar::GridViewChange(QObject*)
{
    UpdateTitle();
    if (OnViewChange)
        OnViewChange(this);
}

void TQtCalendar::GridDblClick(QObject*)
{
    if (OnDblClick)
        OnDblClick(this);
}

void TQtCalendar::GridKeyPress(QObject*, QChar& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TQtCalendar::paintEvent(QPaintEvent* pEvent)
{
    QFrame::paintEvent(pEvent);
    if (Options().contains(coShowFrame)) {
        QPainter painter(this);
        painter.setPen(QPen(FGrid->fixedColor(), 1));
        painter.setBrush(Qt::NoBrush);
        // Example: on the 158x170 rect the adjusted rect is (3,3) of 151x163; a 1-px pen draws it
        // 3 px in from every edge.
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void TQtCalendar::changeEvent(QEvent* pEvent)
{
    QFrame::changeEvent(pEvent);
    // FGrid is null until the constructor creates it, so an earlier font change is ignored; the
    // button colours are reset to TitleTextColor alongside the new font.
    if (pEvent->type() == QEvent::FontChange && FGrid) {
        FGrid->setFont(font());
        FTitleLabel->setFont(font());
        const QColor titleText = toQColor(FCalendarColors->TitleTextColor());
        FTitleLabel->setFontColor(titleText);
        FBtnLeft->setFontColor(titleText);
        FBtnRight->setFontColor(titleText);
    }
}
