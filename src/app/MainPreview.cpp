// The main window's editing on the preview: the mouse, the wheel and the keys over the preview
// handed to the editing state (PreviewEditing), and the double-click text edit.
#include "app/CharGenMirror.h"
#include "app/EditorCommand.h"
#include "app/Main.h"
#include "app/PlaybackLoop.h"
#include "app/PreviewEditing.h"
#include "chargen/CgItemKeys.h"
#include "chargen/CharGen.h"
#include "composition/untGDICGRenderer.h"
#include "shared/ui/untZoltDialog.h"
#include "ui_Main.h"
#include "video/ui/VideoPreview.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWheelEvent>

namespace {

// Whether the focused control takes keys itself (a text, a number, a list, a slider): the keys
// over the preview then stay its own. A hidden or disabled control takes nothing.
bool focusTakesInput()
{
    QWidget* pFocus = QApplication::focusWidget();
    if (!pFocus || !pFocus->isVisible() || !pFocus->isEnabled())
        return false;
    return pFocus->testAttribute(Qt::WA_InputMethodEnabled) ||
           qobject_cast<QAbstractSpinBox*>(pFocus) || qobject_cast<QAbstractItemView*>(pFocus) ||
           qobject_cast<QComboBox*>(pFocus) || qobject_cast<QAbstractSlider*>(pFocus);
}

bool isArrow(int iKey)
{
    return iKey == Qt::Key_Left || iKey == Qt::Key_Up || iKey == Qt::Key_Right ||
           iKey == Qt::Key_Down;
}

// The clipboard keys of the preview: Ctrl alone with C, V or X; Delete with any modifiers.
bool isClipboardKey(int iKey, Qt::KeyboardModifiers modifiers)
{
    if (iKey == Qt::Key_Delete)
        return true;
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return held == Qt::ControlModifier &&
           (iKey == Qt::Key_C || iKey == Qt::Key_V || iKey == Qt::Key_X);
}

// Hands the preview's mouse events, the window's wheel and the application's keys to the
// window's handlers. Installed on the application: the preview fills its panel and takes the
// mouse events, and the keys must be seen before the menus' shortcuts. An event travelling up
// the parents is acted on once, where it was first delivered.
class PreviewInput : public QObject
{
public:
    PreviewInput(TfrmMarovane* pWindow, QWidget* pPanel)
        : QObject(pWindow), m_pWindow(pWindow), m_pPanel(pPanel)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return mouse(pWatched, static_cast<QMouseEvent*>(pEvent));
        case QEvent::Wheel:
            return wheel(pWatched, static_cast<QWheelEvent*>(pEvent));
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            return key(pWatched, static_cast<QKeyEvent*>(pEvent));
        default:
            return false;
        }
    }

private:
    // The panel or the preview inside it: the point in the panel's pixels.
    bool mouse(QObject* pWatched, QMouseEvent* pEvent)
    {
        QWidget* pPreview = m_pWindow->Preview();
        if (pWatched != m_pPanel && (!pPreview || pWatched != pPreview))
            return false;
        auto* pWidget = static_cast<QWidget*>(pWatched);
        const QPoint point = pWidget->mapTo(m_pPanel, pEvent->position().toPoint());
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The second press of a double click is a press; its release opens the text edit.
            m_pWindow->panelPreviewMouseDown(pEvent->button(), point);
            break;
        case QEvent::MouseMove:
            m_pWindow->panelPreviewMouseMove(pEvent->buttons(), point);
            break;
        default:
            m_pWindow->panelPreviewMouseUp(pEvent->button(), point);
            break;
        }
        return true;
    }

    bool wheel(QObject* pWatched, QWheelEvent* pEvent)
    {
        if (!pWatched->isWidgetType() || static_cast<QWidget*>(pWatched)->window() != m_pWindow)
            return false;
        return m_pWindow->FormMouseWheel(pEvent->angleDelta().y(),
                                         pEvent->globalPosition().toPoint());
    }

    bool key(QObject* pWatched, QKeyEvent* pEvent)
    {
        // Where the key was delivered first: the focused control, else the window.
        QWidget* pFocus = QApplication::focusWidget();
        if (pWatched != (pFocus ? static_cast<QObject*>(pFocus) : m_pWindow))
            return false;
        if (QApplication::activeWindow() != m_pWindow || QApplication::activePopupWidget() ||
            QApplication::activeModalWidget())
            return false;
        const int iKey = pEvent->key();
        const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
        if (pEvent->type() == QEvent::KeyPress && isArrow(iKey)) {
            if (!focusTakesInput())
                m_pWindow->CMDialogKey(iKey, modifiers);
            return false;
        }
        if (!isClipboardKey(iKey, modifiers) || focusTakesInput() ||
            !m_pWindow->PointerOverPreview())
            return false;
        if (pEvent->type() == QEvent::ShortcutOverride) {
            // The key is this hook's: the menu's shortcut for it does not act a second time.
            pEvent->accept();
            return true;
        }
        return m_pWindow->ApplicationEvents1Message(iKey, modifiers);
    }

    TfrmMarovane* m_pWindow;
    QWidget* m_pPanel;
};

} // namespace

