// How each colour class covers the frames of a clip. A table edit changes
// which class each cell holds, never which cells a frame's pixels fall
// into, so each frame's pixels per cell are counted once, when the clip is
// opened, and kept sparse (the few hundred cells a camera frame uses). The
// share of every class in every frame is then a sum over those cells for
// whatever table is current, quick enough to follow every edit of a clip
// of hundreds of frames.
#pragma once

#include "camera_types.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

class ClipCounts {
public:
    static constexpr int CLASS_COUNT = 8;

    // One class over the whole clip.
    struct ClassSpread {
        int lowestPixels = 0;  // in the frame where the class covers least
        int lowestFrame = 0;   // that frame (the first of them on a tie), from 0
        double lowest = 0;     // lowestPixels as a share of a frame, 0..1
        double median = 0;     // the middle share over the frames; for an even
                               // number of frames the mean of the middle two
    };
    using Spread = std::array<ClassSpread, CLASS_COUNT>;

    // Counts the frames (whole frames back to back, as a clip file holds
    // them); anything after the last whole frame is left out.
    void setFrames(const QByteArray& frames);
    void clear();
    int frameCount() const { return static_cast<int>(frameStart_.size()) - 1; }

    // Pixels of class k in frame f at [f * CLASS_COUNT + k], for the table
    // given (LUT_SIZE entries; values 8..255 count for no class).
    std::vector<int> classPixels(const unsigned char* lut) const;
    // Lowest and median share of each class over the frames; all zero for
    // no frames.
    Spread spread(const unsigned char* lut) const;

private:
    // Frame f's cells and their pixel counts at [frameStart_[f], frameStart_[f + 1]).
    std::vector<uint16_t> cells_;
    std::vector<uint16_t> counts_;
    std::vector<int> frameStart_{0};
};
