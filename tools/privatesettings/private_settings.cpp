/*
 * Redirects settings both through the environment and through QSettings' own paths.
 */
#include "private_settings.h"

#include <QSettings>

void usePrivateSettings(const QString& folder)
{
    qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
    for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        // QSettings objects made earlier keep their old paths.
        QSettings::setPath(QSettings::NativeFormat, scope, folder);
        QSettings::setPath(QSettings::IniFormat, scope, folder);
    }
}
