#include "video/FrameFactory.h"

#include "video/Ffmpeg.h"

#include <QFileInfo>
#include <QImageReader>

std::shared_ptr<IVideoFrame> FrameFactory::picture(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0)
        return nullptr;
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (!image.isNull())
        return IVideoFrame::fromImage(image);
    // Formats Qt does not read here (TGA among them) go through FFmpeg.
    return Ffmpeg::decodePicture(fileName);
}
