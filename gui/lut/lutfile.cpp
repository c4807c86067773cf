#include "lutfile.h"

#include "camera_types.h"
#include "savefile.h"

#include <QFile>

#include <cstring>

bool writeLutFile(const QString& fileName, const unsigned char* lut)
{
    return saveFileAtomically(fileName, QByteArray(reinterpret_cast<const char*>(lut), LUT_SIZE));
}

bool readLutFile(const QString& fileName, unsigned char* lut)
{
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char bytes[LUT_SIZE];
    const qint64 count = file.read(bytes, LUT_SIZE);
    if (count < 0)
        return false;
    std::memcpy(lut, bytes, static_cast<size_t>(count));
    return true;
}
