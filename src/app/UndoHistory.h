#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

// The undo and redo stacks of whole composition states (the store's serializer text), the top
// being the last entry, with the undo and redo steps that move states between them. No depth
// limit. The states are kept compressed; the undo stack's top is also kept as text, so that a
// push equal to it costs one comparison.
//
// Threading: any thread. A pool task may push while the UI thread pushes, undoes or redoes.
// Each call is one step: a push made by another thread lands wholly before or wholly after an
// undo or a redo, never between its pop and its push, and a push that reads the current state
// through a StateReader reads it within that step too. The loader and the reader run on the
// calling thread with the step held: they must not wait for another thread that pushes.
class UndoHistory
{
public:
    // Gives the current state.
    using StateReader = std::function<QString()>;
    // Loads sState and gives the current state afterwards. May throw.
    using StateLoader = std::function<QString(const QString& sState)>;

    UndoHistory() = default;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Records sState unless it equals the undo stack's top (exact comparison; an empty stack's
    // top is the empty text); when recorded and bClearRedo is true the redo stack is emptied.
    // True when sState was recorded.
    bool PushUndoState(const QString& sState, bool bClearRedo);
    // As above with the state readState gives, read and recorded as one step.
    bool PushUndoState(const StateReader& readState, bool bClearRedo);

    // Undo: nothing (false) when the undo stack is empty. Otherwise the top moves to the redo
    // stack unless it is the only state, the state below it is popped and loaded with load, and
    // what load gives is pushed without emptying the redo stack. True when a state was loaded.
    bool undo(const StateLoader& load);
    // Redo: nothing (false) when the redo stack is empty. Otherwise its top is popped, loaded
    // with load, and what load gives is pushed without emptying the redo stack.
    bool redo(const StateLoader& load);
    // When load throws, the popped state goes onto the undo stack as a loaded one would (so the
    // user can still undo or redo past it) and the exception is thrown on.

    // Empties both stacks.
    void clear();

    // Copies of the stacks, bottom first.
    QStringList undoStack() const;
    QStringList redoStack() const;
    bool canUndo() const;
    bool canRedo() const;
    // The bytes the stacks hold (compressed states and the top's text).
    qint64 bytes() const;

    // Called after every change of either stack, on the thread that made it, with no lock held.
    // Set before the history is shared between threads.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    // One kept state: the compressed UTF-8 text.
    using Packed = QByteArray;
    static Packed pack(const QString& sState);
    static QString unpack(const Packed& packed);
    // The stack's states, bottom first, copied under the lock and unpacked outside it.
    QStringList unpackedCopy(const QList<Packed> UndoHistory::*stack) const;

    // Callers hold m_stacksLock.
    const QString& topText();
    void pushLocked(const QString& sState, Packed packed);
    bool pushIfNewLocked(const QString& sState, const Packed* pPacked, bool bClearRedo);

    // Loads T (popped already, as text and packed) and pushes what the load gives.
    void loadPopped(const StateLoader& load, const QString& sState, const Packed& packed);
    void notifyChange();

    // Held for a whole step (push with reading, undo, redo); recursive, so that a loader may
    // push on its own thread.
    std::recursive_mutex m_stepLock;
    mutable std::mutex m_stacksLock;
    QList<Packed> m_oUndoStack;
    QList<Packed> m_oRedoStack;
    // The undo stack's top as text, when m_bTopKnown.
    QString m_sTop;
    bool m_bTopKnown = true;
    std::function<void()> m_onChange;
};
