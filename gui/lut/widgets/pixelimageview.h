// A label that shows a camera picture enlarged by a whole-number zoom,
// nearest neighbour, from its top-left corner: every camera pixel becomes a
// sharp square of zoom x zoom screen pixels. The label keeps the picture at
// the camera's size (pixmap() is the camera image); only painting enlarges
// it, so a screen position divided by the zoom is the image position.
//
// With drag selection switched on, a left-button drag over the picture
// selects a rectangle of camera pixels: it is drawn while the mouse moves
// and reported on release. A drag shorter than DRAG_DISTANCE screen pixels
// in both directions stays a click and is handled as the label's plain
// release.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>

class QMouseEvent;

class PixelImageView : public QLabel {
    Q_OBJECT
public:
    static constexpr int MAX_ZOOM = 4;
    // How far, in screen pixels, the mouse must move from the press point
    // (horizontally or vertically) before a press becomes a drag.
    static constexpr int DRAG_DISTANCE = 4;

    explicit PixelImageView(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit PixelImageView(const QString& text, QWidget* parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    int zoom() const { return zoom_; }
    // Clamped to 1..MAX_ZOOM.
    void setZoom(int zoom);

    // The camera pixel under a mouse position: the position rounded to the
    // screen pixel (halves upward), divided by the zoom. False when that
    // lies outside the 160 x 120 camera image.
    bool imagePixelAt(const QPointF& position, QPoint* pixel) const;

    // Off at construction. While off, the mouse does what a plain label's
    // does.
    void setDragSelect(bool on);
    bool dragSelect() const { return dragSelect_; }
    // The camera pixels of the drag under way, clamped to the image; null
    // when no drag is under way or it covers no camera pixel.
    QRect dragRectangle() const;

signals:
    // A finished drag: the camera pixels between the press and the release
    // (both ends included), clamped to the 160 x 120 image and never empty,
    // and whether Shift was held at the release (take the pixels away
    // rather than add them).
    void rectangleSelected(const QRect& pixels, bool remove);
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
    QPoint unclampedPixelAt(const QPointF& position) const;
    // The camera pixels between two screen pixels, both ends included,
    // clamped to the image; null when none is inside.
    QRect pixelsBetween(const QPoint& from, const QPoint& to) const;
    bool farFromPress(const QPoint& at) const;
    void endHover();

    int zoom_ = 1;
    bool dragSelect_ = false;
    bool pressed_ = false;   // a left press that may become a drag
    bool dragging_ = false;  // it moved far enough to be one
    bool removing_ = false;  // Shift held at the last move of the drag
    QPoint pressPosition_;   // screen pixel of the press
    QPoint dragPosition_;    // screen pixel of the last move
    bool hovering_ = false;
};
