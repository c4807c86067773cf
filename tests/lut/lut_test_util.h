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
