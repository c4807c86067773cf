#include "lumeyegui.h"
#include "lumeyeicon.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(lumeyeIcon());
    app.setDesktopFileName("lumeyegui");
    // Only --help and --help-all; QApplication has already taken Qt's own
    // options (-platform, -style, ...) out of the arguments.
    QCommandLineParser parser;
    parser.setApplicationDescription("Sets up a Lumeye colour-vision camera on a robot's serial bus.");
    parser.addHelpOption();
    parser.process(app);
    LumeyeGUI window;
    window.show();
    return app.exec();
}
