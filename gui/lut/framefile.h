// Camera frames and pictures on disk. A frame file holds the camera's raw
// 19200 bytes exactly as the link receives them (column by column, one byte
// per pixel), nothing else: the bytes `lumeye capture` writes. Pictures are
// PNG files. Both are written by the rule of the output's kind
// (userfile.h); every failure comes with its reason.
#pragma once

#include <QString>

class QImage;

// False on any failure, including an empty name; an existing regular file
// is replaced only once the whole frame is on disk.
bool writeFrameFile(const QString& fileName, const unsigned char* frame, bool waitForReader, QString* why);

// Reads a regular file of exactly 19200 bytes into the frame. A file that
// cannot be read, is no regular file or has any other size ("has 4,096
// bytes, a camera frame has 19,200") leaves the frame as it was.
bool readFrameFile(const QString& fileName, unsigned char* frame, QString* why);

// The picture as an opaque PNG file.
QByteArray pngBytes(const QImage& image);
bool writePngFile(const QString& fileName, const QImage& image, bool waitForReader, QString* why);
