#include "platform/PoolTask.h"

#include "platform/Handover.h"

#include <memory>

namespace PoolTask {

void start(std::function<void()> task, QThreadPool* pPool)
{
    // The pool's own copy of this wrapper holds only a plain pointer; the task itself travels in
    // a parcel, published before the pool sees it and taken by the pool thread.
    auto* pParcel = new Handover::Parcel(std::move(task));
    pPool->start([pParcel] {
        const std::unique_ptr<Handover::Parcel> pOwned(pParcel);
        (*pOwned)();
    });
}

} // namespace PoolTask
