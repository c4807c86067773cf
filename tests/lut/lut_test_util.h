// Small helpers shared by the colour table tests.
#pragma once

#include "lutcolor.h"

#include <QImage>
#include <QRgb>

#include <cstring>

inline QRgb cellRgb(int y, int cr, int cb)
{
    unsigned char r, g, b;
    yCrCbToRgb(y, cr, cb, &r, &g, &b);
    return qRgb(r, g, b);
}

// Every byte of the frame the same: luma over one chroma sample.
inline void fillFrame(unsigned char* frame, int luma, int chroma)
{
    std::memset(frame, luma * 16 + chroma, 19200);
}

inline unsigned char& framePixel(unsigned char* frame, int x, int y)
{
    return frame[120 * x + y];
}

// The cell of frame pixel (x, y), worked out from the pixel before it in
// the row-by-row scan: the pixel's own luma and chroma sample, and the other
// chroma sample from the pixel before (the last one of the row above for
// x = 0; neutral 8 before the very first pixel). Columns alternate between
// Cr (even) and Cb (odd), so the pixel before always has the other sample.
inline int referenceCell(const unsigned char* frame, int x, int y)
{
    const int own = frame[120 * x + y];
    int other = 8;
    if (x > 0)
        other = frame[120 * (x - 1) + y] & 0x0F;
    else if (y > 0)
        other = frame[120 * 159 + (y - 1)] & 0x0F;
    const bool even = x % 2 == 0;
    return lutIndex(own >> 4, even ? own & 0x0F : other, even ? other : own & 0x0F);
}

// A frame of scattered bytes: a few thousand distinct cells, most of them
// met by a handful of pixels in different places.
inline void fillScattered(unsigned char* frame, unsigned seed)
{
    unsigned state = seed;
    for (int i = 0; i < 19200; ++i) {
        state = state * 1103515245u + 12345u;
        frame[i] = static_cast<unsigned char>(state >> 16);
    }
}

// The smallest rectangle holding every pixel of the colour (null if none).
inline QRect boundsOfColor(const QImage& image, QRgb color)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}
