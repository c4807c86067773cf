// The 3-D view of the colour look-up table: the colour space as a rotatable
// scatter of the 4096 cells, each a square sized by how many frame pixels
// fall into it, framed in its class colour when it has one. It draws the
// table model it shows (lutmodel.h), turns with a left-button drag and
// finds the cell under the mouse; a click picks the colour under the mouse
// into the current class. The model's methods are offered here too, as the
// window's form and its older callers know them, each forwarding to the
// model shown. A view made on its own shows a model of its own until it is
// given another one.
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

#include "lutmodel.h"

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
    static constexpr int CLASS_COUNT = LutModel::CLASS_COUNT;
    using SelectionEdit = LutModel::SelectionEdit;
    using ClassCoverage = LutModel::ClassCoverage;

    explicit LUTView(QWidget* parent = nullptr);

    // Shows this model from now on (the view's own until then), and draws
    // it again whenever it changes. Should the model go first, the view
    // shows its own again.
    void setModel(LutModel* model);
    LutModel* model() const { return model_; }

    // The model shown: its table, its frame and its class colours, and its
    // edits (lutmodel.h).
    unsigned char* lutData() { return model_->lutData(); }
    const unsigned char* lutData() const { return model_->lutData(); }
    unsigned char* frameData() { return model_->frameData(); }
    const unsigned char* frameData() const { return model_->frameData(); }
    QColor classColor(int colorClass) const { return model_->classColor(colorClass); }
    void addColor(int red, int green, int blue, int colorClass, bool interpolate);
    void clearLut() { model_->clearLut(); }
    void clearClass(int colorClass) { model_->clearClass(colorClass); }
    void exchangeClasses(int a, int b) { model_->exchangeClasses(a, b); }
    SelectionEdit addRectangle(const QRect& pixels, int colorClass) { return model_->addRectangle(pixels, colorClass); }
    SelectionEdit removeRectangle(const QRect& pixels, int colorClass)
    {
        return model_->removeRectangle(pixels, colorClass);
    }
    std::array<ClassCoverage, CLASS_COUNT> classCoverage() const { return model_->classCoverage(); }
    int frameCellAt(const QPoint& pixel) const { return model_->frameCellAt(pixel); }
    int cellPixelCount(int cell) const { return model_->cellPixelCount(cell); }
    void renderFrame(QImage& image) const { model_->renderFrame(image); }
    void renderOverlay(QImage& image) const { model_->renderOverlay(image); }

    // The cell drawn under a widget position in the last render: of the
    // cells whose drawn square (pixel square or class frame) holds the
    // point, the one whose centre is nearest (the one drawn later on a tie);
    // -1 over the background and before the first render.
    int cellAt(const QPoint& position) const;

    // Recounts the frame's pixels per cell and redraws the 3-D view.
    void renderLut();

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
    // The model shown changed (an edit, a new frame or another table), and
    // the view has drawn it.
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

    // The model changed: draw it again and say so.
    void modelChanged();
    void drawAxes(QPainter& painter, const Turn& t);
    void drawAxisName(QPainter& painter, const QString& name, QRgb color, QPointF end, QPointF middle);
    int scaled(int length) const { return static_cast<int>(length * scale); }
    static void drawOutline(QPainter& painter, const QRect& rect, const QColor& color);

    LutModel ownModel_;  // shown until setModel gives another
    LutModel* model_ = &ownModel_;

    QPixmap pixmap;
    QTimer* settleTimer;    // a resize of the shown view has settled
    bool rendered = false;  // grey until the first render
    float scale = 1;        // drawing scale for the pixmap's size
    QPoint centre;          // where the colour space's centre is drawn
    int pressX = 0;
    int pressY = 0;
    float angleX = 0;
    float angleY = 0;
    float baseAngleX = 0;
    float baseAngleY = 0;
    qint64 lastMoveTick = 0;
};
