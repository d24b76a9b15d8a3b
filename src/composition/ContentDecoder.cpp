// Content-Encoding undone by our own inflate, which requires the end of the stream.

#include "composition/ContentDecoder.h"

#include <QList>

#include <zlib.h>

namespace {

constexpr qsizetype kInflateBlock = 64 * 1024;

} // namespace

struct ContentDecoder::Inflate
{
    z_stream stream{};
    QByteArray block{kInflateBlock, Qt::Uninitialized};
    bool started = false;
    ~Inflate()
    {
        if (started)
            inflateEnd(&stream);
    }
};

ContentDecoder::ContentDecoder(qint64 iMaxDecodedBytes, Sink sink)
    : m_max(iMaxDecodedBytes), m_sink(std::move(sink))
{
}

ContentDecoder::~ContentDecoder() = default;

void ContentDecoder::headerLine(QByteArrayView line)
{
    if (m_encoding != Encoding::Undecided)
        return; // the body has begun: later lines are trailers
    QByteArray text = line.toByteArray().trimmed();
    if (text.startsWith("HTTP/")) {
        m_contentEncoding.clear(); // a new response: an interim reply or a redirect came before
        return;
    }
    const qsizetype colon = text.indexOf(':');
    if (colon <= 0 || text.left(colon).trimmed().toLower() != "content-encoding")
        return;
    const QByteArray value = text.mid(colon + 1).trimmed().toLower();
    m_contentEncoding = m_contentEncoding.isEmpty() ? value : m_contentEncoding + ", " + value;
}

bool ContentDecoder::decide()
{
    // Every coding named, "identity" and empty members left out; one layer is all we undo.
    QList<QByteArray> codings;
    for (const QByteArray& member : m_contentEncoding.split(',')) {
        const QByteArray coding = member.trimmed();
        if (!coding.isEmpty() && coding != "identity")
            codings.append(coding);
    }
    if (codings.isEmpty()) {
        m_encoding = Encoding::Identity;
        return true;
    }
    const QByteArray& coding = codings.first();
    if (codings.size() > 1 || (coding != "gzip" && coding != "x-gzip" && coding != "deflate"))
        return fail(QStringLiteral("the body has the content encoding \"%1\", which is not decoded "
                                   "here")
                        .arg(QString::fromLatin1(m_contentEncoding)));
    m_encoding = coding == "deflate" ? Encoding::Deflate : Encoding::Gzip;
    m_inflate = std::make_unique<Inflate>();
    return true;
}

bool ContentDecoder::write(QByteArrayView bytes)
{
    if (!m_problem.isEmpty())
        return false;
    if (m_encoding == Encoding::Undecided && !decide())
        return false;
    m_wire += bytes.size();
    // A compressed body is a little larger than what it holds only when nothing compresses;
    // anything beyond that is a tail after the stream's end, or a stream that yields nothing.
    if (m_wire > m_max + m_max / 8)
        return fail(QStringLiteral("the body is larger than %1 bytes").arg(m_max));
    if (m_encoding == Encoding::Identity)
        return deliver(bytes);
    return inflateBody(bytes);
}

bool ContentDecoder::inflateBody(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && !m_tail) {
        if (m_open) {
            const qsizetype before = bytes.size();
            if (!inflateSome(bytes))
                return false;
            if (m_open && bytes.size() == before)
                return fail(QStringLiteral("the compressed body is damaged (no progress)"));
            continue;
        }
        const qsizetype take = qMin(2 - m_head.size(), bytes.size());
        m_head.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_head.size() < 2)
            return true;
        if (!openStream())
            return false;
        if (m_tail)
            return true;
        QByteArrayView head(m_head);
        if (!inflateSome(head))
            return false;
        // Only a raw deflate stream can end within its first two bytes, and nothing follows it.
        m_tail = m_tail || !head.isEmpty();
        m_head.clear();
    }
    return true;
}

bool ContentDecoder::openStream()
{
    const auto byte = [this](int i) { return uint(uchar(m_head.at(i))); };
    const bool bGzip = byte(0) == 0x1f && byte(1) == 0x8b;
    if (m_ended > 0 && !bGzip) {
        m_tail = true; // after a gzip member, bytes that begin none: dropped, as gzip does
        return true;
    }
    // A zlib header (RFC 1950): method 8, a window of at most 32 KiB, the first two bytes a
    // multiple of 31. 15 + 32: the largest window, a gzip or zlib header recognised by itself.
    const bool bZlib =
        (byte(0) & 0x0f) == 8 && (byte(0) >> 4) <= 7 && ((byte(0) << 8) | byte(1)) % 31 == 0;
    const int windowBits = m_encoding == Encoding::Deflate && !bGzip && !bZlib ? -15 : 15 + 32;
    z_stream& stream = m_inflate->stream;
    const int rc =
        m_inflate->started ? inflateReset2(&stream, windowBits) : inflateInit2(&stream, windowBits);
    if (rc != Z_OK)
        return fail(QStringLiteral("the decompressor cannot start"));
    m_inflate->started = true;
    m_open = true;
    m_gzipStream = bGzip;
    return true;
}

bool ContentDecoder::inflateSome(QByteArrayView& bytes)
{
    z_stream& stream = m_inflate->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    int rc = Z_OK;
    while (stream.avail_in > 0 && rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(m_inflate->block.data());
        stream.avail_out = uInt(m_inflate->block.size());
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return fail(QStringLiteral("the compressed body is damaged (%1)")
                            .arg(QString::fromLatin1(stream.msg ? stream.msg : "zlib error")));
        const qsizetype produced = m_inflate->block.size() - qsizetype(stream.avail_out);
        if (!deliver(QByteArrayView(m_inflate->block.constData(), produced)))
            return false;
        if (rc == Z_BUF_ERROR && produced == 0)
            break; // no progress possible with what is left: wait for more input
    }
    bytes = bytes.sliced(bytes.size() - qsizetype(stream.avail_in));
    if (rc == Z_STREAM_END) {
        m_open = false;
        ++m_ended;
        // A zlib or raw stream is the whole body; a gzip member may be followed by another.
        m_tail = !m_gzipStream;
    }
    return true;
}

bool ContentDecoder::finish()
{
    if (!m_problem.isEmpty())
        return false;
    // A response without any body byte still says how its body is encoded.
    if (m_encoding == Encoding::Undecided && !decide())
        return false;
    if (m_encoding == Encoding::Identity)
        return true;
    // Cut: inside a stream or member, before any ended, or a further gzip member just begun.
    const bool bMemberBegun = !m_tail && !m_head.isEmpty() && uchar(m_head.at(0)) == 0x1f;
    if (m_open || m_ended == 0 || bMemberBegun)
        return fail(QStringLiteral("the compressed body ends before its stream does"));
    return true;
}

bool ContentDecoder::fail(const QString& problem)
{
    if (m_problem.isEmpty())
        m_problem = problem;
    return false;
}

bool ContentDecoder::deliver(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (bytes.size() > m_max - m_decoded)
        return fail(QStringLiteral("the body decodes to more than %1 bytes").arg(m_max));
    m_decoded += bytes.size();
    if (!m_sink(bytes))
        return fail(QStringLiteral("the body could not be stored"));
    return true;
}
