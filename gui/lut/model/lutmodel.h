// The colour look-up table as the tool holds it: the table (one class per
// YCrCb cell), the last camera frame and the class display colours, with
// every edit of the table and every count over the frame. No widget: the
// window's views (the 3-D view, the camera images, the overlay, the class
// coverage) draw what it holds and redraw on its one change signal.
//
// Two ways change it:
//  - the edits (addColor, clearLut, clearClass, exchangeClasses and the
//    rectangle edits) change the table in place and emit changed(), then
//    edited(), which the undo history listens to;
//  - a frame or a whole table from elsewhere (the camera, a file, a clip,
//    an undo) replaces what it holds through setFrame and setTable, which
//    emit changed() only: the caller names that change itself.
// Bytes written straight through lutData() or frameData() are announced
// with tableWritten() or frameWritten().
//
// A class can also be taught (teaching.h): a drag gives the object under a
// rectangle, not the box. The model keeps what the drags taught each class,
// its lessons: the rectangles and the frames under them, and the class's
// tolerance, which widens or narrows what they give. The lessons belong to
// the table's state: its undo history keeps them with each step.
#pragma once

#include "camera_types.h"
#include "teaching.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QRect>
#include <QRgb>

#include <array>
#include <memory>
#include <vector>

class QImage;
class QPoint;

class LutModel : public QObject {
    Q_OBJECT
public:
    static constexpr int CLASS_COUNT = 8;  // classes 0..7, 0 the background

    // What a rectangle of frame pixels took part in a selection edit.
    struct SelectionEdit {
        int pixels = 0;  // frame pixels of the rectangle whose cells were edited
        int cells = 0;   // distinct table cells of those pixels
    };

    // How much of the table and of the frame one class holds.
    struct ClassCoverage {
        int cells = 0;     // table entries holding the class
        int pixels = 0;    // frame pixels whose cell holds it
        double share = 0;  // those pixels as a share of the frame, 0..1
    };

    explicit LutModel(QObject* parent = nullptr);

    // The 4096 table bytes, entry of cell (Y, Cr, Cb) at Y * 256 + Cr * 16 + Cb.
    unsigned char* lutData() { return lut; }
    const unsigned char* lutData() const { return lut; }
    // The 19200 bytes of the frame, column by column.
    unsigned char* frameData() { return frame; }
    const unsigned char* frameData() const { return frame; }
    // Display colour of a class; invalid for values that are no class.
    QColor classColor(int colorClass) const;
    // The same as opaque QRgb, black for values that are no class.
    QRgb classRgb(int entry) const { return classRgbs[entry & 0xFF]; }

    // Table edits. Classes outside 0..7 are refused (nothing changes,
    // nothing is emitted).
    void addColor(int red, int green, int blue, int colorClass, bool interpolate);
    void clearLut();
    void clearClass(int colorClass);
    void exchangeClasses(int a, int b);

    // Selection edits over a rectangle of frame pixels (clamped to the
    // 160 x 120 frame), each one change. An empty rectangle or a class
    // outside 0..7 changes nothing and emits nothing. addRectangle gives
    // every pixel's cell the class (pixels: all pixels of the rectangle);
    // removeRectangle sets to 0 those of the pixels' cells that hold the
    // class (pixels: the pixels whose cell did).
    SelectionEdit addRectangle(const QRect& pixels, int colorClass);
    SelectionEdit removeRectangle(const QRect& pixels, int colorClass);

    // What drags taught one class in this window.
    struct ClassLessons {
        std::vector<TeachExample> examples;  // copies share the frames
        int tolerance = TEACH_TOLERANCE_DEFAULT;
        bool operator==(const ClassLessons& other) const;
        bool operator!=(const ClassLessons& other) const { return !(*this == other); }
    };
    using Lessons = std::array<ClassLessons, CLASS_COUNT>;
    const Lessons& lessons() const { return lessons_; }
    // Puts lessons in place with their table (an undo or a redo); tells
    // nothing itself.
    void setLessons(const Lessons& lessons);
    // Every class's lessons go: the table now comes from elsewhere (a file,
    // the camera), and the drags taught another one.
    void forgetLessons();
    bool hasExamples(int colorClass) const;
    int tolerance(int colorClass) const;

