// A label that shows a camera picture enlarged by a whole-number zoom,
// nearest neighbour, from its top-left corner: every camera pixel becomes a
// sharp square of zoom x zoom screen pixels. The label keeps the picture at
// the camera's size (pixmap() is the camera image); only painting enlarges
// it, so a screen position divided by the zoom is the image position.
#pragma once

#include <QLabel>

class PixelImageView : public QLabel {
    Q_OBJECT
public:
    static constexpr int MAX_ZOOM = 4;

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int zoom_ = 1;
};
