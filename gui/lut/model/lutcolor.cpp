#include "lutcolor.h"

#include "camera_types.h"

// Rounding up can carry the brightest values past 255; they read as 240, the
// top step, rather than wrapping round to 0 (white would otherwise read Y 0).
static int toReadOut(int value)
{
    return (value > 255 ? 255 : value) & 0xF0;
}

void rgbToYCrCb(unsigned char red, unsigned char green, unsigned char blue, int* y, int* cr, int* cb)
{
    const int r = red, g = green, b = blue;
    // The luma sum is never negative, so the shift is a plain division; the
    // chroma sums can be, and divide truncating toward zero. 136 is the chroma
    // offset 128 plus 8 for rounding to a multiple of 16.
    *y = toReadOut(((77 * r + 150 * g + 29 * b) >> 8) + 8);
    *cr = toReadOut(((131 * r - 110 * g - 21 * b) / 256) + 136);
    *cb = toReadOut(((-44 * r - 87 * g + 131 * b) / 256) + 136);
}

// A channel is formed in double precision, then held in single precision
// before clamping and truncation; the rounding to float decides results such
// as 11.9999... becoming 12.
static unsigned char toChannel(double value)
{
    const float v = static_cast<float>(value);
    if (v < 0.0f)
        return 0;
    if (v > 255.0f)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

void yCrCbToRgb(int y, int cr, int cb, unsigned char* red, unsigned char* green, unsigned char* blue)
{
    const int luma = 16 * y;
    const int crOffset = 16 * (cr - 8);  // chroma 8 is neutral
    const int cbOffset = 16 * (cb - 8);
    *red = toChannel(luma + 1.371 * crOffset);
    *green = toChannel((luma - 0.698 * crOffset) - 0.336 * cbOffset);
    *blue = toChannel(luma + 1.732 * cbOffset);
}

namespace {
struct CellColors {
    QRgb rgb[LUT_SIZE];
    CellColors()
    {
        for (int y = 0; y < 16; ++y)
            for (int cr = 0; cr < 16; ++cr)
                for (int cb = 0; cb < 16; ++cb) {
                    unsigned char r, g, b;
                    yCrCbToRgb(y, cr, cb, &r, &g, &b);
                    rgb[lutIndex(y, cr, cb)] = qRgb(r, g, b);
                }
    }
};
}  // namespace

const QRgb* cellColorTable()
{
    static const CellColors table;
    return table.rgb;
}

int firstCellWithColor(QRgb rgb)
{
    const QRgb wanted = rgb | 0xFF000000u;
    const QRgb* colors = cellColorTable();
    for (int cell = 0; cell < LUT_SIZE; ++cell)
        if (colors[cell] == wanted)
            return cell;
    return -1;
}

void decodeFrame(const unsigned char* frame, unsigned short* cells)
{
    forEachFrameCell(frame, [cells](int x, int y, int cell) { cells[160 * y + x] = static_cast<unsigned short>(cell); });
}
