#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <atomic>

// While alive: the layers' logs are switched on ("marovane.*=true") and the warnings of one
// layer's category (for example "marovane.video") are kept here, from whichever thread writes
// them; other messages go on to the handler before. One at a time.
class LogCatcher
{
public:
    explicit LogCatcher(const char* pCategory) : m_pCategory(pCategory)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCatcher::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("marovane.*=true"));
    }
    ~LogCatcher()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    QStringList warnings() const
    {
        QMutexLocker lock(&m_mutex);
        return m_warnings;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_warnings.clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCatcher* self = s_current.load();
        if (self && type == QtWarningMsg && context.category &&
            qstrcmp(context.category, self->m_pCategory) == 0) {
            QMutexLocker lock(&self->m_mutex);
            self->m_warnings.append(message);
        } else if (self && self->m_previous) {
            self->m_previous(type, context, message);
        }
    }

    static inline std::atomic<LogCatcher*> s_current{nullptr};
    const char* m_pCategory;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_warnings;
};
