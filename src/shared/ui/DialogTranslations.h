#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The dialog form's translation table: the texts of three languages (1 "Português (Brasil)",
// 2 "English", 3 "Español") for the form's captions, hints, other properties and fonts, the
// message-box captions and the strings looked up by identifier ("IDS_25").
// Switching the language writes every non-empty cell of that language into the form's
// components (found by objectName); an empty cell leaves the component's current text alone.
// Lives on the UI thread with the form it translates; does not own the form.
class DialogTranslations
{
public:
    enum class Section
    {
        Caption,
        Hint,
        Property,
        Font,
        MessageDialog,
        String
    };

    struct Row
    {
        Section section;
        QString sComponent; // objectName, "TfrmZoltDialog" for the form itself, or the key
        QString sProperty;  // "Caption", "Hint", "Text", "Caption4Year", "Font.Name", ...
        QString asText[3];  // one cell per language; empty = keep what is there
    };

    static constexpr int kLanguageCount = 3;

    // The whole table, in the order it is applied.
    static const QList<Row>& rows();
    static QStringList LangNames();

    // iForm is the dialog whose components the table names; not owned. The active language
    // starts as 1 (the texts the form is designed with) and nothing is written yet.
    explicit DialogTranslations(QWidget* pForm);

    int activeLanguage() const { return m_iLanguage; }
    // iLanguage 1 to 3; any other number is ignored. Applies the language to the form.
    void setActiveLanguage(int iLanguage);

    // The cell of the active language for a string identifier ("IDS_25"); empty when unknown.
    QString GetText(const QString& sId) const;
    // The cell of the active language for a message-box caption key ("Warning", "Yes", ...).
    QString messageDialogCaption(const QString& sKey) const;

private:
    QString lookup(Section section, const QString& sKey) const;
    void apply() const;

    QWidget* m_pForm;
    int m_iLanguage = 1;
};
