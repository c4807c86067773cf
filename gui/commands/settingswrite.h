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

#include <functional>

class QObject;

// Sets the value (a key of the application's settings, "group/name" for one
// in a group); call it on the GUI thread.
void writeSetting(const QString& key, const QVariant& value);

// Tells, once, that the remembered values cannot be written to their file
// (a read-only folder, a full disk): at once when the file cannot be
// written now, else when a write fails. `tell` gets the file's name and
// runs on the thread of `context`. A later call takes the place of the
// earlier one.
void tellSettingsWriteFailure(QObject* context, const std::function<void(const QString& fileName)>& tell);
// Ends the telling of that context, if it is still the one told; call it
// before the context is destroyed.
void endSettingsWriteTelling(QObject* context);

// The thread that writes the file, once a value has been set (for tests).
class QThread;
QThread* settingsWriterThread();

// Waits until every value given so far is in the file and stops the
// thread.  Runs by itself when the application object is destroyed, or at
// exit.
void finishSettingWrites();
