/*
 * Keeps undo and redo stacks of compressed composition states and moves states between them on
 * undo and redo. States are packed as raw UTF-16 and zlib-compressed; the undo stack's top is also
 * cached as text, refreshed lazily after pops so that a duplicate push is caught by comparing
 * strings. Two locks work together: m_stepLock holds a whole undo, redo or reading push, while
 * m_stacksLock guards only the lists and is released before the loader or the change callback
 * runs. Undo and redo both end in loadPopped, which pushes what the loader reports as the current
 * state.
 */
#include "app/UndoHistory.h"

#include "app/AppLog.h"
#include "platform/PlatformLog.h"

namespace {

// zlib's fastest level: a composition's text shrinks about as much as at the default level, in
// a fraction of the time (see bench/results/undo.md).
constexpr int kCompressionLevel = 1;

} // namespace

// The byte length is twice the unit count: "abc" becomes 6 bytes before compression.
UndoHistory::Packed UndoHistory::pack(const QString& sState)
{
    // The UTF-16 code units as they are: every text comes back exactly, lone surrogates included.
    const QByteArray raw(reinterpret_cast<const char*>(sState.utf16()),
                         sState.size() * qsizetype(sizeof(char16_t)));
    return qCompress(raw, kCompressionLevel);
}

QString UndoHistory::unpack(const Packed& packed)
{
    // qUncompress gives an empty array for data it cannot decompress, which comes out as an empty
    // text.
    const QByteArray raw = qUncompress(packed);
    // Division by two turns the byte count back into UTF-16 units.
    return QString(reinterpret_cast<const QChar*>(raw.constData()),
                   raw.size() / qsizetype(sizeof(char16_t)));
}

// After a pop the cache is marked stale and the new top is unpacked only when next asked for.
const QString& UndoHistory::topText()
{
    if (!m_bTopKnown) {
        m_sTop = m_oUndoStack.isEmpty() ? QString() : unpack(m_oUndoStack.last());
        m_bTopKnown = true;
    }
    return m_sTop;
}

// The caller's text becomes the cache, so no unpack is needed for the next comparison.
void UndoHistory::pushLocked(const QString& sState, Packed packed)
{
    m_oUndoStack.append(std::move(packed));
    m_sTop = sState;
    m_bTopKnown = true;
}

bool UndoHistory::pushIfNewLocked(const QString& sState, const Packed* pPacked, bool bClearRedo)
{
    // A push equal to the top is refused before any compression; an empty stack compares against
    // the empty text.
    if (sState == topText())
        return false;
    // A packed form given by the caller is reused rather than compressed again.
    pushLocked(sState, pPacked ? *pPacked : pack(sState));
    if (bClearRedo)
        m_oRedoStack.clear();
    return true;
}

bool UndoHistory::PushUndoState(const QString& sState, bool bClearRedo)
{
    bool bPushed = false;
    {
        std::lock_guard<std::mutex> lock(m_stacksLock);
        bPushed = pushIfNewLocked(sState, nullptr, bClearRedo);
    }
    // The callback runs after the lock is released, so it may call canUndo() or the other locked
    // readers without deadlock on the non-recursive m_stacksLock.
    if (bPushed)
        notifyChange();
    return bPushed;
}

bool UndoHistory::PushUndoState(const StateReader& readState, bool bClearRedo)
{
    // Reading and pushing happen under one step lock, so no undo or redo can run between them.
    std::lock_guard<std::recursive_mutex> step(m_stepLock);
    return PushUndoState(readState(), bClearRedo);
}

bool UndoHistory::undo(const StateLoader& load)
{
    // Example: undo [A, B, C] with the loader returning what it gets moves C to redo, pops B and
    // loads it, then pushes B back: undo [A, B], redo [C]; with only [A], A is popped, loaded and
    // pushed back, and redo stays empty.
    std::lock_guard<std::recursive_mutex> step(m_stepLock);
    QString sState;
    Packed packed;
    {
        std::lock_guard<std::mutex> lock(m_stacksLock);
        if (m_oUndoStack.isEmpty())
            return false;
        if (m_oUndoStack.size() > 1) {
            m_oRedoStack.append(m_oUndoStack.takeLast());
            m_bTopKnown = false;
        }
        // With the top moved away, topText() unpacks the state below it, which is the one to load.
        sState = topText();
        packed = m_oUndoStack.takeLast();
        m_bTopKnown = false;
    }
    loadPopped(load, sState, packed);
    return true;
}

