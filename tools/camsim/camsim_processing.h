// What the emulated camera computes on board from a frame and its LUT: the
// colour class of every pixel, the colour regions, the coarse grid and the
// GVG edge cells, laid out exactly as the tool reads them.
#pragma once

#include <cstdint>

const int CAMSIM_LUT_SIZE = 4096;
const int CAMSIM_REGION_MEMORY = 256;  // record k at address 16 * k, k = 1..15
const int CAMSIM_MAX_REGIONS = 15;
const int CAMSIM_GRID_ROWS = 24;
const int CAMSIM_GRID_COLUMNS = 32;
const int CAMSIM_GRID_CELL = 5;  // pixels per side
const int CAMSIM_GRID_SIZE = CAMSIM_GRID_ROWS * CAMSIM_GRID_COLUMNS;
const int CAMSIM_GVG_ROWS = 15;
const int CAMSIM_GVG_COLUMNS = 20;
const int CAMSIM_GVG_CELL = 8;
const int CAMSIM_GVG_SIZE = 320;  // 300 cells and 20 spare bytes

// Classes every pixel of a column-major frame: classes[160 * y + x].
// Pixels are decoded as the tool decodes them: rows outermost, columns
// inside, Cr and Cb carried along the whole scan, the first Cb taken as the
// neutral 8.  LUT entries above 7 are no colour class and count as
// background (0).
void camsim_classify(const uint8_t* frame, const uint8_t* lut, uint8_t* classes);

// Region memory: byte 0 holds the number of regions found; records 1..15
// hold the largest connected (4-neighbour) areas of one class, biggest
// first: tag (1..15), class, pixel count (little-endian), 8 zero bytes,
// then maxX and maxY one past the last pixel, minX and minY the first.
void camsim_find_regions(const uint8_t* classes, uint8_t* regionMemory);

// 24 x 32 cells of 5 x 5 pixels: high nibble the share of the cell's most
// frequent class other than background in fifteenths (rounded, at least 1
// for a single pixel), low nibble that class; 0 for a cell without any.
void camsim_find_grid(const uint8_t* classes, uint8_t* grid);

// 15 x 20 cells of 8 x 8 pixels: a cell that holds both its most frequent
// class and other pixels lies on a class boundary and gets
// 0xC0 | (offset + 4) << 3 | direction, where direction (0..7) is the
// boundary's course and offset (-3..3) how far the boundary lies beside the
// cell centre, across that course.  All other bytes are 0.
void camsim_find_gvg(const uint8_t* classes, uint8_t* gvg);
