/*
 * Holds a built-in table of texts for one dialog form and writes the active language's column onto
 * that form's objects. Each row names a section, a component (an object name, a message-box key or
 * a string id), a property and three language texts. The table is built once on first use and
 * shared by all instances. setActiveLanguage stores a language number and calls apply, which finds
 * each row's object by name and writes a caption, hint, property or font name according to the
 * row's section. MessageDialog and String rows are never written to the form; they are read back
 * through lookup.
 */
#include "shared/ui/DialogTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

using Section = DialogTranslations::Section;
using Row = DialogTranslations::Row;

// A row whose component has this name targets the form itself rather than a child found by object
// name.
const QString kFormName = QStringLiteral("TfrmZoltDialog");

// Adds one Caption row per component, all sharing the same two texts and an empty third column.
void addCaptions(QList<Row>& rows, const QStringList& components, const QString& sPortuguese,
                 const QString& sEnglish)
{
    for (const QString& sComponent : components)
        rows.append({Section::Caption,
                     sComponent,
                     QStringLiteral("Caption"),
                     {sPortuguese, sEnglish, QString()}});
}

QList<Row> buildRows()
{
    QList<Row> rows;
    // The English text defaults to empty. apply skips a row whose text for the active language is
    // empty, so such rows leave their widget untouched under that language.
    auto add = [&rows](Section section, const QString& sComponent, const QString& sProperty,
                       const QString& sPortuguese, const QString& sEnglish = QString()) {
        rows.append({section, sComponent, sProperty, {sPortuguese, sEnglish, QString()}});
    };
    const QString caption = QStringLiteral("Caption");

    // Captions.
    addCaptions(rows,
                {"SpeedButton1", "SpeedButton2", "SpeedButton4", "SpeedButton6", "SpeedButton9",
                 "SpeedButton11", "SpeedButton13", "SpeedButton15", "SpeedButton17",
                 "SpeedButton19", "SpeedButton21", "SpeedButton23", "SpeedButton29", "JvXPButton1",
                 "JvXPButton5", "JvXPButton6"},
                QStringLiteral("&Cancelar"), QStringLiteral("&Cancel"));
    // These rows carry no English text. Under language 2 the Ok buttons keep the caption they
    // already have, while under language 1 they get "&Ok".
    addCaptions(rows,
                {"SpeedButton3", "SpeedButton5", "SpeedButton7", "SpeedButton8", "SpeedButton10",
                 "SpeedButton12", "SpeedButton14", "SpeedButton16", "SpeedButton18",
                 "SpeedButton20", "SpeedButton22", "SpeedButton24", "SpeedButton30", "JvXPButton2",
                 "JvXPButton4", "JvXPButton7"},
                QStringLiteral("&Ok"), QString());
    add(Section::Caption, "SpeedButton25", caption, "&Hoje", "&Today");
    add(Section::Caption, "lbHoraMinSec", caption, "HORA:MIN:SEG", "HOUR:MIN:SEC");
    add(Section::Caption, "SpeedButton26", caption, "Sel.Todos", "Sel.All");
    add(Section::Caption, "SpeedButton27", caption, "Sel.Nenhum", "Sel.None");
    add(Section::Caption, "SpeedButton28", caption, "Inverter Sel.", "Invert Sel.");
    add(Section::Caption, "Label2", caption, "Mes/Ano:", "Month/Year:");
    // This row gives only a first-language text, so under language 2 Label3 keeps its current
    // caption.
    add(Section::Caption, "Label3", caption, "/");
    add(Section::Caption, "pButtonQuestion01", caption, "Texto 01", "Text 01");
    add(Section::Caption, "pButtonQuestion02", caption, "Texto 02", "Text 02");
    add(Section::Caption, "JvXPButton3", caption, "&Novo...", "&New");
    add(Section::Caption, "SelecionarTodos1", caption, "Selecionar Todos...", "Select All...");
    add(Section::Caption, "DesmarcarTodos1", caption, "Selecionar Nenhum...", "Select None...");
    add(Section::Caption, "InverterSeleo1", caption, QString::fromUtf8("Inverter Seleção..."),
        "Invert Selection...");
    add(Section::Caption, "Sele1", caption, QString::fromUtf8("Customizar Seleção..."),
        "Custom Selection...");
    add(Section::Caption, "CustomizarSeleoIniciais1", caption,
        QString::fromUtf8("Customizar Seleção (Iniciais)..."), "Customize Selection...");
    // The form, the prompts and the radio group: their design captions, Portuguese only.
    const QList<QPair<const char*, const char*>> designCaptions = {
        {"TfrmZoltDialog", "frmZoltDialog"},
        {"lInputNome", "lInputNome"},
        {"lInputComboNome", "lInputComboNome"},
        {"lInputSpinNome", "lInputSpinNome"},
        {"lInputDateNome", "lInputTimeNome"},
        {"lInputTimeNome", "lInputTimeNome"},
        {"lInputMemoNome", "lInputNome"},
        {"lbInputColorNome", "lbInputColorNome"},
        {"lbInputTimeBetInicio", "lbInputTimeBetInicio"},
        {"lbInputTimeBetFim", "lbInputTimeBetFim"},
        {"lbInputDateBetInicio", "lbInputDateBetInicio"},
        {"lbInputDateBetFim", "lbInputDateBetFim"},
        {"lbInputItemListNome", "lbInputItemListNome"},
        {"eInputRadioGroup", "eInputRadioGroup"},
        {"lInputQuestionNome", "lInputQuestionNome"},
        {"Label4", "lInputComboNome"},
        {"lInputNomeCurrency", "lInputNome"},
        {"lInputTimeDescNome1", "lInputTimeDescNome1"},
        {"lInputTimeDescNome2", "lInputTimeDescNome2"},
    };
    // Each of these rows has only a first-language text, the second string of its pair, so apply
    // writes it only under language 1.
    for (const auto& [component, text] : designCaptions)
        add(Section::Caption, component, caption, text);

    // Hints.
    const QString hint = QStringLiteral("Hint");
    // The three selection buttons that got captions above also get tool tips, one row per
    // component and section.
    add(Section::Hint, "SpeedButton26", hint, "Selecionar Todos", "Select All");
    add(Section::Hint, "SpeedButton27", hint, "Selecionar Nenhum", "Select None");
    add(Section::Hint, "SpeedButton28", hint, QString::fromUtf8("Inverter Seleção"),
        "Invert Select");

    // Other properties.
    add(Section::Property, "eInputDateEdit", "Caption4Year", QString::fromUtf8("Calendário Anual"),
        "Anual Calendar");
    // Property rows go through the property system by name. "OtherCaption" therefore reaches
    // ColorComboBox::setOtherCaption when cbCor is a ColorComboBox, and "Caption4Year" reaches the
    // setter of any object that declares that property.
    add(Section::Property, "cbCor", "OtherCaption", "&Mais...", "&More...");
    // "Text" rows are first-language only and are applied to line edits alone (see writeProperty).
    add(Section::Property, "eInputEdit", "Text", "eInputEdit");
    add(Section::Property, "eInputTimeEdit", "Text", "00:00:00");
    add(Section::Property, "eInputTimeEditBetInicio", "Text", "00:00:00");
    add(Section::Property, "eInputTimeEditBetFim", "Text", "00:00:00");
    add(Section::Property, "eInputTimeDescEdit1", "Text", "eInputEdit");
    add(Section::Property, "eInputTimeDescEdit2", "Text", "  :  ");

    // Fonts (character sets have no counterpart here; only the names are kept).
    for (const char* component : {"TfrmZoltDialog", "GroupBox1", "lInputNome", "eInputEdit",
                                  "GroupBox13", "lInputNomeCurrency", "eInputTimeDescEdit1"})
        add(Section::Font, component, "Font.Name", "MS Sans Serif");
    // Font rows keep only a family name; writeFontName leaves the rest of each widget's font as it
    // was.
    add(Section::Font, "lbHoraMinSec", "Font.Name", "Tahoma");

    // Message-box captions.
    const QList<QPair<const char*, const char*>> messageCaptions = {
        {"Warning", "Warning"},
        {"Error", "Error"},
        {"Information", "Information"},
        {"Confirm", "Confirm"},
        {"Yes", "&Yes"},
        {"No", "&No"},
        {"OK", "OK"},
        {"Cancel", "Cancel"},
        {"Abort", "&Abort"},
        {"Retry", "&Retry"},
        {"Ignore", "&Ignore"},
        {"All", "&All"},
        {"NoToAll", "N&o to All"},
        {"YesToAll", "Yes to &All"},
        {"Help", "&Help"},
    };
    // These rows have no property and put the caption into the first language column only, leaving
    // the second empty. For example, messageDialogCaption("Yes") returns "&Yes" under language 1
    // and an empty string under language 2.
    for (const auto& [key, text] : messageCaptions)
        add(Section::MessageDialog, key, QString(), text);

    // Strings by identifier.
    const QString none;
    // String rows are looked up by identifier through GetText. For example, GetText("IDS_25")
    // returns "Hoje" under language 1 and "Today" under language 2.
    add(Section::String, "IDS_8", none,
        QString::fromUtf8("O Formato de Hora Especificado é Inválido!"),
        "The specified hour format is invalid!");
    add(Section::String, "IDS_9", none, QString::fromUtf8("Operação Cancelada"),
        "Camcelled Operation");
    add(Section::String, "IDS_15", none,
        QString::fromUtf8("O Formato de Hora Inicial Especificado é Inválido!"),
        "The specified hour format is invalid!");
    add(Section::String, "IDS_17", none,
        QString::fromUtf8("O Formato de Hora Final Especificado é Inválido!"),
        "The specified hour format is invalid!");
    add(Section::String, "IDS_19", none,
        QString::fromUtf8("O Formato de Data Inicial Especificado é Inválido!"),
        "The specified date format is invalid!");
    add(Section::String, "IDS_21", none,
        QString::fromUtf8("O Formato de Data Final Especificado é Inválido!"),
        "The specified date format is invalid!");
    add(Section::String, "IDS_23", none, QString::fromUtf8("Dispositivo de Áudio "),
        "Audio Device ");
    add(Section::String, "IDS_25", none, "Hoje", "Today");
    add(Section::String, "IDS_26", none, "Limpar", "Clear");
    add(Section::String, "IDS_32", none, QString::fromUtf8("Customizar Seleção"),
        "Cutomize Selection");
    add(Section::String, "IDS_33", none, QString::fromUtf8("Chave de Seleção:"), "Selection Key:");
    return rows;
}

