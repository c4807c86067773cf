// The platform part of the user's files (userfile_posix.cpp,
// userfile_win32.cpp): what kind of thing a path names, and the opening and
// writing that depend on it (writeStandardOutput of userfile.h is
// there too). Reasons are written as in userfile.h.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

enum OutputKind {
    OUTPUT_NEW,       // nothing there yet
    OUTPUT_REGULAR,   // an existing regular file
    OUTPUT_DIRECT,    // a character device or a FIFO: written in place
    OUTPUT_REFUSED,   // a folder, socket, block device; why says which
};

// Opens a regular file for reading into file and gives its size. Anything
// else is refused without being opened (opening a device can already act
// on it, opening a FIFO waits for a writer).
bool openRegularFile(const QString& path, QFile* file, qint64* size, QString* why);

OutputKind outputKindOf(const QString& path, QString* why);

// Writes the whole of the bytes to a character device or FIFO in place.
bool writeInPlace(const QString& path, const QByteArray& bytes, bool waitForReader, QString* why);
