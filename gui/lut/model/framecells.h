// Which colour table cell each pixel of a camera frame falls into. Plain
// C++ with no Qt, so that units without widgets or pictures (the teaching
// of a class from a dragged rectangle) decode frames by the same rule.
#pragma once

// Index of cell (Y, Cr, Cb) in the table: Y most significant, Cb least.
inline int lutIndex(int y, int cr, int cb)
{
    return y * 256 + cr * 16 + cb;
}

// The running Cb sample before the first pixel of a frame, which has none of
// its own: neutral chroma.
const int FIRST_PIXEL_CB = 8;

// Visits the pixels of a column-major camera frame row by row (y outer, x
// inner) and hands each one's table cell to visit(x, y, cell). The last Cr
// (even columns) and the last Cb (odd columns) run through the whole scan,
// across row ends, so each pixel pairs its own chroma sample with the other
// one from the pixel before it.
template <typename Visit>
inline void forEachFrameCell(const unsigned char* frame, Visit visit)
{
    int lastCr = 8;
    int lastCb = FIRST_PIXEL_CB;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            const int pixel = frame[120 * x + y];
            if (x & 1)
                lastCb = pixel & 0x0F;
            else
                lastCr = pixel & 0x0F;
            visit(x, y, lutIndex(pixel >> 4, lastCr, lastCb));
        }
    }
}
