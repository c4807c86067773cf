// The folder the window works in. Its file dialogs start in the current
// folder until a file has been saved or loaded, and Reset Factory Settings
// reads camerareg15.txt from it. That folder must be one the user may write:
// on Windows the Start-menu entry starts the window in its install folder,
// C:\Program Files\Lumeye, which only an administrator may write. So where
// the current folder is not writable, the user's own folder for the window,
// Documents\Lumeye (~/Documents/Lumeye on Linux), made when missing, becomes
// the current folder instead; a writable current folder stays as it is.
#pragma once

#include <QString>

// Documents/Lumeye in the user's documents folder.
QString userWorkFolder();

// Whether a file can be made in folder: the one sure test (on Windows the
// folder's attributes do not tell who may create files in it).
bool folderWritable(const QString& folder);

// Makes userFolder (made when missing) the current folder when the current
// one is not writable. Returns the current folder afterwards, absolute;
// when userFolder cannot be made or entered, the current folder stays.
QString settleWorkFolder(const QString& userFolder);
