#ifndef PRIVATE_SETTINGS_H
#define PRIVATE_SETTINGS_H

#include <QString>

// Points every QSettings of this process (native and INI files, user and
// system scope) and the XDG configuration folder at `folder`, so that a
// test, a benchmark or a screenshot run neither reads nor changes the
// user's settings (the window's last run, the file dialogs' own).  Call it
// before the QApplication is made; `folder` must outlive the process's use
// of settings.
void usePrivateSettings(const QString& folder);

#endif