void writeCaption(QObject* pTarget, const QString& sText)
{
    // The casts are tried in this order, so a button, label, group box or action gets its text
    // before the window check. A top-level widget of none of these kinds gets its window title,
    // and any other object is left unchanged.
    if (auto* pButton = qobject_cast<QAbstractButton*>(pTarget))
        pButton->setText(sText);
    else if (auto* pLabel = qobject_cast<QLabel*>(pTarget))
        pLabel->setText(sText);
    else if (auto* pGroup = qobject_cast<QGroupBox*>(pTarget))
        pGroup->setTitle(sText);
    else if (auto* pAction = qobject_cast<QAction*>(pTarget))
        pAction->setText(sText);
    else if (auto* pWidget = qobject_cast<QWidget*>(pTarget); pWidget && pWidget->isWindow())
        pWidget->setWindowTitle(sText);
}

void writeHint(QObject* pTarget, const QString& sText)
{
    // Widgets and actions both get the text as their tool tip; other objects are ignored.
    if (auto* pWidget = qobject_cast<QWidget*>(pTarget))
        pWidget->setToolTip(sText);
    else if (auto* pAction = qobject_cast<QAction*>(pTarget))
        pAction->setToolTip(sText);
}

void writeProperty(QObject* pTarget, const QString& sProperty, const QString& sText)
{
    // "Text" rows apply only to line edits. A "Text" row naming any other kind of object writes
    // nothing, even if that object has a text property.
    if (sProperty == QLatin1String("Text")) {
        if (auto* pEdit = qobject_cast<QLineEdit*>(pTarget))
            pEdit->setText(sText);
        return;
    }
    // Any other name is set through Qt's property system as a Latin-1 name. An object that
    // declares no such property receives a dynamic property instead.
    pTarget->setProperty(sProperty.toLatin1().constData(), sText);
}

