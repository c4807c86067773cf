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

// The light on the scene: added to every pixel's Y, Cr and Cb (each then
// kept within 0..15), as another lamp or the sun through a window would
// change them.  The normal light adds nothing.
struct SceneLight {
    const char* name;
    int y;
    int cr;
    int cb;
};

// The lights a varying light goes through, in this order and over again:
// normal, brighter, darker, warmer.  Each moves every object's colour into
// other table cells, so a table trained under one light misses the objects
// under the others.
const int CAMSIM_LIGHT_COUNT = 4;
const SceneLight& camsim_light(int step);

// The light on picture number pictureIndex (0, 1, 2, ... as the camera
// takes them) when the light changes every `every` pictures; with every 0
// the light stays normal.
const SceneLight& camsim_light_of_picture(int pictureIndex, int every);

// Renders frame number frameIndex in the camera's pixel format into 19200
// bytes stored column by column (pixel (x, y) at 120 * x + y): high nibble
// the 4-bit Y, low nibble Cr on even columns and Cb on odd ones.  Without a
// light, in the normal one.
void camsim_render_scene(int frameIndex, uint32_t seed, uint8_t* frame);
void camsim_render_scene(int frameIndex, uint32_t seed, const SceneLight& light, uint8_t* frame);
