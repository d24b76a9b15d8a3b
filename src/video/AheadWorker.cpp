/*
 * Runs jobs handed over by the owner on one worker thread that lives as long as the object. One
 * mutex guards all state, and one condition variable signals both ways: every public call first
 * waits until no job is busy, and the loop waits until a job is busy or quitting is asked.
 */
#include "video/AheadWorker.h"

#include "video/VideoLog.h"

#include <exception>

AheadWorker::AheadWorker() : m_thread([this] { loop(); }) {}

AheadWorker::~AheadWorker()
{
    {
        std::unique_lock lock(m_mutex);
        // Waiting first lets a running job finish before quitting; the loop returns only once no
        // job is busy.
        m_changed.wait(lock, [this] { return !m_busy; });
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void AheadWorker::start(std::function<void()> job)
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        m_job = std::move(job);
        m_busy = true;
        m_started = true;
    }
    m_changed.notify_all();
}

void AheadWorker::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
}

bool AheadWorker::finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    const bool started = m_started;
    m_started = false;
    return started;
}

void AheadWorker::run(const std::function<void()>& job)
{
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        // The job and the failure are captured by reference; they stay valid because this call
        // does not leave the lock scope until the worker has cleared m_busy.
        m_job = [&job, &failure] {
            try {
                job();
            } catch (...) {
                qCDebug(lcVideo) << "A job on the worker failed; its error goes to the caller";
                failure = std::current_exception(); // handed to the caller below
            }
        };
        m_busy = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_busy; });
    }
    if (failure)
        std::rethrow_exception(failure);
}

void AheadWorker::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_busy || m_quit; });
        if (m_busy) {
            std::function<void()> job = std::move(m_job);
            // Unlocked while the job runs, so other calls are not held on the mutex for the length
            // of the job.
            lock.unlock();
            job();
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
        } else if (m_quit) {
            return;
        }
    }
}
