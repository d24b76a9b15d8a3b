/*
 * Shows a text in a modal dialog that has an editable plain-text memo and one button that accepts
 * it, and installs that display as the error-window shower. ShowMemoEditavel builds a new dialog
 * for each call, puts the text into the memo with its line endings normalised and runs the dialog
 * modally. On show, the dialog centres itself on the window found by mainWindowFor, then FormShow
 * gives the memo the focus and selects all of its text.
 */
#include "shared/ui/untShowMemoEditavel.h"

#include "platform/Errors.h"
#include "platform/Handover.h"
#include "shared/untAuxiliarXE.h"
#include "ui_untShowMemoEditavel.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

namespace {

// The program's main window: the active window, else the first visible main window, else the
// first visible top-level window other than the dialog itself.
QWidget* mainWindowFor(const QWidget* self)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != self)
        return active;
    QWidget* fallback = nullptr;
    // The first visible top-level QMainWindow wins over any earlier visible top-level widget; the
    // dialog itself is skipped so it never centres on itself.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == self || !w->isVisible())
            continue;
        if (qobject_cast<QMainWindow*>(w))
            return w;
        if (!fallback)
            fallback = w;
    }
    return fallback;
}

} // namespace

TfrmShowMemoEditavel::TfrmShowMemoEditavel(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmShowMemoEditavel>())
{
    m_ui->setupUi(this);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPixelSize(11);
    setFont(formFont);
    QFont memoFont(QStringLiteral("Courier New"));
    memoFont.setStyleHint(QFont::Monospace);
    memoFont.setPixelSize(12);
    m_ui->Memo1->setFont(memoFont);
    connect(m_ui->Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmShowMemoEditavel::~TfrmShowMemoEditavel() = default;

QPlainTextEdit* TfrmShowMemoEditavel::Memo1() const
{
    return m_ui->Memo1;
}

QPushButton* TfrmShowMemoEditavel::Button1() const
{
    return m_ui->Button1;
}

void TfrmShowMemoEditavel::GetMensagemMemo(const QString& sMsg)
{
    QString text = sMsg;
    // CR LF is folded first so that the lone-CR pass below cannot turn it into two line breaks;
    // e.g. "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_ui->Memo1->setPlainText(text);
}

void TfrmShowMemoEditavel::FormShow(QObject* /*Sender*/)
{
    m_ui->Memo1->setFocus(Qt::OtherFocusReason);
    m_ui->Memo1->selectAll();
}

void TfrmShowMemoEditavel::showEvent(QShowEvent* event)
{
    if (QWidget* main = mainWindowFor(this)) {
        const QRect frame = main->frameGeometry();
        // The dialog's centre lands on the centre of that window's frame, title bar included; when
        // no window is found, the position is left as it is.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    FormShow(this);
}

void ShowMemoEditavel(const QString& sCaption, const QString& sText)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EMarovaneError(QStringLiteral("The error window needs the application's windows"));
    auto show = [sCaption, sText] {
        TfrmShowMemoEditavel frm;
        frm.setWindowTitle(sCaption);
        frm.GetMensagemMemo(sText);
        frm.exec();
    };
    // The dialog is built and run only on the application's thread; from any other thread the
    // lambda, which holds its own caption and text, is handed to Handover::post, and this call
    // returns without waiting.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        show();
    else
        Handover::post(QCoreApplication::instance(), show);
}

void InstallShowMemoEditavel()
{
    SetErrorWindowShower(&ShowMemoEditavel);
}
