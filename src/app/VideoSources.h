#pragma once

#include "video/IVideoFrame.h"

#include <QString>
#include <memory>
#include <span>

class PlaybackLoop;
class VideoPreview;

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
class VideoSources
{
public:
    // Setting value and composition property value of a format is its index in this list.
    static std::span<const VideoFormatEntry> formats();
    // The default format index ("HD1080 23.98p").
    static constexpr int kDefaultFormatIndex = 10;

    // Writes a custom entry's width, height, aspect and rate (and zeroes the two reserved
    // fields); a named format writes nothing. Returns the entry's format value; an index outside
    // the list writes nothing and returns 0.
    static int ApplyVideoFormat(int iIndex, VideoProps& props);

    // The loop must outlive this object.
    explicit VideoSources(PlaybackLoop& loop);

    // The record zero-filled, then the format iIndex applied and its value stored (start-up).
    void resetVideoProps(int iIndex);
    // The format iIndex applied and its value stored; the other fields keep what an earlier
    // custom format wrote (a change of the list).
    void selectVideoFormat(int iIndex);

    enum class OpenResult
    {
        Done,            // a new reader ran the open (its own result is not examined)
        Raised,          // a new reader was made but opening raised an error (logged)
        ReaderNotCreated // no reader could be made; sError says why
    };
    // Makes a new reader, hands it to the loop (the previous one is released, not closed first)
    // and opens sFileName in it.
    OpenResult openInReader(const QString& sFileName, QString* sError = nullptr);

    // "checkerboard.png" beside the program.
    static QString checkerboardPath();
    // The picture of a file as a frame; null for a missing file or an error (logged).
    static std::shared_ptr<IVideoFrame> LoadImageFrame(const QString& sFileName);
    // The preview's five fixed properties; an error is logged and swallowed.
    static void SetPreviewProperties(VideoPreview& preview);

private:
    PlaybackLoop& m_loop;
};
