#pragma once

#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

// A worker thread that runs one pass after another while it is enabled. Disabling waits until the
// pass in progress has ended, so what the pass uses may be released right after. An exception
// that escapes a pass goes to OnException and the next pass follows. Enable and disable from one
// thread (the UI thread); the pass runs on the worker.
class TThreadComponent : public QThread
{
    Q_OBJECT

public:
    using TPass = std::function<void()>;
    using TExceptionEvent = std::function<void(const QString& sMessage)>;

    explicit TThreadComponent(QObject* pParent = nullptr);
    ~TThreadComponent() override; // disables and ends the worker

    void SetOnExecute(TPass pass) { m_onExecute = std::move(pass); }
    void SetOnException(TExceptionEvent handler) { m_onException = std::move(handler); }

    bool Enabled() const;
    void SetEnabled(bool bEnabled);

    // Passes run so far (for tests and measurements).
    quint64 passCount() const;

protected:
    void run() override;

private:
    TPass m_onExecute;
    TExceptionEvent m_onException;
    mutable std::mutex m_oLock;
    std::condition_variable m_oChanged;
    bool m_bEnabled = false;
    bool m_bInPass = false;
    bool m_bQuit = false;
    quint64 m_iPasses = 0;
};
