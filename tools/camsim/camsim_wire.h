// The two orders in which the camera sends a frame.
#pragma once

#include <cstdint>

// Instruction 0x17: four interlaced passes of rows (pass p carries rows p,
// p + 4, ..., p + 116), every row from left to right.
void camsim_interlaced_order(const uint8_t* frame, uint8_t* wire);

// Instruction 0x0F: 40 bands of four columns; within a band each row in
// turn with its four pixels, so wire byte 480 * b + 4 * y + i is pixel
// (4 * b + i, y).
void camsim_banded_order(const uint8_t* frame, uint8_t* wire);
