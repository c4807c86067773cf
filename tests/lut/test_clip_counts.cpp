// The coverage of each class over a clip's frames, counted once per frame
// and summed for any table: the same as counting every pixel of every
// frame afresh (done here pixel by pixel through the frame decoding), its
// lowest frame the first of the lowest, its median the middle value or the
// mean of the middle two.
#include "clipcounts.h"
#include "lutcolor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Frames of a few hundred cells each, different per seed.
QByteArray randomFrames(int count, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray frames(count * FRAME_SIZE, '\0');
    for (int f = 0; f < count; ++f) {
        const int luma = int(random() % 8);
        for (int i = 0; i < FRAME_SIZE; ++i)
            frames[f * FRAME_SIZE + i] = char(((luma + int(random() % 6)) % 16) * 16 + int(random() % 16));
    }
    return frames;
}

std::vector<unsigned char> randomTable(unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> table(LUT_SIZE);
    for (unsigned char& entry : table) {
        const unsigned pick = random() % 20;
        entry = static_cast<unsigned char>(pick < 9 ? pick % 8 : pick < 11 ? 8 + pick : 0);
    }
    return table;
}

// Pixels of each class in each frame, every pixel decoded afresh.
std::vector<std::vector<int>> countedAfresh(const QByteArray& frames, const std::vector<unsigned char>& table)
{
    std::vector<std::vector<int>> pixels(8);
    for (int f = 0; f < frames.size() / FRAME_SIZE; ++f) {
        int perClass[8] = {};
        forEachFrameCell(reinterpret_cast<const unsigned char*>(frames.constData()) + f * FRAME_SIZE,
                         [&](int, int, int cell) {
                             if (table[size_t(cell)] < 8)
                                 ++perClass[table[size_t(cell)]];
                         });
        for (int k = 0; k < 8; ++k)
            pixels[size_t(k)].push_back(perClass[k]);
    }
    return pixels;
}

TEST(ClipCounts, MatchCountingEveryPixelAfresh)
{
    for (int frameCount : {1, 2, 7, 30}) {
        SCOPED_TRACE(frameCount);
        const QByteArray frames = randomFrames(frameCount, unsigned(frameCount));
        ClipCounts counts;
        counts.setFrames(frames + QByteArray(100, '\x33'));  // a partial frame is left out
        ASSERT_EQ(counts.frameCount(), frameCount);
        for (unsigned tableSeed : {1u, 2u, 3u}) {
            const std::vector<unsigned char> table = randomTable(tableSeed);
            const std::vector<std::vector<int>> afresh = countedAfresh(frames, table);
            const std::vector<int> pixels = counts.classPixels(table.data());
            const ClipCounts::Spread spread = counts.spread(table.data());
            for (int k = 0; k < 8; ++k) {
                const std::vector<int>& column = afresh[size_t(k)];
                for (int f = 0; f < frameCount; ++f)
                    EXPECT_EQ(pixels[size_t(f) * 8 + size_t(k)], column[size_t(f)]) << "class " << k << " frame " << f;
                const auto lowest = std::min_element(column.begin(), column.end());
                EXPECT_EQ(spread[size_t(k)].lowestPixels, *lowest);
                EXPECT_EQ(spread[size_t(k)].lowestFrame, int(lowest - column.begin()));
                EXPECT_DOUBLE_EQ(spread[size_t(k)].lowest, double(*lowest) / FRAME_SIZE);
                std::vector<int> sorted = column;
                std::sort(sorted.begin(), sorted.end());
                const size_t n = sorted.size();
                const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
                EXPECT_DOUBLE_EQ(spread[size_t(k)].median, median / FRAME_SIZE) << "class " << k;
            }
        }
    }
}

// Equal lowest shares: the first frame of them is the one to go to.
TEST(ClipCounts, LowestIsTheFirstOfEqualFrames)
{
    QByteArray frames;
    for (unsigned char byte : {0x88, 0x33, 0x88, 0x33})
        frames += QByteArray(FRAME_SIZE, char(byte));
    std::vector<unsigned char> table(LUT_SIZE, 0);
    table[size_t(lutIndex(8, 8, 8))] = 4;
    ClipCounts counts;
    counts.setFrames(frames);
    const ClipCounts::Spread spread = counts.spread(table.data());
    EXPECT_EQ(spread[4].lowestFrame, 1);
    EXPECT_EQ(spread[4].lowestPixels, 0);
    // Every pixel of a 0x88 frame is in the cell (its first pixel's
    // neutral chroma is 8 too), none of a 0x33 frame's: the median of two
    // whole frames and two empty ones is their mean, half a frame.
    EXPECT_DOUBLE_EQ(spread[4].median, 0.5);
    EXPECT_EQ(spread[0].lowestFrame, 0);

    counts.clear();
    EXPECT_EQ(counts.frameCount(), 0);
    EXPECT_EQ(counts.spread(table.data())[4].lowestPixels, 0);
}

}  // namespace
