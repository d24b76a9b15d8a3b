#pragma once

#include "video/IVideoFrame.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <span>

class PlaybackLoop;
class VideoPreview;
class VideoReader;

// One entry of the editor's video format list: the name shown, and the format value written into
// the video properties record. A format value of 0 is a custom format: its geometry and rate are
// written into the record's own fields.
struct VideoFormatEntry
{
    const char* name;
    int formatValue;
    int width = 0;
    int height = 0;
    int aspectX = 0;
    int aspectY = 0;
    double frameRate = 0.0;

    bool isCustom() const { return formatValue == 0; }
};

// What decides the picture behind the composition: the format list (the one table of it), the
// video properties record it fills, and opening sources in the reader. The record and the reader
// live in the playback loop (shared with the playback thread); this object writes them.
// UI thread, except the static functions, which are pure and thread-safe.
//
// A source opens in the background (a network path or a slow disk can take seconds), in a reader
// of its own: the source that plays goes on playing until the new one has opened. Only then does
// the new reader reach the loop and opened() follow, on this object's thread. A source that does
// not open never reaches the loop: notOpened() says so and the one that played goes on. Of
// several opens under way the one asked for last plays; an earlier one that opened is kept in
// reserve until the last has ended, and plays if the last does not open. Destroying this object
// while an open runs is safe: that open's reader is released by its own task when it ends.
class VideoSources : public QObject
{
    Q_OBJECT

public:
    // Setting value and composition property value of a format is its index in this list.
    static std::span<const VideoFormatEntry> formats();
    // The default format index ("HD1080 23.98p").
    static constexpr int kDefaultFormatIndex = 10;

    // Writes a custom entry's width, height, aspect and rate (and zeroes the two reserved
    // fields); a named format writes nothing. Returns the entry's format value; an index outside
    // the list writes nothing and returns 0.
    static int ApplyVideoFormat(int iIndex, VideoProps& props);

    // Makes a new reader; runs on a pool thread. An exception means that no reader could be made.
    using ReaderFactory = std::function<std::shared_ptr<VideoReader>()>;
    static ReaderFactory defaultReaderFactory();

    // The loop must outlive this object.
    explicit VideoSources(PlaybackLoop& loop, QObject* pParent = nullptr);
    ~VideoSources() override;

    // For tests: how readers are made (the default makes a VideoReader).
    void setReaderFactory(ReaderFactory factory);

    // The record zero-filled, then the format iIndex applied and its value stored (start-up).
    void resetVideoProps(int iIndex);
    // The format iIndex applied and its value stored; the other fields keep what an earlier
    // custom format wrote (a change of the list).
    void selectVideoFormat(int iIndex);

    // Whose source an open is: the user's (a file, a live source) or the program's own picture
    // (the checkerboard), which is not remembered as the user's last source.
    enum class SourceKind
    {
        User,
        Program
    };
    // Starts opening sFileName in a new reader and returns at once. When it has opened, the
    // reader goes to the loop (the previous one is released, not closed first; the playback
    // thread keeps its own reference until its call returns) and opened() follows; when it did
    // not open (or the open raised), the loop keeps its reader and notOpened() follows (the
    // reason is logged); when no reader could be made, readerNotCreated() is emitted.
    void openInReader(const QString& sFileName, SourceKind kind = SourceKind::User);
    // Drops every open still running (shutdown): none of them reaches the loop.
    void cancelOpens();
    // True while the open asked for last has not ended.
    bool isOpening() const;

    // "checkerboard.png" beside the program.
    static QString checkerboardPath();
    // The picture of a file as a frame; null for a missing file or an error (logged).
    static std::shared_ptr<IVideoFrame> LoadImageFrame(const QString& sFileName);
    // The preview's five fixed properties; an error is logged and swallowed.
    static void SetPreviewProperties(VideoPreview& preview);
    // Why sFileName did not open, in the operator's words (Portuguese): a missing or unreadable
    // file, a folder, an unknown live input, or a file that holds nothing the reader decodes
    // (whose technical reason the video layer has logged). Reads the file system.
    static QString whyNotOpened(const QString& sFileName);
    // The operator's warning for a background that did not open: the file, why, and whether the
    // one that played goes on (bPlaying) or nothing plays behind the composition.
    static QString notOpenedWarning(const QString& sFileName, bool bPlaying);

signals:
    // The source sFileName plays from the next pass on; dDuration in seconds (0 for pictures
    // and live sources).
    void opened(const QString& sFileName, double dDuration, VideoSources::SourceKind kind);
    // The source sFileName, asked for last, did not open; what played goes on playing.
    void notOpened(const QString& sFileName, VideoSources::SourceKind kind);
    // No reader could be made; sError is the error's message.
    void readerNotCreated(const QString& sError);

private:
    struct OpenOutcome;
    struct Channel;
    // An open that ended with its source open, waiting to play.
    struct Opened
    {
        std::shared_ptr<VideoReader> reader;
        double duration = 0.0;
        QString fileName;
        SourceKind kind = SourceKind::User;
        quint64 request = 0;
    };
    void finishOpen(quint64 iRequest, const OpenOutcome& outcome, const QString& sFileName,
                    SourceKind kind);
    void play(const Opened& source);

    PlaybackLoop& m_loop;
    ReaderFactory m_readerFactory;
    quint64 m_iLastRequest = 0;     // the open asked for last
    quint64 m_iFinishedRequest = 0; // the last open that ended
    // The latest earlier open that opened while the last one still runs (reader null: none).
    Opened m_reserve;
    std::shared_ptr<Channel> m_pChannel;
};
