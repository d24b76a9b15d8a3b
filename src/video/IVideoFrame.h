#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

// Video properties of a frame or of a requested format. Sizes in pixels, row bytes in bytes,
// frame rate in frames per second. A negative height means bottom-up rows; its absolute value
// is the height.
struct VideoProps
{
    qint32 format = 0; // 0: custom (the fields below); 1..31: a named broadcast format
    qint32 width = 0;
    qint32 height = 0;
    qint32 rowBytes = 0;
    qint32 reserved1 = 0;
    qint16 aspectX = 0;
    qint16 aspectY = 0;
    double frameRate = 0.0;
    qint32 reserved2 = 0;

    // A custom record of the given size with square pixels: its aspect (the display aspect,
    // aspectX:aspectY) is width:height in lowest terms (the nearest fraction that fits 16 bits
    // when that does not); 0:0 for an empty size.
    static VideoProps ofSize(int width, int height, double frameRate = 0.0);
    int absHeight() const { return height < 0 ? -height : height; }
    bool operator==(const VideoProps&) const = default;
};

// Time of a frame: 100 ns units from the start of the source, and flags.
struct FrameTime
{
    static constexpr qint32 EndOfStream = 2;

    qint64 time = 0;
    qint32 flags = 0;

    double seconds() const { return double(time) / 1e7; }
    bool endOfStream() const { return (flags & EndOfStream) != 0; }
    static qint64 fromSeconds(double seconds);
    bool operator==(const FrameTime&) const = default;
};

// A 32-bit BGRA picture (bytes B, G, R, A in memory; straight alpha) with its properties and
// time. Handed around as std::shared_ptr<IVideoFrame>. A frame is not synchronised: share it
// between threads only once nobody writes to it any more.
class IVideoFrame
{
public:
    // Clone modes; each gives an independent copy of pixels, properties and time.
    enum CloneMode
    {
        CloneCopy = 1,
        CloneOutput = 0x311,
        CloneOutputAlt = 0x312,
        CloneDrawing = 0x1311,
        CloneDetached = 0x2000
    };

    // A transparent black frame of the record's size (absolute height); row bytes are
    // width * 4 unless the record asks for more.
    static std::shared_ptr<IVideoFrame> create(const VideoProps& props, FrameTime time = {});
    // A frame holding a copy of the picture, converted to straight-alpha 32-bit; null for a null
    // picture.
    static std::shared_ptr<IVideoFrame> fromImage(const QImage& image);
    // As create(), but the pixels are left undefined: for a writer that fills every pixel.
    static std::shared_ptr<IVideoFrame> createUninitialized(const VideoProps& props,
                                                            FrameTime time = {});

    ~IVideoFrame();
    IVideoFrame(const IVideoFrame&) = delete;
    IVideoFrame& operator=(const IVideoFrame&) = delete;

    VideoProps videoProps() const { return m_props; }
    FrameTime time() const { return m_time; }
    void setTime(FrameTime time) { m_time = time; }
    int width() const { return m_props.width; }
    int height() const { return m_props.absHeight(); }
    int rowBytes() const { return m_props.rowBytes; }

    // The writable pixels; *size (if given) receives their size in bytes (rowBytes * height).
    uchar* buffer(int* size = nullptr);
    const uchar* constBuffer() const { return m_data; }

    // Writes the picture; the format comes from the extension (.bmp, .jpg/.jpeg at quality 95,
    // .png). Written to a temporary file beside it and renamed into place. False on failure.
    bool saveToFile(const QString& fileName) const;

    // An independent copy (any mode gives the same 32-bit BGRA copy).
    std::shared_ptr<IVideoFrame> clone(int mode = CloneCopy) const;

    // Lays `source` over this frame with its top-left corner at x, y: straight-alpha "source
    // over", the source's alpha multiplied by `alpha` (0..1). Parts outside are clipped.
    void overlay(const IVideoFrame& source, int x, int y, double alpha = 1.0);

    // A run of pixels [x0, x1) on row y (pixel coordinates of the frame it was taken from).
    struct PixelRun
    {
        int y = 0;
        int x0 = 0;
        int x1 = 0;
        bool operator==(const PixelRun&) const = default;
    };
    // The runs of this frame's pixels whose alpha is not 0, row by row, left to right. A mostly
    // transparent frame (a guide of thin lines) gives few runs.
    std::vector<PixelRun> visibleRuns() const;
    // As overlay(), but only the source pixels inside `runs` are laid; when `runs` are the
    // source's visibleRuns() the result is the same as overlay() gives, since a pixel of alpha 0
    // leaves the destination as it is. Runs are in the source's coordinates; parts outside
    // either frame are clipped.
    void overlayRuns(const IVideoFrame& source, const std::vector<PixelRun>& runs, int x, int y,
                     double alpha = 1.0);

    // A copy smoothly scaled (stretched) to width x height; null for an empty size.
    std::shared_ptr<IVideoFrame> scaled(int width, int height) const;

    // The sound of this frame's time span as interleaved signed 16-bit samples (empty for none).
    // Copies (clone, scaled) keep it.
    void setAudio(const QByteArray& pcm, int sampleRate, int channels);
    QByteArray audio() const { return m_audio; }
    int audioSampleRate() const { return m_audioRate; }
    int audioChannels() const { return m_audioChannels; }

    // The pixels seen as a Format_ARGB32 picture without a copy: drawing on it with QPainter
    // changes this frame. The picture must not outlive the frame.
    QImage image();
    QImage constImage() const;

private:
    struct Token
    {
    };

public:
    IVideoFrame(Token, const VideoProps& props, FrameTime time);

private:
    VideoProps m_props;
    FrameTime m_time;
    uchar* m_data = nullptr;
    qsizetype m_size = 0;
    QByteArray m_audio;
    int m_audioRate = 0;
    int m_audioChannels = 0;
};

using VideoFramePtr = std::shared_ptr<IVideoFrame>;

// A picture laid over other frames at their top-left corner (the safe-area guide): the frame and
// the runs of its visible pixels, found once when it is made. Neither is written to afterwards,
// so it may be shared between threads.
struct FrameOverlay
{
    std::shared_ptr<const IVideoFrame> frame;
    std::vector<IVideoFrame::PixelRun> runs; // frame->visibleRuns()
    // The runs' pixels one after the other (BGRA words), and where each run's start: a reader
    // laying the overlay walks these few instead of the whole frame.
    std::vector<quint32> pixels;
    std::vector<qsizetype> starts;

    // The overlay of a frame (the way to make one). Null for a null frame. Reads the whole frame
    // once (its visible runs).
    static std::shared_ptr<const FrameOverlay> of(std::shared_ptr<const IVideoFrame> frame);
};