void TfrmMarovane::ConnectPreviewEditing()
{
    m_pPreviewInput = new PreviewInput(this, ui->panelPreview);
    // The central panel takes the focus by a click on its borders, so that its menu's undo and
    // redo keys act there; over the preview the preview's own entries act (one press, one undo).
    ui->pnCentral->setFocusPolicy(Qt::ClickFocus);
}

bool TfrmMarovane::PointerOverPreview() const
{
    return ui->panelPreview->rect().contains(GetCursorPosInControl(ui->panelPreview));
}

QPoint TfrmMarovane::GetCursorPosInControl(const QWidget* pControl)
{
    return pControl->mapFromGlobal(QCursor::pos());
}

QPoint TfrmMarovane::PanelToVideo(QPoint oPoint) const
{
    return PreviewEditing::panelToVideo(oPoint, ui->panelPreview->size(),
                                        QSize(VideoWidth(), VideoHeight()));
}

void TfrmMarovane::SelectAtPoint(int x, int y)
{
    m_pPreviewEditing->SelectAtPoint(x, y, m_pPlaybackLoop->borderCoef());
}

void TfrmMarovane::UpdatePreviewCursor(int x, int y)
{
    const int iCursor = m_pPreviewEditing->cursorIdAt(x, y, m_pPlaybackLoop->borderCoef());
    if (iCursor >= 0 && m_pPreview)
        m_pPreview->setCursorId(iCursor);
}

void TfrmMarovane::DragSelectedItem(int x, int y)
{
    m_pPreviewEditing->DragSelectedItem(x, y);
}

void TfrmMarovane::RequestFontFit(int iIndex)
{
    m_pPreviewEditing->RequestFontFit(iIndex);
}

void TfrmMarovane::GrowShrinkItem(int iIndex, int iStep)
{
    m_pPreviewEditing->GrowShrinkItem(iIndex, iStep);
}

// The handlers below report an error to the application's handler from here, as the other
// event handlers do: an exception must not unwind through Qt's event dispatch.
void TfrmMarovane::panelPreviewMouseDown(Qt::MouseButton, QPoint oPoint)
{
    EditorCommand::swallow(
        "A press on the preview",
        [&] {
            ui->panelPreview->setFocus(Qt::MouseFocusReason);
            const QPoint video = PanelToVideo(oPoint);
            if (ui->btSelecao->isChecked()) {
                SelectAtPoint(video.x(), video.y());
            } else {
                VerificaAdicionarItem(video.x(), video.y());
                ui->btSelecao->setChecked(true);
            }
            m_pPreviewEditing->m_bPreviewMouseDown = ui->btSelecao->isChecked();
        },
        [this](const QString& sMessage) { AppException(ui->panelPreview, sMessage); });
}

void TfrmMarovane::panelPreviewMouseMove(Qt::MouseButtons Buttons, QPoint oPoint)
{
    EditorCommand::swallow(
        "A move on the preview",
        [&] {
            const QPoint video = PanelToVideo(oPoint);
            const bool bSelecting = ui->btSelecao->isChecked();
            if (bSelecting && !m_pPreviewEditing->m_bResizeMove)
                UpdatePreviewCursor(video.x(), video.y());
            if ((Buttons & Qt::LeftButton) && m_pPreviewEditing->m_bPreviewMouseDown && bSelecting)
                DragSelectedItem(video.x(), video.y());
        },
        [this](const QString& sMessage) { AppException(ui->panelPreview, sMessage); });
}

