// Draws the camera's processing results over a 160 x 120 picture of the
// frame, as the window's result view shows them: region outlines and grid
// squares in their class colours, GVG cells as a red dot with a green line.
#pragma once

#include "camera_types.h"

class LutModel;
class QPaintDevice;

// Records 1..15 whose tag is set, outlined from (minX, minY) to (maxX - 1, maxY - 1).
void drawRegions(QPaintDevice& picture, const RegionTable& table, const LutModel& model);
// Cells of rows 1..23 and columns 1..31 as squares growing with their count.
void drawGrid(QPaintDevice& picture, const GridResult& grid, const LutModel& model);
// Cells holding an edge as a dot displaced across the edge's direction and a
// line along it.
void drawGvg(QPaintDevice& picture, const GvgResult& gvg);
