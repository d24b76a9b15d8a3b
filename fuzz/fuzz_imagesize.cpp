// The image-size probe: the same bytes go through the bitmap path of GetImageSize and through
// each format's header reader. Every damaged file must give a size (0 by 0 or not) without a
// crash, a hang or undefined behaviour.

#include "FuzzSupport.h"
#include "shared/untUtilitario.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::writeInput(QStringLiteral("picture.bmp"), data, size);
    quint16 w = 0, h = 0;
    GetImageSize(path, w, h);
    GetPNGSize(path, w, h);
    GetJPEGSize(path, w, h);
    GetGIFSize(path, w, h);
    GetTGASize(path, w, h);
    return 0;
}
