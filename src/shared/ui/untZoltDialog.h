#pragma once

#include <QDialog>
#include <memory>

class ColorComboBox;
class DateEdit;
class DialogTranslations;
class QAction;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TQtCalendar;

namespace Ui {
class TfrmZoltDialog;
}

// The general dialog form: seventeen input panels, one per kind of question; an entry routine
// shows exactly one of them, sizes the form around it, runs it modally and reads the answer.
// UI thread only. The entry routines create and delete their own form instance.

// The check list's range-tick switch: when true, a click on the check list ticks every item up
// to the clicked one. Each form creation resets it to false.
extern bool bMarcarAteItem;

class TfrmZoltDialog : public QDialog
{
    Q_OBJECT
public:
    // pParent is the window the dialog centres on (may be null); the form is then owned by it.
    explicit TfrmZoltDialog(QWidget* pParent = nullptr);
    ~TfrmZoltDialog() override;

    // The form's outer size in pixels, counting a tool-window frame of 4 pixels on each side
    // and 23 pixels of caption and bottom edge, so that the client area is 8 pixels narrower
    // and 27 pixels lower. Setting it fixes the size (the form is not resizable).
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;
    int formWidth() const;
    int formHeight() const;
    void setFormWidth(int iWidth);
    void setFormHeight(int iHeight);

    // Hides every panel that sits directly on the form.
    void HideAllDialogs();
    // Sizes the form around oPanel and lets oPanel fill the client area.
    void PrepareForm(QFrame* oPanel);

    // Event handlers; Sender is the control that raised the event.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    // Key is the typed character (13 Enter, 27 Esc); a handler that sets it to 0 discards it.
    void FormKeyPress(QObject* Sender, QChar& Key);
    void eInputMemoEditKeyPress(QObject* Sender, QChar& Key);
    void SpeedButton8Click(QObject* Sender);  // every OK button
    void SpeedButton10Click(QObject* Sender); // the time panel's OK
    void JvXPButton3Click(QObject* Sender);   // "&Novo..."
    void SpeedButton2Click(QObject* Sender);  // every Cancel button
    void pButtonQuestion01Click(QObject* Sender);
    void pButtonQuestion02Click(QObject* Sender);
    void SpeedButton25Click(QObject* Sender); // "&Hoje"
    void SelecionarTodos1Click(QObject* Sender);
    void DesmarcarTodos1Click(QObject* Sender);
    void eInputItemCheckListBoxDblClick(QObject* Sender);
    void Sele1Click(QObject* Sender);
    void eInputItemCheckListBoxClick(QObject* Sender);

    // The translation table of this form (owned by the form).
    DialogTranslations* siLangDialog() const { return m_pLang.get(); }

