#pragma once

// A small HTTP server on 127.0.0.1 for the feed tests, on a thread of its own so that a caller
// that blocks in a download does not block the server. Each path has its route: how the reply
// frames its body, where the connection is cut (closed or reset), whether the body trickles or
// the server never answers. As a proxy it answers the absolute-form request line of its route.

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <sys/socket.h>
#include <zlib.h>

namespace TestHttp {

// The body, repeated `repeat` times, as one compressed stream, deflated piece by piece so that a
// large stream never needs its whole content in memory. windowBits as zlib takes them: 15 + 16
// a gzip stream (RFC 1952), 15 a zlib stream (RFC 1950), -15 a raw deflate stream (RFC 1951).
inline QByteArray compressed(const QByteArray& body, int windowBits, qint64 repeat = 1)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        qFatal("deflateInit2 failed");
    QByteArray out;
    QByteArray block(256 * 1024, Qt::Uninitialized);
    for (qint64 i = 0; i < repeat; ++i) {
        const bool bLast = i + 1 == repeat;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
        stream.avail_in = uInt(body.size());
        int rc = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(block.data());
            stream.avail_out = uInt(block.size());
            rc = deflate(&stream, bLast ? Z_FINISH : Z_NO_FLUSH);
            out.append(block.constData(), block.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0 || (bLast && rc != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return out;
}

// The body, repeated `repeat` times, as one gzip member.
inline QByteArray gzipped(const QByteArray& body, qint64 repeat = 1)
{
    return compressed(body, 15 + 16, repeat);
}

// How a response frames its body on the wire: as is with a Content-Length, compressed (gzip)
// with the Content-Length of the compressed bytes, in chunks of 4096 bytes ending with the
// zero-length last chunk, without any length (the body ends where the connection closes), and
// the compressed body in chunks or without a length.
enum class Framing
{
    Length,
    Gzip,
    Chunked,
    Close,
    GzipClose,
    GzipChunked
};

inline bool isCompressed(Framing framing)
{
    return framing == Framing::Gzip || framing == Framing::GzipClose ||
           framing == Framing::GzipChunked;
}

// The response's body as the server writes it. streamCutAt (not negative): the compressed
// stream is cut to that many bytes before it is framed, the framing itself whole.
inline QByteArray wireBody(const QByteArray& body, Framing framing, qsizetype streamCutAt = -1)
{
    QByteArray content = isCompressed(framing) ? gzipped(body) : body;
    if (streamCutAt >= 0)
        content.truncate(streamCutAt);
    if (framing != Framing::Chunked && framing != Framing::GzipChunked)
        return content;
    QByteArray out;
    for (qsizetype i = 0; i < content.size(); i += 4096) {
        const QByteArray part = content.mid(i, 4096);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

class Server : public QThread
{
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        bool closeMidBody = false;
        int delayMs = 0;
        Framing framing = Framing::Length;
        // When not negative: the connection is closed after this many bytes of the wire body.
        qsizetype cutAt = -1;
        // The cut is a connection reset (RST), not an orderly close.
        bool reset = false;
        // The compressed stream cut to this many bytes, then framed whole (not negative).
        qsizetype streamCutAt = -1;
        // The wire body goes out trickleBytes bytes every trickleMs milliseconds (0: at once).
        int trickleMs = 0;
        int trickleBytes = 1;
        // After what the route sends, the connection stays open and silent.
        bool hold = false;
        // The request is read and never answered.
        bool silent = false;
        // A ready-made wire body (compressed as framing says), used instead of body.
        std::shared_ptr<const QByteArray> wire{};
        QByteArray location{}; // a Location header
        // The Content-Encoding sent in place of the framing's own (with a ready-made wire).
        QByteArray contentEncoding{};
    };

    ~Server() override
    {
        quit();
        wait();
    }

    void setRoute(const QByteArray& path, const Route& route)
    {
        QMutexLocker lock(&m_mutex);
        m_routes[path] = route;
    }
    int hits(const QByteArray& path)
    {
        QMutexLocker lock(&m_mutex);
        return m_hits.value(path);
    }
    // Every request line taken, in order.
    QList<QByteArray> requestLines()
    {
        QMutexLocker lock(&m_mutex);
        return m_requestLines;
    }
    quint16 port() const { return m_port.load(); }
    QString url(const QByteArray& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(path));
    }
    void startServer()
    {
        start();
        m_ready.acquire();
    }

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("test server cannot listen");
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
        m_ready.release();
        exec();
    }

private:
    void serve(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            if (request->contains("\r\n\r\n"))
                return; // answered already
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            const QByteArray path = request->split(' ').value(1);
            Route route;
            {
                QMutexLocker lock(&m_mutex);
                route = m_routes.value(path, Route{404, "Not Found"});
                ++m_hits[path];
                m_requestLines.append(request->left(request->indexOf("\r\n")));
            }
            if (route.silent)
                return;
            QTimer::singleShot(route.delayMs, socket, [socket, route] { answer(socket, route); });
        });
    }

    static void answer(QTcpSocket* socket, const Route& route)
    {
        QByteArray wire =
            route.wire ? *route.wire : wireBody(route.body, route.framing, route.streamCutAt);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) +
                          " Status\r\nContent-Type: application/rss+xml\r\n";
        if (route.framing == Framing::Chunked || route.framing == Framing::GzipChunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (route.framing != Framing::Close && route.framing != Framing::GzipClose)
            head += "Content-Length: " + QByteArray::number(wire.size()) + "\r\n";
        if (!route.contentEncoding.isEmpty())
            head += "Content-Encoding: " + route.contentEncoding + "\r\n";
        else if (isCompressed(route.framing))
            head += "Content-Encoding: gzip\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (route.closeMidBody)
            wire.truncate(wire.size() / 2);
        if (route.cutAt >= 0)
            wire.truncate(route.cutAt);
        if (route.trickleMs <= 0) {
            socket->write(head + wire);
            finish(socket, route);
            return;
        }
        socket->write(head);
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, wire, route] {
            if (*sent < wire.size() && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(wire.mid(*sent, route.trickleBytes));
                *sent += route.trickleBytes;
                return;
            }
            timer->stop();
            finish(socket, route);
        });
        timer->start(route.trickleMs);
    }

    // Ends the reply as the route says: an orderly close, a reset, or nothing (held open).
    static void finish(QTcpSocket* socket, const Route& route)
    {
        if (route.hold)
            return;
        if (!route.reset) {
            socket->disconnectFromHost();
            return;
        }
        // What was written reaches the peer first; then a close with a zero linger time sends
        // a reset instead of the orderly end.
        socket->flush();
        QTimer::singleShot(50, socket, [socket] {
            const linger hard{1, 0};
            setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            socket->abort();
        });
    }

    QMutex m_mutex;
    QHash<QByteArray, Route> m_routes;
    QHash<QByteArray, int> m_hits;
    QList<QByteArray> m_requestLines;
    QSemaphore m_ready;
    std::atomic<quint16> m_port{0};
};

} // namespace TestHttp
