#include "app/VideoSources.h"

#include "app/EditorCommand.h"
#include "app/PlaybackLoop.h"
#include "platform/AppFolders.h"
#include "platform/Handover.h"
#include "platform/PoolTask.h"
#include "video/FrameFactory.h"
#include "video/VideoReader.h"
#include "video/ui/VideoPreview.h"

#include <QDir>
#include <QFileInfo>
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

// What one open in the background ends with.
struct VideoSources::OpenOutcome
{
    std::shared_ptr<VideoReader> reader; // null when none could be made
    double duration = 0.0;
    bool opened = false; // the source is open in the reader
    QString error;       // why no reader could be made, or what the open raised
};

// How an open's task reaches this object: through the channel, under its lock, while the object
// lives. The destructor clears owner under the same lock, so a task that ends later finds none.
struct VideoSources::Channel
{
    QMutex lock;
    VideoSources* owner = nullptr; // guarded by lock
};

VideoSources::ReaderFactory VideoSources::defaultReaderFactory()
{
    return [] { return std::make_shared<VideoReader>(); };
}

VideoSources::VideoSources(PlaybackLoop& loop, QObject* pParent)
    : QObject(pParent), m_loop(loop), m_readerFactory(defaultReaderFactory()),
      m_pChannel(std::make_shared<Channel>())
{
    m_pChannel->owner = this;
}

VideoSources::~VideoSources()
{
    // An open's result already posted to this object is deleted with it (the reader it carries
    // with it); one still running finds no owner and releases its reader itself.
    QMutexLocker lock(&m_pChannel->lock);
    m_pChannel->owner = nullptr;
}

void VideoSources::setReaderFactory(ReaderFactory factory)
{
    m_readerFactory = std::move(factory);
}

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

void VideoSources::openInReader(const QString& sFileName, SourceKind kind)
{
    const quint64 iRequest = ++m_iLastRequest;
    PoolTask::start([pChannel = m_pChannel, factory = m_readerFactory, sFileName, kind, iRequest] {
        OpenOutcome outcome;
        EditorCommand::swallow(
            "Creating the reader", [&] { outcome.reader = factory(); },
            [&outcome](const QString& sMessage) { outcome.error = sMessage; });
        if (outcome.reader) {
            EditorCommand::swallow(
                "Opening a source in the reader",
                [&] {
                    outcome.opened = outcome.reader->open(sFileName);
                    outcome.duration = outcome.reader->duration();
                },
                [&outcome](const QString& sMessage) {
                    outcome.opened = false;
                    outcome.error = sMessage;
                });
        } else if (outcome.error.isEmpty()) {
            outcome.error = QStringLiteral("no reader was made");
        }
        QMutexLocker lock(&pChannel->lock);
        if (VideoSources* pOwner = pChannel->owner) {
            Handover::post(pOwner, [pOwner, iRequest, outcome, sFileName, kind] {
                pOwner->finishOpen(iRequest, outcome, sFileName, kind);
            });
        } else {
            qCDebug(lcApp).noquote() << "An open ended after the sources were closed:" << sFileName;
        }
    });
}

void VideoSources::finishOpen(quint64 iRequest, const OpenOutcome& outcome,
                              const QString& sFileName, SourceKind kind)
{
    const Opened source{outcome.opened ? outcome.reader : nullptr, outcome.duration, sFileName,
                        kind, iRequest};
    if (iRequest != m_iLastRequest) {
        // A later open was asked for meanwhile: this one waits in reserve while that one runs,
        // else its reader is released with its result.
        if (source.reader && isOpening() && iRequest > m_reserve.request) {
            qCDebug(lcApp).noquote()
                << "An open superseded by a later one is kept in reserve:" << sFileName;
            m_reserve = source;
        } else {
            qCDebug(lcApp) << "An open superseded by a later one was dropped";
        }
        return;
    }
    m_iFinishedRequest = iRequest;
    const Opened reserve = std::exchange(m_reserve, Opened());
    if (!outcome.reader) {
        emit readerNotCreated(outcome.error);
        return;
    }
    if (source.reader) {
        play(source);
        return;
    }
    // The reader that did not open is released with its result; the loop keeps what plays.
    qCWarning(lcApp).noquote().nospace()
        << "The source " << sFileName << " did not open"
        << (outcome.error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(outcome.error))
        << "; the source that played goes on playing";
    if (reserve.reader) {
        qCInfo(lcApp).noquote() << "The earlier source" << reserve.fileName << "plays instead";
        play(reserve);
    }
    emit notOpened(sFileName, kind);
}

void VideoSources::play(const Opened& source)
{
    m_loop.setReader(source.reader);
    emit opened(source.fileName, source.duration, source.kind);
}

void VideoSources::cancelOpens()
{
    m_iFinishedRequest = ++m_iLastRequest;
    m_reserve = Opened();
}

bool VideoSources::isOpening() const
{
    return m_iFinishedRequest != m_iLastRequest;
}

QString VideoSources::whyNotOpened(const QString& sFileName)
{
    if (sFileName.startsWith(QLatin1String("live://"), Qt::CaseInsensitive))
        return QStringLiteral("a entrada ao vivo não existe");
    const QFileInfo file(sFileName);
    if (sFileName.isEmpty() || !file.exists())
        return QStringLiteral("o arquivo não existe");
    if (file.isDir())
        return QStringLiteral("o caminho é uma pasta, não um arquivo");
    if (!file.isReadable())
        return QStringLiteral("o arquivo não pode ser lido (sem permissão de leitura)");
    if (file.size() == 0)
        return QStringLiteral("o arquivo está vazio");
    return QStringLiteral("o arquivo não contém vídeo nem imagem que o programa consiga ler "
                          "(o motivo técnico está no log)");
}

QString VideoSources::notOpenedWarning(const QString& sFileName, bool bPlaying)
{
    return QStringLiteral("Não foi possível abrir o arquivo de fundo \"%1\": %2.\r\n%3")
        .arg(QDir::toNativeSeparators(sFileName), whyNotOpened(sFileName),
             bPlaying ? QStringLiteral("O fundo que estava tocando continua.")
                      : QStringLiteral("A composição continua sobre o fundo preto."));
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
        // The panel already has the raster's shape and the editing maps its points onto the
        // raster: the picture fills it, so that a click lands on what is drawn under it.
        preview.setPreviewProperty(QStringLiteral("maintain_ar"), QStringLiteral("false"));
    });
}
