/*
 * Copies column-major pixels into one of two sending orders, each pixel once, into a separate
 * same-sized buffer.
 */
#include "camsim_wire.h"

#include "camsim_scene.h"

void camsim_interlaced_order(const uint8_t* frame, uint8_t* wire)
{
    int k = 0;
    // Each pass writes 30 rows, 4800 bytes, so wire[4800] is pixel (0, 1).
    for (int pass = 0; pass < 4; ++pass)
        for (int y = pass; y < CAMSIM_HEIGHT; y += 4)
            for (int x = 0; x < CAMSIM_WIDTH; ++x)
                wire[k++] = frame[CAMSIM_HEIGHT * x + y];
}

void camsim_banded_order(const uint8_t* frame, uint8_t* wire)
{
    int k = 0;
    for (int band = 0; band < CAMSIM_WIDTH / 4; ++band)
        for (int y = 0; y < CAMSIM_HEIGHT; ++y)
            for (int i = 0; i < 4; ++i)
                wire[k++] = frame[CAMSIM_HEIGHT * (4 * band + i) + y];
}
