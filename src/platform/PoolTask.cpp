#include "platform/PoolTask.h"

#include <atomic>
#include <memory>

namespace PoolTask {

namespace {

struct Handover
{
    std::function<void()> task;
    std::atomic<bool> published = false;
};

} // namespace

void start(std::function<void()> task, QThreadPool* pPool)
{
    auto pHandover = std::make_unique<Handover>();
    pHandover->task = std::move(task);
    pHandover->published.store(true, std::memory_order_release);
    // The pool's own copy of this wrapper holds only a plain pointer.
    Handover* pRaw = pHandover.get();
    pPool->start([pRaw] {
        const std::unique_ptr<Handover> pOwned(pRaw);
        pOwned->published.load(std::memory_order_acquire); // pairs with the store above
        pOwned->task();
    });
    pHandover.release(); // the pool task owns it now
}

} // namespace PoolTask
