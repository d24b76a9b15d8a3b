#pragma once

#include "video/IVideoFrame.h"

#include <QRect>

// The named output formats (values 1 to 31 of VideoProps::format) and the geometry of fitting a
// picture into a format. Pure functions; thread-safe.
namespace VideoFormats {

// What a named format stands for.
struct Format
{
    int width = 0;
    int height = 0;
    int aspectX = 0; // display aspect of the whole frame
    int aspectY = 0;
    double frameRate = 0.0;
    bool interlaced = false;
};

// The format of value 1..31; an invalid (zero) Format for any other value.
Format named(int value);

// The record a source delivers for a request: the named format's size, aspect and rate for
// values 1..31; for value 0 the record's own fields, where a width or height of 0 takes the
// source's size and rate and an aspect of 0 means square pixels. Row bytes are width * 4.
VideoProps resolve(const VideoProps& request, int sourceWidth, int sourceHeight, double sourceRate);

// The rectangle, inside a frame of `props`, that a picture of display aspect `pictureAspect`
// (width / height) covers when it is scaled with its aspect kept and centred (bars elsewhere).
QRect fitRect(double pictureAspect, const VideoProps& props);

// Display aspect (width / height) of a whole frame of `props`.
double displayAspect(const VideoProps& props);

} // namespace VideoFormats