    // Teaches a class (1..7) the object under the rectangle in these frames
    // (the frame shown, or every frame of a clip, the rectangle at the same
    // place in each): the rectangle and the frames join its lessons, and the
    // table moves the class from the cells its lessons gave before to those
    // they give now. Cells of other classes stay theirs (counted in left).
    // An edit. A class outside 1..7, no whole frame or a rectangle outside
    // the frame changes nothing and emits nothing.
    TeachChange teach(const QRect& pixels, const QByteArray& frames, int colorClass);
    // What teach would do now, with nothing changed.
    TeachChange previewTeach(const QRect& pixels, const QByteArray& frames, int colorClass) const;
    // The class's tolerance (clamped to 0..100) changes, and the cells of
    // the class with it. An edit; a class without examples changes nothing
    // and emits nothing.
    TeachChange setTolerance(int colorClass, int tolerance);
    TeachChange previewTolerance(int colorClass, int tolerance) const;
    // What an exact drag (every pixel's cell) would do to the class on the
    // frame shown, as a change: the cells it would give the class (added)
    // or take out of it (removed, remove set).
    TeachChange previewRectangle(const QRect& pixels, int colorClass, bool remove) const;
    // How much of the frame the class covers, inside the rectangle and
    // outside it, once a change previewed is made.
    TeachCoverage coverageAfter(const TeachChange& change, int colorClass, const QRect& pixels) const;

    // Replace the table or the frame (LUT_SIZE or FRAME_SIZE bytes).
    void setTable(const unsigned char* table);
    void setFrame(const unsigned char* frameBytes);
    // The table or the frame was written through lutData() or frameData().
    void tableWritten();
    void frameWritten();
    // Counts the frames set or announced: 0 until the first, so a view of
    // the frame alone redraws only when this moved.
    quint64 frameVersion() const { return frameVersion_; }

    // Per class 0..7: the table cells it holds and the frame pixels it
    // covers, counted afresh from the frame and the table.
    std::array<ClassCoverage, CLASS_COUNT> classCoverage() const;
    // The table cell of frame pixel (x, y), or -1 outside the frame.
    int frameCellAt(const QPoint& pixel) const;
    // Frame pixels in a cell as of the last count (0 for no cell): the
    // frame is counted whenever it is set or announced.
    int cellPixelCount(int cell) const;
    // Counts the frame's pixels per cell afresh, for a frame written
    // through frameData() and not announced.
    void countCells();

    // The frame in true colour, and with classified pixels in their class
    // colour; the image becomes 160 x 120 ARGB32 if it is not already.
    void renderFrame(QImage& image) const;
    void renderOverlay(QImage& image) const;
    // The overlay as a change previewed would leave it, what the change adds
    // hatched (stripes of the class colour over the true colour) so that it
    // stands apart from what the class holds already.
    void renderPreview(QImage& image, int colorClass, const TeachChange& change) const;

signals:
    // The table or the frame changed: every view redraws.
    void changed();
    // One of the edits above changed the table (emitted after changed()).
    void edited();

private:
    SelectionEdit editRectangle(const QRect& pixels, int colorClass, bool remove);
    void interpolateTowards(int cell, int colorClass);
    void clearMarks();
    void tableEdited();
    // What a class's lessons say, gathered once until they change.
    const TeachEvidence& evidence(int colorClass) const;
    TeachCells taughtCells(int colorClass) const;
    // The cells of a class's lessons with one more example.
    TeachCells cellsWith(int colorClass, const TeachExample& example) const;
    void lessonsChanged(int colorClass);

    unsigned char lut[LUT_SIZE];
    CameraFrame frame;
    QColor classColors[256];
    QRgb classRgbs[256];  // classColors as opaque QRgb, invalid ones black
    int cellCounts[LUT_SIZE];
    quint64 frameVersion_ = 0;
    Lessons lessons_;
    mutable std::array<std::unique_ptr<TeachEvidence>, CLASS_COUNT> evidence_;
};
