/*
 * Moves raw frames and PNG pictures between memory and disk, building each output whole in memory
 * before the userfile.h helpers do the file work.
 */
#include "framefile.h"

#include "camera_types.h"
#include "userfile.h"

#include <QBuffer>
#include <QImage>

#include <cstring>

bool writeFrameFile(const QString& fileName, const unsigned char* frame, bool waitForReader, QString* why)
{
    return writeOutputFile(fileName, QByteArray(reinterpret_cast<const char*>(frame), FRAME_SIZE), waitForReader,
                           why);
}

bool readFrameFile(const QString& fileName, unsigned char* frame, QString* why)
{
    QByteArray bytes;
    if (!readExactFile(fileName, FRAME_SIZE, "a camera frame", &bytes, why))
        return false;
    std::memcpy(frame, bytes.constData(), FRAME_SIZE);
    return true;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A null image and a failed encode both come back as an empty array, which writePngFile takes
    // as its sign to stop before any output is touched. RGB888 has no alpha channel, which keeps
    // the PNG opaque.
    if (image.isNull() || !image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG"))
        return QByteArray();
    return png;
}

bool writePngFile(const QString& fileName, const QImage& image, bool waitForReader, QString* why)
{
    const QByteArray png = pngBytes(image);
    if (png.isEmpty()) {
        *why = QStringLiteral("cannot be written: no picture");
        return false;
    }
    return writeOutputFile(fileName, png, waitForReader, why);
}
