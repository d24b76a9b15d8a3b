#include "app/UndoHistory.h"

bool UndoHistory::PushUndoState(const QString& sState, bool bClearRedo)
{
    QMutexLocker lock(&m_lock);
    // An empty stack compares as the empty state: an empty composition text is never pushed
    // onto an empty stack.
    const QString sTop = m_oUndoStack.isEmpty() ? QString() : m_oUndoStack.last();
    if (sState == sTop)
        return false;
    m_oUndoStack.append(sState);
    if (bClearRedo)
        m_oRedoStack.clear();
    return true;
}

void UndoHistory::clear()
{
    QMutexLocker lock(&m_lock);
    m_oUndoStack.clear();
    m_oRedoStack.clear();
}

QStringList UndoHistory::undoStack() const
{
    QMutexLocker lock(&m_lock);
    return m_oUndoStack;
}

QStringList UndoHistory::redoStack() const
{
    QMutexLocker lock(&m_lock);
    return m_oRedoStack;
}
