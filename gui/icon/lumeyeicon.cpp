#include "lumeyeicon.h"

#include <QDir>

// The resource is compiled into a static library, so nothing registers it
// at start-up: the first call does.
static void registerIconResource()
{
    static bool registered = false;
    if (!registered) {
        Q_INIT_RESOURCE(lumeyegui_icon);
        registered = true;
    }
}

QIcon lumeyeIcon()
{
    registerIconResource();
    QIcon icon;
    for (const QFileInfo& png : QDir(":/lumeyegui-icon").entryInfoList(QDir::Files))
        icon.addFile(png.filePath());
    return icon;
}
