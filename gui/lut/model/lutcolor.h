// Colour conversions between screen RGB and the 4-bit-per-component YCrCb
// cells of the colour look-up table.
#pragma once

#include <QRgb>

// 8-bit RGB to 8-bit Y, Cr, Cb, each rounded to a multiple of 16 (0..240).
// Used for the colour read-out under the mouse.
void rgbToYCrCb(unsigned char red, unsigned char green, unsigned char blue, int* y, int* cr, int* cb);

// A cell's 4-bit Y, Cr, Cb (0..15) to the RGB colour in which the tool shows
// that cell and every pixel falling into it.
void yCrCbToRgb(int y, int cr, int cb, unsigned char* red, unsigned char* green, unsigned char* blue);

// Index of cell (Y, Cr, Cb) in the table: Y most significant, Cb least.
inline int lutIndex(int y, int cr, int cb)
{
    return y * 256 + cr * 16 + cb;
}

// The colour of every cell as opaque QRgb, indexed like the table. The 4096
// conversions never change, so they are done once.
const QRgb* cellColorTable();

// The first cell in index order whose colour is exactly rgb (alpha ignored),
// or -1 when no cell has that colour.
int firstCellWithColor(QRgb rgb);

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

// The cell of every frame pixel, stored row by row at cells[160 * y + x].
void decodeFrame(const unsigned char* frame, unsigned short* cells);
