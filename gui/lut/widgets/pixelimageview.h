// A label that shows a camera picture enlarged by a whole-number zoom,
// nearest neighbour, from its top-left corner: every camera pixel becomes a
// sharp square of zoom x zoom screen pixels. The label keeps the picture at
// the camera's size (pixmap() is the camera image); only painting enlarges
// it, so a screen position divided by the zoom is the image position.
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
    QPoint unclampedPixelAt(const QPointF& position) const;
    // The camera pixels between two screen pixels, both ends included,
    // clamped to the image; null when none is inside.
    QRect pixelsBetween(const QPoint& from, const QPoint& to) const;
    bool farFromPress(const QPoint& at) const;
    void endHover();
    // The widget's rectangle that shows these camera pixels at the zoom.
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
    QPoint pressPosition_;   // screen pixel of the press
    QPoint dragPosition_;    // screen pixel of the last move
    bool hovering_ = false;
    QVector<Mark> marks_;
};
