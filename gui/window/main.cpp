#include "lumeyegui.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    LumeyeGUI window;
    window.show();
    return app.exec();
}
