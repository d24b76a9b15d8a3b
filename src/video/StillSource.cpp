/*
 * Serves one decoded picture as a frame source: open() loads it through FrameFactory, and frame()
 * builds a black frame in the requested format with the picture centred in it, aspect kept. The
 * fitted frame is kept with the props it was made for, so repeated requests in one format reuse it
 * and a new format rebuilds it.
 */
#include "video/StillSource.h"

#include "video/Ffmpeg.h"
#include "video/FrameFactory.h"
#include "video/VideoFormats.h"

#include <QFileInfo>

std::unique_ptr<StillSource> StillSource::open(const QString& fileName)
{
    auto picture = FrameFactory::picture(fileName);
    if (!picture)
        return nullptr;
    return std::make_unique<StillSource>(std::move(picture));
}

StillSource::StillSource(std::shared_ptr<IVideoFrame> picture) : m_picture(std::move(picture)) {}

bool StillSource::isPictureName(const QString& fileName)
{
    static const QStringList suffixes{"png", "jpg", "jpeg", "jpe", "bmp", "tga", "tif", "tiff"};
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

std::shared_ptr<IVideoFrame> StillSource::frame(const FrameRequest& request)
{
    if (!m_fitted || !(m_fittedRequest == request.props)) {
        // A rate of 25 stands in for the picture's own; with format 0 and width 0 the frame takes
        // the picture's size.
        const VideoProps props =
            VideoFormats::resolve(request.props, m_picture->width(), m_picture->height(), 25.0);
        auto fitted = IVideoFrame::createUninitialized(props);
        Ffmpeg::fillBlack(*fitted, QRect(0, 0, fitted->width(), fitted->height()));
        const double aspect = double(m_picture->width()) / double(m_picture->height());
        const QRect target = VideoFormats::fitRect(aspect, fitted->videoProps());
        // Already the target size: laid in without scaling.
        if (target.size() == QSize(m_picture->width(), m_picture->height())) {
            fitted->overlay(*m_picture, target.x(), target.y(), 1.0);
        } else {
            // If scaling gives nothing, the frame stays black.
            const auto resized = m_picture->scaled(target.width(), target.height());
            if (resized)
                fitted->overlay(*resized, target.x(), target.y(), 1.0);
        }
        m_fitted = fitted;
        m_fittedRequest = request.props;
    }
    // The same frame for every request: a still picture costs no copy per frame.
    return m_fitted;
}
