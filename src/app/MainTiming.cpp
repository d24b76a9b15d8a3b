// The main window's composition timing (CompositionTiming): play, restart and the composition
// clock.
#include "app/CompositionTiming.h"
#include "app/EditorCommand.h"
#include "app/Main.h"
#include "ui_Main.h"

#include <QTimer>

void TfrmMarovane::CreateCompositionTiming()
{
    m_pTimingGenerator = std::make_unique<CharGenTiming>([this] { return CharGenerator(); });
    // The repeat time is read at each tick: the settings are read after this.
    m_pCompositionTiming =
        std::make_unique<CompositionTiming>(m_oGDIPlusRenderer.get(), m_pTimingGenerator.get(),
                                            [this] { return m_dTempoReiniciaComp; });
}

void TfrmMarovane::ConnectCompositionTiming()
{
    m_pTimerComposition = new QTimer(this);
    m_pTimerComposition->setObjectName(QStringLiteral("TimerComposition"));
    m_pTimerComposition->setInterval(CompositionTiming::kTimerIntervalMs);
    connect(m_pTimerComposition, &QTimer::timeout, this, &TfrmMarovane::TimerCompositionTimer);
    connect(ui->btItemPlay, &QToolButton::clicked, this, &TfrmMarovane::btItemPlayClick);
    connect(ui->btItemRestart, &QToolButton::clicked, this, &TfrmMarovane::btItemRestartClick);
}

// Each handler reports an error to the application's handler, as the other event handlers do:
// an exception must not unwind through Qt's event dispatch.
void TfrmMarovane::btItemPlayClick()
{
    EditorCommand::swallow(
        "Play the composition",
        [this] {
            m_pCompositionTiming->play();
            m_pTimerComposition->start();
            SelectItemByName(QString());
            m_pCompositionTiming->startStoreClock();
        },
        [this](const QString& sMessage) { AppException(ui->btItemPlay, sMessage); });
}

void TfrmMarovane::btItemRestartClick()
{
    EditorCommand::swallow(
        "Restart the composition",
        [this] {
            m_pTimerComposition->stop();
            m_pCompositionTiming->restart();
            ui->pnTimerComposicao->setText(CompositionTiming::kStoppedCaption);
        },
        [this](const QString& sMessage) { AppException(ui->btItemRestart, sMessage); });
}

void TfrmMarovane::SendItemsTiming()
{
    m_pCompositionTiming->SendItemsTiming();
}

void TfrmMarovane::ClearItemsTiming()
{
    m_pCompositionTiming->ClearItemsTiming();
}

void TfrmMarovane::ControlImageSequences(bool bHold, bool bRestart)
{
    m_pCompositionTiming->ControlImageSequences(bHold, bRestart);
}

void TfrmMarovane::TimerCompositionTimer()
{
    // The store goes at shutdown, while the window still stands.
    if (m_bDestroyed || !m_pCompositionTiming)
        return;
    EditorCommand::swallow(
        "The composition clock",
        [this] { ui->pnTimerComposicao->setText(m_pCompositionTiming->tick()); },
        [this](const QString& sMessage) { AppException(m_pTimerComposition, sMessage); });
}
