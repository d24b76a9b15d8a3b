#include "app/ThreadComponent.h"

#include "app/AppLog.h"

TThreadComponent::TThreadComponent(QObject* pParent) : QThread(pParent) {}

TThreadComponent::~TThreadComponent()
{
    {
        std::lock_guard lock(m_oLock);
        m_bQuit = true;
        m_bEnabled = false;
    }
    m_oChanged.notify_all();
    wait();
    // The worker's last act was to release m_oLock. When it has already ended, QThread::wait()
    // orders us after it only through Qt's own internal lock, which ThreadSanitizer cannot see (Qt
    // is not built with it), and the members below would be reported as freed while the worker
    // reads them. Taking the lock once more states that order in a form the tool sees.
    std::lock_guard lock(m_oLock);
}

bool TThreadComponent::Enabled() const
{
    std::lock_guard lock(m_oLock);
    return m_bEnabled;
}

void TThreadComponent::SetEnabled(bool bEnabled)
{
    std::unique_lock lock(m_oLock);
    m_bEnabled = bEnabled;
    m_oChanged.notify_all();
    if (bEnabled) {
        lock.unlock();
        if (!isRunning())
            start();
        return;
    }
    m_oChanged.wait(lock, [this] { return !m_bInPass; });
}

quint64 TThreadComponent::passCount() const
{
    std::lock_guard lock(m_oLock);
    return m_iPasses;
}

void TThreadComponent::run()
{
    for (;;) {
        {
            std::unique_lock lock(m_oLock);
            m_oChanged.wait(lock, [this] { return m_bEnabled || m_bQuit; });
            if (m_bQuit)
                return;
            m_bInPass = true;
        }
        try {
            if (m_onExecute)
                m_onExecute();
        } catch (...) {
            // Logged here and by the handler in the diagnostic log; the next pass goes on.
            qCWarning(lcApp).noquote() << swallowedText(QStringLiteral("A thread pass"));
            if (m_onException)
                m_onException(currentExceptionMessage(QStringLiteral("Unknown exception")));
        }
        {
            std::lock_guard lock(m_oLock);
            m_bInPass = false;
            ++m_iPasses;
        }
        m_oChanged.notify_all();
    }
}
