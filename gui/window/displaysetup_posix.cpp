#include "displaysetup.h"

#include <QByteArray>
#include <QtGlobal>

void chooseDisplayDefaults()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}
