// The media reader: a media file of any content is opened with one decoder thread and asked for
// a few frames the way the editor's transport asks: the first second, then forward steps, then
// a step backward. A hang is caught by libFuzzer's -timeout.

#include "FuzzSupport.h"
#include "video/VideoReader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::init(argc, argv, FuzzSupport::App::Gui);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An extension that is no picture's: the file goes to the media decoder, which recognises
    // the container by its content.
    const QString path = FuzzSupport::writeInput(QStringLiteral("clip.media"), data, size);
    VideoReader reader;
    if (!reader.open(path, QStringLiteral(" threads=1")))
        return 0;
    (void)reader.duration();
    const VideoProps props = VideoProps::ofSize(32, 18, 25.0);
    (void)reader.frame(props, 0.0);
    for (int i = 0; i < 3; ++i)
        (void)reader.frame(props, -1);
    (void)reader.frame(props, -1, QStringLiteral(" reverse=true"));
    (void)reader.frame(props, -1, QStringLiteral(" pause=true"));
    reader.close();
    return 0;
}
