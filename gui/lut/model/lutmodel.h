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
#pragma once

#include "camera_types.h"

#include <QColor>
#include <QObject>
#include <QRect>
#include <QRgb>

#include <array>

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

    unsigned char lut[LUT_SIZE];
    CameraFrame frame;
    QColor classColors[256];
    QRgb classRgbs[256];  // classColors as opaque QRgb, invalid ones black
    int cellCounts[LUT_SIZE];
    quint64 frameVersion_ = 0;
};
