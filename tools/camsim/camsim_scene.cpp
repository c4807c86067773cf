#include "camsim_scene.h"

#include <cmath>

namespace {

const int FLOOR_TOP = 80;  // rows above are wall, rows from here floor

struct Motion {
    bool round;
    int x, y;          // resting position: a box's top-left corner, a ball's centre
    int width, height; // a ball uses width as its radius
    int swingX, swingY;
    double speed;      // radians per frame
    uint8_t yy, cr, cb;
};

// Each object lives in its own part of the picture and swings around its
// resting place, so objects never overlap whatever the frame number.
const Motion OBJECTS[] = {
    {true, 30, 45, 10, 10, 15, 10, 0.35, 10, 13, 4},    // orange ball, upper left
    {false, 70, 20, 24, 16, 6, 4, 0.21, 5, 6, 13},      // blue box, upper middle
    {false, 132, 50, 14, 34, 3, 2, 0.13, 8, 4, 5},      // green box, right
    {false, 74, 95, 30, 10, 5, 3, 0.17, 13, 9, 2},      // yellow box, lower middle
    {true, 30, 100, 6, 6, 12, 4, 0.43, 9, 13, 11},      // pink ball, lower left
};
const int OBJECT_COUNT = sizeof OBJECTS / sizeof OBJECTS[0];

uint32_t mix(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

int swing(int amplitude, double speed, int frameIndex, uint32_t seed, int which)
{
    double phase = double(mix(seed, uint32_t(which)) % 628) / 100.0;
    return int(std::lround(amplitude * std::sin(speed * frameIndex + phase)));
}

// Strong enough that no object keeps its cell: two steps of Y up, three
// down (a dim corner of the field), or two steps towards red and away from
// blue (a warm lamp).
const SceneLight LIGHTS[CAMSIM_LIGHT_COUNT] = {
    {"normal", 0, 0, 0},
    {"brighter", 2, 0, 0},
    {"darker", -3, 0, 0},
    {"warmer", 0, 2, -2},
};

int clampNibble(int value) { return value < 0 ? 0 : value > 15 ? 15 : value; }

}  // namespace

const SceneLight& camsim_light(int step)
{
    const int wrapped = step % CAMSIM_LIGHT_COUNT;
    return LIGHTS[wrapped < 0 ? wrapped + CAMSIM_LIGHT_COUNT : wrapped];
}

const SceneLight& camsim_light_of_picture(int pictureIndex, int every)
{
    return every > 0 ? camsim_light(pictureIndex / every) : LIGHTS[0];
}

std::vector<SceneObject> camsim_scene_objects(int frameIndex, uint32_t seed)
{
    std::vector<SceneObject> objects;
    for (int i = 0; i < OBJECT_COUNT; ++i) {
        const Motion& m = OBJECTS[i];
        int dx = swing(m.swingX, m.speed, frameIndex, seed, 2 * i);
        int dy = swing(m.swingY, m.speed * 0.7, frameIndex, seed, 2 * i + 1);
        SceneObject o;
        o.round = m.round;
        if (m.round) {
            o.left = m.x + dx - m.width;
            o.top = m.y + dy - m.width;
            o.width = o.height = 2 * m.width + 1;
        } else {
            o.left = m.x + dx;
            o.top = m.y + dy;
            o.width = m.width;
            o.height = m.height;
        }
        o.y = m.yy;
        o.cr = m.cr;
        o.cb = m.cb;
        objects.push_back(o);
    }
    return objects;
}

static bool covers(const SceneObject& o, int x, int y)
{
    if (x < o.left || x >= o.left + o.width || y < o.top || y >= o.top + o.height)
        return false;
    if (!o.round)
        return true;
    int r = o.width / 2;
    int dx = x - (o.left + r);
    int dy = y - (o.top + r);
    return dx * dx + dy * dy <= r * r;
}

// Wall: neutral grey getting darker towards the floor; floor: dim and warm.
// A little luma grain that changes every frame keeps the picture alive.
static void background(int frameIndex, uint32_t seed, int x, int y, int* yy, int* cr, int* cb)
{
    if (y < FLOOR_TOP) {
        *yy = 11 - y * 3 / FLOOR_TOP;
        *cr = 8;
        *cb = 8;
    } else {
        *yy = 6 - (y - FLOOR_TOP) / 25;
        *cr = 9;
        *cb = 7;
    }
    uint32_t grain = mix(mix(seed, uint32_t(frameIndex)), uint32_t(y * CAMSIM_WIDTH + x)) % 16;
    if (grain == 0)
        *yy -= 1;
    else if (grain == 1)
        *yy += 1;
}

void camsim_render_scene(int frameIndex, uint32_t seed, uint8_t* frame)
{
    camsim_render_scene(frameIndex, seed, LIGHTS[0], frame);
}

void camsim_render_scene(int frameIndex, uint32_t seed, const SceneLight& light, uint8_t* frame)
{
    std::vector<SceneObject> objects = camsim_scene_objects(frameIndex, seed);
    for (int x = 0; x < CAMSIM_WIDTH; ++x) {
        for (int y = 0; y < CAMSIM_HEIGHT; ++y) {
            int yy, cr, cb;
            background(frameIndex, seed, x, y, &yy, &cr, &cb);
            for (const SceneObject& o : objects) {
                if (covers(o, x, y)) {
                    yy = o.y;
                    cr = o.cr;
                    cb = o.cb;
                }
            }
            yy = clampNibble(yy + light.y);
            const int chroma = clampNibble(x % 2 == 0 ? cr + light.cr : cb + light.cb);
            frame[CAMSIM_HEIGHT * x + y] = uint8_t(yy << 4 | chroma);
        }
    }
}
