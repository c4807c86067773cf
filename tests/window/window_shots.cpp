// Renders the main window's two pages to PNG files, with a synthetic
// colourful camera frame captured and a few table classes set, so the form,
// the 3-D table view and the overlay can be looked at:
//   window_shots OUTPUT_FOLDER
#include "lumeyegui.h"
#include "lutcolor.h"

#include <QApplication>
#include <QDir>

#include <cmath>

namespace {
// One pixel byte: 4-bit luma over the column's chroma sample.
unsigned char pixelByte(int x, int luma, int cr, int cb)
{
    return static_cast<unsigned char>(luma * 16 + ((x & 1) ? cb : cr));
}

// A hue wheel over a luma ramp, with three plain objects in front of it.
void fillTestFrame(unsigned char* frame)
{
    for (int x = 0; x < 160; ++x) {
        for (int y = 0; y < 120; ++y) {
            const double angle = std::atan2(y - 60.0, x - 80.0);
            const double radius = std::min(1.0, std::hypot(x - 80.0, y - 60.0) / 70.0);
            int luma = 3 + y / 12;
            int cr = 8 + static_cast<int>(std::lround(7 * radius * std::cos(angle)));
            int cb = 8 + static_cast<int>(std::lround(7 * radius * std::sin(angle)));
            if (std::hypot(x - 40.0, y - 40.0) < 14) {  // orange ball
                luma = 9, cr = 13, cb = 4;
            } else if (x >= 100 && x < 130 && y >= 70 && y < 100) {  // blue box
                luma = 6, cr = 6, cb = 13;
            } else if (std::hypot(x - 120.0, y - 30.0) < 10) {  // green ball
                luma = 8, cr = 3, cb = 4;
            }
            frame[120 * x + y] = pixelByte(x, luma, cr, cb);
        }
    }
}

void pickCell(LUTView* view, int luma, int cr, int cb, int colorClass)
{
    unsigned char r, g, b;
    yCrCbToRgb(luma, cr, cb, &r, &g, &b);
    view->addColor(r, g, b, colorClass, false);
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    LumeyeGUI window;
    window.show();
    QApplication::processEvents();
    window.grab().save(folder + "/window_settings.png");

    LUTView* view = window.ui.lutView;
    fillTestFrame(view->frameData());
    view->renderLut();
    QImage image(160, 120, QImage::Format_ARGB32);
    view->renderFrame(image);
    window.ui.originalImage->setPixmap(QPixmap::fromImage(image));
    window.updateLutImage();
    pickCell(view, 9, 13, 4, 2);   // the orange ball as "Color 2"
    pickCell(view, 6, 6, 13, 6);   // the blue box as "Color 6"
    view->interpolate = true;
    pickCell(view, 8, 3, 4, 7);    // the green ball as "Color 7"

    window.ui.tabWidget->setCurrentIndex(0);
    QApplication::processEvents();
    window.grab().save(folder + "/window_lut.png");
    view->grab().save(folder + "/lutview.png");
    return 0;
}
