#pragma once

#include <QObject>
#include <atomic>
#include <functional>

// Hands work from one thread to another in a form ThreadSanitizer sees.
//
// Qt orders a queued call (or a pool task) after its poster through locks and wake-ups inside
// Qt and glib, which are not built with the sanitizer, so the tool cannot see that order: what
// the posting thread wrote before the call (a reader it opened, a size it measured, the captured
// values themselves) is then reported as racing with the receiver that reads it, and whether
// the report appears depends on timing. Every hand-over in the program therefore goes through a
// Parcel: the work is published by a release store after everything it carries was written, and
// taken by an acquire load on the receiving thread before it runs.
namespace Handover {

// A move-only callable that carries `work` to the thread that calls it. Qt's queued call keeps
// it in its slot object (filled on the posting thread); its only state is the atomic pointer, so
// filling that object is ordered before the call as well. Calling it runs the work once; a parcel
// destroyed unrun (its receiver went first) releases the work unrun.
class Parcel
{
public:
    explicit Parcel(std::function<void()> work);
    Parcel(Parcel&& other) noexcept;
    Parcel(const Parcel&) = delete;
    Parcel& operator=(const Parcel&) = delete;
    Parcel& operator=(Parcel&&) = delete;
    ~Parcel();

    void operator()();

private:
    std::function<void()>* take(); // the work, now owned by the caller (null when taken)

    std::atomic<std::function<void()>*> m_work = nullptr;
};

// Runs `work` once on pReceiver's thread, from its event loop, never inside this call. When
// pReceiver is destroyed before the call is due, `work` is released unrun. Everything written
// before this call is visible to `work`. Callable from any thread; pReceiver must be alive now.
void post(QObject* pReceiver, std::function<void()> work);

// Runs `work` at once when called on pReceiver's thread; posts it as post() does otherwise.
void call(QObject* pReceiver, std::function<void()> work);

} // namespace Handover
