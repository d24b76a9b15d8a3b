#pragma once

#include <QThreadPool>
#include <functional>

// Fire-and-forget work on a thread pool.
namespace PoolTask {

// Runs task once on a thread of pPool (the application's global pool by default) and owns it
// until then. Everything written before the call is visible to the task. The task must not let
// an exception escape. Callable from any thread.
//
// QThreadPool alone orders the task after the caller through its own lock; a pool thread that is
// still busy takes the next task from its queue without sleeping, and that order is invisible to
// ThreadSanitizer (Qt is not built with it), which then reports the task reading its own captured
// values as a race. Here the task travels in a Handover::Parcel, which the tool does see.
void start(std::function<void()> task, QThreadPool* pPool = QThreadPool::globalInstance());

} // namespace PoolTask
