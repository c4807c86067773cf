#include "lutfile.h"

#include "camera_types.h"
#include "userfile.h"

#include <cstring>

bool writeLutFile(const QString& fileName, const unsigned char* lut, bool waitForReader, QString* why)
{
    return writeOutputFile(fileName, QByteArray(reinterpret_cast<const char*>(lut), LUT_SIZE), waitForReader, why);
}

bool readLutFile(const QString& fileName, unsigned char* lut, QString* why)
{
    QByteArray bytes;
    if (!readExactFile(fileName, LUT_SIZE, "a table", &bytes, why))
        return false;
    std::memcpy(lut, bytes.constData(), LUT_SIZE);
    return true;
}

int entriesWithoutClass(const unsigned char* lut)
{
    int count = 0;
    for (int i = 0; i < LUT_SIZE; ++i)
        count += lut[i] >= 8;
    return count;
}
