#include "clipcounts.h"

#include "lutcolor.h"

#include <algorithm>

void ClipCounts::setFrames(const QByteArray& frames)
{
    clear();
    const int count = frames.size() / FRAME_SIZE;
    const auto* bytes = reinterpret_cast<const unsigned char*>(frames.constData());
    std::vector<int> pixels(LUT_SIZE, 0);
    std::vector<uint16_t> used;
    used.reserve(LUT_SIZE);
    for (int f = 0; f < count; ++f) {
        used.clear();
        forEachFrameCell(bytes + qint64(f) * FRAME_SIZE, [&](int, int, int cell) {
            if (pixels[size_t(cell)]++ == 0)
                used.push_back(static_cast<uint16_t>(cell));
        });
        for (const uint16_t cell : used) {
            cells_.push_back(cell);
            // At most FRAME_SIZE (19,200) pixels fall into one cell.
            counts_.push_back(static_cast<uint16_t>(pixels[cell]));
            pixels[cell] = 0;
        }
        frameStart_.push_back(static_cast<int>(cells_.size()));
    }
}

void ClipCounts::clear()
{
    cells_.clear();
    counts_.clear();
    frameStart_.assign(1, 0);
}

std::vector<int> ClipCounts::classPixels(const unsigned char* lut) const
{
    const int frames = frameCount();
    std::vector<int> pixels(size_t(frames) * CLASS_COUNT, 0);
    for (int f = 0; f < frames; ++f) {
        int* perClass = pixels.data() + size_t(f) * CLASS_COUNT;
        for (int i = frameStart_[size_t(f)]; i < frameStart_[size_t(f) + 1]; ++i) {
            const unsigned char entry = lut[cells_[size_t(i)]];
            if (entry < CLASS_COUNT)
                perClass[entry] += counts_[size_t(i)];
        }
    }
    return pixels;
}

ClipCounts::Spread ClipCounts::spread(const unsigned char* lut) const
{
    Spread spread{};
    const int frames = frameCount();
    if (frames == 0)
        return spread;
    const std::vector<int> pixels = classPixels(lut);
    std::vector<int> column(static_cast<size_t>(frames));
    for (int k = 0; k < CLASS_COUNT; ++k) {
        ClassSpread& one = spread[size_t(k)];
        for (int f = 0; f < frames; ++f) {
            column[size_t(f)] = pixels[size_t(f) * CLASS_COUNT + size_t(k)];
            if (f == 0 || column[size_t(f)] < one.lowestPixels) {
                one.lowestPixels = column[size_t(f)];
                one.lowestFrame = f;
            }
        }
        one.lowest = double(one.lowestPixels) / FRAME_SIZE;
        const size_t middle = size_t(frames) / 2;
        std::nth_element(column.begin(), column.begin() + long(middle), column.end());
        double median = column[middle];
        if (frames % 2 == 0)  // the middle two: the largest of the lower half, too
            median = (median + *std::max_element(column.begin(), column.begin() + long(middle))) / 2;
        one.median = median / FRAME_SIZE;
    }
    return spread;
}
