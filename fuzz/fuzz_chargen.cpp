// The generator document loader: the document is parsed, loaded into the character generator
// and drawn once onto a small frame, which reads every property the items carry.

#include "FuzzSupport.h"
#include "chargen/CgDocument.h"
#include "chargen/CharGen.h"

#include <QImage>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::writeInput(QStringLiteral("zoltgc.xml"), data, size);
    const CgDocumentData doc = CgDocument::readFile(path);

    // A fixed clock: the run does not depend on the machine's speed.
    CharGen cg([] { return qint64(1000); });
    cg.loadFile(path);
    for (const CgItemData& item : doc.items) {
        (void)cg.itemProperty(item.id, QStringLiteral("cg-props::width"));
        (void)cg.itemProperty(item.id, QStringLiteral("cg-props::height"));
    }
    QImage frame(64, 36, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    cg.drawOnto(frame, 40);
    return 0;
}
