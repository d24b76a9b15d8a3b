#include "platform/Handover.h"

#include <QThread>
#include <memory>

namespace Handover {

// Every taking of the work begins with an acquire load: ThreadSanitizer checks an atomic
// exchange against the parcel's earlier writes before it applies the exchange's ordering, so an
// exchange first would be reported as racing with the parcel's own construction.
std::function<void()>* Parcel::take()
{
    std::function<void()>* pWork = m_work.load(std::memory_order_acquire);
    m_work.store(nullptr, std::memory_order_relaxed);
    return pWork;
}

Parcel::Parcel(std::function<void()> work)
{
    m_work.store(new std::function<void()>(std::move(work)), std::memory_order_release);
}

Parcel::Parcel(Parcel&& other) noexcept
{
    // The move is the last write the posting thread makes into Qt's slot object: publishing
    // here orders that object's other fields before the receiver as well.
    m_work.store(other.take(), std::memory_order_release);
}

Parcel::~Parcel()
{
    delete take();
}

void Parcel::operator()()
{
    const std::unique_ptr<std::function<void()>> pWork(take());
    if (pWork && *pWork)
        (*pWork)();
}

void post(QObject* pReceiver, std::function<void()> work)
{
    QMetaObject::invokeMethod(pReceiver, Parcel(std::move(work)), Qt::QueuedConnection);
}

void call(QObject* pReceiver, std::function<void()> work)
{
    if (QThread::currentThread() == pReceiver->thread())
        work();
    else
        post(pReceiver, std::move(work));
}

} // namespace Handover
