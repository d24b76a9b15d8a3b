#pragma once

#include <QDateEdit>

class QPushButton;

// A date edit with a drop-down calendar that carries a "Today" and a "Clear" button. The two
// button texts are shared by every date edit of the program (set them once with setButtonTexts;
// edits made afterwards use them). "Clear" leaves the edit empty: date() is then
// minimumDate() and the edit shows nothing. UI thread only.
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget* pParent = nullptr);

    static void setButtonTexts(const QString& sToday, const QString& sClear);
    static QString todayText();
    static QString clearText();

    bool isCleared() const { return date() == minimumDate(); }

    QPushButton* todayButton() const { return m_pToday; }
    QPushButton* clearButton() const { return m_pClear; }

private:
    QPushButton* m_pToday = nullptr;
    QPushButton* m_pClear = nullptr;
};
