/*
 * Builds a date edit with a popup calendar whose minimum date serves as "no date", and adds Today
 * and Clear buttons under the calendar. The button captions live in file-wide strings.
 * setButtonTexts replaces them and rewrites the buttons of every existing DateEdit, while edits
 * built later read them in the constructor.
 */
#include "shared/ui/DateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

namespace {
QString g_sTodayText = QStringLiteral("Today");
QString g_sClearText = QStringLiteral("Clear");
} // namespace

void DateEdit::setButtonTexts(const QString& sToday, const QString& sClear)
{
    g_sTodayText = sToday;
    g_sClearText = sClear;
    // Walks every widget of the application and picks out the DateEdit instances, so edits already
    // on screen change too.
    for (QWidget* pWidget : QApplication::allWidgets()) {
        if (auto* pEdit = qobject_cast<DateEdit*>(pWidget)) {
            pEdit->m_pToday->setText(sToday);
            pEdit->m_pClear->setText(sClear);
        }
    }
}

QString DateEdit::todayText()
{
    return g_sTodayText;
}

QString DateEdit::clearText()
{
    return g_sClearText;
}

DateEdit::DateEdit(QWidget* pParent) : QDateEdit(pParent)
{
    setCalendarPopup(true);
    // The first allowed date stands for "no date" and is shown as an empty edit.
    setMinimumDate(QDate(1752, 9, 14));
    // QDateEdit shows the special value text instead of the date when the value equals the
    // minimum, so a single space makes a cleared edit look empty.
    setSpecialValueText(QStringLiteral(" "));
    setDate(QDate::currentDate());

    auto* pCalendar = new QCalendarWidget(this);
    auto* pRow = new QWidget(pCalendar);
    auto* pRowLayout = new QHBoxLayout(pRow);
    pRowLayout->setContentsMargins(4, 2, 4, 2);
    m_pToday = new QPushButton(g_sTodayText, pRow);
    m_pClear = new QPushButton(g_sClearText, pRow);
    m_pToday->setObjectName(QStringLiteral("todayButton"));
    m_pClear->setObjectName(QStringLiteral("clearButton"));
    pRowLayout->addWidget(m_pToday);
    pRowLayout->addWidget(m_pClear);
    // The row is appended only when the calendar has a layout; otherwise the buttons are created
    // but not placed in it.
    if (pCalendar->layout())
        pCalendar->layout()->addWidget(pRow);
    setCalendarWidget(pCalendar);

    auto closePopup = [pCalendar] {
        // The popup is the calendar's top-level window. It is hidden only when it is a separate
        // window rather than the calendar itself.
        if (QWidget* pPopup = pCalendar->window(); pPopup && pPopup != pCalendar)
            pPopup->hide();
    };
    connect(m_pToday, &QPushButton::clicked, this, [this, closePopup] {
        setDate(QDate::currentDate());
        closePopup();
    });
    connect(m_pClear, &QPushButton::clicked, this, [this, closePopup] {
        setDate(minimumDate());
        closePopup();
    });
}
