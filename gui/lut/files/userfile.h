// Files the user names, read and written by one rule for the window and
// for lumeye.
//
// Inputs are read only from regular files: a folder, FIFO, device or
// socket is refused at once (a FIFO would wait for a writer for ever), and
// a file is read whole, up to a limit, before anything uses it.
//
// Outputs are written by the kind of the path: a regular file, new or
// existing, through a temporary file that replaces it only once complete
// (a failed or short write leaves an existing file as it was); a character
// device or a FIFO directly, so that /dev/null, /dev/stdout and pipes work
// and a device is never replaced by a file; anything else (a folder, a
// socket, a block device) is refused.
//
// Every failure comes with a reason that follows the file's name in a
// message: "ball.lut" + " " + "has 4,095 bytes, a table has 4,096".
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

struct InputFile {
    bool ok = false;
    QByteArray bytes;  // the whole file when ok
    qint64 size = 0;   // the file's size, also when it is too large to read
    bool tooLarge = false;  // more than the bytes asked for: not read
    QString why;       // the reason when not ok
};

// Reads the whole regular file when it has at most maxBytes bytes. A larger
// file is not read: ok is false, tooLarge set, size holds its size and
// why says so.
InputFile readInputFile(const QString& path, qint64 maxBytes);

// Reads a regular file that must have exactly size bytes into bytes; what
// names such a file in the reason: with "a table", a short file gives "has
// 4,095 bytes, a table has 4,096".
bool readExactFile(const QString& path, qint64 size, const char* what, QByteArray* bytes, QString* why);

// Writes the bytes to the output named by path, by the rule of its kind.
// A FIFO that no program reads from yet is waited for when waitForReader is
// set (as a shell's redirection waits), else refused. False with the reason
// in why on any failure, including an empty name.
bool writeOutputFile(const QString& path, const QByteArray& bytes, bool waitForReader, QString* why);

// Whether writeOutputFile could write the path, looked at without writing
// anything: its kind is one that is written, its folder exists and may be
// written (a regular file is made there first), an existing file or
// device may be written.  For a tool that would otherwise learn it only
// after a long transfer.  False with the reason in why.
bool outputWritable(const QString& path, QString* why);

// Writes the bytes to standard output (after what stdio holds for it) and
// flushes them; false with the reason when the output is lost (a pipe
// closed early, a full disk).
bool writeStandardOutput(const QByteArray& bytes, QString* why);

// "4,095": a count as messages show it.
std::string groupedNumber(long long number);

// Text from a file, safe to show in a message: printable ASCII as it is, a
// backslash doubled, every other byte as an escape (\x1b), and no more than
// maxShown bytes of the text ("..." marks the cut).
std::string quotedFileText(const std::string& text, size_t maxShown = 32);
