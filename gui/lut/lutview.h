// The colour look-up table editor's central widget. It owns the table (one
// class per YCrCb cell), the last captured camera frame and the class display
// colours, applies the table edits, and shows the colour space as a rotatable
// 3-D scatter of the 4096 cells: each cell a square sized by how many frame
// pixels fall into it, framed in its class colour when it has one.
//
// The scatter is drawn for a 500 x 300 view. A larger widget gets a pixmap
// of its own size with the drawing scaled up to fill it and centred, so the
// view grows with its space; clicks still read the colour on screen.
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

class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QPainter;
class QTimer;

class LUTView : public QWidget {
    Q_OBJECT
public:
    explicit LUTView(QWidget* parent = nullptr);

    // The 4096 table bytes, entry of cell (Y, Cr, Cb) at Y * 256 + Cr * 16 + Cb.
    unsigned char* lutData();
    // The 19200 bytes of the captured frame; captures write straight into it.
    unsigned char* frameData();
    // Display colour of a class; invalid for values that are no class.
    QColor classColor(int colorClass) const;

    // Table edits. Each re-renders the 3-D view and emits lutChanged().
    // Classes outside 0..7 are refused (nothing changes, nothing is emitted).
    void addColor(int red, int green, int blue, int colorClass, bool interpolate);
    void clearLut();
    void clearClass(int colorClass);
    void exchangeClasses(int a, int b);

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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The pixmap takes the widget's size; true when that changed it.
    bool adoptSize();
    // Takes the widget's size now and renders for it.
    void applySize();
    // Ends a resize that has not yet settled, as if it had.
    void settlePendingSize();
    QSize drawingSize() const;
    void interpolateTowards(int cell, int colorClass);
    void clearMarks();
    void countCells();
    void drawAxes(QPainter& painter, float sA, float cA, float sB, float cB);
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
