#include "bus_hal_exit.h"
#include "lumeyegui.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Killed or crashed, the program still gives the serial port back.
    bus_hal_release_on_exit();
    QApplication app(argc, argv);
    LumeyeGUI window;
    window.show();
    return app.exec();
}
