#include "framefile.h"

#include "camera_types.h"
#include "userfile.h"

#include <QBuffer>
#include <QFileInfo>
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

const char* const CLIP_SUFFIX = "clip";

namespace {
QString grouped(qint64 number)
{
    return QString::fromStdString(groupedNumber(number));
}
}  // namespace

bool readClipFile(const QString& fileName, QByteArray* frames, QString* why)
{
    const qint64 limit = qint64(MAX_CLIP_FRAMES) * FRAME_SIZE;
    const InputFile input = readInputFile(fileName, limit);
    if (input.tooLarge) {
        *why = QStringLiteral("has %1 bytes, a clip holds at most %2 camera frames (%3 bytes)")
                   .arg(grouped(input.size), grouped(MAX_CLIP_FRAMES), grouped(limit));
        return false;
    }
    if (!input.ok) {
        *why = input.why;
        return false;
    }
    if (input.size == 0 || input.size % FRAME_SIZE != 0) {
        *why = input.size < FRAME_SIZE
                   ? QStringLiteral("has %1 bytes, a camera frame has %2").arg(grouped(input.size), grouped(FRAME_SIZE))
                   : QStringLiteral("has %1 bytes, not a whole number of %2-byte camera frames")
                         .arg(grouped(input.size), grouped(FRAME_SIZE));
        return false;
    }
    *frames = input.bytes;
    return true;
}

bool writeClipFile(const QString& fileName, const QByteArray& frames, bool waitForReader, QString* why)
{
    const qint64 count = frames.size() / FRAME_SIZE;
    if (frames.isEmpty() || frames.size() % FRAME_SIZE != 0 || count > MAX_CLIP_FRAMES) {
        *why = QStringLiteral("cannot be written: a clip is 1 to %1 whole camera frames").arg(grouped(MAX_CLIP_FRAMES));
        return false;
    }
    return writeOutputFile(fileName, frames, waitForReader, why);
}

bool readFramesFile(const QString& fileName, QByteArray* frames, QString* why)
{
    if (readClipFile(fileName, frames, why))
        return true;
    // Shorter than two frames, the file was meant as one frame: it is
    // refused in the words a frame file always was.
    const QFileInfo file(fileName);
    if (file.isFile() && file.size() < 2 * FRAME_SIZE) {
        QByteArray frame(FRAME_SIZE, '\0');
        if (!readFrameFile(fileName, reinterpret_cast<unsigned char*>(frame.data()), why))
            return false;
        *frames = frame;
        return true;
    }
    return false;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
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
