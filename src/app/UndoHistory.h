#pragma once

#include <QMutex>
#include <QStringList>

// The undo and redo stacks of whole composition states (the store's serializer text), the top
// being the last entry. No depth limit. Thread-safe: the UI thread and a pool task may push at
// the same time; every call is atomic.
class UndoHistory
{
public:
    // Records sState unless it equals the undo stack's top (exact comparison); when recorded and
    // bClearRedo is true the redo stack is emptied. True when sState was recorded.
    bool PushUndoState(const QString& sState, bool bClearRedo);
    // Empties both stacks.
    void clear();

    // Copies of the stacks, bottom first.
    QStringList undoStack() const;
    QStringList redoStack() const;

private:
    mutable QMutex m_lock;
    QStringList m_oUndoStack;
    QStringList m_oRedoStack;
};
