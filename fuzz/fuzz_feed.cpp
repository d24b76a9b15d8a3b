// The feed normaliser: a downloaded RSS or Atom file of any content is rewritten as the plain
// RSS 2.0 file the tickers read, with item descriptions kept; the result is normalised again
// with descriptions left out. Each result must be well-formed XML in the encoding it declares:
// a malformed one aborts, so that libFuzzer reports the input.

#include "FuzzSupport.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"

#include <QFile>
#include <QXmlStreamReader>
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

// Aborts unless the file holds well-formed XML.
void requireWellFormed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_feed: the normalised feed cannot be read\n");
        std::abort();
    }
    QXmlStreamReader xml(file.readAll());
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        std::fprintf(stderr,
                     "fuzz_feed: the normalised feed is no well-formed XML: %s (line %lld)\n",
                     qPrintable(xml.errorString()), static_cast<long long>(xml.lineNumber()));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Core);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::writeInput(QStringLiteral("feed.RSS"), data, size);
    try {
        TGDICGRendererTestAccess::normalize(path, false);
        requireWellFormed(path);
        TGDICGRendererTestAccess::normalize(path, true);
        requireWellFormed(path);
    } catch (const EMarovaneError&) {
    }
    return 0;
}
