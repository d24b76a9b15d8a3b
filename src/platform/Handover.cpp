#include "platform/Handover.h"

#include <QThread>
#include <memory>

namespace Handover {

Parcel::Parcel(std::function<void()> work)
{
    m_work.store(new std::function<void()>(std::move(work)), std::memory_order_release);
}

Parcel::Parcel(Parcel&& other) noexcept
{
    // The move is the last write the posting thread makes into Qt's slot object: publishing
    // here orders that object's other fields before the receiver as well.
    m_work.store(other.m_work.exchange(nullptr, std::memory_order_acq_rel),
                 std::memory_order_release);
}

Parcel::~Parcel()
{
    delete m_work.exchange(nullptr, std::memory_order_acq_rel);
}

void Parcel::operator()()
{
    const std::unique_ptr<std::function<void()>> pWork(
        m_work.exchange(nullptr, std::memory_order_acq_rel));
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
