// The label showing the captured camera image. It reports mouse moves (also
// with no button held) and releases, so the window can read colours off the
// image and pick them into the colour table; imagePixelAt() turns the
// event's position into the camera pixel at the view's zoom. With drag
// selection on, a release that ends a drag reports the rectangle
// (rectangleSelected) instead of a release.
#pragma once

#include "pixelimageview.h"

class QMouseEvent;

class CamImageView : public PixelImageView {
    Q_OBJECT
public:
    explicit CamImageView(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit CamImageView(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    // The event is valid only during the emission.
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
