// The colour look-up table editor's central widget. It owns the table (one
// class per YCrCb cell), the last captured camera frame and the class display
// colours, applies the table edits, and shows the colour space as a rotatable
// 3-D scatter of the 4096 cells: each cell a square sized by how many frame
// pixels fall into it, framed in its class colour when it has one.
//
// The scatter is drawn for a 500 x 300 view. A larger widget gets a pixmap
// of its own size with the drawing scaled up to fill it and centred, so the
// view grows with its space; clicks still read the colour on screen. The
// ends of the three axes are named ("Y", "Cr", "Cb"), and moving the mouse
// over the view with no button held reports the cell under it.
//
// A render of the 4096 cells at a large size takes longer than a frame of a
// resize drag, so while a shown view changes size it paints its last
// picture scaled to the new size and renders once the size has settled (or
// at once when a render or a click needs the new size).
#pragma once

#include "camera_types.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <array>

class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QPainter;
class QTimer;

class LUTView : public QWidget {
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

    explicit LUTView(QWidget* parent = nullptr);

    // The 4096 table bytes, entry of cell (Y, Cr, Cb) at Y * 256 + Cr * 16 + Cb.
    unsigned char* lutData();
    const unsigned char* lutData() const { return lut; }
    // The 19200 bytes of the captured frame; captures write straight into it.
    unsigned char* frameData();
    const unsigned char* frameData() const { return frame; }
    // Display colour of a class; invalid for values that are no class.
    QColor classColor(int colorClass) const;

    // Table edits. Each re-renders the 3-D view and emits lutChanged().
    // Classes outside 0..7 are refused (nothing changes, nothing is emitted).
    void addColor(int red, int green, int blue, int colorClass, bool interpolate);
    void clearLut();
    void clearClass(int colorClass);
    void exchangeClasses(int a, int b);

    // Selection edits over a rectangle of frame pixels (clamped to the
    // 160 x 120 frame): each re-renders once and emits lutChanged() once.
    // An empty rectangle or a class outside 0..7 changes nothing and emits
    // nothing. addRectangle gives every pixel's cell the class (pixels: all
    // pixels of the rectangle); removeRectangle sets to 0 those of the
    // pixels' cells that hold the class (pixels: the pixels whose cell did).
    SelectionEdit addRectangle(const QRect& pixels, int colorClass);
    SelectionEdit removeRectangle(const QRect& pixels, int colorClass);

    // Per class 0..7: the table cells it holds and the frame pixels it
    // covers, counted afresh from the frame and the table.
    std::array<ClassCoverage, CLASS_COUNT> classCoverage() const;

    // The table cell of frame pixel (x, y), or -1 outside the frame.
    int frameCellAt(const QPoint& pixel) const;
    // The cell drawn under a widget position in the last render: of the
    // cells whose drawn square (pixel square or class frame) holds the
    // point, the one whose centre is nearest (the one drawn later on a tie);
    // -1 over the background and before the first render.
    int cellAt(const QPoint& position) const;
    // Frame pixels in a cell as of the last render.
    int cellPixelCount(int cell) const;

    // Recounts the frame's pixels per cell and redraws the 3-D view.
    void renderLut();
    // The frame in true colour, and with classified pixels in their class
    // colour; the image becomes 160 x 120 ARGB32 if it is not already.
    void renderFrame(QImage& image) const;
    void renderOverlay(QImage& image) const;

    // The rendered 3-D view, as painted on screen once the size has settled.
    const QPixmap& viewPixmap() const { return pixmap; }
    // How much the 500 x 300 drawing is enlarged to fill the view (1 at
    // 500 x 300), and the screen point of the colour space's centre.
    float viewScale() const { return scale; }
    QPoint viewCentre() const { return centre; }

    // Set by the main window: the class being edited and whether a pick in the
    // 3-D view interpolates.
    int currentClass;
    bool interpolate;

signals:
    void lutChanged();
    // The cell under the mouse (cellAt) on every move with no button held
    // and after each release; -1 when there is none or the mouse left.
    void cellHovered(int cell);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The pixmap takes the widget's size; true when that changed it.
    bool adoptSize();
    // Takes the widget's size now and renders for it.
    void applySize();
    // Ends a resize that has not yet settled, as if it had.
    void settlePendingSize();
    QSize drawingSize() const;

    // Sines and cosines of the rotation, as one render uses them.
    struct Turn {
        float sA, cA, sB, cB;
    };
    Turn turn() const;
    // Where a cell is drawn; false when it falls outside the drawing area
    // and is not drawn at all.
    bool cellPoint(int cell, const Turn& t, QPoint* at) const;
    QRect pixelSquare(const QPoint& at, int count) const;
    QRect classFrame(const QPoint& at) const;

    SelectionEdit editRectangle(const QRect& pixels, int colorClass, bool remove);
    void interpolateTowards(int cell, int colorClass);
    void clearMarks();
    void countCells();
    void drawAxes(QPainter& painter, const Turn& t);
    void drawAxisName(QPainter& painter, const QString& name, QRgb color, QPointF end, QPointF middle);
    int scaled(int length) const { return static_cast<int>(length * scale); }
    static void drawOutline(QPainter& painter, const QRect& rect, const QColor& color);

    unsigned char lut[LUT_SIZE];
    CameraFrame frame;
    QColor classColors[256];
    QRgb classRgb[256];  // classColors as opaque QRgb, invalid ones black

    QPixmap pixmap;
    QTimer* settleTimer;    // a resize of the shown view has settled
    bool rendered = false;  // grey until the first render
    float scale = 1;        // drawing scale for the pixmap's size
    QPoint centre;          // where the colour space's centre is drawn
    int cellCounts[LUT_SIZE];
    int pressX = 0;
    int pressY = 0;
    float angleX = 0;
    float angleY = 0;
    float baseAngleX = 0;
    float baseAngleY = 0;
    qint64 lastMoveTick = 0;
};
