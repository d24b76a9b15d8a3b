// HTTP/1.1 GET with its own body framing: a body is taken only when it arrived whole.

#include "composition/HttpFetch.h"

#include "composition/CompositionLog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <zlib.h>

namespace {

constexpr int kMaxRedirects = 10;
// Waits are cut into slices this long, so that a cancel request is seen soon.
constexpr int kWaitSliceMs = 100;
constexpr qsizetype kMaxLineLength = 64 * 1024;
constexpr int kMaxHeaderLines = 1000;
constexpr qsizetype kInflateBlock = 64 * 1024;

// Thrown inside this file only: why the fetch failed.
struct FetchFailure
{
    QString problem;
};

[[noreturn]] void Fail(const QString& problem)
{
    throw FetchFailure{problem};
}

// Content-Encoding gzip or deflate undone as the bytes arrive; the end of the compressed stream
// must be reached for the body to be whole.
class Inflater
{
public:
    explicit Inflater(bool bCompressed) : m_compressed(bCompressed)
    {
        // 15 + 32: the window of any stream, with a gzip or zlib header found by itself.
        if (m_compressed && inflateInit2(&m_stream, 15 + 32) != Z_OK)
            Fail(QStringLiteral("the decompressor cannot start"));
    }
    ~Inflater()
    {
        if (m_compressed)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    void feed(QByteArrayView in, const HttpFetch::Sink& sink)
    {
        if (!m_compressed) {
            deliver(in, sink);
            return;
        }
        if (m_ended)
            return; // bytes after the end of the stream carry nothing
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        m_stream.avail_in = uInt(in.size());
        QByteArray out(kInflateBlock, Qt::Uninitialized);
        while (m_stream.avail_in > 0 && !m_ended) {
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data());
            m_stream.avail_out = uInt(out.size());
            const int rc = inflate(&m_stream, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                Fail(QStringLiteral("the compressed body is damaged (%1)")
                         .arg(QString::fromLatin1(m_stream.msg ? m_stream.msg : "zlib error")));
            deliver(QByteArrayView(out.constData(), out.size() - qsizetype(m_stream.avail_out)),
                    sink);
            m_ended = rc == Z_STREAM_END;
        }
    }

    void finish() const
    {
        if (m_compressed && !m_ended)
            Fail(QStringLiteral("the compressed body ends before its stream does"));
    }

private:
    static void deliver(QByteArrayView bytes, const HttpFetch::Sink& sink)
    {
        if (!bytes.isEmpty() && !sink(bytes))
            Fail(QStringLiteral("the body could not be stored"));
    }

    bool m_compressed;
    bool m_ended = false;
    z_stream m_stream{};
};

// One connection to the server, read through a buffer. Waits run a local event loop in short
// slices, so that a cancel request and a stalled server are seen while waiting.
class Connection
{
public:
    Connection(const QUrl& url, const HttpFetch::Options& options) : m_options(options)
    {
        m_slice.setSingleShot(true);
        QObject::connect(&m_slice, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        const bool bTls = url.scheme() == QLatin1String("https");
        const quint16 port = quint16(url.port(bTls ? 443 : 80));
        if (bTls) {
            if (!QSslSocket::supportsSsl())
                Fail(QStringLiteral("TLS is not available"));
            auto socket = std::make_unique<QSslSocket>();
            QSslSocket* ssl = socket.get();
            m_socket = std::move(socket);
            watch(ssl);
            QObject::connect(ssl, &QSslSocket::encrypted, &m_loop, &QEventLoop::quit);
            ssl->connectToHostEncrypted(url.host(), port);
            waitUntil([ssl] { return ssl->isEncrypted(); }, "the TLS handshake");
        } else {
            m_socket = std::make_unique<QTcpSocket>();
            watch(m_socket.get());
            m_socket->connectToHost(url.host(), port);
            waitUntil([this] { return m_socket->state() == QAbstractSocket::ConnectedState; },
                      "the connection");
        }
    }

    void send(const QByteArray& bytes)
    {
        m_socket->write(bytes);
        waitUntil([this] { return m_socket->bytesToWrite() == 0; }, "sending the request");
    }

    // One line without its CR LF (a bare LF ends a line too).
    QByteArray readLine(const char* what)
    {
        for (;;) {
            const qsizetype lf = m_buffer.indexOf('\n', m_pos);
            if (lf >= 0) {
                QByteArray line = m_buffer.mid(m_pos, lf - m_pos);
                m_pos = lf + 1;
                if (line.endsWith('\r'))
                    line.chop(1);
                return line;
            }
            if (m_buffer.size() - m_pos > kMaxLineLength)
                Fail(QStringLiteral("%1 is too long").arg(QLatin1String(what)));
            if (!fill())
                Fail(QStringLiteral("the connection closed in %1").arg(QLatin1String(what)));
        }
    }

    // Exactly count body bytes into the decoder.
    void readExact(qint64 count, Inflater& body, const HttpFetch::Sink& sink, const char* what)
    {
        qint64 left = count;
        while (left > 0) {
            if (m_pos == m_buffer.size() && !fill())
                Fail(QStringLiteral("the connection closed after %1 of the %2 bytes %3")
                         .arg(count - left)
                         .arg(count)
                         .arg(QLatin1String(what)));
            const qsizetype n = qsizetype(qMin<qint64>(left, m_buffer.size() - m_pos));
            body.feed(QByteArrayView(m_buffer.constData() + m_pos, n), sink);
            m_pos += n;
            left -= n;
        }
    }

    // Everything up to the server's close.
    void readToClose(Inflater& body, const HttpFetch::Sink& sink)
    {
        do {
            body.feed(QByteArrayView(m_buffer.constData() + m_pos, m_buffer.size() - m_pos), sink);
            m_pos = m_buffer.size();
        } while (fill());
    }

private:
    // More bytes into the buffer; false when the server closed the connection and nothing is
    // left to read.
    bool fill()
    {
        if (m_pos > 0) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        waitUntil([this] { return m_socket->bytesAvailable() > 0; }, "reading the reply",
                  /*bClosedIsReady=*/true);
        if (m_socket->bytesAvailable() <= 0) {
            // An orderly close ends the data; a reset or any other error fails it.
            const QAbstractSocket::SocketError error = m_socket->error();
            if (error != QAbstractSocket::RemoteHostClosedError &&
                error != QAbstractSocket::UnknownSocketError)
                Fail(QStringLiteral("reading the reply failed: %1").arg(m_socket->errorString()));
            return false;
        }
        m_buffer += m_socket->readAll();
        return true;
    }

    // Runs the event loop until ready() holds. A socket that closes fails the wait, unless
    // bClosedIsReady (the caller then sees the close).
    template <typename Ready>
    void waitUntil(Ready ready, const char* what, bool bClosedIsReady = false)
    {
        QElapsedTimer idle;
        idle.start();
        qint64 seen = m_socket->bytesAvailable();
        while (!ready()) {
            if (m_socket->state() == QAbstractSocket::UnconnectedState) {
                if (bClosedIsReady)
                    return;
                Fail(QStringLiteral("%1 failed: %2")
                         .arg(QLatin1String(what), m_socket->errorString()));
            }
            if (m_options.cancel && m_options.cancel->load())
                Fail(QStringLiteral("cancelled"));
            if (idle.elapsed() >= m_options.idleTimeoutMs)
                Fail(QStringLiteral("%1 made no progress for %2 ms")
                         .arg(QLatin1String(what))
                         .arg(m_options.idleTimeoutMs));
            if (!ready()) {
                m_slice.start(kWaitSliceMs);
                m_loop.exec(QEventLoop::ExcludeUserInputEvents);
            }
            if (m_socket->bytesAvailable() != seen) {
                seen = m_socket->bytesAvailable();
                idle.restart();
            }
        }
    }

    // Every change of the socket ends the current wait slice.
    void watch(QTcpSocket* socket)
    {
        QObject::connect(socket, &QIODevice::readyRead, &m_loop, &QEventLoop::quit);
        QObject::connect(socket, &QIODevice::bytesWritten, &m_loop, &QEventLoop::quit);
        QObject::connect(socket, &QAbstractSocket::stateChanged, &m_loop, &QEventLoop::quit);
        QObject::connect(socket, &QAbstractSocket::errorOccurred, &m_loop, &QEventLoop::quit);
    }

    const HttpFetch::Options& m_options;
    // Made before the socket: it gives a thread not started by QThread the event dispatcher
    // that the socket's notifiers need.
    QEventLoop m_loop;
    QTimer m_slice;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

struct Response
{
    int status = 0;
    QHash<QByteArray, QByteArray> headers; // lower-case names; repeated fields joined by ", "
};

Response ReadHead(Connection& connection)
{
    for (;;) {
        const QByteArray statusLine = connection.readLine("the status line");
        const QList<QByteArray> parts = statusLine.split(' ');
        bool ok = false;
        Response response;
        if (statusLine.startsWith("HTTP/1.") && parts.size() >= 2)
            response.status = parts.at(1).toInt(&ok);
        if (!ok)
            Fail(QStringLiteral("the reply is no HTTP/1.x (\"%1\")")
                     .arg(QString::fromLatin1(statusLine.left(80))));
        for (int i = 0;; ++i) {
            const QByteArray line = connection.readLine("the headers");
            if (line.isEmpty())
                break;
            if (i >= kMaxHeaderLines)
                Fail(QStringLiteral("the reply has too many header lines"));
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            QByteArray& field = response.headers[name];
            field = field.isEmpty() ? value : field + ", " + value;
        }
        // An interim reply (100 Continue, 103 Early Hints) precedes the real one.
        if (response.status / 100 != 1 || response.status == 101)
            return response;
    }
}

// The body after the head, framed as the head says.
void ReadBody(Connection& connection, const Response& response, const HttpFetch::Sink& sink)
{
    const QByteArray encoding = response.headers.value("content-encoding").toLower();
    const bool bCompressed = !encoding.isEmpty() && encoding != "identity";
    if (bCompressed && encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate")
        Fail(QStringLiteral("the body has the unknown content encoding \"%1\"")
                 .arg(QString::fromLatin1(encoding)));
    Inflater body(bCompressed);

    if (response.status == 204 || response.status == 205) {
        // no body
    } else if (response.headers.value("transfer-encoding").toLower().endsWith("chunked")) {
        for (;;) {
            const QByteArray line = connection.readLine("a chunk size");
            const qsizetype extension = line.indexOf(';'); // chunk extensions are ignored
            const QByteArray hex = (extension < 0 ? line : line.left(extension)).trimmed();
            bool ok = false;
            const qint64 size = hex.size() <= 15 ? hex.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0)
                Fail(QStringLiteral("the chunk size \"%1\" is malformed")
                         .arg(QString::fromLatin1(line.left(80))));
            if (size == 0)
                break;
            connection.readExact(size, body, sink, "of a chunk");
            if (!connection.readLine("the end of a chunk").isEmpty())
                Fail(QStringLiteral("a chunk is longer than its size"));
        }
        // The trailer fields, up to the empty line that ends the body.
        for (int i = 0; !connection.readLine("the end of the chunked body").isEmpty(); ++i) {
            if (i >= kMaxHeaderLines)
                Fail(QStringLiteral("the reply has too many trailer lines"));
        }
    } else if (response.headers.contains("content-length")) {
        // Repeated fields that agree are one length.
        const QList<QByteArray> values = response.headers.value("content-length").split(',');
        bool ok = false;
        const qint64 length = values.first().trimmed().toLongLong(&ok);
        for (const QByteArray& value : values) {
            if (value.trimmed().toLongLong() != length)
                ok = false;
        }
        if (!ok || length < 0)
            Fail(QStringLiteral("the Content-Length \"%1\" is malformed")
                     .arg(QString::fromLatin1(response.headers.value("content-length"))));
        connection.readExact(length, body, sink, "that Content-Length announces");
    } else {
        // Neither length nor chunks: the body ends where the server closes the connection.
        connection.readToClose(body, sink);
    }
    body.finish();
}

QByteArray RequestHead(const QUrl& url, const HttpFetch::Options& options)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (!options.userAgent.isEmpty())
        head += "User-Agent: " + options.userAgent + "\r\n";
    if (!url.userName().isEmpty())
        head += "Authorization: Basic " +
                (url.userName() + QLatin1Char(':') + url.password()).toUtf8().toBase64() + "\r\n";
    return head + "Accept: */*\r\nAccept-Encoding: gzip, deflate\r\nConnection: close\r\n\r\n";
}

bool IsWebUrl(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

bool HttpFetch::get(const QUrl& url, const Options& options, const Sink& sink)
{
    try {
        QUrl current = url;
        for (int redirects = 0;; ++redirects) {
            if (!IsWebUrl(current))
                Fail(QStringLiteral("\"%1\" is no http or https address")
                         .arg(current.toDisplayString()));
            Connection connection(current, options);
            connection.send(RequestHead(current, options));
            const Response response = ReadHead(connection);
            const QByteArray location = response.headers.value("location");
            const bool bRedirect = (response.status >= 301 && response.status <= 303) ||
                                   response.status == 307 || response.status == 308;
            if (bRedirect && !location.isEmpty()) {
                if (redirects >= kMaxRedirects)
                    Fail(QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
                const QUrl next = current.resolved(QUrl::fromEncoded(location));
                if (current.scheme() == QLatin1String("https") &&
                    next.scheme() != QLatin1String("https"))
                    Fail(QStringLiteral("a redirect from https to \"%1\" is refused")
                             .arg(next.toDisplayString()));
                current = next;
                continue;
            }
            if (response.status / 100 != 2)
                Fail(QStringLiteral("HTTP status %1").arg(response.status));
            ReadBody(connection, response, sink);
            return true;
        }
    } catch (const FetchFailure& failure) {
        qCWarning(lcComposition).noquote() << QStringLiteral("The download of %1 failed: %2.")
                                                  .arg(url.toDisplayString(), failure.problem);
        return false;
    }
}
