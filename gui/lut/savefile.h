// Saving a file so that a failure never costs the user an existing file.
#pragma once

#include <QByteArray>
#include <QString>

// Writes the bytes through a temporary file in the same folder that replaces
// the named file only once every byte is on disk: a failed or short write (a
// full disk) leaves an existing file untouched.  False on any failure,
// including an empty name.
bool saveFileAtomically(const QString& fileName, const QByteArray& bytes);
