#pragma once

// The background downloads of ticker feeds, on threads of their own.

#include "composition/HttpFetch.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

// A cancel that the application's quitting sets, from its making on (also when the application
// is already closing down), so that a download still running then, or about to start, gives up at
// once. Make it on any thread; get() stays valid while the object lives.
class QuitCancel
{
public:
    QuitCancel();
    ~QuitCancel();
    QuitCancel(const QuitCancel&) = delete;
    QuitCancel& operator=(const QuitCancel&) = delete;

    FetchCancel* get() const { return m_cancel.get(); }

private:
    std::shared_ptr<FetchCancel> m_cancel;
    QMetaObject::Connection m_connection;
};

// The feeds that crawl and roll tickers show, downloaded in the background. The downloads run on
// a pool of kThreads threads of their own, never on Qt's global pool (which painting and the
// editor's follow-up tasks use), so that slow feed servers hold up nothing but other feeds. One
// download per address runs at a time: a file asked for while the address is being downloaded is
// served by that download (every file that asked gets the feed when it arrives). Each download
// ends within the time limit, both attempts included, and at once when the application quits.
// The process has one of it (instance()). Thread-safe.
class FeedDownloads
{
public:
    static constexpr int kThreads = 4;
    // The longest a background download runs: a feed that does not arrive in two minutes is not
    // a feed.
    static constexpr int kDefaultTimeLimitMs = 120000;

    // A file that waits for the address's feed, and how the feed is to be normalised into it;
    // bPlaceholder: it holds the placeholder feed (else the feed's last good copy).
    struct Target
    {
        QString sFile;
        bool bIgnoreDescricao = false;
        bool bPlaceholder = true;
    };

    // The work of one download, on a pool thread: fetch the address within iTimeLimitMs from
    // now (given up when cancelled), then take the files that wait for it (takeTargets(), once:
    // from then on a new request starts a new download) and store the feed, or what is left,
    // into each.
    using TakeTargets = std::function<QList<Target>()>;
    using Work = std::function<void(const QString& sAddress, FetchCancel* pCancel, int iTimeLimitMs,
                                    const TakeTargets& takeTargets)>;

    static FeedDownloads& instance();

    // sTarget will get the feed of sAddress. True when this starts a new download (work runs on
    // the pool after iDelayMs); false when a download of the address is under way, which then
    // serves sTarget too (work is not used).
    bool request(const QString& sAddress, const Target& target, int iDelayMs, Work work);

    // The last file that a background download stored the address's feed in, normalised as
    // bIgnoreDescricao asks; empty when there is none.
    QString lastGood(const QString& sAddress, bool bIgnoreDescricao) const;
    void succeeded(const QString& sAddress, const Target& target);

    // The time limit of the downloads asked for from now on, in milliseconds, counted from the
    // download's start (tests shorten it).
    static void setTimeLimitMs(int iMs);
    static int timeLimitMs();

    // Waits until no download runs or is queued; false when iMs passed first (-1: no limit).
    static bool waitForDone(int iMs = -1);

private:
    FeedDownloads();
    ~FeedDownloads();

    mutable QMutex m_mutex;
    QHash<QString, QList<Target>> m_running; // address -> the files that wait for it
    QHash<QString, QString> m_good[2];       // [bIgnoreDescricao]: address -> last good file
    QThreadPool m_pool;                      // last: its tasks use the members above
};
