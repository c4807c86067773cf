// Colour conversions between screen RGB and the 4-bit-per-component YCrCb
// cells of the colour look-up table.
#pragma once

#include "framecells.h"

#include <QRgb>

// 8-bit RGB to 8-bit Y, Cr, Cb, each rounded to a multiple of 16 (0..240).
// Used for the colour read-out under the mouse.
void rgbToYCrCb(unsigned char red, unsigned char green, unsigned char blue, int* y, int* cr, int* cb);

// A cell's 4-bit Y, Cr, Cb (0..15) to the RGB colour in which the tool shows
// that cell and every pixel falling into it.
void yCrCbToRgb(int y, int cr, int cb, unsigned char* red, unsigned char* green, unsigned char* blue);

// The colour of every cell as opaque QRgb, indexed like the table. The 4096
// conversions never change, so they are done once.
const QRgb* cellColorTable();

// The first cell in index order whose colour is exactly rgb (alpha ignored),
// or -1 when no cell has that colour.
int firstCellWithColor(QRgb rgb);

// The cell of every frame pixel, stored row by row at cells[160 * y + x].
void decodeFrame(const unsigned char* frame, unsigned short* cells);
