#include "video/PixelLoops.h"

#include <cstring>

// The loops below are shaped for the vectoriser: fixed-size blocks, 32-bit words or bytes in
// 16-bit arithmetic, no branches inside a block's loop. A block first reduces its pixels (an AND
// or OR of the words) to learn whether the fast rule holds for all of it.

namespace {

constexpr int Block = 64;

const quint32* words(const uchar* p)
{
    return reinterpret_cast<const quint32*>(p);
}

// Rounded x / 255 for 0 <= x <= 255 * 255, without a division.
inline uchar div255(int x)
{
    x += 128;
    return uchar((x + (x >> 8)) >> 8);
}

// "Source over" one pixel at a time, for any destination alpha.
void sourceOverExact(uchar* d, const uchar* s, int n, int factor)
{
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const int a = (s[3] * factor) >> 8; // effective source alpha, 0..255
        if (a == 0)
            continue;
        if (a == 255) {
            std::memcpy(d, s, 4);
            continue;
        }
        const int inv = 255 - a;
        const int da = d[3];
        if (da == 255) {
            for (int c = 0; c < 3; ++c)
                d[c] = div255(s[c] * a + d[c] * inv);
            continue;
        }
        // General straight-alpha composition over a partly transparent destination.
        const int outA255 = a * 255 + da * inv; // result alpha times 255
        if (outA255 == 0)
            continue;
        for (int c = 0; c < 3; ++c)
            d[c] = uchar((s[c] * a * 255 + d[c] * da * inv + outA255 / 2) / outA255);
        d[3] = uchar((outA255 + 127) / 255);
    }
}

// Over an opaque destination the rule is div255(s * a + d * (255 - a)) for each colour byte,
// which gives d for a = 0 and s for a = 255, and the destination stays opaque. The effective
// alpha is spread over the three colour bytes of each pixel (its alpha byte gets 0, so it keeps
// the destination's 255) and the blend is one loop over bytes.
void sourceOverOpaque(uchar* __restrict d, const uchar* __restrict s, int m, int factor)
{
    alignas(16) quint32 spread[Block];
    const quint32* sp = words(s);
    if (factor >= 256) {
        for (int i = 0; i < m; ++i) {
            const quint32 a = sp[i] >> 24;
            spread[i] = a | a << 8 | a << 16;
        }
    } else {
        for (int i = 0; i < m; ++i) {
            const quint32 a = ((sp[i] >> 24) * quint32(factor)) >> 8;
            spread[i] = a | a << 8 | a << 16;
        }
    }
    const uchar* __restrict ab = reinterpret_cast<const uchar*>(spread);
    for (int j = 0; j < m * 4; ++j) {
        const quint16 x = quint16(s[j] * ab[j] + d[j] * (255 - ab[j]) + 128);
        d[j] = uchar((x + (x >> 8)) >> 8);
    }
}

} // namespace

void PixelLoops::sourceOver(uchar* dst, const uchar* src, int n, int factor)
{
    if (factor <= 0)
        return;
    for (int i0 = 0; i0 < n; i0 += Block) {
        const int m = qMin(Block, n - i0);
        uchar* d = dst + qsizetype(i0) * 4;
        const uchar* s = src + qsizetype(i0) * 4;
        const quint32* sp = words(s);
        const quint32* dp = words(d);
        quint32 anySource = 0, allDestination = 0xFFFFFFFFu;
        for (int i = 0; i < m; ++i) {
            anySource |= sp[i];
            allDestination &= dp[i];
        }
        if ((anySource >> 24) == 0)
            continue; // a transparent stretch of the source leaves the destination as it is
        if ((allDestination >> 24) == 255)
            sourceOverOpaque(d, s, m, factor);
        else
            sourceOverExact(d, s, m, factor);
    }
}

bool PixelLoops::allOpaque(const uchar* pixels, int n)
{
    const quint32* p = words(pixels);
    for (int i0 = 0; i0 < n; i0 += Block) {
        const int m = qMin(Block, n - i0);
        quint32 all = 0xFFFFFFFFu;
        for (int i = 0; i < m; ++i)
            all &= p[i0 + i];
        if ((all >> 24) != 255)
            return false;
    }
    return true;
}

void PixelLoops::flattenRow(quint32* out, const uchar* row0, int w)
{
    const AlphaScale scale(1);
    for (int x0 = 0; x0 < w; x0 += Block) {
        const int m = qMin(Block, w - x0);
        const uchar* row = row0 + qsizetype(x0) * 4;
        quint32* dst = out + x0;
        if (allOpaque(row, m)) {
            std::memcpy(dst, row, size_t(m) * 4);
            continue;
        }
        const uchar* p = row;
        for (int x = 0; x < m; ++x, p += 4) {
            const quint32 a = p[3];
            if (a == 255)
                dst[x] = 0xFF000000u | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
            else
                dst[x] =
                    0xFF000000u | scale(p[2] * a) << 16 | scale(p[1] * a) << 8 | scale(p[0] * a);
        }
    }
}

void PixelLoops::flattenRow2x2(quint32* out, const uchar* row0, const uchar* row1, int w)
{
    const AlphaScale scale(4);
    constexpr int Half = Block / 2;
    for (int x0 = 0; x0 < w; x0 += Half) {
        const int m = qMin(Half, w - x0);
        const quint32* __restrict pw = words(row0) + qsizetype(x0) * 2;
        const quint32* __restrict qw = words(row1) + qsizetype(x0) * 2;
        quint32* __restrict dst = out + x0;
        quint32 all = 0xFFFFFFFFu;
        for (int i = 0; i < m * 2; ++i)
            all &= pw[i] & qw[i];
        if ((all >> 24) == 255) {
            // Opaque blocks: each colour the rounded mean of its four values.
            for (int x = 0; x < m; ++x) {
                const quint32 a = pw[2 * x], b = pw[2 * x + 1], c = qw[2 * x], d = qw[2 * x + 1];
                quint32 o = 0xFF000000u;
                for (int sh = 0; sh < 24; sh += 8) {
                    const quint32 sum = ((a >> sh) & 0xFFu) + ((b >> sh) & 0xFFu) +
                                        ((c >> sh) & 0xFFu) + ((d >> sh) & 0xFFu) + 2;
                    o |= (sum >> 2) << sh;
                }
                dst[x] = o;
            }
            continue;
        }
        const uchar* p = reinterpret_cast<const uchar*>(pw);
        const uchar* q = reinterpret_cast<const uchar*>(qw);
        for (int x = 0; x < m; ++x, p += 8, q += 8) {
            if ((p[3] & p[7] & q[3] & q[7]) == 255) {
                const quint32 b = (p[0] + p[4] + q[0] + q[4] + 2) >> 2;
                const quint32 g = (p[1] + p[5] + q[1] + q[5] + 2) >> 2;
                const quint32 r = (p[2] + p[6] + q[2] + q[6] + 2) >> 2;
                dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
                continue;
            }
            const quint32 b = p[0] * p[3] + p[4] * p[7] + q[0] * q[3] + q[4] * q[7];
            const quint32 g = p[1] * p[3] + p[5] * p[7] + q[1] * q[3] + q[5] * q[7];
            const quint32 r = p[2] * p[3] + p[6] * p[7] + q[2] * q[3] + q[6] * q[7];
            dst[x] = 0xFF000000u | scale(r) << 16 | scale(g) << 8 | scale(b);
        }
    }
}
