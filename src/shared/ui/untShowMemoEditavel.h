#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmShowMemoEditavel;
}
class QPlainTextEdit;
class QPushButton;

// The error-text window: an editable memo with the text of a log entry and a "Fechar" button.
// On show it centres itself on the program's main window and selects the whole text.
// UI thread only.
class TfrmShowMemoEditavel : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmShowMemoEditavel(QWidget* parent = nullptr);
    ~TfrmShowMemoEditavel() override;

    // The memo's whole text becomes sMsg.
    void GetMensagemMemo(const QString& sMsg);
    // Focuses the memo and selects all of its text; run whenever the window is shown.
    void FormShow(QObject* Sender);

    QPlainTextEdit* Memo1() const;
    QPushButton* Button1() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmShowMemoEditavel> m_ui;
};

// Installs the error-text window as the log's window shower (SetErrorWindowShower of
// shared/untAuxiliarXE.h), so that the switch SHOWLOG shows each logged entry in it. Call once at
// start-up, after the QApplication exists. Called on the UI thread the window is shown modally
// at once; called on another thread it is shown later on the UI thread and the caller does not
// wait. Without a QApplication the shower throws EMarovaneError.
void InstallShowMemoEditavel();

// Shows one entry as the installed shower does.
void ShowMemoEditavel(const QString& sCaption, const QString& sText);
