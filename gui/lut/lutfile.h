// LUT files: the 4096 table bytes in table order, nothing else.
#pragma once

#include <QString>

// Saves the table through a temporary file that replaces the named one only
// once every byte is on disk: a failed save never destroys an existing good
// table file.  False on any failure, including an empty name.
bool writeLutFile(const QString& fileName, const unsigned char* lut);

// Reads up to 4096 bytes from the start of the file over the first entries
// of the table; a shorter file replaces only as many entries as it has
// bytes, and every byte is stored as it is.  On a failed open or read the
// table is left as it was and the result is false.
bool readLutFile(const QString& fileName, unsigned char* lut);
