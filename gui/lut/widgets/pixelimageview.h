// A label that shows a camera picture enlarged by a whole number of device
// pixels, nearest neighbour, from its top-left corner: every camera pixel
// becomes a sharp square of zoom x zoom device pixels, also on a display
// scaled by 1.25, 1.5 or 2, where a logical pixel is not a whole number of
// device pixels. The label keeps the picture at the camera's size (pixmap()
// is the camera image); only painting enlarges it. The picture starts at the
// device pixel nearest the label's corner, and a mouse position maps to the
// camera pixel painted under it.
//
// With drag selection switched on, a left-button drag over the picture
// selects a rectangle of camera pixels: it is drawn and reported while the
// mouse moves, and reported again on release. A drag shorter than
// DRAG_DISTANCE screen pixels in both directions stays a click and is
// handled as the label's plain release.
//
// Marks (the camera's regions) can be drawn over the picture: each a box
// of camera pixels outlined in its colour, with a cross at its centre.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QVector>

class QMouseEvent;

class PixelImageView : public QLabel {
    Q_OBJECT
public:
    // The largest zoom, in times the camera's size as the display shows it
    // (device pixels per camera pixel, divided by the display's scale).
    static constexpr int MAX_ZOOM = 4;
    // How far, in screen pixels, the mouse must move from the press point
    // (horizontally or vertically) before a press becomes a drag.
    static constexpr int DRAG_DISTANCE = 4;

    explicit PixelImageView(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit PixelImageView(const QString& text, QWidget* parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    // Device pixels per camera pixel, along each side of its square. At a
    // display scale of 1 these are screen pixels.
    int zoom() const { return zoom_; }
    // Clamped to smallestZoom()..largestZoom(). The label asks for the room
    // of the enlarged picture as its minimum size.
    void setZoom(int zoom);
    // The fewest device pixels that still show the picture at least at the
    // camera's size (one device pixel at scale 1, two at 1.25 to 2).
    int smallestZoom() const;
    // MAX_ZOOM times the camera's size, rounded down to whole device pixels.
    int largestZoom() const;
    // The zoom nearest to `times` the camera's size at the display's scale
    // (at 1.5: 2, 3, 5 and 6 device pixels for 1 to 4 times), kept within
    // smallestZoom()..largestZoom().
    int zoomNear(int times) const;
    // The room the picture takes at a zoom, in the label's (logical)
    // pixels, rounded up so that its last device pixel is inside.
    QSize pictureRoom(int zoom) const;

    // The camera pixel under a mouse position: the position rounded to the
    // device pixel (halves upward), counted from the device pixel where the
    // picture starts, divided by the zoom. False when that lies outside the
    // 160 x 120 camera image.
    bool imagePixelAt(const QPointF& position, QPoint* pixel) const;
    // The mouse position in the middle of a camera pixel's square: where
    // the mouse is on its middle device pixel (between the two middle ones
    // for an even zoom), in the label's coordinates. The inverse of
    // imagePixelAt(), for whoever points at a camera pixel.
    QPointF pixelCentre(const QPoint& pixel) const;

    // Off at construction. While off, the mouse does what a plain label's
    // does.
    void setDragSelect(bool on);
    bool dragSelect() const { return dragSelect_; }
    // The camera pixels of the drag under way, clamped to the image; null
    // when no drag is under way or it covers no camera pixel.
    QRect dragRectangle() const;

    // A box of camera pixels (both corners included) to outline over the
    // picture in its colour, with a cross at its centre.
    struct Mark {
        QRect pixels;
        QColor color;
    };
    // Drawn from now on, at the zoom, until replaced; none to clear.
    void setMarks(const QVector<Mark>& marks);
    const QVector<Mark>& marks() const { return marks_; }

signals:
    // A finished drag: the camera pixels between the press and the release
    // (both ends included), clamped to the 160 x 120 image and never empty;
    // whether Shift was held at the release (take the pixels away rather
    // than add them), and whether Alt was (without Shift: every pixel's
    // cell, not only the object's).
    void rectangleSelected(const QRect& pixels, bool remove, bool exact);
    // The drag under way, on every move that changes it, as a release there
    // would report it; a null rectangle once the drag has ended (released
    // or given up) or while it covers no camera pixel.
    void dragChanged(const QRect& pixels, bool remove, bool exact);
    // The camera pixel under the mouse, on every move over a shown picture
    // (with mouse tracking on, also with no button held).
    void pixelHovered(const QPoint& pixel);
    // The mouse has left the picture (or the label) after pixelHovered.
    void hoverEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The drag and hover part of a move; subclasses that handle moves
    // themselves call it.
    void followMouse(QMouseEvent* event);
    // The drag part of a release: true when the release ended a drag (and
    // rectangleSelected was emitted if the drag covered any camera pixel),
    // false when the release is a click.
    bool finishDrag(QMouseEvent* event);

private:
    bool hasPicture() const;
    // Where the label's top-left corner and the picture's first device pixel
    // lie among the device pixels of its window.
    QPointF deviceCorner() const;
    QPoint pictureStart() const;
    QPoint unclampedPixelAt(const QPointF& position) const;
    // The camera pixels between two mouse positions, both ends included,
    // clamped to the image; null when none is inside.
    QRect pixelsBetween(const QPointF& from, const QPointF& to) const;
    bool farFromPress(const QPointF& at) const;
    void endHover();
    // The device pixels that show these camera pixels at the zoom, counted
    // from the picture's first one (paintEvent paints in device pixels).
    QRect squaresOf(const QRect& pixels) const;
    void drawMarks(QPainter& painter) const;
    void drawSelection(QPainter& painter, const QRect& selected) const;
    // The drag under way ends without a rectangle.
    void dropDrag();

    int zoom_ = 1;
    bool dragSelect_ = false;
    bool pressed_ = false;   // a left press that may become a drag
    bool dragging_ = false;  // it moved far enough to be one
    bool removing_ = false;  // Shift held at the last move of the drag
    bool exact_ = false;     // Alt (without Shift) held then
    QRect reported_;         // the drag's rectangle as last reported
    QPointF pressPosition_;  // mouse position of the press
    QPointF dragPosition_;   // mouse position of the last move
    bool hovering_ = false;
    QVector<Mark> marks_;
};
