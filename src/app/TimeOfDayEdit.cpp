#include "app/TimeOfDayEdit.h"

#include <QKeyEvent>

namespace {

constexpr int kMsPerDay = 86400000;

// The step of the field at a text position: "HH:mm:ss.zzz".
int stepAt(int iPosition)
{
    if (iPosition < 3)
        return 3600000;
    if (iPosition < 6)
        return 60000;
    if (iPosition < 9)
        return 1000;
    return 1;
}

} // namespace

TimeOfDayEdit::TimeOfDayEdit(QWidget* pParent) : QLineEdit(pParent)
{
    // Digits only; an empty digit reads as no time.
    setInputMask(QStringLiteral("00:00:00.000;_"));
}

void TimeOfDayEdit::setTime(const QTime& time)
{
    setText((time.isValid() ? time : QTime(0, 0)).toString(kFormat));
}

QTime TimeOfDayEdit::time() const
{
    // The mask leaves empty digits out of text(), which then matches no time.
    return QTime::fromString(text(), kFormat);
}

void TimeOfDayEdit::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bUp = pEvent->key() == Qt::Key_Up;
    if ((!bUp && pEvent->key() != Qt::Key_Down) || pEvent->modifiers() != Qt::NoModifier) {
        QLineEdit::keyPressEvent(pEvent);
        return;
    }
    const QTime now = time();
    if (!now.isValid())
        return;
    const int iPosition = hasSelectedText() ? selectionStart() : cursorPosition();
    const int iStep = stepAt(iPosition);
    const int iMs =
        ((now.msecsSinceStartOfDay() + (bUp ? iStep : -iStep)) % kMsPerDay + kMsPerDay) % kMsPerDay;
    setTime(QTime::fromMSecsSinceStartOfDay(iMs));
    setCursorPosition(iPosition);
}
