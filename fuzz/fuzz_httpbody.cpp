// A feed's response as the network delivers it: header lines, then the body (gzip, deflate or
// plain, whatever the headers say), through the content decoder that undoes the encoding and
// caps the decoded size, and a whole body then through the feed normaliser.
//
// Input: the first byte chooses the size of the pieces the body arrives in (1 to 256 bytes); the
// rest is the response's header lines up to the first empty line, then its body. Aborts, so
// that libFuzzer reports the input, when the decoder hands on more than its cap, when the pieces
// it hands on do not add up to what it counts, when a plain body does not arrive unchanged, or
// when the body cut into pieces decodes otherwise than in one piece.

#include "FuzzSupport.h"
#include "composition/ContentDecoder.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"

#include <cstdio>
#include <cstdlib>

// Reaches the store's private feed routine.
struct TGDICGRendererTestAccess
{
    static void normalize(const QString& sFile, bool bIgnoreDescricao)
    {
        TGDICGRenderer::NormalizeFeedFile(sFile, bIgnoreDescricao);
    }
};

namespace {

// Small enough that inputs reach it; the program's own cap is 64 MiB.
constexpr qint64 kCap = 256 * 1024;

[[noreturn]] void failure(const char* pWhat)
{
    std::fprintf(stderr, "fuzz_httpbody: %s\n", pWhat);
    std::abort();
}

struct Outcome
{
    bool bWhole = false;
    QByteArray decoded;
};

// The response through a decoder, the body in pieces of `piece` bytes.
Outcome decode(const QList<QByteArray>& headerLines, const QByteArray& body, qsizetype piece)
{
    Outcome outcome;
    qint64 iHanded = 0;
    ContentDecoder decoder(kCap, [&](QByteArrayView bytes) {
        if (bytes.isEmpty())
            failure("an empty piece was handed on");
        iHanded += bytes.size();
        outcome.decoded.append(bytes);
        return true;
    });
    for (const QByteArray& line : headerLines)
        decoder.headerLine(line);
    bool bGoing = true;
    for (qsizetype i = 0; bGoing && i < body.size(); i += piece)
        bGoing = decoder.write(QByteArrayView(body.constData() + i, qMin(piece, body.size() - i)));
    outcome.bWhole = bGoing && decoder.finish();
    if (iHanded != decoder.decodedBytes() || iHanded > kCap)
        failure("the decoded size is wrong or above the cap");
    if (!outcome.bWhole && decoder.problem().isEmpty())
        failure("a failure without a reason");
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = qsizetype(data[0]) + 1;
    const QByteArray response(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    qsizetype end = response.indexOf("\r\n\r\n");
    qsizetype bodyStart = end + 4;
    if (end < 0) {
        end = response.indexOf("\n\n");
        bodyStart = end + 2;
    }
    if (end < 0)
        end = bodyStart = response.size();
    const QList<QByteArray> headerLines = response.left(end).split('\n');
    const QByteArray body = response.mid(bodyStart);

    const Outcome pieces = decode(headerLines, body, piece);
    const Outcome whole = decode(headerLines, body, qMax<qsizetype>(1, body.size()));
    if (pieces.bWhole != whole.bWhole || (pieces.bWhole && pieces.decoded != whole.decoded))
        failure("the body in pieces decodes otherwise than in one piece");
    const bool bPlain = !response.left(end).toLower().contains("content-encoding");
    if (bPlain && body.size() <= kCap && (!pieces.bWhole || pieces.decoded != body))
        failure("a plain body did not arrive unchanged");
    if (!pieces.bWhole)
        return 0;
    const QString path = FuzzSupport::writeInput(QStringLiteral("body.RSS"), pieces.decoded);
    try {
        TGDICGRendererTestAccess::normalize(path, false);
    } catch (const EMarovaneError&) {
    }
    return 0;
}