void writeFontName(QObject* pTarget, const QString& sName)
{
    if (auto* pWidget = qobject_cast<QWidget*>(pTarget)) {
        // Only the family changes, so the widget's font keeps its size and style.
        QFont font = pWidget->font();
        font.setFamily(sName);
        pWidget->setFont(font);
    }
}

} // namespace

const QList<DialogTranslations::Row>& DialogTranslations::rows()
{
    // The function-local static is built on the first call and kept for the life of the program;
    // C++ runs this initialisation once.
    static const QList<Row> table = buildRows();
    return table;
}

QStringList DialogTranslations::LangNames()
{
    // The names are in language order: index i of this list matches language i + 1 of
    // setActiveLanguage and column i of each row.
    return {QString::fromUtf8("Português (Brasil)"), QStringLiteral("English"),
            QString::fromUtf8("Español")};
}

DialogTranslations::DialogTranslations(QWidget* pForm) : m_pForm(pForm) {}

void DialogTranslations::setActiveLanguage(int iLanguage)
{
    // Numbers outside 1 to kLanguageCount are ignored and leave both the current language and the
    // form untouched.
    if (iLanguage < 1 || iLanguage > kLanguageCount)
        return;
    m_iLanguage = iLanguage;
    apply();
}

QString DialogTranslations::GetText(const QString& sId) const
{
    return lookup(Section::String, sId);
}

QString DialogTranslations::messageDialogCaption(const QString& sKey) const
{
    return lookup(Section::MessageDialog, sKey);
}

QString DialogTranslations::lookup(Section section, const QString& sKey) const
{
    // The first matching row wins. A key with no row, or with an empty text in the active
    // language, yields an empty string.
    for (const Row& row : rows()) {
        if (row.section == section && row.sComponent == sKey)
            return row.asText[m_iLanguage - 1];
    }
    return QString();
}

void DialogTranslations::apply() const
{
    // Without a form there is nothing to write to.
    if (!m_pForm)
        return;
    for (const Row& row : rows()) {
        const QString& sText = row.asText[m_iLanguage - 1];
        if (sText.isEmpty())
            continue;
        // findChild searches the form's descendants by object name and returns a single match, so
        // only one object per name is updated.
        QObject* pTarget =
            row.sComponent == kFormName ? m_pForm : m_pForm->findChild<QObject*>(row.sComponent);
        if (!pTarget)
            continue;
        switch (row.section) {
        case Section::Caption:
            writeCaption(pTarget, sText);
            break;
        case Section::Hint:
            writeHint(pTarget, sText);
            break;
        case Section::Property:
            writeProperty(pTarget, row.sProperty, sText);
            break;
        case Section::Font:
            writeFontName(pTarget, sText);
            break;
        // These rows hold texts read on demand through GetText and messageDialogCaption, not
        // properties of form objects.
        case Section::MessageDialog:
        case Section::String:
            break;
        }
    }
}
