// The synthetic picture the emulated camera looks at: a wall over a floor
// with a few coloured balls and boxes that move a little from one frame to
// the next.  It comes in two kinds.  The flat scene paints every object in
// one colour on a grey wall and a brown floor, so a single LUT cell picked
// from the image classes the whole object.  The shaded scene looks more
// like what a camera sees: a lamp on the left shades every object (a ball is
// bright on its left, dark on its right), so that one object spans several
// Y levels and chroma cells; every pixel carries sensor noise; the edges of
// the balls blend into what lies behind them; and the wall (beige) and the
// floor (wood) have hues near the orange ball's, paler or darker.
#pragma once

#include <cstdint>
#include <string>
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

enum class CamScene {
    Flat,    // one colour per object, a plain wall and floor
    Shaded,  // lit from one side, with sensor noise
};

// "flat" and "shaded", as the program's --scene option takes them.
const char* camsim_scene_name(CamScene scene);
bool camsim_parse_scene(const std::string& name, CamScene* scene);

// The light on the scene: added to every pixel's Y, Cr and Cb (each then
// kept within 0..15), as another lamp or the sun through a window would
// change them.  The normal light adds nothing.  The shaded scene takes the
// same lights as a lamp acts on surfaces: a brighter or darker light scales
// each surface's signal and a warmer one tints it, by the light's steps for
// a surface at Y 12, less for darker ones.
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
// light, in the normal one; without a scene kind, the flat scene.  The
// shaded scene's noise differs from frame to frame and seed to seed but is
// the same for the same frame, seed and light.
void camsim_render_scene(int frameIndex, uint32_t seed, uint8_t* frame);
void camsim_render_scene(int frameIndex, uint32_t seed, const SceneLight& light, uint8_t* frame);
void camsim_render_scene(int frameIndex, uint32_t seed, CamScene scene, const SceneLight& light, uint8_t* frame);

// Where frame number frameIndex shows what, for measuring how well a table
// picks out an object: per pixel, laid out as the frame (pixel (x, y) at
// 120 * x + y), 0 for the wall or the floor, k + 1 for object k of
// camsim_scene_objects, or CAMSIM_MASK_RIM for a pixel on either side of an
// object's outline (any of its eight neighbours shows something else).  A
// rim pixel's cell mixes both sides: the camera pairs each pixel's chroma
// sample with its left neighbour's, and the shaded scene blends a ball's
// edge into its background.  Both scene kinds draw the objects in the same
// places, so the mask serves both.
const uint8_t CAMSIM_MASK_BACKGROUND = 0;
const uint8_t CAMSIM_MASK_RIM = 255;
void camsim_scene_mask(int frameIndex, uint32_t seed, uint8_t* mask);
