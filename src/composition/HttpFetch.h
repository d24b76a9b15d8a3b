#pragma once

// One HTTP GET (http or https) read to the end of its body.

#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

// HttpFetch frames the response body itself, so that a body counts only when it is whole: every
// byte that Content-Length announces arrived (counted on the wire, before decompression), a
// chunked body reached its zero-length last chunk, a compressed body (gzip, deflate) reached the
// end of its stream. A connection closed any earlier is a failed fetch. Redirects are followed,
// never from https to http.
// Threading: runs to its end on the calling thread, with local event loops (the socket lives in
// that thread); call it where re-entering the caller's events does no harm (not the UI thread).
// Stateless: concurrent calls on different threads share nothing.
class HttpFetch
{
public:
    struct Options
    {
        QByteArray userAgent;
        // A connection that makes no progress for this long, in milliseconds, is given up.
        int idleTimeoutMs = 30000;
        // Polled while waiting; true gives the transfer up. Not owned; may be null.
        const std::atomic_bool* cancel = nullptr;
    };

    // Takes the decoded body piece by piece, in order; false stops the transfer as failed.
    using Sink = std::function<bool(QByteArrayView)>;

    // True when a success status (2xx) came with its whole body and the sink took every piece.
    // Otherwise false, and the log says why.
    static bool get(const QUrl& url, const Options& options, const Sink& sink);
};
