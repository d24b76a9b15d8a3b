// The feed normaliser: a downloaded RSS or Atom file of any content is rewritten as the plain
// RSS 2.0 file the tickers read, with item descriptions kept; the result is normalised again
// with descriptions left out.

#include "FuzzSupport.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"

// Reaches the store's private feed routine.
struct TGDICGRendererTestAccess
{
    static void normalize(const QString& sFile, bool bIgnoreDescricao)
    {
        TGDICGRenderer::NormalizeFeedFile(sFile, bIgnoreDescricao);
    }
};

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
        TGDICGRendererTestAccess::normalize(path, true);
    } catch (const EMarovaneError&) {
    }
    return 0;
}
