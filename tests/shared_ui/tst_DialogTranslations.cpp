// The dialog form's language table: captions and hints of every language applied to the form,
// strings by identifier, and the table's shape against the form.

#include "common/DataRows.h"
#include "shared/ui/DialogTranslations.h"
#include "shared/ui/untZoltDialog.h"

#include <QtTest>

// Applies each language of the dialog's table to a fresh form and reads its children's properties,
// looks strings up by identifier, and checks the table's size and component names against the
// form.
class TestDialogTranslations : public QObject
{
    Q_OBJECT

private slots:
    // Brazilian Portuguese as the default locale for every test here.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void languageTable_data()
    {
        // Language 1 writes the Portuguese texts and language 2 the English ones. Language 3 and
        // the unknown number 7 leave the form's texts as built.
        DataRows::add<int, QString, QString, QString>(
            {"language", "component", "property", "expected"},
            {
                {"1 Hoje", 1, "SpeedButton25", "text", "&Hoje"},
                {"2 Today", 2, "SpeedButton25", "text", "&Today"},
                {"2 hour hint label", 2, "lbHoraMinSec", "text", "HOUR:MIN:SEC"},
                {"2 slash kept", 2, "Label3", "text", "/"},
                {"2 Month/Year", 2, "Label2", "text", "Month/Year:"},
                {"2 new", 2, "JvXPButton3", "text", "&New"},
                {"2 question", 2, "pButtonQuestion02", "text", "Text 02"},
                {"2 hint", 2, "SpeedButton28", "toolTip", "Invert Select"},
                {"2 menu", 2, "CustomizarSeleoIniciais1", "text", "Customize Selection..."},
                {"2 other colours", 2, "cbCor", "OtherCaption", "&More..."},
                {"2 radio group kept", 2, "eInputRadioGroup", "title", "eInputRadioGroup"},
                {"2 prompt kept", 2, "lInputDateNome", "text", "lInputTimeNome"},
                {"3 Spanish keeps what is there", 3, "SpeedButton25", "text", "&Hoje"},
                {"bad number ignored", 7, "SpeedButton1", "text", "&Cancelar"},
            });
    }

    void languageTable()
    {
        QFETCH(int, language);
        QFETCH(QString, component);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        // A new form for each row, so no language from an earlier row carries over.
        TfrmZoltDialog form;
        form.siLangDialog()->setActiveLanguage(language);
        QObject* pTarget = form.findChild<QObject*>(component);
        QVERIFY(pTarget);
        // The property is read by name, so OtherCaption, title and toolTip are checked the same
        // way as text; toLatin1 gives the char pointer that property() takes.
        QCOMPARE(pTarget->property(property.toLatin1().constData()).toString(), expected);
    }

    void stringsByIdentifier_data()
    {
        // A trailing blank is kept as written, language 3 gives empty strings, and an unknown
        // identifier gives an empty string.
        DataRows::add<int, QString, QString>({"language", "id", "expected"},
                                             {
                                                 {"pt IDS_23 keeps its blank", 1, "IDS_23",
                                                  QString::fromUtf8("Dispositivo de Áudio ")},
                                                 {"en IDS_9", 2, "IDS_9", "Camcelled Operation"},
                                                 {"en IDS_33", 2, "IDS_33", "Selection Key:"},
                                                 {"es is empty", 3, "IDS_25", ""},
                                                 {"unknown", 1, "IDS_99", ""},
                                             });
    }

    void stringsByIdentifier()
    {
        QFETCH(int, language);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        // Here the table works without a form and is built with nullptr.
        DialogTranslations table(nullptr);
        table.setActiveLanguage(language);
        QCOMPARE(table.GetText(id), expected);
    }

    void tableShape()
    {
        int iCaptions = 0, iStrings = 0, iMessages = 0;
        // rows() is static, so the table's shape is read without building a form.
        for (const DialogTranslations::Row& row : DialogTranslations::rows()) {
            iCaptions += row.section == DialogTranslations::Section::Caption;
            iStrings += row.section == DialogTranslations::Section::String;
            iMessages += row.section == DialogTranslations::Section::MessageDialog;
            // Every row's third text is empty, which matches language 3 returning empty strings in
            // stringsByIdentifier.
            QVERIFY2(row.asText[2].isEmpty(), qPrintable(row.sComponent));
        }
        // These counts fix the table's size: adding or removing a row means changing them here.
        QCOMPARE(iCaptions, 66);
        QCOMPARE(iStrings, 11);
        QCOMPARE(iMessages, 15);
        // Every captioned component exists on the form under its name.
        TfrmZoltDialog form;
        for (const DialogTranslations::Row& row : DialogTranslations::rows()) {
            // The row for the form itself is skipped, because findChild searches only the form's
            // children.
            if (row.section == DialogTranslations::Section::Caption &&
                row.sComponent != QLatin1String("TfrmZoltDialog"))
                QVERIFY2(form.findChild<QObject*>(row.sComponent), qPrintable(row.sComponent));
        }
    }
};

QTEST_MAIN(TestDialogTranslations)
#include "tst_DialogTranslations.moc"
