// Remembered values (QSettings) written to their file off the GUI thread.
//
// A QSettings rewrites its file when it is destroyed and when its own
// update request comes round, on the thread that uses it: the usual
// QSettings().setValue() writes the file on the GUI thread at every change,
// for as long as the disk takes.  writeSetting gives the value to one
// long-lived QSettings that never writes by itself; the value sits in Qt's
// shared cache of the file, where every QSettings of the process reads it
// at once, and a thread of its own writes the file soon after.
#pragma once

#include <QString>
#include <QVariant>

// Sets the value (a key of the application's settings, "group/name" for one
// in a group); call it on the GUI thread.
void writeSetting(const QString& key, const QVariant& value);

// The thread that writes the file, once a value has been set (for tests).
class QThread;
QThread* settingsWriterThread();

// Waits until every value given so far is in the file and stops the
// thread.  Runs by itself when the application object is destroyed, or at
// exit.
void finishSettingWrites();
