#pragma once

// Private to the video library (it includes FFmpeg's headers): enum fields of FFmpeg's structures
// read safely. Decoders and demuxers copy such values (colour space, range, sample format, ...)
// from the stream as they stand, so a damaged file can leave a number the enum does not define,
// and loading it through the enum type is undefined behaviour. Each field is therefore read as
// the integer it holds and checked against the values this FFmpeg defines; an unknown value
// counts as unspecified.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>
#include <type_traits>

namespace Ffmpeg {

// The integer an enum field holds, read without loading it as the enum.
template <typename Enum> int enumBits(const Enum& field)
{
    static_assert(std::is_enum_v<Enum> && sizeof(Enum) == sizeof(int));
    int value = 0;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

// The frame's colour space; AVCOL_SPC_UNSPECIFIED for a value this FFmpeg does not define.
inline AVColorSpace colorSpaceOf(const AVFrame& frame)
{
    const int value = enumBits(frame.colorspace);
    return value >= 0 && value < AVCOL_SPC_NB ? AVColorSpace(value) : AVCOL_SPC_UNSPECIFIED;
}

// The frame's colour range; AVCOL_RANGE_UNSPECIFIED for a value this FFmpeg does not define.
inline AVColorRange colorRangeOf(const AVFrame& frame)
{
    const int value = enumBits(frame.color_range);
    return value >= 0 && value < AVCOL_RANGE_NB ? AVColorRange(value) : AVCOL_RANGE_UNSPECIFIED;
}

// A sample format held in an enum field; AV_SAMPLE_FMT_NONE for a value this FFmpeg does not
// define.
inline AVSampleFormat sampleFormatOf(const AVSampleFormat& field)
{
    const int value = enumBits(field);
    return value >= 0 && value < AV_SAMPLE_FMT_NB ? AVSampleFormat(value) : AV_SAMPLE_FMT_NONE;
}

} // namespace Ffmpeg
