// The CSV and TXT data tables of special texts: the input is read as the composition's CSV file
// and as an item's TXT file, and the cells are read back.

#include "FuzzSupport.h"
#include "composition/untGDICGRenderer.h"
#include "platform/Errors.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

QString g_sComposition;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Core);
    // An empty composition: loading it names the file whose ".csv" the table reads.
    g_sComposition = FuzzSupport::writeInput(
        QStringLiteral("tables.xml"),
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<classes/>\r\n"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString csv = FuzzSupport::writeInput(QStringLiteral("tables.csv"), data, size);
    const QString txt = FuzzSupport::writeInput(QStringLiteral("tables.txt"), data, size);
    // A new store each time: the tables are read only when the file is newer than the last one.
    TGDICGRenderer store;
    try {
        store.LoadComposicaoByFile(g_sComposition);
        store.UpdateCSVMetadata();
        store.UpdateTXTMetadata(TGDICGRenderer::kTableSize - 1, txt);
    } catch (const EMarovaneError& e) {
        // Both files exist and are readable: no error is expected.
        std::fprintf(stderr, "data table not read: %s\n", e.what());
        std::abort();
    }
    for (int i = 0; i < TGDICGRenderer::kTableSize; i += 33) {
        for (int j = 0; j < TGDICGRenderer::kTableSize; j += 33) {
            (void)store.GetCSVInfo(i, j);
            (void)store.GetTXTInfo(i, j);
        }
    }
    (void)csv;
    return 0;
}
