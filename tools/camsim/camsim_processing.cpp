#include "camsim_processing.h"

#include "camsim_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

static const int CLASS_COUNT = 8;

void camsim_classify(const uint8_t* frame, const uint8_t* lut, uint8_t* classes)
{
    int cr = 8;
    int cb = 8;
    for (int y = 0; y < CAMSIM_HEIGHT; ++y) {
        for (int x = 0; x < CAMSIM_WIDTH; ++x) {
            uint8_t pixel = frame[CAMSIM_HEIGHT * x + y];
            if (x % 2 == 0)
                cr = pixel & 0x0F;
            else
                cb = pixel & 0x0F;
            uint8_t entry = lut[(pixel >> 4) * 256 + cr * 16 + cb];
            classes[CAMSIM_WIDTH * y + x] = entry < CLASS_COUNT ? entry : 0;
        }
    }
}

namespace {

struct Region {
    int colorClass;
    int count;
    int minX, maxX, minY, maxY;  // maxX, maxY inclusive while collecting
    int firstPixel;              // scan position, to order equal sizes
};

Region floodRegion(const uint8_t* classes, std::vector<bool>& seen, int start)
{
    Region r{classes[start], 0, CAMSIM_WIDTH, -1, CAMSIM_HEIGHT, -1, start};
    std::vector<int> stack{start};
    seen[size_t(start)] = true;
    while (!stack.empty()) {
        int p = stack.back();
        stack.pop_back();
        int x = p % CAMSIM_WIDTH;
        int y = p / CAMSIM_WIDTH;
        ++r.count;
        r.minX = std::min(r.minX, x);
        r.maxX = std::max(r.maxX, x);
        r.minY = std::min(r.minY, y);
        r.maxY = std::max(r.maxY, y);
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || nx[k] >= CAMSIM_WIDTH || ny[k] < 0 || ny[k] >= CAMSIM_HEIGHT)
                continue;
            int q = ny[k] * CAMSIM_WIDTH + nx[k];
            if (!seen[size_t(q)] && classes[q] == r.colorClass) {
                seen[size_t(q)] = true;
                stack.push_back(q);
            }
        }
    }
    return r;
}

}  // namespace

void camsim_find_regions(const uint8_t* classes, uint8_t* regionMemory)
{
    std::vector<bool> seen(CAMSIM_FRAME_SIZE, false);
    std::vector<Region> regions;
    for (int p = 0; p < CAMSIM_FRAME_SIZE; ++p) {
        if (classes[p] != 0 && !seen[size_t(p)])
            regions.push_back(floodRegion(classes, seen, p));
    }
    std::stable_sort(regions.begin(), regions.end(),
                     [](const Region& a, const Region& b) { return a.count > b.count; });
    if (regions.size() > size_t(CAMSIM_MAX_REGIONS))
        regions.resize(CAMSIM_MAX_REGIONS);

    memset(regionMemory, 0, CAMSIM_REGION_MEMORY);
    regionMemory[0] = uint8_t(regions.size());
    for (size_t k = 0; k < regions.size(); ++k) {
        const Region& r = regions[k];
        uint8_t* record = regionMemory + 16 * (k + 1);
        record[0] = uint8_t(k + 1);
        record[1] = uint8_t(r.colorClass);
        record[2] = uint8_t(r.count & 0xFF);
        record[3] = uint8_t(r.count >> 8);
        record[12] = uint8_t(r.maxX + 1);
        record[13] = uint8_t(r.minX);
        record[14] = uint8_t(r.maxY + 1);
        record[15] = uint8_t(r.minY);
    }
}

// Counts the classes of the square cell whose top-left pixel is (left, top).
static void countCell(const uint8_t* classes, int left, int top, int side, int counts[CLASS_COUNT])
{
    std::fill(counts, counts + CLASS_COUNT, 0);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
            ++counts[classes[CAMSIM_WIDTH * y + x]];
}

// The most frequent class other than background (0 when there is none).
static int dominantClass(const int counts[CLASS_COUNT])
{
    int best = 0;
    for (int c = 1; c < CLASS_COUNT; ++c)
        if (counts[c] > 0 && (best == 0 || counts[c] > counts[best]))
            best = c;
    return best;
}

void camsim_find_grid(const uint8_t* classes, uint8_t* grid)
{
    const int area = CAMSIM_GRID_CELL * CAMSIM_GRID_CELL;
    for (int r = 0; r < CAMSIM_GRID_ROWS; ++r) {
        for (int c = 0; c < CAMSIM_GRID_COLUMNS; ++c) {
            int counts[CLASS_COUNT];
            countCell(classes, CAMSIM_GRID_CELL * c, CAMSIM_GRID_CELL * r, CAMSIM_GRID_CELL, counts);
            int best = dominantClass(counts);
            uint8_t cell = 0;
            if (best != 0) {
                int size = std::max(1, (counts[best] * 15 + area / 2) / area);
                cell = uint8_t(size << 4 | best);
            }
            grid[CAMSIM_GRID_COLUMNS * r + c] = cell;
        }
    }
}

// Direction codes by the angle of their course, in steps of 45 degrees
// counted from +x towards +y (image y grows downwards).
static const int DIRECTION_BY_OCTANT[8] = {6, 7, 0, 1, 2, 3, 4, 5};

static uint8_t gvgCell(const uint8_t* classes, int left, int top)
{
    const int side = CAMSIM_GVG_CELL;
    int counts[CLASS_COUNT];
    countCell(classes, left, top, side, counts);
    int best = dominantClass(counts);
    int inside = best ? counts[best] : 0;
    if (inside == 0 || inside == side * side)
        return 0;

    // Normal of the boundary: from the centroid of the other pixels to the
    // centroid of the class.
    double inX = 0, inY = 0, outX = 0, outY = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (classes[CAMSIM_WIDTH * (top + y) + left + x] == best) {
                inX += x;
                inY += y;
            } else {
                outX += x;
                outY += y;
            }
        }
    }
    int outside = side * side - inside;
    double nx = inX / inside - outX / outside;
    double ny = inY / inside - outY / outside;

    // The drawn point lies at offset * (dy, -dx) from the centre; choosing
    // the course (dx, dy) = (-ny, nx) makes that point move along the
    // normal, towards the class for a positive offset.  A thin sliver of
    // the class puts the boundary far out on the class's side.
    double angle = std::atan2(nx, -ny);
    int octant = int(std::lround(angle / (M_PI / 4))) & 7;
    int offset = int(std::lround((0.5 - double(inside) / (side * side)) * 7.0));
    offset = std::max(-3, std::min(3, offset));
    return uint8_t(0xC0 | (offset + 4) << 3 | DIRECTION_BY_OCTANT[octant]);
}

void camsim_find_gvg(const uint8_t* classes, uint8_t* gvg)
{
    memset(gvg, 0, CAMSIM_GVG_SIZE);
    for (int i = 0; i < CAMSIM_GVG_ROWS; ++i)
        for (int j = 0; j < CAMSIM_GVG_COLUMNS; ++j)
            gvg[CAMSIM_GVG_COLUMNS * i + j] = gvgCell(classes, CAMSIM_GVG_CELL * j, CAMSIM_GVG_CELL * i);
}
