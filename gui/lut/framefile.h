// Camera frames and pictures on disk. A frame file holds the camera's raw
// 19200 bytes exactly as the link receives them (column by column, one byte
// per pixel), nothing else: the bytes `lumeye capture` writes. Pictures are
// PNG files. Both are saved through the one atomic save.
#pragma once

#include <QString>

class QImage;

enum FrameFileResult { FRAME_FILE_OK, FRAME_FILE_UNREADABLE, FRAME_FILE_WRONG_SIZE };

// False on any failure, including an empty name; an existing file is
// replaced only once the whole frame is on disk.
bool writeFrameFile(const QString& fileName, const unsigned char* frame);

// Reads a file of exactly 19200 bytes into the frame. A file that cannot be
// read, or has any other size, leaves the frame as it was.
FrameFileResult readFrameFile(const QString& fileName, unsigned char* frame);

// The picture as an opaque PNG file, saved atomically.
bool writePngFile(const QString& fileName, const QImage& image);
