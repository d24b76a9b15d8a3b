// The composition loader: a composition file of any content is parsed by the serializer, its
// items are created and their properties written, and the loaded list is written back as text.
// A damaged file is reported by the loader's result; anything escaping, a crash or undefined
// behaviour is a finding.

#include "FuzzSupport.h"
#include "composition/untGDICGRenderer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::writeInput(QStringLiteral("composition.xml"), data, size);
    TGDICGRenderer store;
    // A damaged file is reported (False), never thrown.
    store.LoadComposicaoByFile(path);
    // Whatever was loaded must write back.
    const QString text = store.GetXMLCode();
    for (int i = 0; i < store.GetCount(); ++i)
        (void)store.GetItemFormQueue(i)->Name();
    (void)text;
    return 0;
}
