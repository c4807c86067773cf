// Draws the camera's processing results over a 160 x 120 frame image, as the
// main window's result view shows them.
#pragma once

#include "camera_types.h"

#include <QImage>

class LUTView;

// Region rectangles of records 1..15 whose tag is set, in their class colours.
void drawRegions(QImage& image, const RegionTable& table, const LUTView& view);
// Grid cells 1..23 x 1..31 as squares growing with the cell's count.
void drawGrid(QImage& image, const GridResult& grid, const LUTView& view);
// GVG cells as a red dot and a green direction line.
void drawGvg(QImage& image, const GvgResult& gvg);