void TfrmMarovane::panelPreviewMouseUp(Qt::MouseButton Button, QPoint)
{
    EditorCommand::swallow(
        "A release on the preview",
        [&] {
            m_pPreviewEditing->releaseGrab();
            ShowSelectedInInspector(false);
            const int iIndex = GetSelectedItemIndex();
            if (m_pPreviewEditing->m_bResizeMove && iIndex >= 0)
                RequestFontFit(iIndex);
            m_pPreviewEditing->m_bResizeMove = false;
            if (Button == Qt::LeftButton) {
                if (m_pPreviewEditing->isDoubleClick())
                    panelPreviewDblClick();
                m_pPreviewEditing->resetLastClick();
            }
        },
        [this](const QString& sMessage) { AppException(ui->panelPreview, sMessage); });
}

void TfrmMarovane::panelPreviewDblClick()
{
    if (m_pPreviewEditing->m_bClikText)
        return;
    m_pPreviewEditing->m_bClikText = true;
    const auto clear = qScopeGuard([this] { m_pPreviewEditing->m_bClikText = false; });
    EditorCommand::swallow(
        "Editing a text",
        [this] {
            const int iIndex = GetSelectedItemIndex();
            if (iIndex < 0)
                return;
            const TGDICGRenderer::ItemPtr pItem = m_oGDIPlusRenderer->GetItemFormQueue(iIndex);
            // Special texts and tickers are not edited here.
            if (pItem->metaObject() != &TItemGCText::staticMetaObject)
                return;
            auto* pText = static_cast<TItemGCText*>(pItem.get());
            QString sText = pText->Text();
            if (!InputMemoDialog(QStringLiteral("Alterar Texto"), QStringLiteral("Texto:"), sText,
                                 1, 150, 14, true, true) ||
                sText.isEmpty())
                return;
            pText->SetText(sText);
            if (const std::shared_ptr<CharGen> pCG = CharGenerator())
                pCG->setItemProperty(pItem->Name(), CgItemKeys::kTextKey, sText);
            // The new text's box, then the state that holds it.
            m_pCharGenMirror->MeasureText(iIndex);
            ShowSelectorOnItem(iIndex);
            PushUndoState(true);
        },
        [this](const QString& sMessage) { AppException(ui->panelPreview, sMessage); });
}

bool TfrmMarovane::FormMouseWheel(int iDelta, QPoint oGlobalPos)
{
    if (!ui->panelPreview->rect().contains(ui->panelPreview->mapFromGlobal(oGlobalPos)))
        return false;
    PreviewEditing& editing = *m_pPreviewEditing;
    const int iIndex = GetSelectedItemIndex();
    if (editing.m_bResizingOverlay || iIndex < 0)
        return true;
    EditorCommand::swallow("Growing or shrinking an item with the wheel", [&] {
        editing.m_bResizingOverlay = true;
        const auto done = qScopeGuard([&editing] { editing.m_bResizingOverlay = false; });
        const int iStep = iDelta > 0 ? 1 : -1;
        for (int i = 0; i < QApplication::wheelScrollLines(); ++i)
            EditorCommand::swallow("A wheel step", [&] { GrowShrinkItem(iIndex, iStep); });
        PushUndoState(true);
    });
    return true;
}

void TfrmMarovane::CMDialogKey(int iKey, Qt::KeyboardModifiers Modifiers)
{
    EditorCommand::swallow(
        "An arrow key over the preview",
        [&] {
            if (GetSelectedItemIndex() < 0 || !PointerOverPreview())
                return;
            const int dx = iKey == Qt::Key_Left ? -1 : iKey == Qt::Key_Right ? 1 : 0;
            const int dy = iKey == Qt::Key_Up ? -1 : iKey == Qt::Key_Down ? 1 : 0;
            if (m_pPreviewEditing->nudgeSelected(dx, dy, Modifiers & Qt::ShiftModifier,
                                                 Modifiers & Qt::ControlModifier))
                ShowSelectedInInspector(false);
        },
        [this](const QString& sMessage) { AppException(ui->panelPreview, sMessage); });
}

bool TfrmMarovane::ApplicationEvents1Message(int iKey, Qt::KeyboardModifiers Modifiers)
{
    if (!isClipboardKey(iKey, Modifiers))
        return false;
    switch (iKey) {
    case Qt::Key_V: {
        const QPoint point = GetCursorPosInControl(ui->panelPreview);
        m_pPreviewEditing->m_iPopupX = point.x();
        m_pPreviewEditing->m_iPopupY = point.y();
        Colar1Click();
        break;
    }
    case Qt::Key_C:
        Copiar1Click();
        break;
    case Qt::Key_X:
        Recortar1Click();
        break;
    default:
        Excluir1Click();
        break;
    }
    return true;
}
