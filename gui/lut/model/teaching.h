// Teaching a colour class from a rectangle dragged over camera frames, on
// the raw 4096-byte table and 19200-byte frames, with no widget.
//
// A teach takes the object under the rectangle, not the whole box: the
// rectangle's inscribed ellipse is taken as the object, the rectangle's
// corners and the rest of the picture as the background it stands in front
// of, and a cell joins the class when enough of its pixels lie on the
// object rather than on the background. An exact teach is the plain drag:
// the cell of every pixel in the rectangle joins the class.
//
// What a class is taught follows from its examples, the rectangles it was
// taught with and the frames under them (a clip: the same rectangle in
// every frame), and from its tolerance, 0..100, which widens (higher) or
// narrows (lower) what the examples give. Examples share their frames when
// copied, so an undo history can keep them cheaply. A teach never takes a
// cell from another class: those are left where they are, and counted.
//
// Use: scores = teachScores(examples) once per set of examples; then
// teachCells(scores, tolerance) for any tolerance (cheap: a slider can
// follow it); applyTeaching moves the class in the table from the cells
// its teaching gave before to those it gives now. A preview is the same
// with previewTeaching (nothing written), or applyTeaching on a copy of
// the table and teachCoverage of that copy.
#pragma once

#include "camera_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <vector>

const int TEACH_CLASS_COUNT = 8;  // classes 0..7, 0 the background

const int TEACH_TOLERANCE_MIN = 0;
const int TEACH_TOLERANCE_MAX = 100;
const int TEACH_TOLERANCE_DEFAULT = 50;

// A rectangle of camera pixels, both corners included: x 0..159, y 0..119.
struct TeachBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;
    int y1 = -1;
};

// Whether the box lies within the frame with x0 <= x1 and y0 <= y1.
bool teachBoxValid(const TeachBox& box);
// The pixels of a valid box in one frame; 0 for an invalid one.
int teachBoxPixels(const TeachBox& box);

// The whole frames in a buffer of frames back to back (a frame file holds
// one, a clip many); bytes after the last whole frame are no frame.
int teachFrameCount(const QByteArray& frames);

// A set of table cells, indexed like the table.
using TeachCells = std::bitset<LUT_SIZE>;

// One rectangle a class was taught with, and the frames it was dragged
// over: one frame, or every frame of a clip with the rectangle at the same
// place in each.
struct TeachExample {
    TeachBox box;
    QByteArray frames;  // whole frames back to back; copies share the bytes
};

// What a class's examples say about every cell: the share of its pixels
// that are taken to be the object's, 0..1 (0 for a cell the examples say
// nothing for). A cell none of the examples' pixels fall into takes a part
// of its neighbours' share, so that a wide tolerance also takes colours
// next to the object's. Examples with an invalid box or no whole frame say
// nothing.
struct TeachScores {
    std::array<float, LUT_SIZE> share{};
    bool any = false;  // some example said something
};
TeachScores teachScores(const std::vector<TeachExample>& examples);

// What examples say, gathered: the scores follow from the sum over the
// examples, so a set of examples gathered once takes one more (a drag
// under way) at the cost of that one alone.
struct TeachEvidence {
    std::array<double, LUT_SIZE> object{};      // pixels in the boxes' inscribed ellipses
    std::array<double, LUT_SIZE> background{};  // in the boxes' corners or outside them
    double objectArea = 0;                      // pixels of each zone over all frames
    double backgroundArea = 0;
    bool any = false;
};
TeachEvidence teachEvidence(const std::vector<TeachExample>& examples);
void addTeachEvidence(const TeachExample& example, TeachEvidence* evidence);
TeachScores evidenceScores(const TeachEvidence& evidence);

// The cells the scores give at a tolerance (clamped to 0..100). A higher
// tolerance gives every cell a lower one gives, and perhaps more.
TeachCells teachCells(const TeachScores& scores, int tolerance);
TeachCells teachCells(const std::vector<TeachExample>& examples, int tolerance);

// What one teach did to the table.
struct TeachChange {
    TeachCells added;    // cells that now hold the class and did not before
    TeachCells removed;  // cells of the class that went back to Background
    // Per class, the cells the teaching gives that another class (1..7)
    // holds and keeps; 0 for the taught class and for Background.
    std::array<int, TEACH_CLASS_COUNT> left{};
    int leftTotal() const;
};

// Moves class colorClass (1..7) from the cells `before` (what its teaching
// gave until now; none for a first teach) to the cells `after`: each cell
// of `after` that holds Background or no class (8..255) takes the class,
// each one another class holds keeps it and is counted; each cell of
// `before` not in `after` that still holds the class goes back to
// Background. Cells of the class in neither set (picked by hand, added by
// an exact teach) stay. A class outside 1..7 changes nothing.
TeachChange applyTeaching(unsigned char* lut, int colorClass, const TeachCells& before, const TeachCells& after);
// The same change worked out without writing it: what a release would do.
TeachChange previewTeaching(const unsigned char* lut, int colorClass, const TeachCells& before,
                            const TeachCells& after);

// The cells of every pixel inside the box, in every whole frame.
TeachCells exactCells(const TeachBox& box, const QByteArray& frames);

// What an exact teach did: the plain drag.
struct ExactChange {
    int pixels = 0;   // pixels of the box over all the frames
    int cells = 0;    // distinct cells of those pixels
    int changed = 0;  // of those, the cells that held another value before
};

// Gives the cell of every pixel in the box, in every whole frame, the class
// colorClass (0..7; 0 takes them out of every class), whatever they held:
// on one frame cell for cell what the window's drag has always done. An
// invalid box or class changes nothing.
ExactChange applyExact(unsigned char* lut, int colorClass, const TeachBox& box, const QByteArray& frames);

// How much of one frame a class covers, inside and outside a box.
struct TeachCoverage {
    int inside = 0;
    int outside = 0;
    int total() const { return inside + outside; }
};
TeachCoverage teachCoverage(const unsigned char* lut, const unsigned char* frame, int colorClass, const TeachBox& box);

// The name of a class as the window shows it: the user's name in names,
// else "Background" or "Color 1" .. "Color 7".
QString teachClassName(int colorClass, const QStringList& names = QStringList());

// The line that says what a teach did: "Teach Color 1: 14 cells; 3 cells
// left to Color 2", the cells the class took and, per class in order, the
// cells left to it ("..., 1 cell left to Color 5"); cells that went back
// to Background, if any, as ", 2 cells out" after the cells taken.
QString teachSummary(int colorClass, const TeachChange& change, const QStringList& names = QStringList());

// The line of an exact teach, as the window's drag says it: "Add 380
// pixels to Color 1", or when no cell changed "No change: the 380 pixels
// are Color 1 already" ("the pixel is ..." for one).
QString exactSummary(int colorClass, const ExactChange& change, const QStringList& names = QStringList());

// The preview's line: "Color 1 would cover 1.5 % of the picture: 1.4 %
// inside the rectangle, 0.1 % outside", in shares of the frame's 19200
// pixels with one decimal.
QString coverageSummary(int colorClass, const TeachCoverage& coverage, const QStringList& names = QStringList());
