// What the Help menu shows: the keys of the window and the program's
// version and licence.
#pragma once

#include <QList>
#include <QString>

class QAction;

// The program's version, as the build was given it ("1.0.0").
QString programVersion();

// The keys as a table (HTML): every action with a shortcut, its name as
// the menu shows it and its keys as this platform writes them, then the
// class keys and what the mouse does in the camera image. Built from the
// actions themselves, so it always tells the keys that really work.
QString keyboardShortcutsText(const QList<QAction*>& actions);

// The About text (HTML): name, version, what it is for and the licence.
QString aboutText();
