// The frame factory: a picture file of any content becomes a frame or nothing. Qt's readers are
// tried first, FFmpeg's after them, so damaged pictures reach both. The same bytes also go to the
// PNG decoder of picture sequences, one decoder for every input as a reading thread keeps it.

#include "FuzzSupport.h"
#include "video/FrameFactory.h"
#include "video/PngDecoder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No extension: the readers recognise the file by its content.
    const QString path = FuzzSupport::writeInput(QStringLiteral("picture"), data, size);
    const std::shared_ptr<IVideoFrame> frame = FrameFactory::picture(path);
    if (frame) {
        // The frame's buffer must hold the size it claims: ASan sees a short one here.
        const QImage image = frame->constImage();
        if (!image.isNull())
            (void)image.pixel(image.width() - 1, image.height() - 1);
    }
    static PngDecoder png;
    const QImage decoded =
        png.decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!decoded.isNull())
        (void)decoded.pixel(decoded.width() - 1, decoded.height() - 1);
    return 0;
}
