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
    m_encoding = Encoding::Compressed;
    m_inflate = std::make_unique<Inflate>();
    // 15 + 32: the largest window, a gzip or zlib header recognised by itself.
    if (inflateInit2(&m_inflate->stream, 15 + 32) != Z_OK)
        return fail(QStringLiteral("the decompressor cannot start"));
    m_inflate->started = true;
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
    if (m_ended)
        return true; // bytes after the end of the stream carry nothing
    z_stream& stream = m_inflate->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    while (stream.avail_in > 0 && !m_ended) {
        stream.next_out = reinterpret_cast<Bytef*>(m_inflate->block.data());
        stream.avail_out = uInt(m_inflate->block.size());
        const int rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return fail(QStringLiteral("the compressed body is damaged (%1)")
                            .arg(QString::fromLatin1(stream.msg ? stream.msg : "zlib error")));
        const qsizetype produced = m_inflate->block.size() - qsizetype(stream.avail_out);
        if (!deliver(QByteArrayView(m_inflate->block.constData(), produced)))
            return false;
        m_ended = rc == Z_STREAM_END;
        if (rc == Z_BUF_ERROR && produced == 0)
            break; // no progress possible with what is left: wait for more input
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
    if (m_encoding == Encoding::Compressed && !m_ended)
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
