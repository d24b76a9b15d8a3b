/*
 * Holds one Entry per address in a hash guarded by a mutex. failed() and succeeded() create the
 * entry on first use and update it, while recentFailure() and lastGood() only read it.
 */
#include "composition/WaitedFeeds.h"

QString WaitedFeeds::recentFailure(const QString& sAddress, qint64 iNowMs, qint64* pAgoMs) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(sAddress);
    if (it == m_entries.cend() || !it->bFailed)
        return QString();
    const qint64 iAgo = iNowMs - it->iFailedAtMs;
    // A negative age counts as no recent failure, and so does exactly kRestMs: failed at 1000 and
    // asked at 61000 gives 60000, which is no longer recent.
    if (iAgo < 0 || iAgo >= kRestMs)
        return QString();
    if (pAgoMs)
        *pAgoMs = iAgo;
    return it->sWhy.isEmpty() ? QStringLiteral("no reason given") : it->sWhy;
}

void WaitedFeeds::failed(const QString& sAddress, const QString& sWhy, qint64 iNowMs)
{
    QMutexLocker lock(&m_mutex);
    // failed() leaves sGoodFile and its flag untouched, so lastGood() still offers the earlier
    // copy while the address rests.
    Entry& entry = m_entries[sAddress];
    entry.bFailed = true;
    entry.iFailedAtMs = iNowMs;
    entry.sWhy = sWhy;
}

void WaitedFeeds::succeeded(const QString& sAddress, const QString& sFile, bool bIgnoreDescricao)
{
    QMutexLocker lock(&m_mutex);
    Entry& entry = m_entries[sAddress];
    entry.bFailed = false;
    entry.sWhy.clear();
    entry.sGoodFile = sFile;
    entry.bGoodIgnoresDescriptions = bIgnoreDescricao;
}

QString WaitedFeeds::lastGood(const QString& sAddress, bool bIgnoreDescricao) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(sAddress);
    // A copy normalised the other way does not count, because its file holds or lacks the item
    // descriptions.
    if (it == m_entries.cend() || it->bGoodIgnoresDescriptions != bIgnoreDescricao)
        return QString();
    return it->sGoodFile;
}
