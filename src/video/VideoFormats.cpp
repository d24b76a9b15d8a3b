#include "video/VideoFormats.h"

#include <cmath>

namespace VideoFormats {

namespace {

constexpr double Rate2398 = 24000.0 / 1001.0;
constexpr double Rate2997 = 30000.0 / 1001.0;
constexpr double Rate5994 = 60000.0 / 1001.0;

// Index = format value - 1. Interlaced formats run at their frame rate (half the field rate).
const Format Table[31] = {
    {720, 480, 4, 3, Rate2997, true},        // 1 NTSC
    {720, 480, 4, 3, Rate2398, false},       // 2 NTSC 23.98
    {720, 480, 16, 9, Rate2997, true},       // 3 NTSC 16x9
    {720, 576, 4, 3, 25.0, true},            // 4 PAL
    {720, 576, 16, 9, 25.0, true},           // 5 PAL 16x9
    {1280, 720, 16, 9, 50.0, false},         // 6 HD720 50p
    {1280, 720, 16, 9, Rate5994, false},     // 7 HD720 59.94p
    {1280, 720, 16, 9, 60.0, false},         // 8 HD720 60p
    {1920, 1080, 16, 9, Rate2398, false},    // 9 HD1080 23.98p
    {1920, 1080, 16, 9, 24.0, false},        // 10 HD1080 24p
    {1920, 1080, 16, 9, 25.0, false},        // 11 HD1080 25p
    {1920, 1080, 16, 9, Rate2997, false},    // 12 HD1080 29.97p
    {1920, 1080, 16, 9, 30.0, false},        // 13 HD1080 30p
    {1920, 1080, 16, 9, 25.0, true},         // 14 HD1080 50i
    {1920, 1080, 16, 9, Rate2997, true},     // 15 HD1080 59.94i
    {1920, 1080, 16, 9, 30.0, true},         // 16 HD1080 60i
    {1920, 1080, 16, 9, 50.0, false},        // 17 HD1080 50p
    {1920, 1080, 16, 9, Rate5994, false},    // 18 HD1080 59.94p
    {1920, 1080, 16, 9, 60.0, false},        // 19 HD1080 60p
    {2048, 1080, 256, 135, Rate2398, false}, // 20 2K 23.98p
    {2048, 1080, 256, 135, 24.0, false},     // 21 2K 24p
    {2048, 1080, 256, 135, 25.0, false},     // 22 2K 25p
    {4096, 2160, 256, 135, Rate2398, false}, // 23 4K DCI 23.98p
    {4096, 2160, 256, 135, 24.0, false},     // 24 4K DCI 24p
    {4096, 2160, 256, 135, 25.0, false},     // 25 4K DCI 25p
    {3840, 2160, 16, 9, 25.0, true},         // 26 4K UHD 50i
    {3840, 2160, 16, 9, Rate2997, true},     // 27 4K UHD 59.94i
    {3840, 2160, 16, 9, 30.0, true},         // 28 4K UHD 60i
    {3840, 2160, 16, 9, 50.0, false},        // 29 4K UHD 50p
    {3840, 2160, 16, 9, Rate5994, false},    // 30 4K UHD 59.94p
    {3840, 2160, 16, 9, 60.0, false},        // 31 4K UHD 60p
};

} // namespace

Format named(int value)
{
    if (value < 1 || value > 31)
        return {};
    return Table[value - 1];
}

VideoProps resolve(const VideoProps& request, int sourceWidth, int sourceHeight, double sourceRate)
{
    VideoProps props;
    props.format = request.format;
    const Format format = named(request.format);
    if (format.width > 0) {
        props.width = format.width;
        props.height = format.height;
        props.aspectX = qint16(format.aspectX);
        props.aspectY = qint16(format.aspectY);
        props.frameRate = format.frameRate;
    } else if (request.width != 0 && request.height != 0) {
        props.width = qAbs(request.width);
        props.height = qAbs(request.height);
        props.aspectX = request.aspectX;
        props.aspectY = request.aspectY;
        props.frameRate = request.frameRate > 0.0 ? request.frameRate : sourceRate;
    } else {
        props.width = sourceWidth;
        props.height = sourceHeight;
        props.frameRate = sourceRate;
    }
    if (props.aspectX <= 0 || props.aspectY <= 0) {
        props.aspectX = 0;
        props.aspectY = 0;
    }
    props.rowBytes = props.width * 4;
    return props;
}

double displayAspect(const VideoProps& props)
{
    if (props.aspectX > 0 && props.aspectY > 0)
        return double(props.aspectX) / double(props.aspectY);
    const int h = props.absHeight();
    return h > 0 ? double(props.width) / double(h) : 1.0;
}

QRect fitRect(double pictureAspect, const VideoProps& props)
{
    const int w = props.width;
    const int h = props.absHeight();
    const double frameAspect = displayAspect(props);
    if (!(pictureAspect > 0.0) || w <= 0 || h <= 0)
        return QRect(0, 0, qMax(0, w), qMax(0, h));
    // Within one pixel the picture fills the frame: no bars.
    if (pictureAspect > frameAspect) {
        int ph = int(std::lround(h * frameAspect / pictureAspect));
        if (h - ph <= 1)
            return QRect(0, 0, w, h);
        ph = qMax(1, ph & ~1);
        return QRect(0, (h - ph) / 2, w, ph);
    }
    int pw = int(std::lround(w * pictureAspect / frameAspect));
    if (w - pw <= 1)
        return QRect(0, 0, w, h);
    pw = qMax(1, pw & ~1);
    return QRect((w - pw) / 2, 0, pw, h);
}

} // namespace VideoFormats
