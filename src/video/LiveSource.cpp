/*
 * Generates a live test signal for names that match the live pattern. Each frame is a cached bars
 * background in the requested format, cloned and stamped with the time since the source was
 * opened, snapped to a frame boundary. The time shows as a time code when a GUI application
 * provides fonts, otherwise as a moving marker. The background is redrawn only when the requested
 * props change, and a paused request repeats a copy of the last frame.
 */
#include "video/LiveSource.h"

#include "video/VideoFormats.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>

namespace {

const QRegularExpression& liveName()
{
    // isLiveName() accepts any name with the prefix, but open() needs the whole name to match this
    // pattern, so a prefixed name can still give null.
    static const QRegularExpression re(QStringLiteral("^live://(TavrixInput[0-9]+|TavrixPGMOut)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Text needs the font database, which only exists under a GUI application.
bool canDrawText()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

bool LiveSource::isLiveName(const QString& name)
{
    return name.startsWith(QLatin1String("live://"), Qt::CaseInsensitive);
}

std::unique_ptr<LiveSource> LiveSource::open(const QString& name)
{
    if (!liveName().match(name).hasMatch())
        return nullptr;
    return std::make_unique<LiveSource>(name);
}

LiveSource::LiveSource(const QString& name) : m_name(name)
{
    m_clock.start();
}

QString LiveSource::timeCode(double seconds, double frameRate)
{
    // The frame count per second is rounded up: at 29.97 over 10 s, frames = 299, giving 9 whole
    // seconds and frame 29, "00:00:09:29".
    const int fps = qMax(1, int(std::ceil(frameRate - 0.01)));
    const qint64 frames = qint64(std::floor(qMax(0.0, seconds) * frameRate + 1e-6));
    const qint64 whole = frames / fps;
    return QString::asprintf("%02lld:%02lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60,
                             whole % 60, frames % fps);
}

void LiveSource::drawBackground(IVideoFrame& frame) const
{
    QImage view = frame.image();
    QPainter painter(&view);
    const int w = frame.width(), h = frame.height();
    // 75 % bars: white, yellow, cyan, green, magenta, red, blue.
    static const QColor bars[7] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                   {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    // The bars fill the top two thirds: 720 rows of 1080.
    const int barBottom = h * 2 / 3;
    for (int i = 0; i < 7; ++i) {
        // Integer edges make the seven bars tile the full width with no gap.
        const int x0 = w * i / 7, x1 = w * (i + 1) / 7;
        painter.fillRect(QRect(x0, 0, x1 - x0, barBottom), bars[i]);
    }
    painter.fillRect(QRect(0, barBottom, w, h - barBottom), QColor(16, 16, 16));
    if (canDrawText()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(qMax(8, h / 18));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, barBottom, w, (h - barBottom) / 2), Qt::AlignCenter,
                         m_name.mid(7));
    }
}

std::shared_ptr<IVideoFrame> LiveSource::frame(const FrameRequest& request)
{
    // A pause only repeats the last frame while the props are unchanged; a clone is returned so
    // the caller is its only holder.
    if (request.pause && m_last && m_backgroundRequest == request.props)
        return m_last->clone();
    if (!m_background || !(m_backgroundRequest == request.props)) {
        const VideoProps props = VideoFormats::resolve(request.props, 1920, 1080, 25.0);
        auto background = IVideoFrame::create(props);
        drawBackground(*background);
        m_background = background;
        // The request's own props, not the resolved ones, are kept, so the next comparison is
        // against what was asked.
        m_backgroundRequest = request.props;
    }
    const double rate =
        m_background->videoProps().frameRate > 0 ? m_background->videoProps().frameRate : 25.0;
    const double elapsed = double(m_clock.nsecsElapsed()) / 1e9;
    // Snaps the elapsed time to a frame start: 1.23 s at 25 fps gives floor(30.75) / 25 = 1.2 s;
    // the 1e-6 keeps exact boundaries from falling a frame short.
    const double frameStart = std::floor(elapsed * rate + 1e-6) / rate;
    // Drawn on a clone so the cached background stays clean for later frames.
    auto frame = m_background->clone();
    frame->setTime({FrameTime::fromSeconds(frameStart), 0});
    const int w = frame->width(), h = frame->height();
    if (canDrawText()) {
        QImage view = frame->image();
        QPainter painter(&view);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(qMax(8, h / 12));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, h * 2 / 3 + (h - h * 2 / 3) / 2, w, (h - h * 2 / 3) / 2),
                         Qt::AlignCenter, timeCode(frameStart, rate));
    } else {
        // Without fonts the running time shows as a moving marker under the bars.
        const int x = int(std::fmod(frameStart, 1.0) * (w - 8));
        QImage view = frame->image();
        QPainter(&view).fillRect(QRect(x, h * 2 / 3, 8, qMax(1, h / 30)), Qt::white);
    }
    // Kept for later paused requests.
    m_last = frame;
    return frame;
}
