#include "lumeyegui.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Where the window keeps its last run (QSettings): on Linux
    // ~/.config/Lumeye/LumeyeGUI.conf, on Windows the registry key
    // HKEY_CURRENT_USER\Software\Lumeye\LumeyeGUI.
    QCoreApplication::setOrganizationName(QStringLiteral("Lumeye"));
    QCoreApplication::setApplicationName(QStringLiteral("LumeyeGUI"));
    LumeyeGUI window;
    window.restoreLastRun();
    window.show();
    return app.exec();
}
