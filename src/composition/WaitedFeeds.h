#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// What the store remembers of the feeds its generations wait for (vertical tickers), per
// address: when its last waited download failed and why, and the file of its last good copy, so
// that an address that does not answer holds only one generation of every minute. Times are
// steady milliseconds that the caller gives. Thread-safe.
class WaitedFeeds
{
public:
    // For this long after a failure, the address is not waited for again.
    static constexpr qint64 kRestMs = 60000;

    // Why the address's last download failed, when that was less than kRestMs before iNowMs
    // (*pAgoMs: how long before); empty otherwise.
    QString recentFailure(const QString& sAddress, qint64 iNowMs, qint64* pAgoMs = nullptr) const;
    void failed(const QString& sAddress, const QString& sWhy, qint64 iNowMs);
    // A good copy of the feed, normalised with or without item descriptions; forgets a failure.
    void succeeded(const QString& sAddress, const QString& sFile, bool bIgnoreDescricao);
    // The last good copy normalised as bIgnoreDescricao asks; empty when there is none.
    QString lastGood(const QString& sAddress, bool bIgnoreDescricao) const;

private:
    struct Entry
    {
        bool bFailed = false;
        qint64 iFailedAtMs = 0;
        QString sWhy;
        QString sGoodFile;
        bool bGoodIgnoresDescriptions = false;
    };
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};
