#include "framefile.h"

#include "camera_types.h"
#include "savefile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <cstring>

bool writeFrameFile(const QString& fileName, const unsigned char* frame)
{
    return saveFileAtomically(fileName, QByteArray(reinterpret_cast<const char*>(frame), FRAME_SIZE));
}

FrameFileResult readFrameFile(const QString& fileName, unsigned char* frame)
{
    if (fileName.isEmpty())
        return FRAME_FILE_UNREADABLE;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return FRAME_FILE_UNREADABLE;
    // One byte more than a frame tells a longer file from a frame, also
    // where the size is not known beforehand (a pipe).
    char bytes[FRAME_SIZE + 1];
    const qint64 count = file.read(bytes, sizeof bytes);
    if (count < 0)
        return FRAME_FILE_UNREADABLE;
    if (count != FRAME_SIZE)
        return FRAME_FILE_WRONG_SIZE;
    std::memcpy(frame, bytes, FRAME_SIZE);
    return FRAME_FILE_OK;
}

bool writePngFile(const QString& fileName, const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG"))
        return false;
    return saveFileAtomically(fileName, png);
}
