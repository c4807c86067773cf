#include "camsim_scene.h"

#include <algorithm>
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

// A colour of the shaded scene under full light, in nibble steps: Y, and
// Cr and Cb as offsets from the neutral 8.  Shading scales all three, as
// less light on a surface scales its camera signal.
struct Albedo {
    double y, cr, cb;
};

// The objects' own colours in the shaded scene, in the order of OBJECTS.
const Albedo SHADED_OBJECTS[] = {
    {11.5, 5.5, -4.5},  // orange ball
    {5.5, -2.0, 5.0},   // blue box
    {8.5, -4.0, -3.0},  // green box
    {13.5, 1.0, -6.0},  // yellow box
    {10.0, 5.0, 3.0},   // pink ball
};
static_assert(sizeof SHADED_OBJECTS / sizeof SHADED_OBJECTS[0] == OBJECT_COUNT, "one colour per object");

// Beige and wood: the orange ball's hue, paler on the wall, darker on the
// floor, so that the ball's shaded side comes near the floor's colour.
const Albedo WALL = {12.5, 1.2, -1.3};
const Albedo FLOOR = {5.0, 2.4, -2.2};

// The lamp: from the left, a little from above and from the camera's side.
const double LAMP_X = -0.75, LAMP_Y = -0.35, LAMP_Z = 0.55;
const double AMBIENT = 0.32;  // light on a surface turned away from the lamp
const double DIFFUSE = 0.78;

// Sensor noise in nibble steps (one standard deviation).
const double LUMA_NOISE = 0.3;
const double CHROMA_NOISE = 0.35;

}  // namespace

const char* camsim_scene_name(CamScene scene)
{
    return scene == CamScene::Shaded ? "shaded" : "flat";
}

bool camsim_parse_scene(const std::string& name, CamScene* scene)
{
    for (CamScene kind : {CamScene::Flat, CamScene::Shaded}) {
        if (name == camsim_scene_name(kind)) {
            *scene = kind;
            return true;
        }
    }
    return false;
}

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

// Which object pixel (x, y) shows: k + 1 for objects[k] (the last drawn
// where several would cover it), 0 for none.
static int objectAt(const std::vector<SceneObject>& objects, int x, int y)
{
    int shown = 0;
    for (size_t k = 0; k < objects.size(); ++k)
        if (covers(objects[k], x, y))
            shown = int(k) + 1;
    return shown;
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
    camsim_render_scene(frameIndex, seed, CamScene::Flat, light, frame);
}

static void renderFlat(int frameIndex, uint32_t seed, const SceneLight& light, uint8_t* frame)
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

namespace {

Albedo shaded(const Albedo& colour, double light)
{
    return {colour.y * light, colour.cr * light, colour.cb * light};
}

Albedo blend(const Albedo& a, const Albedo& b, double shareOfA)
{
    const double s = shareOfA;
    return {a.y * s + b.y * (1 - s), a.cr * s + b.cr * (1 - s), a.cb * s + b.cb * (1 - s)};
}

// The wall and the floor fall off away from the lamp, to the right.
Albedo shadedBackground(int x, int y)
{
    const double across = double(x) / CAMSIM_WIDTH;
    if (y < FLOOR_TOP)
        return shaded(WALL, 1.0 - 0.25 * across - 0.1 * y / FLOOR_TOP);
    return shaded(FLOOR, 1.0 - 0.3 * across);
}

// A ball is a sphere lit by the lamp (bright on its left, dark on its
// right); a box's front face dims across, away from the lamp.
double objectLight(const SceneObject& o, double x, double y)
{
    if (!o.round)
        return 0.95 - 0.3 * (x - o.left) / o.width;
    const double radius = o.width / 2 + 0.5;
    const double nx = (x - (o.left + o.width / 2)) / radius;
    const double ny = (y - (o.top + o.width / 2)) / radius;
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    static const double length = std::sqrt(LAMP_X * LAMP_X + LAMP_Y * LAMP_Y + LAMP_Z * LAMP_Z);
    const double facing = (nx * LAMP_X + ny * LAMP_Y + nz * LAMP_Z) / length;
    return AMBIENT + DIFFUSE * std::max(0.0, facing);
}

// How much of pixel (x, y) a ball covers, from 4 x 4 points spread over
// the pixel, for its edge to blend into what lies behind.
double ballCoverage(const SceneObject& o, int x, int y)
{
    const double r = o.width / 2;
    const double cx = o.left + r, cy = o.top + r;
    const double limit = (r + 0.5) * (r + 0.5);
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double dx = x - 0.375 + 0.25 * i - cx;
            const double dy = y - 0.375 + 0.25 * j - cy;
            inside += dx * dx + dy * dy <= limit;
        }
    return inside / 16.0;
}

