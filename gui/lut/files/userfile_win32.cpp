#include "userfile.h"
#include "userfile_platform.h"

#include <QFileInfo>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

// Windows has no FIFOs in the file system; what is neither a folder nor a
// file (NUL, a COM port) is a device and written in place.

bool openRegularFile(const QString& path, QFile* file, qint64* size, QString* why)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        *why = QStringLiteral("is a folder, not a regular file");
        return false;
    }
    if (info.exists() && !info.isFile()) {
        *why = QStringLiteral("is a device, not a regular file");
        return false;
    }
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot be opened: %1").arg(file->errorString());
        return false;
    }
    *size = file->size();
    return true;
}

OutputKind outputKindOf(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OUTPUT_NEW;
    if (info.isFile())
        return OUTPUT_REGULAR;
    if (info.isDir()) {
        *why = QStringLiteral("is a folder");
        return OUTPUT_REFUSED;
    }
    return OUTPUT_DIRECT;
}

bool writeInPlace(const QString& path, const QByteArray& bytes, bool, QString* why)
{
    QFile device(path);
    if (!device.open(QIODevice::WriteOnly) || device.write(bytes) != bytes.size() || !device.flush()) {
        *why = QStringLiteral("cannot be written: %1").arg(device.errorString());
        return false;
    }
    return true;
}

bool writeStandardOutput(const QByteArray& bytes, QString* why)
{
    fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    const size_t size = size_t(bytes.size());
    if (fwrite(bytes.constData(), 1, size, stdout) != size || fflush(stdout) != 0) {
        *why = QStringLiteral("cannot be written");
        return false;
    }
    return true;
}
