#pragma once

// One GET (http or https) through libcurl, read to the end of its body.

#include "composition/ContentDecoder.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QUrl>

#include <condition_variable>
#include <mutex>

// Gives fetches up from any thread: the fetches waiting under it wake at once and fail. Shared
// by whoever cancels and the fetches it covers, and outlives them (hold it by shared_ptr where
// the two live on different threads). Thread-safe.
class FetchCancel
{
public:
    FetchCancel() = default;
    FetchCancel(const FetchCancel&) = delete;
    FetchCancel& operator=(const FetchCancel&) = delete;

    void cancel();
    bool isCancelled() const;
    // Waits ms milliseconds, or less when cancelled meanwhile; true when cancelled.
    bool sleep(int ms) const;

private:
    friend class HttpFetch;
    // A fetch's waiting handle (a CURLM*), woken by cancel() while attached.
    void attach(void* pMulti);
    void detach(void* pMulti);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_cancelled = false;
    QList<void*> m_waiting;
};

// libcurl does the protocol: HTTP/1.1 and HTTP/2, TLS with the system's certificates, the proxy
// that http_proxy, https_proxy and no_proxy name (an http address through the proxy is asked for
// in absolute form), redirects (at most 10, http and https only, never from https to http),
// chunked and Content-Length framing, connection resets. Its own content decoding is off: the
// body goes through our ContentDecoder, which requires the end of a compressed stream and caps
// the decoded size. Success is libcurl's CURLE_OK with a 2xx status of the final response and a
// whole body; any failure is logged with libcurl's own error text, and one that the proxy caused
// (a tunnel refused, nothing listening at its port) names the proxy.
// Threading: blocks the calling thread until the transfer ends (no event loop runs), any thread;
// concurrent calls share nothing but libcurl's global state (initialise() first).
class HttpFetch
{
public:
    struct Limits
    {
        int connectTimeoutMs = 15000;
        // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds in a row is given up.
        int lowSpeedBytesPerSecond = 1024;
        int lowSpeedSeconds = 30;
        // A body that decodes to more than this is refused, and no more of it is ever held.
        qint64 maxBodyBytes = qint64(64) * 1024 * 1024;
        // No fetch runs past it by more than a millisecond: several fetches given one deadline
        // end by it together, and when one fails for want of time the deadline has passed.
        QDeadlineTimer deadline{QDeadlineTimer::Forever};
    };

    struct Options
    {
        QByteArray userAgent;
        Limits limits;
        // Not owned; may be null. Must outlive the fetch.
        FetchCancel* cancel = nullptr;
    };

    using Sink = ContentDecoder::Sink;

    // libcurl's global initialisation (curl_global_init): once, at the program's start, before
    // any thread fetches. get() calls it too, for programs that fetch without it (tests, tools);
    // later calls do nothing.
    static void initialise();

    // True when the final response had a 2xx status and its whole body went into the sink.
    // Otherwise false; the log says why and so does *pProblem, when given. *pbRetryMayMend, when
    // given, tells whether a second attempt may mend the failure: only a transfer cut short or
    // stalled after the server began to answer, with at least a second left before the
    // deadline; never an HTTP error status, the cap, a certificate or redirect refused, a
    // server that sends nothing, a proxy that refuses, a cancel.
    static bool get(const QUrl& url, const Options& options, const Sink& sink,
                    QString* pProblem = nullptr, bool* pbRetryMayMend = nullptr);
};
