#include "bus_hal_exit.h"
#include "displaysetup.h"
#include "lumeyegui.h"
#include "lumeyeicon.h"
#include "workfolder.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    // Killed or crashed, the program still gives the serial port back.
    bus_hal_release_on_exit();
    chooseDisplayDefaults();
    QApplication app(argc, argv);
    // Where the window keeps its last run (QSettings): on Linux
    // ~/.config/Lumeye/LumeyeGUI.conf, on Windows the registry key
    // HKEY_CURRENT_USER\Software\Lumeye\LumeyeGUI.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumeye"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));
    app.setWindowIcon(lumeyeIcon());
    app.setDesktopFileName("lumeyegui");
    // Only --help and --help-all; QApplication has already taken Qt's own
    // options (-platform, -style, ...) out of the arguments.
    QCommandLineParser parser;
    parser.setApplicationDescription("Sets up a Lumeye colour-vision camera on a robot's serial bus.");
    parser.addHelpOption();
    parser.process(app);
    // Started where the user may not write (the install folder), the window
    // works in the user's Documents\Lumeye instead.
    settleWorkFolder(userWorkFolder());
    LumeyeGUI window;
    window.restoreLastRun();
    window.show();
    return app.exec();
}