    // Components (owned by the form).
    QFrame* pInputPanel = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lInputNome = nullptr;
    QLineEdit* eInputEdit = nullptr;
    QFrame* PInputComboBox = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* lInputComboNome = nullptr;
    QComboBox* eInputComboEdit = nullptr;
    QFrame* pInputSpinPanel = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* lInputSpinNome = nullptr;
    QSpinBox* eInputSpinEdit = nullptr;
    QFrame* pInputDatePanel = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QPushButton* SpeedButton25 = nullptr;
    QLabel* lInputDateNome = nullptr;
    TQtCalendar* eInputDateEdit = nullptr;
    QFrame* pInputTimePanel = nullptr;
    QPushButton* SpeedButton9 = nullptr;
    QPushButton* SpeedButton10 = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QLabel* lInputTimeNome = nullptr;
    QLineEdit* eInputTimeEdit = nullptr;
    QLabel* lbHoraMinSec = nullptr;
    QFrame* pInputMemoPanel = nullptr;
    QPushButton* SpeedButton11 = nullptr;
    QPushButton* SpeedButton12 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* lInputMemoNome = nullptr;
    QFrame* eInputMemoEditPanel = nullptr;
    QPlainTextEdit* eInputMemoEdit = nullptr;
    QFrame* pnInputColorPanel = nullptr;
    QPushButton* SpeedButton13 = nullptr;
    QPushButton* SpeedButton14 = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QLabel* lbInputColorNome = nullptr;
    ColorComboBox* cbCor = nullptr;
    QFrame* pInputBetweenTimePanel = nullptr;
    QPushButton* SpeedButton15 = nullptr;
    QPushButton* SpeedButton16 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QLabel* lbInputTimeBetInicio = nullptr;
    QLineEdit* eInputTimeEditBetInicio = nullptr;
    QLabel* lbInputTimeBetFim = nullptr;
    QLineEdit* eInputTimeEditBetFim = nullptr;
    QFrame* pInputBetweenDatePanel = nullptr;
    QPushButton* SpeedButton17 = nullptr;
    QPushButton* SpeedButton18 = nullptr;
    QGroupBox* GroupBox8 = nullptr;
    QLabel* lbInputDateBetInicio = nullptr;
    DateEdit* eInputDateEditBetInicio = nullptr;
    QLabel* lbInputDateBetFim = nullptr;
    DateEdit* eInputDateEditBetFim = nullptr;
    QFrame* pnInputSlider = nullptr;
    QPushButton* SpeedButton19 = nullptr;
    QPushButton* SpeedButton20 = nullptr;
    QFrame* PanelSlider = nullptr;
    QFrame* PanelSliderPrincipal = nullptr;
    QFrame* pnInputItemList = nullptr;
    QPushButton* SpeedButton21 = nullptr;
    QPushButton* SpeedButton22 = nullptr;
    QLabel* lbInputItemListNome = nullptr;
    QFrame* pnItemListMoldura = nullptr;
    QListWidget* eInputItemCheckListBox = nullptr;
    QPushButton* SpeedButton26 = nullptr;
    QPushButton* SpeedButton27 = nullptr;
    QPushButton* SpeedButton28 = nullptr;
    QFrame* pnRadioItemList = nullptr;
    QPushButton* SpeedButton23 = nullptr;
    QPushButton* SpeedButton24 = nullptr;
    QGroupBox* eInputRadioGroup = nullptr;
    QFrame* pInputMesAno = nullptr;
    QPushButton* SpeedButton29 = nullptr;
    QPushButton* SpeedButton30 = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* eInputSpinMes = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* eInputSpinAno = nullptr;
    QFrame* pInputQuestionPanel = nullptr;
    QPushButton* pButtonQuestion01 = nullptr;
    QPushButton* pButtonQuestion02 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* lInputQuestionNome = nullptr;
    QFrame* PInputComboBoxNovo = nullptr;
    QPushButton* JvXPButton1 = nullptr;
    QPushButton* JvXPButton2 = nullptr;
    QPushButton* JvXPButton3 = nullptr;
    QGroupBox* GroupBox10 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QFrame* pInputPanelCurrency = nullptr;
    QPushButton* JvXPButton5 = nullptr;
    QPushButton* JvXPButton4 = nullptr;
    QGroupBox* GroupBox13 = nullptr;
    QLabel* lInputNomeCurrency = nullptr;
    QDoubleSpinBox* eInputEditCurrency = nullptr;
    QFrame* pInputTimeDesc = nullptr;
    QPushButton* JvXPButton6 = nullptr;
    QPushButton* JvXPButton7 = nullptr;
    QGroupBox* GroupBox11 = nullptr;
    QLabel* lInputTimeDescNome1 = nullptr;
    QLineEdit* eInputTimeDescEdit1 = nullptr;
    QLabel* lInputTimeDescNome2 = nullptr;
    QLineEdit* eInputTimeDescEdit2 = nullptr;
    QAction* SelecionarTodos1 = nullptr;
    QAction* DesmarcarTodos1 = nullptr;
    QAction* InverterSeleo1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Sele1 = nullptr;
    QAction* CustomizarSeleoIniciais1 = nullptr;
    QMenu* PopupMenu1 = nullptr;

    // Fields.
    bool m_bUsuarioDigitou = false;
    bool m_bNovo = false;
    bool bStatus = false; // the answer: true when an OK button closed the dialog

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Points the component members at the controls of the designed form.
    void bindControls();
    void wireEvents();
    void setDateCalendarDesign();
    void okAndClose();

    std::unique_ptr<Ui::TfrmZoltDialog> ui;
    std::unique_ptr<DialogTranslations> m_pLang;
    QList<QObject*> m_keyPressSources; // controls whose key presses go to FormKeyPress
    bool m_bTimeCaretPending = false;
};

// Asks for one line of text. sText goes in as the proposed text and comes back as the edit's
// content whatever the answer. bPassword shows "*" for each character. iLanguage: 1 Portuguese,
// 2 English, 3 Spanish. Returns true when confirmed.
bool InputTextDialog(const QString& sCaption, const QString& sPrompt, QString& sText,
                     bool bPassword, int iLanguage);
bool InputTextDialog(const QString& sCaption, const QString& sPrompt, QString& sText,
                     int iLanguage);

// Asks for a block of text in an 800-pixel-wide form, iHeight pixels high (500 when iHeight is
// 0 or less), the text in Tahoma at iFontSize points. bEnterConfirms: Enter confirms and Esc
// cancels, else both are ordinary memo keys. bSelectAllOnShow: the text opens selected.
// sText comes back with its lines joined by CR LF. Returns true when confirmed.
bool InputMemoDialog(const QString& sCaption, const QString& sPrompt, QString& sText, int iLanguage,
                     int iHeight, int iFontSize, bool bEnterConfirms, bool bSelectAllOnShow);
