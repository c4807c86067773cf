// Data the camera links exchange with the rest of the tool.
#pragma once

#include <cstdint>

// The LUT: entry of cell (Y, Cr, Cb) at Y * 256 + Cr * 16 + Cb.
const int LUT_SIZE = 4096;

// CameraFrame: 160 x 120 pixels, one byte each, column-major (pixel (x, y)
// at 120 * x + y); high nibble luma, low nibble Cr on even columns and Cb on
// odd ones.
const int FRAME_WIDTH = 160;
const int FRAME_HEIGHT = 120;
const int FRAME_SIZE = FRAME_WIDTH * FRAME_HEIGHT;
typedef unsigned char CameraFrame[FRAME_SIZE];

// One colour region found by the camera, as its 16 bytes arrive.
struct RegionRecord {
    uint8_t tag;          // 0: the entry holds no region
    uint8_t color;        // colour class
    uint16_t pixelCount;  // little-endian on the wire
    uint8_t reserved[8];
    uint8_t maxX;
    uint8_t minX;
    uint8_t maxY;
    uint8_t minY;
};
static_assert(sizeof(RegionRecord) == 16, "RegionRecord is the camera's 16-byte record");

struct RegionTable {
    RegionRecord entry[16];  // entry 0 is never filled
};

// 24 rows of 32 cells, cell (r, c) at 32 * r + c; 48 blocks of 16 on the wire.
struct GridResult {
    uint8_t cell[768];
};

// Bytes 0..299: 15 rows of 20 cells, cell (r, c) at 20 * r + c; 20 blocks of 16.
struct GvgResult {
    uint8_t cell[320];
};

// One write of a camera register: the factory register file's pairs, the
// settings sequences.
struct RegisterWrite {
    int address;  // 0x00..0xFF
    int value;    // 0x00..0xFF
};

// Camera model codes written by checkCamera.
enum { CAM_MODEL_NONE = 0, CAM_MODEL_10 = 10, CAM_MODEL_15 = 15, CAM_MODEL_20 = 20, CAM_MODEL_30 = 30 };