// Roughly normal noise of the given spread, the same for the same frame,
// seed, pixel and channel: the sum of four even hashes.
double noise(uint32_t frameSeed, int pixel, int channel, double spread)
{
    const uint32_t h = mix(mix(frameSeed, uint32_t(pixel)), uint32_t(channel));
    const double sum = double(h & 0xFF) + double(h >> 8 & 0xFF) + double(h >> 16 & 0xFF) + double(h >> 24);
    // Four even values on 0..255 have mean 510 and spread 147.8.
    return (sum - 510.0) / 147.8 * spread;
}

// A lamp acts on what it lights: a brighter or darker one scales every
// surface's signal, a warmer one tints a surface the more, the brighter it
// is; the light's steps are those of a surface at Y 12. So a light moves
// each colour by its own amount, not the whole picture by one step.
Albedo underLight(const Albedo& colour, const SceneLight& light)
{
    const Albedo lit = shaded(colour, 1 + light.y / 12.0);
    const double tint = lit.y / 12;
    return {lit.y, lit.cr + light.cr * tint, lit.cb + light.cb * tint};
}

int nibble(double value) { return clampNibble(int(std::lround(value))); }

}  // namespace

static void renderShaded(int frameIndex, uint32_t seed, const SceneLight& light, uint8_t* frame)
{
    const std::vector<SceneObject> objects = camsim_scene_objects(frameIndex, seed);
    std::vector<uint8_t> mask(CAMSIM_FRAME_SIZE);
    camsim_scene_mask(frameIndex, seed, mask.data());
    const uint32_t frameSeed = mix(mix(seed, uint32_t(frameIndex)), 0x5EED);
    for (int x = 0; x < CAMSIM_WIDTH; ++x) {
        for (int y = 0; y < CAMSIM_HEIGHT; ++y) {
            const Albedo behind = shadedBackground(x, y);
            Albedo colour = behind;
            const int shown = objectAt(objects, x, y);
            if (shown > 0) {
                const SceneObject& o = objects[size_t(shown - 1)];
                colour = shaded(SHADED_OBJECTS[shown - 1], objectLight(o, x, y));
            }
            // On a rim a ball's edge blends with the background (only
            // the balls: the boxes' edges run along the pixel grid).
            if (mask[size_t(CAMSIM_HEIGHT * x + y)] == CAMSIM_MASK_RIM) {
                for (size_t k = 0; k < objects.size(); ++k) {
                    const SceneObject& o = objects[k];
                    if (!o.round || x < o.left - 1 || x > o.left + o.width || y < o.top - 1 ||
                        y > o.top + o.height)
                        continue;
                    const Albedo ball = shaded(SHADED_OBJECTS[k], objectLight(o, x, y));
                    colour = blend(ball, behind, ballCoverage(o, x, y));
                }
            }
            colour = underLight(colour, light);
            const int pixel = CAMSIM_HEIGHT * x + y;
            const int yy = nibble(colour.y + noise(frameSeed, pixel, 0, LUMA_NOISE));
            const double chroma = 8 + (x % 2 == 0 ? colour.cr : colour.cb);
            frame[pixel] = uint8_t(yy << 4 | nibble(chroma + noise(frameSeed, pixel, 1, CHROMA_NOISE)));
        }
    }
}

void camsim_render_scene(int frameIndex, uint32_t seed, CamScene scene, const SceneLight& light, uint8_t* frame)
{
    if (scene == CamScene::Shaded)
        renderShaded(frameIndex, seed, light, frame);
    else
        renderFlat(frameIndex, seed, light, frame);
}

void camsim_scene_mask(int frameIndex, uint32_t seed, uint8_t* mask)
{
    const std::vector<SceneObject> objects = camsim_scene_objects(frameIndex, seed);
    std::vector<uint8_t> shown(CAMSIM_FRAME_SIZE);
    for (int x = 0; x < CAMSIM_WIDTH; ++x)
        for (int y = 0; y < CAMSIM_HEIGHT; ++y)
            shown[size_t(CAMSIM_HEIGHT * x + y)] = uint8_t(objectAt(objects, x, y));
    for (int x = 0; x < CAMSIM_WIDTH; ++x)
        for (int y = 0; y < CAMSIM_HEIGHT; ++y) {
            const uint8_t own = shown[size_t(CAMSIM_HEIGHT * x + y)];
            bool rim = false;
            for (int nx = std::max(0, x - 1); nx <= std::min(CAMSIM_WIDTH - 1, x + 1); ++nx)
                for (int ny = std::max(0, y - 1); ny <= std::min(CAMSIM_HEIGHT - 1, y + 1); ++ny)
                    rim = rim || shown[size_t(CAMSIM_HEIGHT * nx + ny)] != own;
            mask[CAMSIM_HEIGHT * x + y] = rim ? CAMSIM_MASK_RIM : own;
        }
}
