// Camera frames and pictures on disk. A frame file holds the camera's raw
// 19200 bytes exactly as the link receives them (column by column, one byte
// per pixel), nothing else: the bytes `lumeye capture` writes. Pictures are
// PNG files. Both are written by the rule of the output's kind
// (userfile.h); every failure comes with its reason.
#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// False on any failure, including an empty name; an existing regular file
// is replaced only once the whole frame is on disk.
bool writeFrameFile(const QString& fileName, const unsigned char* frame, bool waitForReader, QString* why);

// Reads a regular file of exactly 19200 bytes into the frame. A file that
// cannot be read, is no regular file or has any other size ("has 4,096
// bytes, a camera frame has 19,200") leaves the frame as it was.
bool readFrameFile(const QString& fileName, unsigned char* frame, QString* why);

// A clip: whole camera frames back to back, each as a frame file holds it,
// so a one-frame clip is a frame file. Clips are kept whole in memory, so a
// clip holds at most MAX_CLIP_FRAMES frames (19,200,000 bytes: over three
// minutes of a stream at five pictures a second).
constexpr int MAX_CLIP_FRAMES = 1000;
// The usual extension of a clip of more than one frame ("clip"); a
// one-frame clip may as well be a ".raw" frame file.
extern const char* const CLIP_SUFFIX;

// Reads a regular file of 1 to MAX_CLIP_FRAMES whole frames into frames
// (frame n at n * FRAME_SIZE). An empty file, one whose size is no whole
// number of frames ("has 19,201 bytes, not a whole number of 19,200-byte
// camera frames") or a longer clip is refused and frames stays as it was.
bool readClipFile(const QString& fileName, QByteArray* frames, QString* why);

// Writes the frames (a whole number of them, at least one, at most
// MAX_CLIP_FRAMES) by the rule of the output's kind, as writeFrameFile does.
bool writeClipFile(const QString& fileName, const QByteArray& frames, bool waitForReader, QString* why);

// A camera frame or a clip, as Load Image and a drop take them: 1 to
// MAX_CLIP_FRAMES whole frames. A file shorter than two frames is
// refused as a frame file is ("has 19,201 bytes, a camera frame has
// 19,200"), a longer one as a clip.
bool readFramesFile(const QString& fileName, QByteArray* frames, QString* why);

// The picture as an opaque PNG file.
QByteArray pngBytes(const QImage& image);
bool writePngFile(const QString& fileName, const QImage& image, bool waitForReader, QString* why);
