#pragma once

#include <QLineEdit>
#include <QTime>

// The inspector's editor of a time of day to the millisecond: a line "HH:mm:ss.zzz" whose
// separators stand as typed over (a separator typed over its own goes past it), so a time
// typed as it reads is that time and digits alone fill the digits in order. Up and Down step
// the field where the selection or the cursor begins (hour, minute, second or millisecond) by
// one, round the day. UI thread only.
class TimeOfDayEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TimeOfDayEdit(QWidget* pParent = nullptr);

    void setTime(const QTime& time);
    // The time the text reads; invalid while it reads no time of day (a field left empty, an
    // hour past 23, ...).
    QTime time() const;

    static inline const QString kFormat = QStringLiteral("HH:mm:ss.zzz");

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};
