/*
 * Runs feed downloads on a private pool, one per address. request() records each waiting target
 * under its address in m_running, under the mutex, and only the first request starts a pool task.
 * The task sleeps the delay, then runs the work with a cancel tied to application quit and a take
 * function that removes the address's targets. m_good keeps the last good file per address and
 * setting.
 */
#include "composition/FeedDownloads.h"

#include "composition/CompositionLog.h"
#include "platform/PlatformLog.h"
#include "platform/PoolTask.h"

#include <QCoreApplication>

#include <atomic>

namespace {

// Atomic because setTimeLimitMs and request may run on different threads; each request copies the
// value once.
std::atomic<int> g_iTimeLimitMs{FeedDownloads::kDefaultTimeLimitMs};

} // namespace

QuitCancel::QuitCancel() : m_cancel(std::make_shared<FetchCancel>())
{
    if (QCoreApplication* app = QCoreApplication::instance())
        m_connection = QObject::connect(app, &QCoreApplication::aboutToQuit,
                                        [weak = std::weak_ptr<FetchCancel>(m_cancel)] {
                                            if (const auto cancel = weak.lock())
                                                cancel->cancel();
                                        });
    // When closing down has already begun, the quit signal may not come again, so the cancel is
    // set at once.
    if (QCoreApplication::closingDown())
        m_cancel->cancel();
}

QuitCancel::~QuitCancel()
{
    QObject::disconnect(m_connection);
}

FeedDownloads::FeedDownloads()
{
    m_pool.setMaxThreadCount(kThreads);
    m_pool.setObjectName(QStringLiteral("feed downloads"));
}

FeedDownloads::~FeedDownloads()
{
    // Running tasks use m_mutex and the hashes, so they must end before those members are
    // destroyed.
    m_pool.waitForDone();
}

FeedDownloads& FeedDownloads::instance()
{
    static FeedDownloads downloads;
    return downloads;
}

bool FeedDownloads::request(const QString& sAddress, const Target& target, int iDelayMs, Work work)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_running.find(sAddress);
        if (it != m_running.end()) {
            it->append(target);
            return false;
        }
        m_running.insert(sAddress, {target});
    }
    // Quitting, from now on, cuts the wait and the download short.
    auto quit = std::make_shared<QuitCancel>();
    PoolTask::start(
        [this, sAddress, iDelayMs, iLimitMs = timeLimitMs(), work = std::move(work), quit] {
            FetchCancel* pCancel = quit->get();
            pCancel->sleep(iDelayMs);
            bool bTaken = false;
            // bTaken is set before locking, so the call below runs only if work never took; once
            // taken, a new request for the address starts a new download.
            const TakeTargets take = [this, &sAddress, &bTaken] {
                bTaken = true;
                QMutexLocker lock(&m_mutex);
                return m_running.take(sAddress);
            };
            try {
                work(sAddress, pCancel, iLimitMs, take);
            } catch (...) {
                qCWarning(lcComposition).noquote()
                    << swallowedText(QStringLiteral("Storing the feed %1").arg(sAddress));
            }
            // A download that ended without taking its files never leaves its address marked as
            // under way.
            if (!bTaken)
                take();
        },
        &m_pool);
    return true;
}

QString FeedDownloads::lastGood(const QString& sAddress, bool bIgnoreDescricao) const
{
    QMutexLocker lock(&m_mutex);
    // Index 1 holds files stored with bIgnoreDescricao set, index 0 those without.
    return m_good[bIgnoreDescricao ? 1 : 0].value(sAddress);
}

void FeedDownloads::succeeded(const QString& sAddress, const Target& target)
{
    QMutexLocker lock(&m_mutex);
    m_good[target.bIgnoreDescricao ? 1 : 0].insert(sAddress, target.sFile);
}

void FeedDownloads::setTimeLimitMs(int iMs)
{
    g_iTimeLimitMs = iMs;
}

int FeedDownloads::timeLimitMs()
{
    return g_iTimeLimitMs;
}

bool FeedDownloads::waitForDone(int iMs)
{
    return instance().m_pool.waitForDone(iMs);
}
