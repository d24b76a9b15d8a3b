#include "app/VideoSources.h"

#include "app/EditorCommand.h"
#include "app/PlaybackLoop.h"
#include "platform/AppFolders.h"
#include "video/FrameFactory.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <array>

namespace {

// The custom formats run at 30 frames a second.
constexpr VideoFormatEntry custom(const char* pName, int iWidth, int iHeight, int iAspectX,
                                  int iAspectY)
{
    return {pName, 0, iWidth, iHeight, iAspectX, iAspectY, 30.0};
}

// The list in its order. The three interlaced 1080-line entries all send the 50i value, so the
// values 15 and 16 are never sent.
constexpr std::array<VideoFormatEntry, 35> kFormats{{
    custom("360p", 640, 360, 16, 9),
    custom("480p", 854, 480, 16, 9),
    {"NTSC", 1},
    {"NTSC 23.98", 2},
    {"NTSC_16x9", 3},
    {"PAL", 4},
    {"PAL 16x9", 5},
    {"HD720 50p", 6},
    {"HD720 5994p", 7},
    {"HD720 60p", 8},
    {"HD1080 23.98p", 9},
    {"HD1080 24p", 10},
    {"HD1080 25p", 11},
    {"HD1080 29.97p", 12},
    {"HD1080 30p", 13},
    {"HD1080_50i", 14},
    {"eMVF_HD1080_5994i", 14},
    {"HD1080 60i", 14},
    {"HD1080_50p", 17},
    {"eMVF_HD1080_5994p", 18},
    {"HD1080 60p", 19},
    {"2K 23.98p", 20},
    {"2K 24p", 21},
    {"2K 25p", 22},
    {"4K DCI 2398p", 23},
    {"4K DCI 24p", 24},
    {"4K DCI 25p", 25},
    {"4K UHD 50i", 26},
    {"4K UHD 59.94i", 27},
    {"4K UHD 60i", 28},
    {"4K UHD 50p", 29},
    {"4K UHD 59.94p", 30},
    {"4K UHD 60p", 31},
    custom("HD720 INV", 720, 1280, 9, 16),
    custom("HD1080 INV", 1080, 1920, 9, 16),
}};

} // namespace

std::span<const VideoFormatEntry> VideoSources::formats()
{
    return kFormats;
}

int VideoSources::ApplyVideoFormat(int iIndex, VideoProps& props)
{
    if (iIndex < 0 || iIndex >= int(kFormats.size()))
        return 0;
    const VideoFormatEntry& entry = kFormats[size_t(iIndex)];
    if (entry.isCustom()) {
        props.width = entry.width;
        props.height = entry.height;
        props.reserved1 = 0;
        props.aspectX = qint16(entry.aspectX);
        props.aspectY = qint16(entry.aspectY);
        props.frameRate = entry.frameRate;
        props.reserved2 = 0;
    }
    return entry.formatValue;
}

VideoSources::VideoSources(PlaybackLoop& loop) : m_loop(loop) {}

void VideoSources::resetVideoProps(int iIndex)
{
    m_loop.updateVideoProps([iIndex](VideoProps& props) {
        props = VideoProps();
        props.format = ApplyVideoFormat(iIndex, props);
    });
}

void VideoSources::selectVideoFormat(int iIndex)
{
    m_loop.updateVideoProps(
        [iIndex](VideoProps& props) { props.format = ApplyVideoFormat(iIndex, props); });
}

VideoSources::OpenResult VideoSources::openInReader(const QString& sFileName, QString* sError)
{
    std::shared_ptr<VideoReader> pReader;
    if (!EditorCommand::swallow(
            "Creating the reader", [&pReader] { pReader = std::make_shared<VideoReader>(); },
            [sError](const QString& sMessage) {
                if (sError)
                    *sError = sMessage;
            }))
        return OpenResult::ReaderNotCreated;
    m_loop.setReader(pReader);
    return EditorCommand::swallow("Opening a source in the reader",
                                  [&] { pReader->open(sFileName); })
               ? OpenResult::Done
               : OpenResult::Raised;
}

QString VideoSources::checkerboardPath()
{
    return AppFolders::executableFolder() + QStringLiteral("/checkerboard.png");
}

std::shared_ptr<IVideoFrame> VideoSources::LoadImageFrame(const QString& sFileName)
{
    std::shared_ptr<IVideoFrame> pFrame;
    // The factory gives null for a missing file.
    EditorCommand::swallow("Loading a picture", [&] { pFrame = FrameFactory::picture(sFileName); });
    return pFrame;
}

void VideoSources::SetPreviewProperties(VideoPreview& preview)
{
    EditorCommand::swallow("Setting the preview's properties", [&preview] {
        preview.setPreviewProperty(QStringLiteral("preview.downscale"), QStringLiteral("2"));
        preview.setPreviewProperty(QStringLiteral("preview.drop_frames"), QStringLiteral("true"));
        preview.setPreviewProperty(QStringLiteral("audio.buffer_size_msec"),
                                   QStringLiteral("4000"));
        preview.setPreviewProperty(QStringLiteral("deinterlace"), QStringLiteral("false"));
        preview.setPreviewProperty(QStringLiteral("maintain_ar"), QStringLiteral("true"));
    });
}
