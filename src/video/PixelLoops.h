#pragma once

#include <QtGlobal>

// The per-pixel loops of the frame operations and of the preview, written so that the compiler
// vectorises them for the baseline x86-64 instruction set (their source is built with -O3).
// Pixels are 32-bit BGRA (bytes B, G, R, A in memory), straight alpha. Each loop takes the
// common case (opaque pixels) in blocks at the speed of memory and falls back to the exact
// per-pixel rule for a block that holds any other pixel, so the results are the same bytes as
// the per-pixel rules alone give. Pure functions: any thread, on pixels nobody else writes.
namespace PixelLoops {

// Lays n source pixels over n destination pixels: straight-alpha "source over", the source's
// alpha scaled by factor / 256 (factor 0..256). The two ranges must not overlap.
void sourceOver(uchar* dst, const uchar* src, int n, int factor);

// True when every one of the n pixels has alpha 255.
bool allOpaque(const uchar* pixels, int n);

// A row of the preview's picture: the pixels laid over black (alpha applied) and, for factor 2,
// each 2 x 2 block of row0 and row1 averaged into one pixel. `out` receives w opaque pixels
// (0xAARRGGBB words); row0 holds w * factor pixels (row1 too for factor 2).
void flattenRow(quint32* out, const uchar* row0, int w);
void flattenRow2x2(quint32* out, const uchar* row0, const uchar* row1, int w);

// sum / (255 * area) rounded, for a sum of colour times alpha over `area` pixels: the scaling the
// flatten loops use for pixels that are not opaque (for factors of any size).
class AlphaScale
{
public:
    explicit AlphaScale(int area)
        : m_divisor(255u * quint64(area)),
          m_reciprocal(((quint64(1) << 32) + m_divisor - 1) / m_divisor)
    {
    }
    quint32 operator()(quint64 sum) const
    {
        return quint32(((sum + m_divisor / 2) * m_reciprocal) >> 32);
    }

private:
    quint64 m_divisor;
    quint64 m_reciprocal;
};

} // namespace PixelLoops
