// The synthetic picture the emulated camera looks at: a grey wall over a
// brown floor with a few plainly coloured balls and boxes that move a little
// from one frame to the next.  Every object has one colour, so a single LUT
// cell picked from the image classes the whole object.
#pragma once

#include <cstdint>
#include <vector>

const int CAMSIM_WIDTH = 160;
const int CAMSIM_HEIGHT = 120;
const int CAMSIM_FRAME_SIZE = CAMSIM_WIDTH * CAMSIM_HEIGHT;

struct SceneObject {
    bool round;     // a ball (filled circle) or a box (rectangle)
    int left;       // bounding box in pixels; a ball's box is its diameter square
    int top;
    int width;
    int height;
    uint8_t y;      // its colour, 4 bits per component, chroma centred on 8
    uint8_t cr;
    uint8_t cb;
};

// The objects of frame number frameIndex, in drawing order.  They never
// overlap each other and never touch the picture's edges.
std::vector<SceneObject> camsim_scene_objects(int frameIndex, uint32_t seed);

// Renders frame number frameIndex in the camera's pixel format into 19200
// bytes stored column by column (pixel (x, y) at 120 * x + y): high nibble
// the 4-bit Y, low nibble Cr on even columns and Cb on odd ones.
void camsim_render_scene(int frameIndex, uint32_t seed, uint8_t* frame);
