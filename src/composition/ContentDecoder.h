#pragma once

// The body of an HTTP response taken as it comes off the wire, content encoding undone.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

// Takes the header lines and the body bytes of the responses of one transfer (interim replies
// and redirects included, as the transfer library hands them over) and gives the sink the body
// of the last response, its Content-Encoding (gzip or deflate) undone by our own inflate. A gzip
// body is read member after member, as gzip reads a file of several; a deflate body is a zlib
// stream, or raw deflate when its first two bytes are no zlib header. A compressed body counts
// only when its stream (its last member) reached its end; a body that would decode to more than
// the cap (all members together) is refused at the byte that crosses it, so that no more than
// the cap ever reaches the sink, and at most a 64 KiB block of decoded bytes is held here. Bytes
// that follow the end of a stream and begin no further gzip member carry nothing and are dropped
// (as gzip drops trailing garbage); they still count towards the cap on the wire, so that an
// endless tail cannot hold the transfer.
// Threading: one object is used by one thread at a time.
class ContentDecoder
{
public:
    // Takes the decoded body piece by piece, in order; false stops the transfer as failed.
    using Sink = std::function<bool(QByteArrayView)>;

    // The Accept-Encoding a request sends: the encodings decoded here and no other.
    static constexpr const char* kAcceptEncoding = "gzip, deflate";

    ContentDecoder(qint64 iMaxDecodedBytes, Sink sink);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // One header line as the server sent it, its CR LF included or not. A status line
    // ("HTTP/...") starts a new response: only the last response's Content-Encoding counts.
    void headerLine(QByteArrayView line);

    // Body bytes of the last response, in order. False when the transfer must stop: a damaged
    // stream, an unknown encoding, the cap crossed, the sink refusing; problem() says why.
    bool write(QByteArrayView bytes);

    // After the transfer's last byte: true when the body is whole (a compressed stream reached
    // its end, also when no body byte came at all). False otherwise, and problem() says why.
    bool finish();

    // Why write() or finish() failed; empty while nothing failed.
    QString problem() const { return m_problem; }
    // Decoded bytes handed to the sink so far.
    qint64 decodedBytes() const { return m_decoded; }

private:
    enum class Encoding
    {
        Undecided,
        Identity,
        Gzip,
        Deflate
    };
    // Chooses the decoding from the last response's Content-Encoding; false when unknown.
    bool decide();
    bool fail(const QString& problem);
    bool deliver(QByteArrayView bytes);
    // Compressed body bytes, in order: streams opened as their first bytes say, inflated.
    bool inflateBody(QByteArrayView bytes);
    // Starts the stream or member whose first two bytes m_head holds (or ends the body there).
    bool openStream();
    // Inflates from the front of bytes until they are used up or the stream ends; bytes keeps
    // what the stream did not take.
    bool inflateSome(QByteArrayView& bytes);

    struct Inflate;

    const qint64 m_max;
    Sink m_sink;
    QByteArray m_contentEncoding; // lower case, as the last response named it
    Encoding m_encoding = Encoding::Undecided;
    std::unique_ptr<Inflate> m_inflate;
    QByteArray m_head;         // the first bytes of a stream or member, until there are two
    bool m_open = false;       // a stream or member is being inflated
    bool m_gzipStream = false; // ... and it is a gzip member, after which another may follow
    int m_ended = 0;           // streams or members that reached their end
    bool m_tail = false;       // the body's content has ended: what follows is dropped
    qint64 m_wire = 0;         // body bytes taken from the wire
    qint64 m_decoded = 0;      // bytes handed to the sink
    QString m_problem;
};