bool UndoHistory::redo(const StateLoader& load)
{
    std::lock_guard<std::recursive_mutex> step(m_stepLock);
    Packed packed;
    {
        std::lock_guard<std::mutex> lock(m_stacksLock);
        if (m_oRedoStack.isEmpty())
            return false;
        // Example: redo [C] after the undo above pops C, loads it and pushes it: undo [A, B, C],
        // redo empty.
        packed = m_oRedoStack.takeLast();
    }
    loadPopped(load, unpack(packed), packed);
    return true;
}

// The loader runs with only m_stepLock held, so it may push through this object on the same
// thread.
void UndoHistory::loadPopped(const StateLoader& load, const QString& sState, const Packed& packed)
{
    QString sNow;
    try {
        sNow = load(sState);
    } catch (...) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("An undo or redo state did not load (kept in the history): %1")
                   .arg(currentExceptionMessage(QStringLiteral("unknown exception")));
        // The state that would not load stays in the history, where a loaded one would be.
        {
            std::lock_guard<std::mutex> lock(m_stacksLock);
            // The popped state is pushed back so a failed load loses nothing, then the original
            // exception is rethrown.
            pushIfNewLocked(sState, &packed, false);
        }
        notifyChange();
        throw;
    }
    {
        std::lock_guard<std::mutex> lock(m_stacksLock);
        // A load that gives back the very text loaded keeps its compressed form.
        pushIfNewLocked(sNow, sNow == sState ? &packed : nullptr, false);
    }
    notifyChange();
}

void UndoHistory::clear()
{
    {
        std::lock_guard<std::mutex> lock(m_stacksLock);
        m_oUndoStack.clear();
        m_oRedoStack.clear();
        m_sTop.clear();
        // An empty stack's top is the empty text, so the cache stays valid.
        m_bTopKnown = true;
    }
    notifyChange();
}

// stack is a pointer to member, so one routine serves both stacks.
QStringList UndoHistory::unpackedCopy(const QList<Packed> UndoHistory::*stack) const
{
    QList<Packed> packed;
    {
        std::lock_guard<std::mutex> lock(m_stacksLock);
        packed = this->*stack;
    }
    // Unpacked outside the lock: a push from another thread does not wait for it.
    QStringList states;
    states.reserve(packed.size());
    for (const Packed& state : packed)
        states.append(unpack(state));
    return states;
}

QStringList UndoHistory::undoStack() const
{
    return unpackedCopy(&UndoHistory::m_oUndoStack);
}

QStringList UndoHistory::redoStack() const
{
    return unpackedCopy(&UndoHistory::m_oRedoStack);
}

bool UndoHistory::canUndo() const
{
    std::lock_guard<std::mutex> lock(m_stacksLock);
    return !m_oUndoStack.isEmpty();
}

bool UndoHistory::canRedo() const
{
    std::lock_guard<std::mutex> lock(m_stacksLock);
    return !m_oRedoStack.isEmpty();
}

qint64 UndoHistory::bytes() const
{
    std::lock_guard<std::mutex> lock(m_stacksLock);
    // The cached top counts two bytes per UTF-16 unit: a 1000-unit top adds 2000 bytes to the
    // packed sizes.
    qint64 iBytes = m_sTop.size() * qint64(sizeof(char16_t));
    for (const Packed& state : m_oUndoStack)
        iBytes += state.size();
    for (const Packed& state : m_oRedoStack)
        iBytes += state.size();
    return iBytes;
}

// Callers invoke this with no lock held, after the stacks have changed.
void UndoHistory::notifyChange()
{
    if (m_onChange)
        m_onChange();
}
