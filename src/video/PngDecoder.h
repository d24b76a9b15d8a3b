#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>

// Decodes the common kind of PNG file (8 bits per channel, RGB or RGBA, not interlaced, no
// transparent colour, orientation or animation chunks) with FFmpeg's decoder, which takes about
// two thirds of the time Qt's reader does, into premultiplied ARGB32 at the picture's own size:
// the same pixels Qt's reader gives once premultiplied. Any other file, and any file whose
// structure, checksums or image data are not whole, gives a null picture: the caller reads it
// the usual way then, so that damaged files behave as they always did. Not thread-safe: one
// decoder per thread (it keeps its FFmpeg decoder between pictures).
class PngDecoder
{
public:
    PngDecoder();
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // `file`: the whole file's bytes.
    QImage decode(const QByteArray& file);

    // Whether `file` is a whole PNG of the kind decode() takes (its chunks and their checksums
    // are checked; the image data is not decoded).
    static bool takes(const QByteArray& file);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
